// SPDX-License-Identifier: GPL-3.0-or-later
// Mass properties of closed triangle meshes against closed forms: boxes, a regular tetrahedron,
// a T-handle against the parallel-axis sum of its two boxes, a box far away and turned, and a
// fine cylinder and icosphere between the solids that enclose them and that they enclose. Then
// the meshes the unit must refuse, each with the first problem named, and a box inside out.
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <Eigen/LU>

#include "massproperties.h"

using namespace kvelta;

namespace {

struct Mesh {
    std::vector<double> vertices;
    std::vector<int> triangles;
    int add(double x, double y, double z)
    {
        vertices.insert(vertices.end(), {x, y, z});
        return int(vertices.size() / 3) - 1;
    }
    void triangle(int a, int b, int c) { triangles.insert(triangles.end(), {a, b, c}); }
};

struct Point2 {
    double x, y;
};

// A prism along Z from z0 to z1 over a counter-clockwise polygon; caps are triangles of polygon
// corners, counter-clockwise seen from +Z. Side quads (Bi, Bj, Tj, Ti) face outward for a
// counter-clockwise polygon: (Bj − Bi) × (Tj − Bi) = h (dy, −dx, 0).
Mesh prism(const std::vector<Point2> &polygon, const std::vector<std::array<int, 3>> &caps, double z0, double z1)
{
    Mesh m;
    const int n = int(polygon.size());
    for (const Point2 &p : polygon) m.add(p.x, p.y, z0);
    for (const Point2 &p : polygon) m.add(p.x, p.y, z1);
    for (const auto &t : caps) {
        m.triangle(n + t[0], n + t[1], n + t[2]);
        m.triangle(t[0], t[2], t[1]);
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        m.triangle(i, j, n + j);
        m.triangle(i, n + j, n + i);
    }
    return m;
}

// Box a × b × c centred on the origin, edges along X, Y, Z.
Mesh box(double a, double b, double c)
{
    return prism({{-a / 2, -b / 2}, {a / 2, -b / 2}, {a / 2, b / 2}, {-a / 2, b / 2}}, {{{0, 1, 2}}, {{0, 2, 3}}},
                 -c / 2, c / 2);
}

// Regular n-gon prism of circumradius r along Z, centred on the origin; caps fanned from corner 0.
Mesh polygonPrism(int n, double r, double h)
{
    std::vector<Point2> polygon;
    for (int k = 0; k < n; ++k) polygon.push_back({r * std::cos(2 * M_PI * k / n), r * std::sin(2 * M_PI * k / n)});
    std::vector<std::array<int, 3>> caps;
    for (int k = 1; k + 1 < n; ++k) caps.push_back({{0, k, k + 1}});
    return prism(polygon, caps, -h / 2, h / 2);
}

// The T: a bar w wide (X) and t tall on top of a stem s wide and h − t tall, from y = 0 to y = h,
// d deep (Z, centred). The eight outline corners run counter-clockwise; the caps fan the bar
// from its top-left corner over the four points on the line y = h − t, so that no corner lies
// inside a cap edge.
Mesh tHandle(double w, double t, double s, double h, double d)
{
    const std::vector<Point2> outline = {{-w / 2, h}, {-w / 2, h - t}, {-s / 2, h - t}, {-s / 2, 0},
                                         {s / 2, 0},  {s / 2, h - t},  {w / 2, h - t},  {w / 2, h}};
    const std::vector<std::array<int, 3>> caps = {{{0, 1, 2}}, {{0, 2, 5}}, {{0, 5, 6}},
                                                  {{0, 6, 7}}, {{2, 3, 4}}, {{2, 4, 5}}};
    return prism(outline, caps, -d / 2, d / 2);
}

// Each triangle of a body that is convex about the origin, turned to face away from it.
void faceOutward(Mesh &m)
{
    for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
        const double *a = &m.vertices[3 * m.triangles[t]], *b = &m.vertices[3 * m.triangles[t + 1]],
                     *c = &m.vertices[3 * m.triangles[t + 2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        if (n[0] * a[0] + n[1] * a[1] + n[2] * a[2] < 0) std::swap(m.triangles[t + 1], m.triangles[t + 2]);
    }
}

// Regular tetrahedron with corners (1,1,1), (1,−1,−1), (−1,1,−1), (−1,−1,1): edge 2√2.
Mesh tetrahedron()
{
    Mesh m;
    m.add(1, 1, 1);
    m.add(1, -1, -1);
    m.add(-1, 1, -1);
    m.add(-1, -1, 1);
    m.triangle(0, 1, 2);
    m.triangle(0, 1, 3);
    m.triangle(0, 2, 3);
    m.triangle(1, 2, 3);
    faceOutward(m);
    return m;
}

// Icosahedron on the unit sphere, each triangle cut into four `levels` times with the new
// corners pushed out onto the sphere.
Mesh icosphere(int levels)
{
    Mesh m;
    const double phi = (1 + std::sqrt(5.0)) / 2;
    for (double a : {-1.0, 1.0})
        for (double b : {-phi, phi}) {
            m.add(0, a, b);
            m.add(a, b, 0);
            m.add(b, 0, a);
        }
    for (std::size_t i = 0; i < m.vertices.size(); ++i) m.vertices[i] /= std::sqrt(1 + phi * phi);
    // The 20 faces: the triples whose corners are all an edge (2 before scaling) apart.
    auto dist2 = [&](int i, int j) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += std::pow(m.vertices[3 * i + k] - m.vertices[3 * j + k], 2);
        return s;
    };
    const double edge2 = 4 / (1 + phi * phi);
    for (int i = 0; i < 12; ++i)
        for (int j = i + 1; j < 12; ++j)
            for (int k = j + 1; k < 12; ++k)
                if (std::abs(dist2(i, j) - edge2) < 1e-9 && std::abs(dist2(j, k) - edge2) < 1e-9
                    && std::abs(dist2(i, k) - edge2) < 1e-9)
                    m.triangle(i, j, k);
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            const auto key = std::minmax(a, b);
            auto it = middle.find(key);
            if (it != middle.end()) return it->second;
            double p[3];
            for (int k = 0; k < 3; ++k) p[k] = (m.vertices[3 * a + k] + m.vertices[3 * b + k]) / 2;
            const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            const int v = m.add(p[0] / len, p[1] / len, p[2] / len);
            middle[key] = v;
            return v;
        };
        std::vector<int> old;
        old.swap(m.triangles);
        for (std::size_t t = 0; t < old.size(); t += 3) {
            const int a = old[t], b = old[t + 1], c = old[t + 2];
            const int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            m.triangle(a, ab, ca);
            m.triangle(b, bc, ab);
            m.triangle(c, ca, bc);
            m.triangle(ab, bc, ca);
        }
    }
    faceOutward(m);
    return m;
}

// The unit cube [0, 1]³ written out by hand, so that the rejections below can name its vertices
// (1-based): 1 (0,0,0), 2 (1,0,0), 3 (1,1,0), 4 (0,1,0), 5 (0,0,1), 6 (1,0,1), 7 (1,1,1), 8 (0,1,1).
Mesh unitCube()
{
    Mesh m;
    for (double z : {0.0, 1.0}) {
        m.add(0, 0, z);
        m.add(1, 0, z);
        m.add(1, 1, z);
        m.add(0, 1, z);
    }
    m.triangles = {0, 3, 2, 0, 2, 1,  // z = 0
                   4, 5, 6, 4, 6, 7,  // z = 1
                   0, 1, 5, 0, 5, 4,  // y = 0
                   3, 7, 6, 3, 6, 2,  // y = 1
                   0, 4, 7, 0, 7, 3,  // x = 0
                   1, 2, 6, 1, 6, 5}; // x = 1
    return m;
}

// Rotation matrix from a random unit quaternion.
Eigen::Matrix3d randomRotation(std::mt19937 &random)
{
    std::normal_distribution<double> normal;
    double q[4];
    double len = 0;
    for (double &c : q) {
        c = normal(random);
        len += c * c;
    }
    len = std::sqrt(len);
    const double w = q[0] / len, x = q[1] / len, y = q[2] / len, z = q[3] / len;
    Eigen::Matrix3d r;
    r << 1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), //
        2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x),  //
        2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y);
    return r;
}

// A turn by at most maxAngle about a random axis.
Eigen::Matrix3d smallRotation(std::mt19937 &random, double maxAngle)
{
    std::normal_distribution<double> normal;
    double n[3], len = 0;
    for (double &c : n) {
        c = normal(random);
        len += c * c;
    }
    len = std::sqrt(len);
    const double angle = std::uniform_real_distribution<double>(0, maxAngle)(random);
    const double w = std::cos(angle / 2), s = std::sin(angle / 2) / len;
    const double x = n[0] * s, y = n[1] * s, z = n[2] * s;
    Eigen::Matrix3d r;
    r << 1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), //
        2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x),  //
        2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y);
    return r;
}

void turn(Mesh &m, const Eigen::Matrix3d &q, const Vector3 &offset = Vector3::Zero())
{
    for (std::size_t v = 0; v < m.vertices.size(); v += 3) {
        Eigen::Map<Vector3> p(&m.vertices[v]);
        const Vector3 turned = q * p + offset;
        p = turned;
    }
}

// Orthonormal columns and determinant +1.
bool isRotation(const Eigen::Matrix3d &f)
{
    if ((f.transpose() * f - Eigen::Matrix3d::Identity()).cwiseAbs().maxCoeff() > 1e-12) return false;
    return std::abs(f.determinant() - 1) < 1e-12;
}

bool close(double actual, double expected, double relative)
{
    return std::abs(actual - expected) <= relative * std::max(std::abs(expected), 1.0);
}

QString show(const Vector3 &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v[0], 0, 'g', 17).arg(v[1], 0, 'g', 17).arg(v[2], 0, 'g', 17);
}

struct Expected {
    Mesh mesh;
    double volume;
    Vector3 centre;
    Vector3 moments;
};

// Box moments about its own centre: m(b² + c²)/12, m(c² + a²)/12, m(a² + b²)/12.
Vector3 boxMoments(double a, double b, double c)
{
    const double m = a * b * c;
    return {m * (b * b + c * c) / 12, m * (c * c + a * a) / 12, m * (a * a + b * b) / 12};
}

} // namespace

Q_DECLARE_METATYPE(Expected)
Q_DECLARE_METATYPE(Mesh)
Q_DECLARE_METATYPE(MeshFault::Kind)

class TestMassProperties : public QObject
{
    Q_OBJECT

private slots:
    // Bodies modelled along their principal axes: the frame stays the identity, the moments are
    // the closed forms, to rounding (1e-12 relative: a few hundred operations of 1e-16 each).
    void closedForms_data()
    {
        QTest::addColumn<Expected>("expected");

        QTest::newRow("unit cube") << Expected{unitCube(), 1.0, {0.5, 0.5, 0.5}, {1.0 / 6, 1.0 / 6, 1.0 / 6}};
        QTest::newRow("box 1 x 2 x 3") << Expected{box(1, 2, 3), 6.0, {0, 0, 0}, boxMoments(1, 2, 3)};
        QTest::newRow("box 0.2 x 5 x 0.9") << Expected{box(0.2, 5, 0.9), 0.9, {0, 0, 0}, boxMoments(0.2, 5, 0.9)};
        {
            // Edge s = 2√2: volume s³/(6√2) = 8/3, every moment m s²/20 about the centre.
            const double s = 2 * std::sqrt(2.0), m = s * s * s / (6 * std::sqrt(2.0)), i = m * s * s / 20;
            QTest::newRow("regular tetrahedron") << Expected{tetrahedron(), m, {0, 0, 0}, {i, i, i}};
        }
        {
            // Bar 1.2 × 0.25 at y = 0.875, stem 0.3 × 0.75 at y = 0.375, both 0.4 deep; each box's
            // own moments plus m d² for its offset from the common centre along Y.
            const double w = 1.2, t = 0.25, s = 0.3, h = 1.0, d = 0.4;
            const double mBar = w * t * d, mStem = s * (h - t) * d, m = mBar + mStem;
            const double yBar = h - t / 2, yStem = (h - t) / 2, yc = (mBar * yBar + mStem * yStem) / m;
            const Vector3 bar = boxMoments(w, t, d), stem = boxMoments(s, h - t, d);
            const double dBar = yBar - yc, dStem = yStem - yc;
            const double shift = mBar * dBar * dBar + mStem * dStem * dStem;
            QTest::newRow("T-handle") << Expected{
                tHandle(w, t, s, h, d),
                m,
                {0, yc, 0},
                {bar[0] + stem[0] + shift, bar[1] + stem[1], bar[2] + stem[2] + shift}};
        }
    }

    void closedForms()
    {
        QFETCH(Expected, expected);
        const MassResult r = massProperties(expected.mesh.vertices, expected.mesh.triangles);
        QCOMPARE(r.fault.kind, MeshFault::None);
        QVERIFY(!r.body.turned);
        QVERIFY2(close(r.body.volume, expected.volume, 1e-12), qPrintable(QString::number(r.body.volume, 'g', 17)));
        for (int k = 0; k < 3; ++k) {
            QVERIFY2(close(r.body.centre[k], expected.centre[k], 1e-12), qPrintable(show(r.body.centre)));
            QVERIFY2(close(r.body.moments[k], expected.moments[k], 1e-12), qPrintable(show(r.body.moments)));
            for (int c = 0; c < 3; ++c)
                QVERIFY2(std::abs(r.body.axes(k, c) - (k == c ? 1.0 : 0.0)) < 1e-9, "frame not the mesh axes");
        }
    }

    // The box 1 × 2 × 3 turned at random and moved some 600 sizes away. Without the shift to the
    // vertex mean, m d² of about 2e6 against moments of about 7 would leave 1e-10; with it, the
    // corners themselves carry 600 × 1.1e-16 ≈ 7e-14 of rounding, well inside 1e-12. The frame
    // found is the turn itself up to an order and signs, and moving the mesh into it gives back
    // the box along the axes.
    void boxFarAwayAndTurned()
    {
        std::mt19937 random(21);
        const Vector3 dims = {1, 2, 3}, moments = boxMoments(1, 2, 3);
        for (int trial = 0; trial < 20; ++trial) {
            // Turns of less than 45° leave the box's own axes closest: the frame is q itself.
            const bool small = trial % 2 == 1;
            const Eigen::Matrix3d q = small ? smallRotation(random, M_PI / 4.5) : randomRotation(random);
            const Vector3 offset(250.5, -400.25, 330.125);
            Mesh m = box(dims[0], dims[1], dims[2]);
            turn(m, q, offset);
            const MassResult r = massProperties(m.vertices, m.triangles);
            QCOMPARE(r.fault.kind, MeshFault::None);
            const MassProperties &b = r.body;
            QVERIFY(close(b.volume, 6.0, 1e-12));
            for (int k = 0; k < 3; ++k) QVERIFY2(close(b.centre[k], offset[k], 1e-14), qPrintable(show(b.centre)));

            // axesᵀ q is a signed permutation: principal axis c is box axis j.
            int boxAxis[3];
            for (int c = 0; c < 3; ++c) {
                boxAxis[c] = -1;
                for (int j = 0; j < 3; ++j) {
                    const double dot = b.axes.col(c).dot(q.col(j));
                    if (std::abs(std::abs(dot) - 1) < 1e-10)
                        boxAxis[c] = j;
                    else
                        QVERIFY2(std::abs(dot) < 1e-10, qPrintable(QStringLiteral("trial %1").arg(trial)));
                }
                QVERIFY(boxAxis[c] >= 0);
                QVERIFY2(close(b.moments[c], moments[boxAxis[c]], 1e-12),
                         qPrintable(QStringLiteral("trial %1: %2").arg(trial).arg(show(b.moments))));
            }
            QVERIFY2(isRotation(b.axes), "frame not a right-handed rotation");
            if (small)
                QVERIFY2((b.axes - q).cwiseAbs().maxCoeff() < 1e-10, qPrintable(QStringLiteral("trial %1").arg(trial)));

            moveToPrincipalFrame(b, m.vertices.data(), m.vertices.size() / 3);
            for (std::size_t v = 0; v < m.vertices.size(); v += 3)
                for (int c = 0; c < 3; ++c)
                    QVERIFY2(std::abs(std::abs(m.vertices[v + c]) - dims[boxAxis[c]] / 2) < 1e-11,
                             qPrintable(QString::number(m.vertices[v + c], 'g', 17)));
        }
    }

    // Inscribed meshes of round bodies lie between the round body of the same circumradius and
    // the one of their inradius (the nearest face plane). Volume and every moment about an axis
    // through the common centre only grow with the solid (their integrands are ≥ 0), so each lies
    // between its closed forms for those two radii. For the 256-gon prism the band is
    // 1 − cos⁴(π/256) ≈ 3e-4 of the value; for the sphere cut 4 times, about 2.5e-3.
    void tessellatedRoundBodies()
    {
        {
            const int n = 256;
            const double r = 0.35, h = 1.0, rIn = r * std::cos(M_PI / n);
            const Mesh cylinder = polygonPrism(n, r, h);
            const MassResult res = massProperties(cylinder.vertices, cylinder.triangles);
            QCOMPARE(res.fault.kind, MeshFault::None);
            auto volume = [&](double radius) { return M_PI * radius * radius * h; };
            auto across = [&](double radius) { return volume(radius) * (3 * radius * radius + h * h) / 12; };
            auto along = [&](double radius) { return volume(radius) * radius * radius / 2; };
            const MassProperties &b = res.body;
            QVERIFY(b.volume > volume(rIn) && b.volume < volume(r));
            QVERIFY2(b.moments[0] > across(rIn) && b.moments[0] < across(r), qPrintable(show(b.moments)));
            QVERIFY2(b.moments[1] > across(rIn) && b.moments[1] < across(r), qPrintable(show(b.moments)));
            QVERIFY2(b.moments[2] > along(rIn) && b.moments[2] < along(r), qPrintable(show(b.moments)));
            // The n-fold symmetry (n ≥ 3) makes the two moments across equal, and the frame
            // stays the mesh's own rather than any turn about the axis.
            QVERIFY(close(b.moments[0], b.moments[1], 1e-12));
            QVERIFY2((b.axes - Eigen::Matrix3d::Identity()).cwiseAbs().maxCoeff() < 1e-12, "symmetric top turned");
        }
        {
            const Mesh sphere = icosphere(4);
            double rIn = 1;
            for (std::size_t t = 0; t < sphere.triangles.size(); t += 3) {
                const double *a = &sphere.vertices[3 * sphere.triangles[t]],
                             *b = &sphere.vertices[3 * sphere.triangles[t + 1]],
                             *c = &sphere.vertices[3 * sphere.triangles[t + 2]];
                const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                             v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                rIn = std::min(rIn, (n[0] * a[0] + n[1] * a[1] + n[2] * a[2]) / len);
            }
            QVERIFY(rIn > 0.99);
            const MassResult res = massProperties(sphere.vertices, sphere.triangles);
            QCOMPARE(res.fault.kind, MeshFault::None);
            const MassProperties &b = res.body;
            auto volume = [](double radius) { return 4 * M_PI * std::pow(radius, 3) / 3; };
            auto moment = [](double radius) { return 8 * M_PI * std::pow(radius, 5) / 15; };
            QVERIFY(b.volume > volume(rIn) && b.volume < volume(1));
            for (int k = 0; k < 3; ++k) {
                QVERIFY2(b.moments[k] > moment(rIn) && b.moments[k] < moment(1), qPrintable(show(b.moments)));
                // Icosahedral symmetry leaves no direction preferred: the tensor is a multiple
                // of the identity, and the centre is the origin.
                QVERIFY(close(b.moments[k], b.moments[0], 1e-12));
                QVERIFY(std::abs(b.centre[k]) < 1e-14);
            }
        }
    }

    // Equal moments leave every axis in their plane principal, and the solver returns any of
    // them once rounding stirs the tensor: the frame must still be the one closest to the mesh
    // axes. A cube turned at random (all three equal) and a heptagonal prism turned about its
    // axis (two equal) keep the mesh axes; a prism tilted a little keeps its axis of symmetry as
    // the Z column, and of all the turns about it the frame has the largest trace (the smallest
    // rotation angle), checked against a fine search.
    void equalMomentsKeepMeshAxes()
    {
        std::mt19937 random(7);
        for (int trial = 0; trial < 15; ++trial) {
            const int kind = trial % 3;
            Mesh m = kind == 0 ? box(1, 1, 1) : polygonPrism(7, 0.5, 2);
            Eigen::Matrix3d q;
            if (kind == 0) {
                q = randomRotation(random);
            } else if (kind == 1) {
                const double a = 0.1 + 0.3 * trial;
                q << std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1;
            } else {
                q = smallRotation(random, 0.5);
            }
            turn(m, q);
            const MassResult r = massProperties(m.vertices, m.triangles);
            QCOMPARE(r.fault.kind, MeshFault::None);
            const Eigen::Matrix3d &f = r.body.axes;
            const QByteArray where = QStringLiteral("trial %1").arg(trial).toUtf8();
            if (kind < 2) {
                QVERIFY2((f - Eigen::Matrix3d::Identity()).cwiseAbs().maxCoeff() < 1e-9, where);
            } else {
                QVERIFY(isRotation(f));
                QVERIFY2((f.col(2) - q.col(2)).cwiseAbs().maxCoeff() < 1e-9, where);
                // The frames q Rz(φ): the trace of q Rz(φ) is the sum of q's diagonal terms
                // with its first two columns mixed by φ.
                double best = -3;
                for (int s = 0; s < 20000; ++s) {
                    const double phi = 2 * M_PI * s / 20000, c = std::cos(phi), sn = std::sin(phi);
                    best = std::max(best, q(0, 0) * c + q(0, 1) * sn - q(1, 0) * sn + q(1, 1) * c + q(2, 2));
                }
                QVERIFY2(f.trace() >= best - 1e-9, qPrintable(QStringLiteral("trial %1: trace %2, best %3")
                                                                  .arg(trial)
                                                                  .arg(f.trace(), 0, 'g', 15)
                                                                  .arg(best, 0, 'g', 15)));
            }
            QVERIFY(close(r.body.moments[0], r.body.moments[1], 1e-12));
            // Read from a file, the same body's moments differ by float rounding (about 1e-7):
            // taken as equal, they are made equal, so that the top moves as a symmetric one.
            const std::vector<float> single(m.vertices.begin(), m.vertices.end());
            const MassResult g = massProperties(single, m.triangles);
            QCOMPARE(g.body.moments[0], g.body.moments[1]);
            if (kind == 0)
                QCOMPARE(g.body.moments[0], g.body.moments[2]);
            else
                QVERIFY(std::abs(g.body.moments[2] - g.body.moments[0]) > 0.1 * g.body.moments[0]);
        }
    }

    // Coordinates in float, as read from a file: the same body to float rounding.
    void floatCoordinates()
    {
        const Mesh t = tHandle(1.2, 0.25, 0.3, 1.0, 0.4);
        const std::vector<float> single(t.vertices.begin(), t.vertices.end());
        const MassResult d = massProperties(t.vertices, t.triangles), f = massProperties(single, t.triangles);
        QCOMPARE(f.fault.kind, MeshFault::None);
        QVERIFY(close(f.body.volume, d.body.volume, 1e-6));
        for (int k = 0; k < 3; ++k) {
            QVERIFY(close(f.body.moments[k], d.body.moments[k], 1e-6));
            QVERIFY(std::abs(f.body.centre[k] - d.body.centre[k]) < 1e-6);
        }
    }

    // Each broken mesh names its first problem (vertices 1-based, as in an OBJ file), in the
    // order: indices, coordinates and corners triangle by triangle, then the edges by their
    // lower vertex, then the volume.
    void rejections_data()
    {
        QTest::addColumn<Mesh>("mesh");
        QTest::addColumn<MeshFault::Kind>("kind");
        QTest::addColumn<int>("vertexA");
        QTest::addColumn<int>("vertexB");
        QTest::addColumn<int>("triangles");

        Mesh m = unitCube();
        m.triangles.resize(m.triangles.size() - 6); // the face x = 1, diagonal 2–7
        QTest::newRow("a face missing") << m << MeshFault::NotClosed << 2 << 3 << 1;

        m = unitCube();
        std::swap(m.triangles[7], m.triangles[8]); // 5 6 7 becomes 5 7 6
        QTest::newRow("one triangle wound the wrong way") << m << MeshFault::InconsistentWinding << 5 << 6 << 2;

        m = unitCube();
        m.add(0.5, -1, 0); // a fin on the edge 1–2
        m.triangle(0, 1, 8);
        QTest::newRow("an edge in three triangles") << m << MeshFault::SharedEdge << 1 << 2 << 3;

        m = Mesh();
        m.add(0, 0, 0);
        m.add(1, 0, 0);
        m.add(1, 1, 0);
        m.triangles = {0, 1, 2, 0, 2, 1}; // a triangle, both sides: closed but flat
        QTest::newRow("flat") << m << MeshFault::Flat << 0 << 0 << 0;

        m = box(1, 2, 3);
        for (std::size_t v = 2; v < m.vertices.size(); v += 3)
            m.vertices[v] *= 1e-8; // squashed to a sheet thinner than float rounding can tell
        QTest::newRow("nearly flat") << m << MeshFault::Flat << 0 << 0 << 0;

        m = unitCube();
        m.triangles[2] = 3; // 1 4 3 becomes 1 4 4
        QTest::newRow("a vertex twice") << m << MeshFault::RepeatedVertex << 4 << 0 << 0;

        m = unitCube();
        m.triangles[5] = 8;
        QTest::newRow("no such vertex") << m << MeshFault::BadIndex << 9 << 0 << 0;

        m = unitCube();
        m.vertices[3 * 6 + 1] = std::nan("");
        QTest::newRow("undefined coordinate") << m << MeshFault::NotFinite << 7 << 0 << 0;

        m = unitCube();
        m.triangles.clear();
        QTest::newRow("no triangles") << m << MeshFault::Empty << 0 << 0 << 0;
    }

    void rejections()
    {
        QFETCH(Mesh, mesh);
        const MassResult r = massProperties(mesh.vertices, mesh.triangles);
        QTEST(r.fault.kind, "kind");
        QTEST(int(r.fault.vertexA), "vertexA");
        QTEST(int(r.fault.vertexB), "vertexB");
        QTEST(r.fault.triangles, "triangles");
        QVERIFY(!r.ok());
    }

    // Wound inside out everywhere: the same body, said to be turned.
    void insideOutBoxIsTurned()
    {
        Mesh m = unitCube();
        for (std::size_t t = 0; t < m.triangles.size(); t += 3) std::swap(m.triangles[t + 1], m.triangles[t + 2]);
        const MassResult r = massProperties(m.vertices, m.triangles);
        QCOMPARE(r.fault.kind, MeshFault::None);
        QVERIFY(r.body.turned);
        QVERIFY(close(r.body.volume, 1.0, 1e-14));
        for (int k = 0; k < 3; ++k) {
            QVERIFY(close(r.body.centre[k], 0.5, 1e-14));
            QVERIFY(close(r.body.moments[k], 1.0 / 6, 1e-14));
        }
    }
};

QTEST_APPLESS_MAIN(TestMassProperties)
#include "tst_massproperties.moc"
