// SPDX-License-Identifier: GPL-3.0-or-later
#include "massproperties.h"

#include <Eigen/Eigenvalues>
#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KVELTA_CLEAR_UPPER_HALVES 1
#endif

namespace kvelta {

namespace {

#ifdef KVELTA_CLEAR_UPPER_HALVES
__attribute__((target("avx"))) void zeroUpperHalves()
{
    _mm256_zeroupper();
}
#endif

// This code is SSE2 (the x86-64 baseline). A library that ran AVX code and left the upper halves
// of the vector registers in use (seen in a GUI process of this program, on Intel CPUs) makes
// every SSE instruction wait for them: the sums below then take twice as long. Clearing them
// first costs one instruction.
void clearUpperVectorHalves()
{
#ifdef KVELTA_CLEAR_UPPER_HALVES
    if (__builtin_cpu_supports("avx")) zeroUpperHalves();
#endif
}

// Moments that differ by less than this share of the largest are treated as equal: the mesh
// coordinates (often float, or six decimals in a file) do not carry the axes any closer, and the
// motion cannot tell such a body from a symmetric one within any time one would watch.
constexpr double kEqualMoments = 1e-5;

// A mesh whose volume is below this share of (surface area × size) is flat: float coordinates
// of a plane tilted to the axes already leave about 1e-7 of that, and a real body this thin
// cannot be told from a sheet at float precision.
constexpr double kFlatVolume = 1e-6;

// Sums of the powers of one coordinate over a triangle's corners, as the polynomial integrals
// need; for one triangle, or for several side by side in the lanes of an Eigen array.
template <class T>
struct Powers {
    T f1, f2, f3, g0, g1, g2;
    Powers(const T &w0, const T &w1, const T &w2)
    {
        const T t0 = w0 + w1;
        const T t1 = w0 * w0;
        const T t2 = t1 + w1 * t0;
        f1 = t0 + w2;
        f2 = t2 + w2 * f1;
        f3 = w0 * t1 + w1 * t2 + w2 * f2;
        g0 = f2 + w0 * (f1 + w0);
        g1 = f2 + w1 * (f1 + w1);
        g2 = f2 + w2 * (f1 + w2);
    }
};

// Four triangles are summed side by side, one per lane: the compiler turns each line of the
// formulas into a few vector instructions, and each lane keeps its own sums.
using Lanes = Eigen::Array<double, 4, 1>;
constexpr int kLanes = 4;

// A vertex x y z in the caller's table, float or double.
template <class Real>
using Point = Eigen::Map<const Eigen::Matrix<Real, 3, 1>>;

// The integrals of 1, x, y, z, x², y², z², xy, yz, zx over the signed tetrahedra (origin,
// triangle), times 6, 24, 24, 24, 60, 60, 60, 120, 120, 120, and the triangles' normals' lengths
// in the 1-norm (at least twice the surface area).
struct Sums {
    Lanes v[11];
    Sums()
    {
        for (Lanes &l : v) l.setZero();
    }
    // Corners x y z of the lanes' triangles, shifted.
    void add(const Lanes p[3][3])
    {
        const Lanes &x0 = p[0][0], &y0 = p[0][1], &z0 = p[0][2];
        const Lanes &x1 = p[1][0], &y1 = p[1][1], &z1 = p[1][2];
        const Lanes &x2 = p[2][0], &y2 = p[2][1], &z2 = p[2][2];
        // The triangle's normal (p1 − p0) × (p2 − p0), outward for counter-clockwise corners.
        const Lanes a1 = x1 - x0, b1 = y1 - y0, c1 = z1 - z0;
        const Lanes a2 = x2 - x0, b2 = y2 - y0, c2 = z2 - z0;
        const Lanes d0 = b1 * c2 - b2 * c1, d1 = a2 * c1 - a1 * c2, d2 = a1 * b2 - a2 * b1;
        const Powers<Lanes> x(x0, x1, x2), y(y0, y1, y2), z(z0, z1, z2);
        v[0] += d0 * x.f1;
        v[1] += d0 * x.f2;
        v[2] += d1 * y.f2;
        v[3] += d2 * z.f2;
        v[4] += d0 * x.f3;
        v[5] += d1 * y.f3;
        v[6] += d2 * z.f3;
        v[7] += d0 * (y0 * x.g0 + y1 * x.g1 + y2 * x.g2);
        v[8] += d1 * (z0 * y.g0 + z1 * y.g1 + z2 * y.g2);
        v[9] += d2 * (x0 * z.g0 + x1 * z.g1 + x2 * z.g2);
        v[10] += d0.abs() + d1.abs() + d2.abs();
    }
};

MeshFault fault(MeshFault::Kind kind, long long a, long long b = 0, int triangles = 0)
{
    MeshFault f;
    f.kind = kind;
    f.vertexA = a;
    f.vertexB = b;
    f.triangles = triangles;
    return f;
}

// Every edge in exactly two triangles, once in each direction. Each directed edge goes into the
// bucket of its lower vertex as (higher vertex × 2 + direction), one 4-byte entry per triangle
// corner; a counting sort lays the buckets out and each bucket is sorted on its own (they hold
// a handful of entries each), so no map and no 64-bit key table is needed. Pos counts entries.
template <class Pos>
class EdgeBuckets
{
public:
    explicit EdgeBuckets(std::size_t vertexCount) : pos(vertexCount + 1, 0) {}

    // First the edges are counted, then the buckets laid out, then the edges added.
    void count(int a, int b) { ++pos[std::size_t(std::min(a, b))]; }
    void layout()
    {
        for (std::size_t v = 1; v < pos.size(); ++v) pos[v] += pos[v - 1];
        // Every entry is written before it is read: no need to clear them first.
        entries.reset(new std::uint32_t[std::size_t(pos.back())]);
    }
    void add(int a, int b)
    {
        const std::uint32_t key = a < b ? std::uint32_t(b) * 2u : std::uint32_t(a) * 2u + 1u;
        entries[--pos[std::size_t(std::min(a, b))]] = key;
    }

    MeshFault check()
    {
        for (std::size_t lo = 0; lo + 1 < pos.size(); ++lo) {
            std::uint32_t *begin = entries.get() + pos[lo], *end = entries.get() + pos[lo + 1];
            sortBucket(begin, end);
            for (std::uint32_t *it = begin; it != end;) {
                const std::uint32_t hi = *it >> 1;
                std::uint32_t *next = it + 1;
                while (next != end && (*next >> 1) == hi) ++next;
                const std::ptrdiff_t n = next - it;
                if (n != 2 || it[0] == it[1]) {
                    const long long a = (long long)lo + 1, b = (long long)hi + 1;
                    if (n == 1) return fault(MeshFault::NotClosed, a, b, 1);
                    if (n > 2) return fault(MeshFault::SharedEdge, a, b, int(std::min<std::ptrdiff_t>(n, INT32_MAX)));
                    return fault(MeshFault::InconsistentWinding, a, b, 2);
                }
                it = next;
            }
        }
        return {};
    }

private:
    // Buckets hold about six entries; insertion sort is the fastest there, and a vertex that
    // many triangles share (the centre of a fan) gets a real sort.
    static void sortBucket(std::uint32_t *begin, std::uint32_t *end)
    {
        if (end - begin > 32) {
            std::sort(begin, end);
            return;
        }
        for (std::uint32_t *i = begin + 1; i < end; ++i) {
            const std::uint32_t key = *i;
            std::uint32_t *j = i;
            for (; j > begin && j[-1] > key; --j) *j = j[-1];
            *j = key;
        }
    }

    std::vector<Pos> pos;
    std::unique_ptr<std::uint32_t[]> entries;
};

// Which moments the frame found equal: none, all, or the two beside the axis of symmetry.
enum class Symmetry { None, All, AboutX, AboutY, AboutZ };

// The right-handed principal frame closest to the mesh axes (largest trace, i.e. smallest
// rotation angle). Distinct moments leave only orders and signs to choose; two equal moments
// leave also any turn about the axis of symmetry; three leave the mesh axes as they are.
Eigen::Matrix3d principalFrame(const Eigen::Matrix3d &inertia, Symmetry &symmetry)
{
    symmetry = Symmetry::None;
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(inertia);
    const Eigen::Vector3d lambda = solver.eigenvalues(); // ascending
    const Eigen::Matrix3d vectors = solver.eigenvectors();
    const double tolerance = kEqualMoments * std::max(std::abs(lambda(2)), std::numeric_limits<double>::min());
    const bool low = lambda(1) - lambda(0) <= tolerance, high = lambda(2) - lambda(1) <= tolerance;

    if (low && high) {
        symmetry = Symmetry::All;
        return Eigen::Matrix3d::Identity();
    }

    if (low || high) {
        // The axis of symmetry u goes to the mesh axis k it is closest to. The frame's other
        // columns a and u × a, for cyclic i, j, k, add a·eᵢ + (u × a)·eⱼ = a·(eᵢ + eⱼ × u) to
        // the trace: largest for a along that vector's part across u.
        Eigen::Vector3d u = vectors.col(low ? 2 : 0);
        int k;
        u.cwiseAbs().maxCoeff(&k);
        if (u(k) < 0) u = -u;
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        const Eigen::Vector3d ei = Eigen::Vector3d::Unit(i), ej = Eigen::Vector3d::Unit(j);
        const Eigen::Vector3d a = (ei - ei.dot(u) * u + ej.cross(u)).normalized();
        Eigen::Matrix3d frame;
        frame.col(k) = u;
        frame.col(i) = a;
        frame.col(j) = u.cross(a);
        symmetry = Symmetry(int(Symmetry::AboutX) + k);
        return frame;
    }

    static const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    Eigen::Matrix3d best = vectors;
    double bestTrace = -std::numeric_limits<double>::infinity();
    for (const auto &p : permutations) {
        for (int signs = 0; signs < 8; ++signs) {
            Eigen::Matrix3d frame;
            for (int c = 0; c < 3; ++c) frame.col(c) = (signs >> c & 1 ? -1.0 : 1.0) * vectors.col(p[c]);
            if (frame.determinant() < 0) continue;
            if (frame.trace() > bestTrace) {
                bestTrace = frame.trace();
                best = frame;
            }
        }
    }
    return best;
}

template <class Real, class Pos>
MassResult compute(const Real *vertices, std::size_t vertexCount, const int *triangles, std::size_t triangleCount)
{
    MassResult result;
    if (triangleCount == 0) {
        result.fault = fault(MeshFault::Empty, 0);
        return result;
    }
    clearUpperVectorHalves();

    // The shift: the mean of the finite vertices (any point near the body would do; a stray
    // vertex that no triangle uses may be anything). Their bounding box gives the body's size.
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    Eigen::AlignedBox3d box; // empty
    std::size_t finite = 0;
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const Eigen::Vector3d p = Point<Real>(vertices + 3 * v).template cast<double>();
        if (p.allFinite()) {
            mean += p;
            box.extend(p);
            ++finite;
        }
    }
    const bool allFinite = finite == vertexCount;
    double reach = 0.0; // the largest distance of a vertex from the shift point along an axis
    if (finite > 0) {
        mean /= double(finite);
        reach = std::max({reach, (box.max() - mean).maxCoeff(), (mean - box.min()).maxCoeff()});
    }

    // One pass over the triangles: their corners checked, the edges counted and the integrals
    // summed, four triangles at a time (a last block padded with triangles at the shift point,
    // which add nothing).
    EdgeBuckets<Pos> edges(vertexCount);
    Sums sums;
    for (std::size_t block = 0; block < triangleCount; block += kLanes) {
        Lanes p[3][3];
        for (int lane = 0; lane < kLanes; ++lane) {
            const std::size_t t = block + lane;
            if (t >= triangleCount) {
                for (auto &corner : p)
                    for (Lanes &c : corner) c(lane) = 0.0;
                continue;
            }
            const int *tri = triangles + 3 * t;
            const int i0 = tri[0], i1 = tri[1], i2 = tri[2];
            if (std::size_t(unsigned(i0)) >= vertexCount || std::size_t(unsigned(i1)) >= vertexCount
                || std::size_t(unsigned(i2)) >= vertexCount || i0 == i1 || i0 == i2 || i1 == i2) {
                for (int c = 0; c < 3; ++c)
                    if (tri[c] < 0 || std::size_t(tri[c]) >= vertexCount) {
                        result.fault = fault(MeshFault::BadIndex, (long long)tri[c] + 1);
                        return result;
                    }
                result.fault = fault(MeshFault::RepeatedVertex, (long long)(i1 == i2 ? i1 : i0) + 1);
                return result;
            }
            for (int c = 0; c < 3; ++c) {
                const Point<Real> q(vertices + 3 * std::size_t(tri[c]));
                if (!allFinite && !q.allFinite()) {
                    result.fault = fault(MeshFault::NotFinite, (long long)tri[c] + 1);
                    return result;
                }
                const Eigen::Vector3d shifted = q.template cast<double>() - mean;
                for (int k = 0; k < 3; ++k) p[c][k](lane) = shifted[k];
            }
            edges.count(i0, i1);
            edges.count(i1, i2);
            edges.count(i2, i0);
        }
        sums.add(p);
    }

    edges.layout();
    for (std::size_t t = 0; t < 3 * triangleCount; t += 3) {
        edges.add(triangles[t], triangles[t + 1]);
        edges.add(triangles[t + 1], triangles[t + 2]);
        edges.add(triangles[t + 2], triangles[t]);
    }
    const MeshFault edgeFault = edges.check();
    if (edgeFault.kind != MeshFault::None) {
        result.fault = edgeFault;
        return result;
    }

    double sum[10];
    for (int k = 0; k < 10; ++k) sum[k] = sums.v[k].sum();
    const double size2 = sums.v[10].sum();
    static const double scale[10] = {1.0 / 6,  1.0 / 24, 1.0 / 24,  1.0 / 24,  1.0 / 60,
                                     1.0 / 60, 1.0 / 60, 1.0 / 120, 1.0 / 120, 1.0 / 120};
    double in[10];
    for (int k = 0; k < 10; ++k) in[k] = sum[k] * scale[k];

    const double volume = in[0];
    // size2 * reach is at least the surface area times the size (twice the reach).
    if (!(std::abs(volume) > kFlatVolume * size2 * reach)) {
        result.fault = fault(MeshFault::Flat, 0);
        return result;
    }
    MassProperties &body = result.body;
    if (volume < 0) {
        // Inward everywhere: the same solid with every integral's sign turned.
        for (double &v : in) v = -v;
        body.turned = true;
    }
    const double m = in[0];
    const double cx = in[1] / m, cy = in[2] / m, cz = in[3] / m;
    body.volume = m;
    body.centre = Eigen::Vector3d(cx, cy, cz) + mean;
    // Term by term on purpose: m (|c|² 1 − c cᵀ) in Eigen rounds otherwise and would move the moments.
    const double xx = in[5] + in[6] - m * (cy * cy + cz * cz);
    const double yy = in[4] + in[6] - m * (cz * cz + cx * cx);
    const double zz = in[4] + in[5] - m * (cx * cx + cy * cy);
    const double xy = -(in[7] - m * cx * cy);
    const double yz = -(in[8] - m * cy * cz);
    const double zx = -(in[9] - m * cz * cx);
    body.inertia << xx, xy, zx, xy, yy, yz, zx, yz, zz;

    Symmetry symmetry;
    body.axes = principalFrame(body.inertia, symmetry);
    // The full product, then its diagonal: asked for the diagonal alone, Eigen adds up each term
    // in another order, and the moments (shown and saved) would move in their last bits.
    const Eigen::Matrix3d diagonal = body.axes.transpose() * body.inertia * body.axes;
    body.moments = diagonal.diagonal();
    // Moments taken as equal are made equal, so that a symmetric top moves as one.
    if (symmetry == Symmetry::All) {
        body.moments.setConstant(body.moments.sum() / 3);
    } else if (symmetry != Symmetry::None) {
        const int k = int(symmetry) - int(Symmetry::AboutX), i = (k + 1) % 3, j = (k + 2) % 3;
        body.moments[i] = body.moments[j] = (body.moments[i] + body.moments[j]) / 2;
    }
    return result;
}

template <class Real>
MassResult compute(const Real *vertices, std::size_t vertexCount, const int *triangles, std::size_t triangleCount)
{
    // Entries are counted in 4 bytes up to 4 billion corners.
    if (3 * triangleCount <= std::numeric_limits<std::uint32_t>::max())
        return compute<Real, std::uint32_t>(vertices, vertexCount, triangles, triangleCount);
    return compute<Real, std::size_t>(vertices, vertexCount, triangles, triangleCount);
}

template <class Real>
void move(const MassProperties &body, Real *vertices, std::size_t vertexCount)
{
    for (std::size_t v = 0; v < vertexCount; ++v) {
        Eigen::Map<Eigen::Matrix<Real, 3, 1>> p(vertices + 3 * v);
        const Eigen::Vector3d d = p.template cast<double>() - body.centre;
        p = (body.axes.transpose() * d).template cast<Real>();
    }
}

} // namespace

MassResult massProperties(const float *vertices, std::size_t vertexCount, const int *triangles,
                          std::size_t triangleCount)
{
    return compute(vertices, vertexCount, triangles, triangleCount);
}

MassResult massProperties(const double *vertices, std::size_t vertexCount, const int *triangles,
                          std::size_t triangleCount)
{
    return compute(vertices, vertexCount, triangles, triangleCount);
}

MassResult massProperties(const std::vector<float> &vertices, const std::vector<int> &triangles)
{
    return compute(vertices.data(), vertices.size() / 3, triangles.data(), triangles.size() / 3);
}

MassResult massProperties(const std::vector<double> &vertices, const std::vector<int> &triangles)
{
    return compute(vertices.data(), vertices.size() / 3, triangles.data(), triangles.size() / 3);
}

void moveToPrincipalFrame(const MassProperties &body, float *vertices, std::size_t vertexCount)
{
    move(body, vertices, vertexCount);
}

void moveToPrincipalFrame(const MassProperties &body, double *vertices, std::size_t vertexCount)
{
    move(body, vertices, vertexCount);
}

} // namespace kvelta
