// SPDX-License-Identifier: GPL-3.0-or-later
// The File and Settings menu commands and the about window, on a real main window whose
// dialogs are answered by the test.
#include <QtTest>

#include <QDialog>
#include <QLabel>
#include <QTranslator>

#include "about.h"
#include "kvelta_version.h"
#include "glwidget.h"
#include "mainwindow.h"
#include "testutil.h"
#include "windowfixture.h"
#include "ui_mainwindow.h"

namespace {

using testutil::isBackground;
using testutil::kCube;
using testutil::ScriptedDialogs;

} // namespace

// Runs the main window's commands end to end: a test puts its answers into the scripted dialogs,
// triggers an action, then checks the window, the view, the files on disk and what the dialogs
// recorded. The two folders are prepared once, while init() and cleanup() give each test, and each
// row of a data-driven test, a window of its own. State set on the window or the dialogs therefore
// ends with the test. Files written to the two folders stay until the end of the run, so init()
// has to remove the settings file before a window starts.
class TestActions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    QTemporaryDir work;
    MainWindow *w = nullptr;
    ScriptedDialogs *dialogs = nullptr;

    // Whether this file exists tells a test if a command saved the settings. That works because
    // init() has removed the one an earlier test may have left.
    QString userIni() const { return home.filePath(".kvelta/user.ini"); }

    // A view put into the visible window is shown and laid out by the event loop.
    void waitForView()
    {
        // Each QTRY_VERIFY turns the event loop until its condition holds or the wait times out. A
        // failure returns from this helper but not from its caller, which goes on in a test
        // already marked as failed.
        QTRY_VERIFY(w->glWidget->isVisible());
        QTRY_VERIFY(w->glWidget->height() > 400 && w->glWidget->height() < 620);
    }

private slots:
    void initTestCase()
    {
        // The values are chosen to be told apart later: Iz is typed as 3, so an Iz of 1 after
        // loading the cube can't be the typed one, while Wy=2 and iterPerFrame=100 must turn up
        // unchanged in the new view.
        QVERIFY(testutil::prepareWindowFolders(
            home, work, "[Top]\nIx=1\nIy=2\nIz=3\nWx=0.1\nWy=2\nWz=0.1\nSpeed=1\niterPerFrame=100\n"));
        QVERIFY(testutil::writeAll(work.filePath("cube.obj"), kCube));
    }

    void init()
    {
        // This has to come before startWindow(), so that the new window can't pick up a colour or
        // line width saved by the test before.
        QFile::remove(userIni());
        QVERIFY(testutil::startWindow(w, dialogs));
    }

    void cleanup()
    {
        // Deleting null does nothing, so with w reset a cleanup() after an init() that failed
        // before setting w does not delete the old window a second time.
        delete w;
        w = nullptr;
    }

    // State is first moved off its defaults, so that the checks can separate what a load carries
    // over (panel values, line drawing, colour, line width) from what starts afresh (zoom, the
    // running timers, the button).
    void loadMeshReplacesTheView()
    {
        w->ui->Draw->setChecked(true);
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton); // running
        w->glWidget->zoom = 2.0f;
        // The colour and the line width are set on the window alone and the old view is not told.
        // When the new view shows them, they must have come from the window.
        w->backgroundColor = QColor(10, 20, 30);
        w->lineWidth = 3;
        GLWidget *old = w->glWidget;
        // A QPointer turns null when its object is destroyed. It is checked straight after
        // trigger() returns, so the old view has to be gone by then and not at some later turn of
        // the event loop.
        QPointer<GLWidget> oldGuard(old);

        dialogs->openAnswer = work.filePath("cube.obj");
        w->ui->actionLoad_triangulated_OBJ->trigger();

        QVERIFY(oldGuard.isNull());
        QCOMPARE(dialogs->asked, QStringList{"Open triangulated OBJ | 3D Objects *.obj (*.obj);;All files (*.*)"});
        QCOMPARE(dialogs->lastDir, QDir::currentPath());
        QCOMPARE(w->objectFile, dialogs->openAnswer.toUtf8());
        QVERIFY(w->textureFile.isEmpty());
        // The cube is closed: its moments (all equal) replace the typed ones in the panel.
        QCOMPARE(w->messageLabel->text(),
                 "<small>object " + dialogs->openAnswer + " loaded; moments from its shape</small>");
        // A fresh, stopped view with the panel's values and the window's appearance.
        GLWidget *v = w->glWidget;
        QCOMPARE(w->ui->verticalLayout_2->indexOf(v), 1);
        QVERIFY(!v->timer->isActive());
        QVERIFY(!w->statusTimer->isActive());
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Start"));
        QCOMPARE(v->zoom, 0.7f);
        // Iz is the telling moment here: the panel started with 3 for it, whereas Ix was typed as
        // 1 and would look the same whether or not the cube's moments had replaced it.
        QCOMPARE(v->Iz, 1.0);
        QCOMPARE(v->omegaY, 2.0);
        QCOMPARE(v->iterPerFrame, 100);
        QVERIFY(v->drawLines);
        QCOMPARE(v->backgroundColor, QColor(10, 20, 30));
        QCOMPARE(v->lineWidth, 3.0f);
        waitForView();
        v->updateGL();
        const QImage frame = v->grabFrameBuffer();
        QVERIFY(!isBackground(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(10, 20, 30)));
        // A load does not touch the settings file.
        QVERIFY(!QFile::exists(userIni()));
    }

    // The run stops even though the dialog is cancelled, but the view object, its traces and the
    // window's object file stay as they were.
    void cancelledLoadStopsAndKeepsTheView()
    {
        w->ui->Draw->setChecked(true);
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(w->glWidget->timer->isActive());
        w->glWidget->updateGL();
        const int traced = w->glWidget->xLinesEnd;
        GLWidget *old = w->glWidget;
        // An empty answer plays the part of a cancelled file dialog.
        dialogs->openAnswer = QString();
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QCOMPARE(w->glWidget, old);
        QVERIFY(!old->timer->isActive());
        QVERIFY(!w->statusTimer->isActive());
        QCOMPARE(old->runState, 0);
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Start"));
        QCOMPARE(w->ui->pushButton->styleSheet(), QStringLiteral("* { background-color: rgb(170,255,127) }"));
        // The trace may have gained points since it was measured, because the view was still
        // running, so the check is that it has not shrunk and not that it is equal.
        QVERIFY(old->xLinesEnd >= traced);
        QCOMPARE(w->objectFile, QByteArray("cylinder.obj"));
    }

    // A load after a space-bar pause takes the run back under the button: runState is 0 again,
    // so the button starts a fresh run instead of taking the Resume path.
    void loadAfterSpaceBarPause_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("dialog cancelled") << true;
        QTest::newRow("mesh loaded") << false;
    }

    void loadAfterSpaceBarPause()
    {
        QFETCH(bool, cancelled);
        // A widget gets the keyboard focus only in an active window, so the window is activated
        // and waited for before the click that gives the view its focus.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QTest::mouseClick(w->glWidget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTRY_VERIFY(w->glWidget->hasFocus());
        QTest::keyClick(w->glWidget, Qt::Key_Space);
        QCOMPARE(w->glWidget->runState, 1);
        // The status update is invoked by name instead of waiting for the timer, and the button is
        // expected to read "Resume" once it has run.
        QMetaObject::invokeMethod(w, "statusbarFPSupdate");
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Resume"));

        dialogs->openAnswer = cancelled ? QString() : work.filePath("cube.obj");
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QCOMPARE(w->glWidget->runState, 0);
        QVERIFY(!w->glWidget->timer->isActive());
        QVERIFY(!w->statusTimer->isActive());
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Start"));
        // Start runs anew, with the status timer: not a resume.
        QTest::mouseClick(w->ui->pushButton, Qt::LeftButton);
        QVERIFY(w->glWidget->timer->isActive());
        QVERIFY(w->statusTimer->isActive());
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Stop"));
        // The same update that turned the label to "Resume" during the pause is run once more. The
        // label must stay "Stop", which shows that nothing of the pause is left over.
        QMetaObject::invokeMethod(w, "statusbarFPSupdate");
        QCOMPARE(w->ui->pushButton->text(), QStringLiteral("Stop"));
    }

    // Keys that reach the view end there: none is passed on to the main window, handled or not.
    void viewConsumesItsKeys()
    {
        // The filter counts key presses and returns false, so the events go on to their receivers
        // and the test doesn't change what it observes. The counter is destroyed at the end of the
        // test, before cleanup() deletes the window, and Qt drops a destroyed filter by itself.
        struct KeyCounter : QObject {
            int keys = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress) ++keys;
                return false;
            }
        } counter;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::mouseClick(w->glWidget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTRY_VERIFY(w->glWidget->hasFocus());
        w->installEventFilter(&counter);
        // Qt offers a key event that a widget ignores to its parent, and so on upwards. Watching
        // each widget between the view and the window catches a key that is passed on but stopped
        // halfway.
        for (QWidget *p = w->glWidget->parentWidget(); p && p != w; p = p->parentWidget())
            p->installEventFilter(&counter);
        const float zoom = w->glWidget->zoom;
        for (int key : {Qt::Key_U, Qt::Key_X, Qt::Key_Up, Qt::Key_Left, Qt::Key_5, Qt::Key_Q})
            QTest::keyClick(w->glWidget, Qt::Key(key));
        QCOMPARE(counter.keys, 0);
        // The six keys together must change the zoom by exactly one step of 1.02, and as the next
        // check shows, none of them may close the window.
        QCOMPARE(w->glWidget->zoom, zoom * 1.02f);
        QVERIFY(w->isVisible());
    }

    // A language change re-applies the window's texts through the installed translators.
    void languageChangeRetranslates()
    {
        // Installing or removing a translator reaches the windows through events, hence the
        // polling comparison of the menu title after each. The action's text can then be compared
        // directly. The translator is removed before the test ends, so later tests see the English
        // texts again.
        QTranslator russian;
        QVERIFY(russian.load(":/translations/kvelta_ru_RU"));
        QVERIFY(QCoreApplication::installTranslator(&russian));
        QTRY_COMPARE(w->ui->menu_File->title(), QString::fromUtf8("&Файл"));
        QCOMPARE(w->ui->actionExport_as_image->text(), QString::fromUtf8("Экспорт картинки..."));
        QVERIFY(QCoreApplication::removeTranslator(&russian));
        QTRY_COMPARE(w->ui->menu_File->title(), QStringLiteral("&File"));
    }

    // A texture and a mesh replace each other: loading either one clears the other's file name, in
    // the window as well as in the view.
    void textureThenMesh()
    {
        QImage img(32, 16, QImage::Format_RGB32);
        img.fill(Qt::yellow);
        const QString png = work.filePath("tex.png");
        QVERIFY(img.save(png));
        dialogs->openAnswer = png;
        w->ui->actionLoad_texture->trigger();
        QCOMPARE(dialogs->asked.last(),
                 QStringLiteral("Select image for texture | Images (*.bmp *.gif *.jpg *.jpeg *.png *.pbm *.pgm "
                                "*.ppm *.tiff *.xbm *.xpm);;All files (*.*)"));
        QVERIFY(w->objectFile.isEmpty());
        QCOMPARE(w->textureFile, png);
        QCOMPARE(w->glWidget->textureFile, png);
        QVERIFY(w->glWidget->objectFile.isEmpty());
        QCOMPARE(w->messageLabel->text(), "<small>texture " + png + " loaded</small>");

        // A yellow sphere in the middle, once the new view is shown and laid out.
        waitForView();
        w->glWidget->drawEllipsoid = false;
        w->glWidget->updateGL();
        const QImage frame = w->glWidget->grabFrameBuffer();
        const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        // The test is for a yellow hue and not an exact colour, since shading may darken it. For
        // example, (150, 150, 40) passes because 40 is below 75, while a grey of (150, 150, 150)
        // fails.
        QVERIFY2(c.red() > 100 && c.green() > 100 && c.blue() < c.red() / 2, qPrintable(c.name()));

        dialogs->openAnswer = work.filePath("cube.obj");
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QVERIFY(w->textureFile.isEmpty());
        QVERIFY(w->glWidget->textureFile.isEmpty());
    }

    // The rows pin down the rule for names: one that ends in the letters of the extension, in any
    // case and even without a dot, is kept; otherwise the extension is appended and never replaces
    // another, so "traces.txt" becomes "traces.txt.obj".
    void exportExtension_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("obj appended") << "lines"
                                      << "traces"
                                      << "traces.obj";
        QTest::newRow("OBJ kept") << "lines"
                                  << "traces.OBJ"
                                  << "traces.OBJ";
        QTest::newRow("obj kept") << "lines"
                                  << "traces.obj"
                                  << "traces.obj";
        QTest::newRow("obj without dot kept") << "lines"
                                              << "tracesobj"
                                              << "tracesobj";
        QTest::newRow("other extension") << "lines"
                                         << "traces.txt"
                                         << "traces.txt.obj";
        QTest::newRow("png appended") << "image"
                                      << "view"
                                      << "view.png";
        QTest::newRow("PnG kept") << "image"
                                  << "view.PnG"
                                  << "view.PnG";
        QTest::newRow("png without dot kept") << "image"
                                              << "viewpng"
                                              << "viewpng";
    }

    void exportExtension()
    {
        QFETCH(QString, action);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QTemporaryDir out;
        dialogs->saveAnswer = out.filePath(answer);
        dialogs->intAnswer = 16;
        // Line drawing is switched on and a frame painted so that the lines export has something
        // to write. Without it the command warns and asks for no file name, as exportLines()
        // shows.
        w->ui->Draw->setChecked(true);
        w->glWidget->updateGL();
        if (action == "lines")
            w->ui->actionExport_lines_as_OBJ->trigger();
        else
            w->ui->actionExport_as_image->trigger();
        QCOMPARE(dialogs->lastDir, home.path());
        // The whole folder is compared, and it is new for each row, so a second file left under
        // the unextended name would fail the test too.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{written});
    }

    void exportImage()
    {
        // The view is made wider than it is high, yet the exported image must come out square, 640
        // × 640 for a width of 640.
        w->glWidget->resize(700, 600);
        w->backgroundColor = QColor(0, 0, 128);
        w->glWidget->backgroundColor = w->backgroundColor;
        w->glWidget->changeBackgroundColor();
        w->glWidget->updateGL();
        QTemporaryDir out;
        dialogs->intAnswer = 640;
        dialogs->saveAnswer = out.filePath("view.png");
        w->ui->actionExport_as_image->trigger();
        QCOMPARE(dialogs->asked,
                 (QStringList{"Export options | Width in pixels:", "Export as image | Images *.png (*.png)"}));
        QCOMPARE(dialogs->intOffered, w->glWidget->width());
        QCOMPARE(dialogs->intMin, 1);
        QCOMPARE(dialogs->intMax, 20000);
        QCOMPARE(dialogs->intStep, 10);

        QCOMPARE(w->messageLabel->text(), "<small>Written: " + dialogs->saveAnswer + "</small>");
        QImage img(dialogs->saveAnswer, "PNG");
        QCOMPARE(img.size(), QSize(640, 640));
        const QColor bg(0, 0, 128);
        QVERIFY(isBackground(img.pixelColor(2, 2), bg));
        // The last pixel is 639, so 637 lies as far from its corner as 2 does from the opposite
        // one.
        QVERIFY(isBackground(img.pixelColor(637, 637), bg));
        QVERIFY(!isBackground(img.pixelColor(320, 320), bg)); // the body

        // The view on screen still draws its scene afterwards.
        w->glWidget->updateGL();
        const QImage frame = w->glWidget->grabFrameBuffer();
        QVERIFY(isBackground(frame.pixelColor(2, 2), bg));
        QVERIFY(!isBackground(frame.pixelColor(frame.width() / 2, frame.height() / 2), bg));
    }

    void exportImageFailures()
    {
        // A folder that does not exist.
        dialogs->intAnswer = 32;
        // The parent folder is never created, so the image renders but the file can't be written.
        dialogs->saveAnswer = home.filePath("missing/view.png");
        {
            testutil::ModalCatcher catcher;
            w->ui->actionExport_as_image->trigger();
            QTRY_COMPARE(catcher.texts(), QStringList{"Can't write to " + dialogs->saveAnswer});
            QCOMPARE(catcher.boxes.first().title, QStringLiteral("Warning"));
        }
        // Cancelled width: nothing asked further.
        dialogs->asked.clear();
        // The export above has recorded two questions, so the list is cleared first. A single
        // entry then means that the width was asked and the file dialog was not reached.
        dialogs->accept = false;
        w->ui->actionExport_as_image->trigger();
        QCOMPARE(dialogs->asked.size(), 1);
    }

    void exportImageTooLarge()
    {
        // 20000 is the largest width the dialog allows, as exportImage() checks, so the input is
        // accepted and it is the rendering that has to fail. At four bytes a pixel such an image
        // would take 1.6 GB.
        dialogs->intAnswer = 20000;
        dialogs->saveAnswer = home.filePath("huge.png");
        testutil::ModalCatcher catcher;
        w->ui->actionExport_as_image->trigger();
        QTRY_COMPARE(catcher.texts().size(), 1);
        QVERIFY2(catcher.texts().first().startsWith("Can't render an image of 20000 × 20000 pixels"),
                 qPrintable(catcher.texts().first()));
        QVERIFY(!QFile::exists(dialogs->saveAnswer));
        w->glWidget->updateGL(); // and the view goes on
    }

    void exportLines()
    {
        // "Draw lines" off: a warning, no dialog.
        {
            testutil::ModalCatcher catcher;
            w->ui->actionExport_lines_as_OBJ->trigger();
            QTRY_COMPARE(catcher.texts(), QStringList{"Nothing to export"});
            QVERIFY(dialogs->asked.isEmpty());
        }
        // On, but no axis: nothing at all.
        w->ui->Draw->setChecked(true);
        w->ui->xb->setChecked(false);
        w->ui->yb->setChecked(false);
        w->ui->zb->setChecked(false);
        w->ui->actionExport_lines_as_OBJ->trigger();
        QVERIFY(dialogs->asked.isEmpty());

        w->ui->yb->setChecked(true);
        // The paint after the axis is switched on gives its trace a point. The file must then go
        // from the header straight to YLine and a first vertex, with no object of a switched-off
        // axis before it.
        w->glWidget->updateGL();
        dialogs->saveAnswer = home.filePath("t.obj");
        w->ui->actionExport_lines_as_OBJ->trigger();
        QCOMPARE(dialogs->asked, QStringList{"Export lines as OBJ | 3D Objects *.obj (*.obj);;All files (*.*)"});
        QVERIFY(testutil::readAll(dialogs->saveAnswer).startsWith("#kvelta export:\no YLine\nv "));
        QCOMPARE(w->messageLabel->text(), "<small>Written: " + dialogs->saveAnswer + "</small>");
    }

    // Each kind of file dialog opens where the last one of its kind was answered; the other
    // kinds keep their own folder.
    void dialogsRememberTheirFolder()
    {
        QTemporaryDir images, meshes;
        w->glWidget->updateGL();
        dialogs->intAnswer = 32;
        dialogs->saveAnswer = images.filePath("a.png");
        w->ui->actionExport_as_image->trigger();
        QCOMPARE(dialogs->lastDir, QDir::homePath());
        w->ui->actionExport_as_image->trigger();
        QCOMPARE(dialogs->lastDir, images.path());

        QVERIFY(testutil::writeAll(meshes.filePath("cube.obj"), testutil::kCube));
        dialogs->openAnswer = meshes.filePath("cube.obj");
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QCOMPARE(dialogs->lastDir, QDir::currentPath());
        // The first of the two cancelled dialogs opens in the folder of the mesh just loaded; the
        // second shows that cancelling did not change that folder.
        dialogs->openAnswer.clear(); // cancelled, which keeps the folder
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QCOMPARE(dialogs->lastDir, meshes.path());
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QCOMPARE(dialogs->lastDir, meshes.path());

        dialogs->saveAnswer.clear();
        w->ui->actionExport_as_image->trigger();
        QCOMPARE(dialogs->lastDir, images.path());
        // The texture dialog still opens in the current directory although a mesh was opened
        // elsewhere, so the two open dialogs don't share a folder.
        w->ui->actionLoad_texture->trigger();
        QCOMPARE(dialogs->lastDir, QDir::currentPath());
    }

    void backgroundColour()
    {
        // An invalid QColor is what Qt's colour dialog returns when it is cancelled.
        dialogs->colorAnswer = QColor(); // cancelled
        w->ui->actionBackground_color->trigger();
        QCOMPARE(w->glWidget->backgroundColor, QColor(Qt::black));
        QVERIFY(!QFile::exists(userIni()));

        // The three channels differ, so swapped ones would show in the saved text, which must read
        // 203040.
        dialogs->colorAnswer = QColor(0x20, 0x30, 0x40);
        w->ui->actionBackground_color->trigger();
        QCOMPARE(dialogs->colorOffered, QColor(Qt::black));
        QCOMPARE(w->backgroundColor, QColor(0x20, 0x30, 0x40));
        QCOMPARE(w->glWidget->backgroundColor, QColor(0x20, 0x30, 0x40));
        QVERIFY(testutil::readAll(userIni()).startsWith("Color=203040\nLineWidth=1\n\n[Top]\n"));

        // The next frame clears to the new colour.
        w->glWidget->updateGL();
        const QImage frame = w->glWidget->grabFrameBuffer();
        QVERIFY(isBackground(frame.pixelColor(1, 1), QColor(0x20, 0x30, 0x40)));
    }

    void lineWidthCarriesIntoANewView()
    {
        dialogs->accept = false;
        w->ui->actionLine_width->trigger();
        QCOMPARE(w->lineWidth, 1.0f);
        QVERIFY(!QFile::exists(userIni()));

        dialogs->accept = true;
        dialogs->doubleAnswer = 3;
        w->ui->actionLine_width->trigger();
        QCOMPARE(dialogs->asked.last(), QStringLiteral("Line width | Pixels:"));
        QCOMPARE(dialogs->doubleMin, 1.0);
        QVERIFY(dialogs->doubleMax >= 1);
        QCOMPARE(dialogs->doubleDecimals, 0);
        // The largest aliased line width of the GL implementation.
        GLfloat range[2] = {0, 0};
        // glGetFloatv asks whichever context is current, so the view's has to be made current
        // first. The second value of the range is the maximum.
        w->glWidget->makeCurrent();
        glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
        QCOMPARE(dialogs->doubleMax, double(range[1]));
        QCOMPARE(w->lineWidth, 3.0f);
        QCOMPARE(w->glWidget->lineWidth, 3.0f);
        // The line breaks on both sides make this match the whole line, so a value such as 30
        // would not pass.
        QVERIFY(testutil::readAll(userIni()).contains("\nLineWidth=3\n"));

        dialogs->openAnswer = work.filePath("cube.obj");
        w->ui->actionLoad_triangulated_OBJ->trigger();
        QCOMPARE(w->glWidget->lineWidth, 3.0f);
        w->ui->actionLine_width->trigger();
        QCOMPARE(dialogs->doubleOffered, 3.0);
    }

    void aboutWindows()
    {
        // A window manager may carry out the move later, so the position is polled. The expected
        // place of the about windows is worked out from it.
        w->move(100, 80);
        QTRY_COMPARE(w->pos(), QPoint(100, 80));
        const QSize aboutSize = about().size(); // its size before it is first shown
        // The windows already open are noted so that the new ones can be told from them. The
        // temporary about window measured above is destroyed by then and is not among them.
        const QWidgetList before = QApplication::topLevelWidgets();
        w->ui->action_Info->trigger();
        // The second trigger must open another window and not bring back the first, which also
        // shows that the first doesn't block the main window.
        w->ui->action_Info->trigger();
        QList<about *> opened;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<about *>(t))
                if (!before.contains(a) && a->isVisible()) opened << a;
        QCOMPARE(opened.size(), 2);
        for (about *a : opened) {
            QCOMPARE(a->windowTitle(), QStringLiteral("version: " KVELTA_VERSION));
            QVERIFY(!a->isModal());
            QCOMPARE(a->parentWidget(), static_cast<QWidget *>(nullptr));
            // Centred on the main window.
            QCOMPARE(a->pos(), QPoint(int(100 + 0.5 * w->width() - 0.5 * aboutSize.width()),
                                      int(80 + 0.5 * w->height() - 0.5 * aboutSize.height())));
            a->close();
        }
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

// Supplies main(), with the application object, and runs the private slots as tests. The moc
// output is included below because a class with Q_OBJECT that is defined in a .cpp file needs it
// in the same file.
QTEST_MAIN(TestActions)
#include "tst_actions.moc"
