// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawables.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "axiscolours.h"

namespace kvelta {

namespace {

// Points of the polhode: a smooth curve at any size the view shows it.
const int kPolhodePoints = 256;
// Slightly outside the ellipsoid, so that its near half is drawn over the translucent shell and
// the shell veils the far half.
const double kPolhodeLift = 1.008;

// Grid lines per half side of the plane.
const int kGridHalfLines = 5;

// In the body frame (the modelview of the body is current), before the translucent ellipsoid.
void drawPolhode(const kvelta::Vector3 &I, const kvelta::PoinsotFrame &f, float lineWidth)
{
    const std::vector<kvelta::Vector3> curve = kvelta::polhode(I, f, kPolhodePoints);
    std::vector<GLfloat> xyz;
    xyz.reserve(3 * curve.size());
    for (const kvelta::Vector3 &x : curve)
        for (double c : x) xyz.push_back(GLfloat(c * kPolhodeLift));

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(std::max(2.0f, lineWidth + 1.0f));
    glColor4fv(kPolhodeColour);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, xyz.data());
    glDrawArrays(GL_LINE_LOOP, 0, GLsizei(curve.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
    // The point of contact, where the ω arrow ends.
    glPointSize(7.0f);
    glColor4fv(kContactColour);
    glBegin(GL_POINTS);
    glVertex3d(f.contactBody[0] * kPolhodeLift, f.contactBody[1] * kPolhodeLift, f.contactBody[2] * kPolhodeLift);
    glEnd();
    glPopAttrib();
}

// In the lab frame: the translucent plane with its grid, and the herpolhode on it. The plane
// writes no depth, so that nothing drawn after it is hidden by it.
void drawPlane(const kvelta::Vector3 &I, const kvelta::PoinsotFrame &f, const double *viewMatrix,
               const kvelta::HerpolhodeTrail &trail, float lineWidth)
{
    // Large enough for the whole herpolhode, which never leaves the circle of herpolhodeRadius
    // about the plane's centre, with a margin; never much smaller than the ellipsoid.
    const double half = std::max(1.25 * kvelta::herpolhodeRadius(I, f) + 0.08, 0.45);
    auto corner = [&f](double a, double b) {
        const kvelta::Vector3 p = f.planeCentre + a * f.planeU + b * f.planeV;
        glVertex3dv(p.data());
    };

    glPushMatrix();
    glLoadIdentity();
    glMultMatrixd(viewMatrix);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glColor4fv(kPlaneColour);
    glBegin(GL_QUADS);
    corner(-half, -half);
    corner(half, -half);
    corner(half, half);
    corner(-half, half);
    glEnd();

    glLineWidth(1.0f);
    glColor4fv(kGridColour);
    glBegin(GL_LINES);
    for (int k = -kGridHalfLines; k <= kGridHalfLines; ++k) {
        const double t = half * k / kGridHalfLines;
        corner(t, -half);
        corner(t, half);
        corner(-half, t);
        corner(half, t);
    }
    glEnd();

    if (trail.count() > 1) {
        glLineWidth(std::max(2.0f, lineWidth + 1.0f));
        glColor4fv(kHerpolhodeColour);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, trail.data());
        glDrawArrays(GL_LINE_STRIP, 0, trail.count());
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    glPopAttrib();
    glPopMatrix();
}

// Whether the plane lies beyond the ellipsoid as seen: the view draws without a projection, so
// larger depth is farther, and the ellipsoid lies on the origin's side of the plane.
bool planeBehind(const kvelta::PoinsotFrame &f, const double *viewMatrix)
{
    // The depth of the normal: the view's third row.
    return Eigen::Map<const Eigen::Matrix4d>(viewMatrix).block<1, 3>(2, 0).dot(f.planeNormal.transpose()) > 0;
}

} // namespace

void PoinsotDrawable::drawBehind(const PoinsotDrawable &s)
{
    drawPolhode(s.moments, s.frame, s.lineWidth);
    if (planeBehind(s.frame, s.viewMatrix)) drawPlane(s.moments, s.frame, s.viewMatrix, *s.trail, s.lineWidth);
}

void PoinsotDrawable::drawInFront(const PoinsotDrawable &s)
{
    if (!planeBehind(s.frame, s.viewMatrix)) drawPlane(s.moments, s.frame, s.viewMatrix, *s.trail, s.lineWidth);
}

void GhostDrawable::draw(const double *viewMatrix, const double *ghostMatrix, float zoom)
{
    const GLfloat kGhostAlpha = 0.55f;
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(2.0f);
    glPushMatrix();
    glLoadIdentity();
    glMultMatrixd(viewMatrix);
    glMultMatrixd(ghostMatrix);
    glScalef(zoom, zoom, zoom); // as long as the triad's arrows
    glBegin(GL_LINES);
    for (int axis = 0; axis < 3; ++axis) {
        glColor4f(kAxisColours[axis][0], kAxisColours[axis][1], kAxisColours[axis][2], kGhostAlpha);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
    }
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

} // namespace kvelta
