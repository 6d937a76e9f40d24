// SPDX-License-Identifier: GPL-3.0-or-later
// Poinsot's construction and the phase portrait of the torque-free body, as geometry without Qt
// or GL: what the view draws for the construction and what the phase portrait draws on the
// sphere of the body-frame angular momentum.
//
// The energy ellipsoid {x : x·I·x = 2E} passes through the tip of ω. The view already draws an
// ellipsoid of that shape, with semi-axes radius·sqrt(Imin / I) (see ellipsoidScale), so the whole
// construction is shrunk by one factor s: the tip of s·ω lies on the drawn ellipsoid. The normal of
// the ellipsoid there is along I·ω = L, so the invariable plane, perpendicular to L and through
// the tip, touches the ellipsoid there: the ellipsoid rolls on it. Its distance from the centre,
// s·2E / |L|, is an invariant, and so is the plane, in the lab frame, for the exact motion.
//
// The polhode (the tip's path in the body) is the image of the body-frame L's path on the sphere
// |L| = const under x = s·I⁻¹L; that path is the intersection of the sphere with the energy
// ellipsoid ΣLᵢ²/Iᵢ = 2E. With uᵢ = Lᵢ²/|L|² the two conditions are linear in u, so a closed curve
// circling the axis k of the smallest or of the largest moment is, with i the intermediate axis
// and j the third one,
//     γᵢ·uᵢ + γⱼ·uⱼ = Q,   γ = |I − Iₖ| / I,   i.e.   uᵢ = rᵢ·cos²φ, uⱼ = rⱼ·sin²φ, rᵢ = Q/γᵢ,
// with uₖ = 1 − uᵢ − uⱼ and the sign of Lₖ kept. Q and the γ are sums and quotients of
// non-negative terms, so no difference of nearly equal numbers enters even next to the separatrix
// (rᵢ = 1) or for nearly equal moments.
//
// Axes are numbered 0, 1, 2 for the body's X, Y, Z. Moments that are not all positive and finite
// have no construction: the functions then say so (valid = false, empty curves, zero vectors),
// and never return NaN.
#pragma once

#include <vector>

#include <Eigen/Core>

namespace kvelta {

// A vector of three components: moments, ω, L, points. Default-constructed it is not zeroed
// (write Vector3::Zero()).
using Vector3 = Eigen::Vector3d;

// The radius of the sphere the view deforms into its ellipsoid (its longest semi-axis).
constexpr double kEllipsoidRadius = 0.65;

// The semi-axes of the ellipsoid the view draws for these moments: radius·ellipsoidScale(I).
Vector3 drawnEllipsoidSemiAxes(const Vector3 &moments, double Imin, double radius = kEllipsoidRadius);

// Poinsot's construction at one instant.
struct PoinsotFrame {
    bool valid = false;                     // moments positive and finite, ω finite and not zero
    double scale = 0;                       // s: s·ω (body frame) ends on the drawn ellipsoid
    Vector3 semiAxes = Vector3::Zero();     // of the drawn ellipsoid, along the body axes
    Vector3 contactBody = Vector3::Zero();  // s·ω in the body frame: the point of contact on the ellipsoid
    Vector3 contactLab = Vector3::Zero();   // the same point in the lab frame (a herpolhode point)
    Vector3 momentumBody = Vector3::Zero(); // L = I·ω in the body frame
    Vector3 planeNormal = Vector3::Zero();  // unit, along L in the lab frame
    double planeOffset = 0;                 // the plane is {x : planeNormal·x = planeOffset}; > 0
    Vector3 planeCentre = Vector3::Zero();  // planeOffset·planeNormal: the foot of the normal from the centre
    Vector3 planeU = Vector3::Zero(),
            planeV = Vector3::Zero(); // unit, across planeNormal: the plane's own axes (u × v = normal)
    double twiceEnergy = 0;           // 2E = ω·I·ω
    double momentum = 0;              // |L|
};

// The construction for the moments, the body-frame ω and the body's orientation (its columns are
// the body axes in lab coordinates). planeU and planeV depend on the normal only, so they stay
// put while L does.
PoinsotFrame poinsotFrame(const Vector3 &moments, double Imin, const Vector3 &omega, const Eigen::Matrix3d &orientation,
                          double radius = kEllipsoidRadius);

// The closed curve on the unit sphere that the direction of the body-frame L follows from
// `direction` (any length but not zero) for these moments, as `count` points with the first one
// being `direction` normalised and equal steps of the curve's angle parameter; the last point
// joins the first. A steady state (L along a principal axis, any direction for a spherical body,
// the equator of a symmetric one) gives `count` copies of the direction. Empty for count < 1,
// a zero or non-finite direction, or moments that are not all positive and finite.
std::vector<Vector3> momentumCurve(const Vector3 &moments, const Vector3 &direction, int count);

// The axis (0, 1, 2) that the momentum curve through `direction` circles: the one of the
// smallest or of the largest moment; −1 for a steady state or invalid input.
int circledAxis(const Vector3 &moments, const Vector3 &direction);

// The polhode: the path of the contact point on the drawn ellipsoid, body frame, `count` points
// starting at frame.contactBody (momentumCurve mapped by x = s·I⁻¹L). Empty when the frame is
// not valid.
std::vector<Vector3> polhode(const Vector3 &moments, const PoinsotFrame &frame, int count);

// The farthest the contact point gets from planeCentre along its polhode: the radius of the
// circle on the plane that the herpolhode touches and never leaves. Zero when not valid.
double herpolhodeRadius(const Vector3 &moments, const PoinsotFrame &frame);

// The herpolhode as the view records it: the contact point in the lab frame, frame by frame, in a
// bounded buffer (three floats a point). A point closer than kMinStep to the last one adds
// nothing, so that a body at rest or a slow motion does not fill the buffer. A full buffer drops
// its oldest tenth and goes on, so that the latest stretch of the path is always there; the
// bound keeps the frame cheap (every point is drawn in every frame). The points belong to one
// invariable plane: a frame whose plane is not that one (a new motion) starts the trail afresh.
class HerpolhodeTrail
{
public:
    // 48 units of path: dozens of turns of the contact point about the plane's centre.
    static const int kCapacity = 3000; // points
    // About 5 pixels of a view 700 pixels wide, a few degrees of the herpolhode's turns: a smooth
    // curve of few points.
    static constexpr double kMinStep = 0.016;
    // How far the plane may have moved before the trail starts afresh: its normal turned by this
    // many radians, or its offset changed by this fraction of itself. Far above the drift of a
    // long run, far below any change made by hand.
    static constexpr double kPlaneTolerance = 0.02;

    void clear();
    // Appends the contact point of a valid frame (see above); ignores an invalid one.
    void add(const PoinsotFrame &frame);
    int count() const { return int(xyz.size() / 3); }
    const float *data() const { return xyz.data(); }

private:
    std::vector<float> xyz;
    Vector3 normal = Vector3::Zero();
    double offset = 0;
};

// A curve of constant energy on the sphere of the body-frame L, |L| = momentum.
struct EnergyContour {
    int axis = -1;               // the body axis the curve circles (for a separatrix: the intermediate one it passes)
    int pole = 1;                // +1 or −1: around which end of that axis
    double twiceEnergy = 0;      // 2E = ΣLᵢ²/Iᵢ for every point, at |L| = momentum
    std::vector<Vector3> points; // unit directions of L; closed: the last point joins the first
};

// `levels` energies (8 to 12 make a readable picture), each drawn as the two curves around the
// two ends of the axis it circles, evenly spread along the great circle from the smallest-moment
// axis through the intermediate one to the largest-moment axis; curves around the smallest-moment
// axis first. A symmetric body has all its levels around the distinct axis; a spherical one, or
// invalid moments, none.
std::vector<EnergyContour> energyContours(const Vector3 &moments, double momentum, int levels, int pointsPerCurve);

// The separatrices: the two great circles through both ends of the intermediate axis where
// 2E = |L|²/I_intermediate, which part the curves around the smallest-moment axis from those
// around the largest. Only for three different moments; empty otherwise. axis is the
// intermediate axis; pole is +1 for the circle with L along (smallest, largest) of equal signs.
std::vector<EnergyContour> separatrices(const Vector3 &moments, double momentum, int pointsPerCurve);

// The body-frame ω whose L = I·ω has the given direction (any length) and the given length:
// ω = I⁻¹·(momentum · direction / |direction|). Zero for a zero or non-finite direction, and the
// component of a moment that is not positive (no ω gives L along it) is zero.
Vector3 omegaForMomentumDirection(const Vector3 &moments, const Vector3 &direction, double momentum);

// A unit direction of L tilted from the end `pole` (+1, −1) of body axis `axis` by `tilt`
// radians, towards both other axes (by unequal parts, so that at the intermediate axis it lies
// on neither separatrix): near-pure spin about that axis.
Vector3 nearPoleDirection(int axis, int pole, double tilt);

} // namespace kvelta
