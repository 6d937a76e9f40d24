// SPDX-License-Identifier: GPL-3.0-or-later
// The phase portrait of the torque-free body: the sphere of the body-frame angular momentum at
// its current length, turned in 3D by dragging, with the curves of constant energy on it (in the
// colour of the axis they circle), the separatrices through the intermediate axis, and the current
// L as a dot with its recent path (and, for a measured toss, its whole measured path). A click on the sphere picks a
// new direction of L, a double click on a pole a near-pure spin about that axis; the main window turns either into ω.
//
// Painted with QPainter and a projection of its own; everything but the dot and its tail is kept
// in a picture that is redrawn only when the body, the size or the turn of the sphere changes.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <vector>

#include "poinsot.h"

class QTimer;

class PhasePortrait : public QWidget
{
    Q_OBJECT

public:
    explicit PhasePortrait(QWidget *parent);

    static const int kRepaintMs = 33;
    static const int kLevels = 10;          // energies drawn, each as two curves
    static const int kPointsPerCurve = 160; // per contour
    static const int kTailPoints = 240;     // of the recent path
    // The path keeps a point each time L has turned by this many radians since the last one.
    static constexpr double kTailStep = 0.006;
    // How far from a pole's image (pixels) a double click still picks it, and the tilt (radians)
    // of the near-pure spin it picks.
    static const int kPolePickPx = 16;
    static constexpr double kPoleTilt = 0.02;

    // A new motion: the moments and the body-frame ω, in the panel's units. The path starts afresh.
    void restart(const kvelta::Vector3 &moments, const kvelta::Vector3 &omega);
    // The body-frame ω after one tick of the motion (panel's units).
    void addSample(const kvelta::Vector3 &omega);
    // A measured motion shown over the contours of these moments: the path of L = I·ω through
    // the body-frame ω given, drawn whole until the next restart. The dot starts at its first point.
    void showMeasuredPath(const kvelta::Vector3 &moments, const std::vector<kvelta::Vector3> &omegas);
    const std::vector<kvelta::Vector3> &measuredPath() const { return measured; } // unit directions

    // The picture's geometry, for the mouse and for tests. The sphere's turn maps body-frame
    // directions to the screen: x to the right, y up, z towards the viewer.
    const Eigen::Matrix3d &turn() const { return view; }
    void setTurn(const Eigen::Matrix3d &rotation);
    QPointF centre() const;
    double radius() const; // pixels
    // Where a unit direction is drawn; front (when asked) tells whether it faces the viewer.
    QPointF project(const kvelta::Vector3 &direction, bool *front = nullptr) const;
    // The direction on the visible half of the sphere under pos; false outside the sphere.
    bool directionAt(const QPointF &pos, kvelta::Vector3 &direction) const;

    kvelta::Vector3 current() const { return now; } // unit direction of L
    const kvelta::Vector3 &moments() const { return I; }
    double momentum() const { return lLength; }                       // |L|, panel's units
    const std::vector<kvelta::Vector3> &tail() const { return path; } // oldest first

signals:
    // A direction of the body-frame L picked on the sphere (unit length).
    void momentumDirectionPicked(const kvelta::Vector3 &direction);
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void rebuildCurves();
    void paintStatic(QImage &image);
    void tick();

    kvelta::Vector3 I{1, 1, 1};
    kvelta::Vector3 now{0, 0, 1};
    double lLength = 0;
    std::vector<kvelta::EnergyContour> contours;
    std::vector<kvelta::EnergyContour> separatrixCurves;
    std::vector<kvelta::Vector3> currentCurve; // the body's own energy level through now
    std::vector<kvelta::Vector3> path;
    std::vector<kvelta::Vector3> measured; // a measured L path, unit directions; empty for none
    Eigen::Matrix3d view;

    QImage background; // everything but the dot and the tail
    bool backgroundValid = false;
    bool changed = true; // something to repaint since the last paint
    QTimer *repaintTimer;

    QPointF pressAt;
    Eigen::Matrix3d pressTurn;
    bool pressed = false, dragging = false, swallowRelease = false;
};
