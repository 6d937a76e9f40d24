// SPDX-License-Identifier: GPL-3.0-or-later
// Reading real frames of the view back: a repaint read before any swap, pixels addressed in
// drawing-space coordinates, and the frame kept for a person to look at when a test fails.
#pragma once

#include <QtTest>

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include "glwidget.h"
#include "rigidbody.h"

namespace glframe {

// Points one trace holds: its buffer of kTraceDoubles, three doubles a point after the first two.
const int kTraceCapacity = (GLWidget::kTraceDoubles - 2) / 3;

inline QImage &lastFrame()
{
    static QImage image; // written out for a person to look at when a test fails
    return image;
}

// A real paint through the toolkit, then the same frame painted again into the back buffer and
// read before any swap, so the read-back never depends on what a swap leaves behind.
inline QImage frame(GLWidget *view)
{
    view->updateGL();
    view->makeCurrent();
    view->paintGL();
    glFinish();
    lastFrame() = view->grabFrameBuffer();
    return lastFrame();
}

inline void saveLastFrameOnFailure()
{
    if (!QTest::currentTestFailed() || lastFrame().isNull()) return;
    QString name = QString("%1-%2").arg(QTest::currentTestFunction(), QTest::currentDataTag());
    name.replace(QRegularExpression("[^A-Za-z0-9_-]+"), "_");
    const QString path = QDir::temp().filePath("kvelta-" + name + ".png");
    if (lastFrame().save(path)) qInfo("last frame written to %s", qPrintable(path));
}

// Pixel at drawing-space (x, y) of a square view: x to the right, y up.
inline QColor at(const QImage &img, double x, double y)
{
    const int side = img.width();
    const int px = qBound(0, int((x + 1) / 2 * side), side - 1);
    const int py = qBound(0, int((1 - y) / 2 * side), side - 1);
    return img.pixelColor(px, py);
}

// 'r', 'g' or 'b' when one channel leads the other two clearly, 'n' for a neutral grey.
inline char hue(const QColor &c)
{
    const int r = c.red(), g = c.green(), b = c.blue();
    if (r > g + 40 && r > b + 40) return 'r';
    if (g > r + 40 && g > b + 40) return 'g';
    if (b > r + 40 && b > g + 40) return 'b';
    if (qAbs(r - g) <= 3 && qAbs(g - b) <= 3) return 'n';
    return '?';
}

// Shows the view and waits until the window system has; deletes it and gives null if it never does.
inline GLWidget *shown(GLWidget *view)
{
    view->show();
    if (!QTest::qWaitForWindowExposed(view)) {
        delete view;
        return nullptr;
    }
    return view;
}

// A view of one body (and texture) alone on a plain background, without the ellipsoid and the
// traces, shown at w x h pixels; null when the window system never shows it.
inline GLWidget *showView(const QByteArray &objectFile, const QString &textureFile, int w, int h,
                          const QColor &background)
{
    auto *view = new GLWidget(objectFile.constData(), textureFile);
    view->backgroundColor = background;
    view->Ix = view->Iy = view->Iz = view->Imin = 1;
    view->drawEllipsoid = false;
    view->drawLines = false;
    view->resize(w, h);
    return shown(view);
}

// The view as the program builds it, on the data folder's cylinder (the data folder becomes the
// working folder, where the view finds its meshes by name), shown at w x h; null when it is not.
inline GLWidget *showDataView(int w, int h)
{
    if (!QDir::setCurrent(QStringLiteral(KVELTA_DATA_DIR))) return nullptr;
    auto *view = new GLWidget("cylinder.obj", QString());
    view->resize(w, h);
    return shown(view);
}

// The moments into the view with the coefficients and Imin that the main window loads with them.
inline void loadMoments(GLWidget *view, double ix, double iy, double iz)
{
    view->Ix = ix;
    view->Iy = iy;
    view->Iz = iz;
    view->Imin = kvelta::smallestMoment(ix, iy, iz);
    const kvelta::EulerCoefficients k = kvelta::eulerCoefficients(ix, iy, iz);
    view->kx = k.kx;
    view->ky = k.ky;
    view->kz = k.kz;
}

} // namespace glframe
