// SPDX-License-Identifier: GPL-3.0-or-later
// The 3D view's input: keys turn the body or the view, zoom and run or pause the motion; the mouse
// turns the view and the wheel zooms.
#include "glwidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include "glwidget_p.h"

using namespace kvelta::view;

namespace {

// Beyond these the body is a dot or fills the view with one colour; a step that would leave
// them is not taken, so every step that was taken can be undone by the opposite one.
const float kMinZoom = 0.01f;
const float kMaxZoom = 100.0f;

// Zoom factor of one Up/Down key press, and of one wheel notch: a notch is a larger gesture.
const float kKeyZoomStep = 1.02f;
const float kWheelZoomStep = 1.04f;

// Degrees of one key press that turns the body or the view.
const double kKeyTurnDegrees = 2.0;

// Degrees the view turns when the mouse is dragged across the whole view.
const double kDragDegrees = 360.0;

float zoomedIn(float zoom, float factor)
{
    const float z = zoom * factor;
    return z <= kMaxZoom ? z : zoom;
}

float zoomedOut(float zoom, float factor)
{
    const float z = zoom / factor;
    return z >= kMinZoom ? z : zoom;
}

// The pointer in widget coordinates, in the spelling of either Qt.
QPoint eventPos(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position().toPoint();
#else
    return event->pos();
#endif
}

} // namespace

void GLWidget::keyPressEvent(QKeyEvent *event)
{
    // During a replay the body follows the recording: a key turn would be undone by the next
    // tick, and starting or resetting the run would go behind the replay bar's back. Space is the
    // bar's Play/Pause then; the view's own keys work as always.
    if (model.replaying()) {
        switch (event->key()) {
        case Qt::Key_Space: emit replayPlayPausePressed(); return;
        case Qt::Key_U:
        case Qt::Key_V:
        case Qt::Key_W: emit replayBodyTurnRefused(); return;
        default: break;
        }
    }
    const double step = (event->modifiers() & Qt::ShiftModifier) ? -kKeyTurnDegrees : kKeyTurnDegrees;
    auto takeAxis = [this](int column) {
        localAxis[0] = bodyMatrix[4 * column];
        localAxis[1] = bodyMatrix[4 * column + 1];
        localAxis[2] = bodyMatrix[4 * column + 2];
    };
    switch (event->key()) {
    case Qt::Key_Space:
        if (timer->isActive()) {
            timer->stop();
            runState = 1;
            frameCount++;
        } else if (runState == 1) {
            timer->start(kTickMs);
            runState = 2;
        } else {
            resetBody = 1;
            resetView = 1;
            zoom = kResetZoom;
        }
        break;
    case Qt::Key_U:
        takeAxis(0);
        localAngle = step;
        break;
    case Qt::Key_V:
        takeAxis(1);
        localAngle = step;
        break;
    case Qt::Key_W:
        takeAxis(2);
        localAngle = step;
        break;
    case Qt::Key_X: viewAngleX = step; break;
    case Qt::Key_Y: viewAngleY = step; break;
    case Qt::Key_Z: viewAngleZ = step; break;
    case Qt::Key_Left: viewAngleY = -kKeyTurnDegrees; break;
    case Qt::Key_Right: viewAngleY = kKeyTurnDegrees; break;
    case Qt::Key_Up: zoom = zoomedIn(zoom, kKeyZoomStep); break;
    case Qt::Key_Down: zoom = zoomedOut(zoom, kKeyZoomStep); break;
    default: break;
    }
    updateGL();
    localAngle = 0;
    viewAngleX = viewAngleY = viewAngleZ = 0;
}

void GLWidget::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::OtherFocusReason);
    const QPoint p = eventPos(event);
    lastMouseX = p.x();
    lastMouseY = p.y();
}

void GLWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int x = eventPos(event).x(), y = eventPos(event).y();
    viewAngleX = double(lastMouseY - y) * kDragDegrees / double(height());
    viewAngleY = double(lastMouseX - x) * kDragDegrees / double(width());
    lastMouseX = x;
    lastMouseY = y;
    updateGL();
    viewAngleX = viewAngleY = 0;
}

void GLWidget::wheelEvent(QWheelEvent *event)
{
    // Qt 5 reports the wheel as an angle delta; a vertical step is the y part.
    const QPoint d = event->angleDelta();
    const bool vertical = !(qAbs(d.x()) > qAbs(d.y()));
    if (vertical) {
        if (d.y() > 0)
            zoom = zoomedIn(zoom, kWheelZoomStep);
        else if (d.y() < 0)
            zoom = zoomedOut(zoom, kWheelZoomStep);
        updateGL();
    }
    event->accept();
}
