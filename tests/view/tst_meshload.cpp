// SPDX-License-Identifier: GPL-3.0-or-later
// Meshes compiled into the view's display lists: counts of real files, what the lists draw,
// the warning for a missing body, the arrow triad, and off-screen renderings that must not
// leave lists or textures behind.
#include <QtTest>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QVBoxLayout>

#include <cmath>

#include "glmath.h"
#include "glwidget.h"
#include "glframe.h"
#include "testutil.h"

namespace {

const int kSide = 400;
const QColor kBackground(0, 0, 128);
const float kGrey[4] = {0.3f, 0.3f, 0.3f, 1.0f};

using glframe::at;
using glframe::frame;

// glframe::hue, with '-' for the background.
char hue(const QColor &c)
{
    return c == kBackground ? '-' : glframe::hue(c);
}

QString hues(const QImage &img, const QList<QPointF> &points)
{
    QString s;
    for (const QPointF &p : points) s += QChar(hue(at(img, p.x(), p.y())));
    return s;
}

GLWidget *showView(const QByteArray &objectFile, const QString &textureFile)
{
    return glframe::showView(objectFile, textureFile, kSide, kSide, kBackground);
}

// One display list alone, at the view's zoom of 0.7 under the given turn, on a cleared frame of
// the view's own context.
QImage listImage(GLWidget *view, GLuint list, const glmath::Mat &turn)
{
    view->makeCurrent();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    glMultMatrixd(turn.data());
    glScalef(0.7f, 0.7f, 0.7f);
    glCallList(list);
    glPopMatrix();
    glFinish();
    return view->grabFrameBuffer();
}

// Valid names among the first few thousand, in the view's context.
int countLists(GLWidget *view)
{
    view->makeCurrent();
    int n = 0;
    for (GLuint i = 1; i <= 4000; ++i) n += glIsList(i) ? 1 : 0;
    return n;
}

// Textures of the view's making. The toolkit keeps textures of its own in the same share group,
// the widget's framebuffer and the window's for composing it, both the size of the view.
int countTextures(GLWidget *view)
{
    view->makeCurrent();
    const QSize toolkits = view->size() * view->devicePixelRatioF();
    int n = 0;
    for (GLuint i = 1; i <= 4000; ++i) {
        if (!glIsTexture(i)) continue;
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, i);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if (QSize(w, h) != toolkits) ++n;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    while (glGetError() != GL_NO_ERROR) {}
    return n;
}

// Framebuffers or renderbuffers, in the view's context: the trace layer has one framebuffer
// with two renderbuffers.
int countFramebufferObjects(GLWidget *view, bool renderbuffers)
{
    view->makeCurrent();
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    int n = 0;
    for (GLuint i = 1; i <= 4000; ++i) n += (renderbuffers ? gl->glIsRenderbuffer(i) : gl->glIsFramebuffer(i)) ? 1 : 0;
    return n;
}

QString meshPath(const char *name)
{
    return QStringLiteral(KVELTA_MESH_DIR "/") + name;
}

} // namespace

class TestMeshLoad : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    testutil::ModalCatcher *catcher = nullptr;
    GLWidget *host = nullptr;   // the program's own cylinder; its context hosts the direct loads
    GLWidget *bare = nullptr;   // a view whose body mesh is missing
    GLWidget *noBody = nullptr; // a view whose body mesh is empty: the triad alone

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(QDir::setCurrent(QStringLiteral(KVELTA_DATA_DIR)));
        catcher = new testutil::ModalCatcher;
        host = showView("cylinder.obj", QString());
        QVERIFY(host);
    }
    void cleanupTestCase()
    {
        delete bare;
        delete noBody;
        delete host;
        delete catcher;
    }
    void cleanup()
    {
        glframe::saveLastFrameOnFailure();
        // No test here expects a box it does not check itself.
        QVERIFY2(catcher->boxes.isEmpty(), qPrintable(catcher->texts().join(" | ")));
    }

    void counts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<int>("faces");

        QTest::newRow("fixture with vt, vn and a four-corner face")
            << QStringLiteral(KVELTA_FIXTURE_DIR "/half-square.obj") << 4 << 1;
        QTest::newRow("spot, a/t corners") << meshPath("spot.obj") << 2930 << 5856;
        QTest::newRow("stanford bunny") << meshPath("stanford-bunny.obj") << 35947 << 69451;
        QTest::newRow("arrow") << QStringLiteral(KVELTA_DATA_DIR "/arrow.obj3") << 50 << 96;
        QTest::newRow("empty file") << QStringLiteral("empty") << 0 << 0;
        QTest::newRow("text, not a mesh") << QStringLiteral("prose") << 0 << 0;
    }

    void counts()
    {
        QFETCH(QString, path);
        QFETCH(int, vertices);
        QFETCH(int, faces);
        if (path == "empty") {
            path = tmp.filePath("empty.obj");
            QVERIFY(testutil::writeAll(path, QByteArray()));
        } else if (path == "prose") {
            path = tmp.filePath("prose.obj");
            QVERIFY(testutil::writeAll(path, "Not a mesh at all,\njust two lines.\n"));
        } else if (path.startsWith(QStringLiteral(KVELTA_MESH_DIR)) && !QFileInfo::exists(path)) {
            QSKIP(qPrintable("the shared test meshes are not here: " + path));
        }
        const QByteArray file = QFile::encodeName(path);

        host->makeCurrent();
        while (glGetError() != GL_NO_ERROR) {}
        host->vertexCount = host->faceCount = -1;
        const GLuint list = host->makeShape(file.constData(), kGrey);
        QVERIFY(list != 0);
        QVERIFY(glIsList(list));
        QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
        QCOMPARE(host->vertexCount, vertices);
        QCOMPARE(host->faceCount, faces);
        glDeleteLists(list, 1);
        QVERIFY(!glIsList(list));
    }

    void fourCornerFaceDrawsOneTriangle()
    {
        QScopedPointer<GLWidget> view(showView(KVELTA_FIXTURE_DIR "/half-square.obj", QString()));
        QVERIFY(view);
        QVERIFY(view->objectList != 0);
        const QImage img = frame(view.data());
        // The square spans +-0.42 after zoom 0.7; only the corners 1 2 3, the lower-right half.
        QCOMPARE(hue(at(img, 0.3, -0.3)), 'n');
        QCOMPARE(hue(at(img, 0.05, -0.35)), 'n');
        QCOMPARE(hue(at(img, -0.3, 0.3)), '-');
        QCOMPARE(hue(at(img, -0.35, -0.05)), '-');
        QCOMPARE(hue(at(img, -0.5, -0.5)), '-');
        // The counters hold the mesh read last, the arrow.
        QCOMPARE(view->vertexCount, 50);
        QCOMPARE(view->faceCount, 96);
    }

    void missingBodyMesh()
    {
        const QString path = tmp.filePath("no-such-body.obj");
        bare = showView(QFile::encodeName(path), QString());
        QVERIFY(bare);
        QTRY_COMPARE(catcher->boxes.size(), 1);
        // The box's event loop ran while the window was being shown; the view keeps its size.
        QTRY_COMPARE(bare->size(), QSize(kSide, kSide));
        // Repaints and resizes afterwards must not bring the box back.
        bare->resize(kSide + 10, kSide);
        QTRY_COMPARE(bare->size(), QSize(kSide + 10, kSide));
        bare->resize(kSide, kSide);
        QTRY_COMPARE(bare->size(), QSize(kSide, kSide));
        for (int i = 0; i < 5; ++i) bare->updateGL();
        QVERIFY(testutil::settle());
        QCOMPARE(catcher->boxes.size(), 1);
        QCOMPARE(catcher->boxes[0].title, QStringLiteral("Warning"));
        QCOMPARE(catcher->boxes[0].text, QStringLiteral("Can't open ") + path);
        catcher->boxes.clear();

        bare->makeCurrent();
        QVERIFY(bare->objectList != 0);
        QVERIFY(glIsList(bare->objectList));
        QVERIFY(glIsList(bare->arrowList));
        QVERIFY(glIsList(bare->ellipsoidList));
        QCOMPARE(bare->vertexCount, 50); // the arrow still loaded after the missing body

        // No body where the cylinder would be, the triad still there.
        const QImage img = frame(bare);
        QCOMPARE(hue(at(img, -0.15, -0.2)), '-');
        QCOMPARE(hue(at(img, 0, -0.2)), '-');
        QCOMPARE(hue(at(img, 0, 0.5)), 'g');
        QCOMPARE(hue(at(img, 0.5, 0)), 'r');

        // Image exports paint the scene again (with lists of their own when the view has no
        // context): the user was told once already.
        for (int i = 0; i < 2; ++i) QVERIFY(!bare->renderPixmap(32, 32, false).isNull());
        bare->updateGL();
        QVERIFY(testutil::settle());
        QCOMPARE(catcher->boxes.size(), 0);
    }

    void otherViewPaintsWhileTheWarningIsOpen()
    {
        // The box runs an event loop in the middle of the GL set-up; another view painting
        // meanwhile makes its own context current. The warning view must still build its
        // lists in its own context, and the other view must not gain any.
        delete catcher; // this test answers the box itself, after the other view has painted
        catcher = nullptr;
        QStringList texts;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) return;
            host->updateGL();
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(20);
        const int hostLists = countLists(host);
        const QString path = tmp.filePath("also-missing.obj");
        QScopedPointer<GLWidget> view(showView(QFile::encodeName(path), QString()));
        catcher = new testutil::ModalCatcher;
        QVERIFY(view);
        QTRY_COMPARE(texts, QStringList{QStringLiteral("Can't open ") + path});
        answer.stop();

        const QImage img = frame(view.data());
        QCOMPARE(img.pixelColor(0, 0), kBackground);
        QCOMPARE(hue(at(img, 0, 0.5)), 'g');
        QCOMPARE(hue(at(img, 0.5, 0)), 'r');
        QCOMPARE(countLists(view.data()), 3);
        QCOMPARE(countLists(host), hostLists);
        QCOMPARE(hue(at(frame(host), 0, 0.5)), 'g');
    }

    void missingBodyInALayoutKeepsItsPlace()
    {
        // As in the main window: the view is a child in a layout when its GL is set up.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString path = tmp.filePath("missing-in-layout.obj");
        auto *view = new GLWidget(QFile::encodeName(path).constData(), QString());
        view->backgroundColor = kBackground;
        view->Ix = view->Iy = view->Iz = view->Imin = 1;
        view->drawEllipsoid = view->drawLines = false;
        layout->addWidget(view);
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(catcher->boxes.size(), 1);
        QCOMPARE(catcher->boxes[0].text, QStringLiteral("Can't open ") + path);
        catcher->boxes.clear();
        QTRY_COMPARE(view->geometry(), QRect(0, 0, 500, 300));

        // The triad sits in the middle of the view: viewport 500 x 500, origin (0, -100).
        const QImage img = frame(view);
        QCOMPARE(img.size(), QSize(500, 300));
        QCOMPARE(hue(img.pixelColor(250, 150 - 125)), 'g');
        QCOMPARE(hue(img.pixelColor(250 + 125, 150)), 'r');
        QCOMPARE(img.pixelColor(250 - 125, 150), kBackground);
    }

    void triadAxes_data()
    {
        QTest::addColumn<double>("angle"); // view turn about the screen axis below
        QTest::addColumn<int>("axis");
        // Hues at: right, up, left, down, centre (the arrow pointing at the viewer shows there).
        QTest::addColumn<QString>("expected");

        QTest::newRow("identity: X right, Y up") << 0.0 << 0 << "rg--?";
        QTest::newRow("Y turned 90: Z right, X at the viewer") << 90.0 << 1 << "bg--r";
        QTest::newRow("X turned -90: Z up, Y at the viewer") << -90.0 << 0 << "rb--g";
        QTest::newRow("Z turned 90: X up, Y left") << 90.0 << 2 << "-rg-?";
    }

    void triadAxes()
    {
        QFETCH(double, angle);
        QFETCH(int, axis);
        QFETCH(QString, expected);
        if (!noBody) {
            const QString empty = tmp.filePath("no-body.obj");
            QVERIFY(testutil::writeAll(empty, "# the triad alone\n"));
            noBody = showView(QFile::encodeName(empty), QString());
        }
        QVERIFY(noBody);
        glmath::toArray(glmath::identity(), noBody->bodyMatrix);
        glmath::toArray(glmath::rotation(angle, axis == 0, axis == 1, axis == 2), noBody->viewMatrix);
        const QImage img = frame(noBody);
        QString got = hues(img, {{0.5, 0}, {0, 0.5}, {-0.5, 0}, {0, -0.5}, {0, 0}});
        if (expected.endsWith('?')) got[4] = '?'; // where nothing points at the viewer
        QCOMPARE(got, expected);
    }

    void bodyNamedLikeTheArrowIsDrawnOnce_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("same text as the arrow path") << QString();
        QTest::newRow("other folder") << QStringLiteral("tmp");
    }

    void bodyNamedLikeTheArrowIsDrawnOnce()
    {
        QFETCH(QString, where);
        QByteArray body("arrow.obj3");
        if (!where.isEmpty()) {
            const QString copy = tmp.filePath("arrow.obj3");
            QVERIFY(testutil::copyFile(QStringLiteral(KVELTA_DATA_DIR "/arrow.obj3"), copy));
            body = QFile::encodeName(copy);
        }
        QScopedPointer<GLWidget> view(showView(body, QString()));
        QVERIFY(view);
        // Hues at up, right and left of one list drawn alone, at identity and with body Z turned up.
        auto probe = [&view](GLuint list, bool zUp) {
            const glmath::Mat turn = zUp ? glmath::rotation(-90, 1, 0, 0) : glmath::identity();
            return hues(listImage(view.data(), list, turn), {{0, 0.5}, {0.5, 0}, {-0.5, 0}});
        };
        // The body list: the arrow once, in grey, along +Y; nothing along +X or +Z.
        QCOMPARE(probe(view->objectList, false), QStringLiteral("n--"));
        QCOMPARE(probe(view->objectList, true), QStringLiteral("---"));
        // The view's own arrow path still gets the whole triad.
        QCOMPARE(probe(view->arrowList, false), QStringLiteral("gr-"));
        QCOMPARE(probe(view->arrowList, true), QStringLiteral("br-"));
        // And the frame shows the grey arrow over the green one at the same depth.
        const QImage img = frame(view.data());
        QCOMPARE(hue(at(img, 0, 0.5)), 'n');
        QCOMPARE(hue(at(img, 0.5, 0)), 'r');
    }

    void offscreenRenderingsLeakNothing_data()
    {
        QTest::addColumn<QByteArray>("objectFile");
        QTest::addColumn<bool>("textured");
        QTest::addColumn<bool>("traces");
        QTest::newRow("cylinder") << QByteArray("cylinder.obj") << false << false;
        QTest::newRow("textured sphere") << QByteArray() << true << false;
        QTest::newRow("cylinder with traces") << QByteArray("cylinder.obj") << false << true;
    }

    void offscreenRenderingsLeakNothing()
    {
        QFETCH(QByteArray, objectFile);
        QFETCH(bool, textured);
        QFETCH(bool, traces);
        QString texture;
        if (textured) {
            QImage img(32, 32, QImage::Format_RGB32);
            img.fill(qRgb(250, 200, 40));
            texture = tmp.filePath("plain.png");
            QVERIFY(img.save(texture));
        }
        QScopedPointer<GLWidget> view(showView(objectFile, texture));
        QVERIFY(view);
        view->drawEllipsoid = true;
        frame(view.data());
        // What the view's context holds without a trace layer.
        const int framebuffers0 = countFramebufferObjects(view.data(), false);
        const int renderbuffers0 = countFramebufferObjects(view.data(), true);
        view->drawLines = traces;
        frame(view.data());
        view->updateGL(); // frames that change the state draw straight; a still one fills the layer
        const int lists = countLists(view.data());
        const int textures = countTextures(view.data());
        QCOMPARE(lists, 3);
        QCOMPARE(textures, textured ? 1 : 0);
        // The traces' layer: one framebuffer with a colour and a depth buffer.
        const int layerFramebuffers = framebuffers0 + (traces ? 1 : 0);
        const int layerRenderbuffers = renderbuffers0 + (traces ? 2 : 0);
        QCOMPARE(countFramebufferObjects(view.data(), false), layerFramebuffers);
        QCOMPARE(countFramebufferObjects(view.data(), true), layerRenderbuffers);

        for (int i = 0; i < 5; ++i) {
            const QPixmap pm = view->renderPixmap(64, 64, false);
            QCOMPARE(pm.size(), QSize(64, 64));
            const QImage img = pm.toImage();
            QCOMPARE(img.pixelColor(0, 0), kBackground);
            QVERIFY(img.pixelColor(32, 32) != kBackground);
            // Opaque like the view on screen, also where the translucent ellipsoid lies.
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    QVERIFY2(qAlpha(img.pixel(x, y)) == 255, qPrintable(QString("at %1,%2").arg(x).arg(y)));
            QCOMPARE(countLists(view.data()), lists);
            QCOMPARE(countTextures(view.data()), textures);
            QVERIFY(countFramebufferObjects(view.data(), true) <= layerRenderbuffers);
            // The on-screen view makes its lists again at its next paint, and still only three.
            frame(view.data());
            QCOMPARE(countLists(view.data()), lists);
            QCOMPARE(countTextures(view.data()), textures);
            QCOMPARE(countFramebufferObjects(view.data(), true), layerRenderbuffers);
            // Qt 5's QGLWidget::renderPixmap leaves the name of its own framebuffer object behind
            // from the second export on (without storage): at most one a past export.
            const int framebuffers = countFramebufferObjects(view.data(), false);
            QVERIFY2(framebuffers >= layerFramebuffers && framebuffers <= layerFramebuffers + i,
                     qPrintable(QString::number(framebuffers)));
        }
        view->makeCurrent();
        QVERIFY(glIsList(view->objectList));
        QVERIFY(glIsList(view->arrowList));
        QVERIFY(glIsList(view->ellipsoidList));

        // The view on screen draws body, triad and ellipsoid as before.
        const QImage img = frame(view.data());
        const QColor centre = at(img, 0, 0);
        if (textured)
            QVERIFY2(centre.red() > centre.blue() + 40, qPrintable(centre.name()));
        else
            QCOMPARE(hue(centre), 'n');
        QCOMPARE(hue(at(img, 0, 0.5)), 'g');
        QCOMPARE(hue(at(img, 0.5, 0)), 'r');
        // Outside the body, inside the ellipsoid of radius 0.65: tinted, not background.
        const QColor veil = at(img, -0.55, 0);
        QVERIFY2(veil != kBackground && veil.red() > 20, qPrintable(veil.name()));
        QCOMPARE(at(img, -0.75, 0), kBackground);
    }
};

QTEST_MAIN(TestMeshLoad)
#include "tst_meshload.moc"
