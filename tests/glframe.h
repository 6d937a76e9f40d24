// Reading real frames of the view back: a repaint read before any swap, pixels addressed in
// drawing-space coordinates, and the frame kept for a person to look at when a test fails.
#pragma once

#include <QtTest>

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include "glwidget.h"

namespace glframe {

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

} // namespace glframe
