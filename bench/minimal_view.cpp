// SPDX-License-Identifier: GPL-3.0-or-later
#include "minimal_view.h"

#include <QSurfaceFormat>

// Draws one lit grey sphere in a GL widget and does little else, as a base to compare a fuller
// view's frames with. updateGL paints at once and leaves framePainted set, so the paintEvent that
// follows does not draw the same frame again.
MinimalSphereView::MinimalSphereView() : QOpenGLWidget(nullptr, Qt::WindowFlags())
{
    // The same context as the real view asks for, so only the drawing differs.
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    if (f.depthBufferSize() < 24) f.setDepthBufferSize(24);
    setFormat(f);
}

MinimalSphereView::~MinimalSphereView()
{
    if (!quadric) return;
    makeCurrent();
    gluDeleteQuadric(quadric);
    doneCurrent();
}

void MinimalSphereView::initializeGL()
{
    static const GLfloat lightPos[4] = {20.0f, 20.0f, 10.0f, 1.0f};
    glEnable(GL_COLOR_MATERIAL);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    quadric = gluNewQuadric();
    gluQuadricNormals(quadric, GLU_SMOOTH);
}

void MinimalSphereView::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
}

void MinimalSphereView::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.3f, 0.3f, 0.3f);
    gluSphere(quadric, 0.5, 32, 32);
}

void MinimalSphereView::updateGL()
{
    // Before the widget has its context there is nothing to draw into, so only a normal paint is
    // requested.
    if (!isValid()) {
        update();
        return;
    }
    makeCurrent();
    paintGL();
    glFlush();
    // A hidden widget gets no paint event to clear the flag, which would then swallow its first
    // paint once shown.
    framePainted = isVisible();
    update();
}

void MinimalSphereView::paintEvent(QPaintEvent *event)
{
    // The flag skips one event only, so later repaints draw normally.
    if (framePainted) {
        framePainted = false;
        return;
    }
    QOpenGLWidget::paintEvent(event);
}

QOpenGLWidget *createMinimalSphereView()
{
    return new MinimalSphereView;
}
