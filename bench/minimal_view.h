// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest useful GL view: clear, then one lit GLU sphere. It is the yardstick for the
// cost of a frame and, built into its own program, for start-up time and memory.
#pragma once

#include <QOpenGLWidget>

#include <GL/glu.h>

class MinimalSphereView : public QOpenGLWidget
{
public:
    MinimalSphereView();
    ~MinimalSphereView() override;

    // A synchronous repaint done the way the real view does it: paintGL into the widget's
    // framebuffer now, shown at the next composition of the window.
    void updateGL();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void paintEvent(QPaintEvent *event) override;

private:
    GLUquadric *quadric = nullptr;
    bool framePainted = false;
};
