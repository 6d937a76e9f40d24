// SPDX-License-Identifier: GPL-3.0-or-later
// The 3D view: its state, start and stop, the tick that integrates the motion, showing frames,
// and the exports (an image rendered off-screen, the traces as OBJ). The GL set-up and drawing are
// in glwidget_draw.cpp, the keys, mouse and wheel in glwidget_input.cpp.
#include "glwidget.h"

#include <QImage>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QScopedPointer>
#include <QTimer>

#include <algorithm>
#include <new>

#include "atomicsave.h"
#include "datafiles.h"
#include "glwidget_p.h"
#include "rigidbody.h"
#include "traceexport.h"

using namespace kvelta::view;

namespace {

// The window composes the view's frame onto the screen at most this often: composing costs about
// as much as a paint in software GL, and done after every 4 ms tick it would slow the ticks down.
const int kShowMs = 16;

// The bound framebuffer's w × h pixels, top row first. Read row by row straight into the
// image's lines (BGRA bytes are ARGB32 in memory), so a large export needs no second copy.
// A null image when the memory for it cannot be had.
QImage readFramebuffer(int w, int h, QImage::Format format)
{
    QImage image(w, h, format);
    if (image.isNull()) return image;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int y = 0; y < h; ++y) glReadPixels(0, h - 1 - y, w, 1, GL_BGRA, GL_UNSIGNED_BYTE, image.scanLine(y));
    return image;
}

// Whether a context of this kind has the fixed-function pipeline, display lists and the rest
// of the legacy GL: everything before 3.1, and later versions with the compatibility profile.
bool offersLegacyGL(const QSurfaceFormat &f, bool isES, bool arbCompatibility)
{
    if (isES) return false;
    const int v = f.majorVersion() * 10 + f.minorVersion();
    if (v < 31 || arbCompatibility) return true;
    return v >= 32 && f.profile() == QSurfaceFormat::CompatibilityProfile;
}

} // namespace

QSurfaceFormat GLWidget::requiredFormat()
{
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    if (f.depthBufferSize() < 24) f.setDepthBufferSize(24);
    return f;
}

QString GLWidget::legacyGLProblem(const QSurfaceFormat &format)
{
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext ctx;
    ctx.setFormat(format);
    bool ok = ctx.create() && ctx.makeCurrent(&surface);
    QString got = QStringLiteral("none");
    if (ok) {
        const QSurfaceFormat f = ctx.format();
        ok = offersLegacyGL(f, ctx.isOpenGLES(), ctx.hasExtension("GL_ARB_compatibility"));
        got = QStringLiteral("%1%2.%3%4")
                  .arg(ctx.isOpenGLES() ? QStringLiteral("ES ") : QString())
                  .arg(f.majorVersion())
                  .arg(f.minorVersion())
                  .arg(f.profile() == QSurfaceFormat::CoreProfile ? QStringLiteral(" core") : QString());
        ctx.doneCurrent();
    }
    if (ok) return QString();
    return tr("The graphics driver offers no OpenGL with the legacy functions (compatibility profile) "
              "that the 3D view draws with; it got OpenGL %1. The view will stay empty.")
        .arg(got);
}

GLWidget::GLWidget(const char *bodyFile, QString sphereTexture)
    : QOpenGLWidget(nullptr, Qt::WindowFlags()), bodyMatrix(model.bodyMatrix), Ix(model.Ix), Iy(model.Iy), Iz(model.Iz),
      Imin(model.Imin), kx(model.kx), ky(model.ky), kz(model.kz), omegaX(model.omega[0]), omegaY(model.omega[1]),
      omegaZ(model.omega[2]), speed(model.speed), iterPerFrame(model.subSteps), xLines(traces[0].points),
      yLines(traces[1].points), zLines(traces[2].points), xLinesEnd(traces[0].end), yLinesEnd(traces[1].end),
      zLinesEnd(traces[2].end), exactMotion(model.exact), exactTime(model.exactTime), ghostMatrix(model.ghostMatrix),
      exactApart(model.exactApart)
{
    setFormat(requiredFormat());
    backgroundColor = QColor(Qt::black);
    lastMouseX = lastMouseY = 0;
    zoom = kResetZoom;
    objectFile = QByteArray(bodyFile ? bodyFile : "");
    textureFile = sphereTexture;
    arrowFile = kvelta::findDataFile(QStringLiteral("arrow.obj3")).toUtf8();
    timeStep = 0.005;
    runState = 0;
    frameCount = 0;
    iterPerFrame = 1000;
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &GLWidget::rotate);
    showTimer = new QTimer(this);
    showTimer->setSingleShot(true);
    connect(showTimer, &QTimer::timeout, this, &GLWidget::showFrame);
    resetBody = resetView = 0;
    lineWidth = 1.0f;
    localAngle = viewAngleX = viewAngleY = viewAngleZ = 0;
    localAxis[0] = localAxis[1] = localAxis[2] = 0;
    loadIdentity(bodyMatrix);
    loadIdentity(viewMatrix);
    loadIdentity(ghostMatrix);

    // The main window sets these before the view is shown; until then the body rests.
    model.setMoments(1, 1, 1);
    model.setPanelOmega(Eigen::Vector3d::Zero(), 1);
    drawEllipsoid = true;
    drawLines = false;
    drawX = drawY = drawZ = true;
    faceCount = vertexCount = 0;
    objectList = arrowList = ellipsoidList = 0;
    drawVectors = false;
    omegaAtStart = 0;
}

GLWidget::~GLWidget()
{
    // The base class destroys the context after this body has run: nothing of this class may
    // answer that any more.
    if (QOpenGLContext *own = context()) disconnect(own, nullptr, this, nullptr);
    if (glObjectsMade && isValid()) {
        makeCurrent();
        releaseGLObjects();
        doneCurrent();
    }
}

void GLWidget::animate()
{
    timer->start(kTickMs);
}

void GLWidget::pause()
{
    if (timer->isActive()) timer->stop();
}

double GLWidget::eulerCoefficient(double a, double b, double I)
{
    return kvelta::eulerCoefficient(a, b, I);
}

double GLWidget::ellipsoidScale(double I) const
{
    return kvelta::ellipsoidScale(I, Imin, Ix, Iy, Iz);
}

void GLWidget::rotate()
{
    if (inGLSetup) return; // a warning box is open while the GL state is being built
    advanceTick(timeStep);
    frameCount++;
    updateGL();
}

void GLWidget::advanceTick(double dt)
{
    advanceMotion(dt);
    emit ticked();
}

void GLWidget::advanceMotion(double dt)
{
    switch (model.advance(dt)) {
    case kvelta::Motion::Result::Moved: break;
    case kvelta::Motion::Result::Refused:
        // Nothing sensible follows a blown-up step: the motion stops, and the window says why.
        timer->stop();
        emit integrationUnstable();
        break;
    case kvelta::Motion::Result::Ended:
        // A replay stops at the end of its toss, on the last frame.
        if (timer->isActive()) {
            timer->stop();
            emit replayEnded();
        }
        break;
    case kvelta::Motion::Result::HeldStill:
        // A running timer that moves nothing would have the window say Stop over a still body.
        if (timer->isActive()) {
            timer->stop();
            emit motionHeldStill();
        }
        break;
    }
}

void GLWidget::updateGL()
{
    if (!updatesEnabled()) return;
    if (!isValid()) {
        update(); // no context yet: the first paint comes when the view is shown
        return;
    }
    makeCurrent(); // binds the widget's framebuffer
    paintGL();
    glFlush(); // the window's compositor reads the frame from another context
    // Shown at the next composition of the window, at most every kShowMs; the paint event that
    // brings it only shows what is there. A hidden view paints afresh when it is shown again.
    framePainted = isVisible();
    if (showTimer->isActive()) return; // the frame waiting to be shown is this one now
    const qint64 since = lastShown.isValid() ? lastShown.elapsed() : kShowMs;
    if (since >= kShowMs)
        showFrame();
    else
        showTimer->start(int(kShowMs - since));
}

void GLWidget::showFrame()
{
    // Another paint event may have shown the frame meanwhile; a further one would paint anew.
    if (!framePainted) return;
    lastShown.restart();
    update();
}

void GLWidget::paintEvent(QPaintEvent *event)
{
    if (framePainted) {
        framePainted = false;
        return;
    }
    QOpenGLWidget::paintEvent(event);
}

QImage GLWidget::grabFrameBuffer(bool withAlpha)
{
    if (!isValid()) return QImage();
    makeCurrent();
    const qreal dpr = devicePixelRatioF();
    return readFramebuffer(qRound(width() * dpr), qRound(height() * dpr),
                           withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage GLWidget::renderImage(int w, int h)
{
    if (w <= 0) w = width();
    if (h <= 0) h = height();
    if (w <= 0 || h <= 0) return QImage();

    // A view that was never shown has no context: one of its own for this rendering, set up as
    // the view's would be and dropped afterwards with what was made in it.
    QScopedPointer<QOffscreenSurface> surface;
    QScopedPointer<QOpenGLContext> ownContext;
    if (!isValid()) {
        surface.reset(new QOffscreenSurface);
        surface->setFormat(format());
        surface->create();
        ownContext.reset(new QOpenGLContext);
        ownContext->setFormat(format());
        if (!ownContext->create() || !ownContext->makeCurrent(surface.data())) return QImage();
        initializeGL();
    } else {
        makeCurrent();
    }

    QImage image;
    GLint maxBuffer = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxBuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    const int side = qMax(w, h); // the viewport resizeGL sets for this size
    if (w <= maxBuffer && h <= maxBuffer && side <= maxViewport[0] && side <= maxViewport[1]) {
        QOpenGLFramebufferObject fbo(w, h, QOpenGLFramebufferObject::Depth);
        if (fbo.isValid() && fbo.bind()) {
            int saved[4];
            std::copy(viewport, viewport + 4, saved);
            resizeGL(w, h);
            paintGL();
            image = readFramebuffer(w, h, QImage::Format_ARGB32);
            std::copy(saved, saved + 4, viewport);
            fbo.release();
        }
    }

    if (ownContext) {
        releaseGLObjects();
        ownContext->doneCurrent();
    } else {
        makeCurrent(); // the widget's own framebuffer again
        applyViewport();
    }
    return image;
}

QPixmap GLWidget::renderPixmap(int w, int h, bool)
{
    const QImage image = renderImage(w, h);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

// Called from the main window, where no GL context need be current; a view whose context does
// not exist yet takes both values when initializeGL runs.
void GLWidget::changeLineWidth()
{
    if (!isValid()) return;
    makeCurrent();
    applyLineWidth();
}

void GLWidget::changeBackgroundColor()
{
    if (!isValid()) return;
    makeCurrent();
    applyBackgroundColor();
}

void GLWidget::freeMemoryOfDrawXLines()
{
    traces[0].clear();
}

void GLWidget::freeMemoryOfDrawYLines()
{
    traces[1].clear();
}

void GLWidget::freeMemoryOfDrawZLines()
{
    traces[2].clear();
}

void GLWidget::freeMemoryOfDrawLines()
{
    for (kvelta::Trace &trace : traces) trace.clear();
    herpolhode.clear();
}

void GLWidget::warn(const QString &text)
{
    QMessageBox::warning(nullptr, tr("Warning"), text);
}

bool GLWidget::saveLineToOBJ(QString fileName)
{
    const kvelta::TraceRef refs[3] = {traces[0].ref("XLine", drawX), traces[1].ref("YLine", drawY),
                                      traces[2].ref("ZLine", drawZ)};
    if (kvelta::saveAtomically(fileName,
                               [&refs](const kvelta::OutputSink &sink) { return kvelta::writeTraceObj(refs, sink); }))
        return true;
    warn(tr("Can't write to ") + fileName);
    return false;
}
