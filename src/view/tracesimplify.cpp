// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracesimplify.h"

#include <algorithm>
#include <cmath>

#include <Eigen/Geometry>

namespace kvelta {

using Eigen::Vector3d;

namespace {

// The cones work with 90 % of the tolerance, so that a run may end up to endSlack short of its
// farthest point: sqrt(0.9² + slack²) = 1. A point a little behind the end then costs no vertex.
const double kRunShare = 0.9;
// Arithmetic in doubles rounds; the checks keep this much of the tolerance in hand.
const double kRounding = 1e-9;
// The hash's cells, in tolerances: large enough that a segment lands in two or three cells, which
// keeps the hash within its memory budget where the traces cover the sphere; each cell is split in
// eight for the look-up, so that a point there is tested against a few dozen segments.
const double kCellFactor = 64;
// Cell coordinates are packed into 21 bits each, counted from this corner.
const double kOrigin = 2.0;
const std::int64_t kCellMax = (1 << 21) - 1;
// Segments longer than this many cells are not listed.
const double kLongestListed = 8;
// An entry links to the next in 24 bits.
const std::size_t kMaxEntries = (std::size_t(1) << 24) - 2;

// The angle between two unit vectors, accurate for small angles too.
inline double angleBetween(const Vector3d &a, const Vector3d &b)
{
    return std::atan2(a.cross(b).norm(), a.dot(b));
}

struct Cone {
    Vector3d axis;
    double half;
};

// The largest cone inside both (cones as caps on the sphere of directions): its axis lies on the
// great circle through the two axes, in the middle of the overlap along it. A circle about the
// middle of an interval of that circle, as wide as the interval, stays inside either cap by the
// triangle inequality. False when they do not overlap.
bool intersect(const Cone &a, const Cone &b, Cone &out)
{
    const double delta = angleBetween(a.axis, b.axis);
    const double lo = std::max(-a.half, delta - b.half), hi = std::min(a.half, delta + b.half);
    if (lo > hi) return false;
    const double mid = 0.5 * (lo + hi);
    out.half = 0.5 * (hi - lo);
    const Vector3d w = b.axis - a.axis.dot(b.axis) * a.axis;
    const double wn = w.norm();
    if (!(wn > 1e-300)) {
        out.axis = a.axis;
        return true;
    }
    const double cm = std::cos(mid), sm = std::sin(mid);
    out.axis = cm * a.axis + sm * w / wn; // out may be a: each coefficient reads only its own
    out.axis /= out.axis.norm();
    return true;
}

} // namespace

TraceSimplifier::TraceSimplifier(double tolerance, bool mergeRetraced)
{
    reset(tolerance, mergeRetraced);
}

double TraceSimplifier::toleranceForViewport(double side, double pixels, double zoom)
{
    // A rotation keeps lengths and the projection drops one coordinate, so a world distance d is
    // at most d·zoom·side/2 pixels.
    if (!(side > 0) || !(zoom > 0)) return 0;
    return 2.0 * pixels / (side * zoom);
}

void TraceSimplifier::reset(double tolerance, bool mergeRetraced)
{
    tol = tolerance > 0 && std::isfinite(tolerance) ? tolerance : 0;
    merge = mergeRetraced && tol > 0;
    runTol = tol * kRunShare * (1 - kRounding);
    endSlack = tol * std::sqrt(1 - kRunShare * kRunShare) * (1 - kRounding);
    fedCount = 0;
    verts.clear();
    verts.shrink_to_fit();
    first.clear();
    first.shrink_to_fit();
    counts.clear();
    counts.shrink_to_fit();
    open = false;
    anchor = -1;
    hasEnd = false;
    hasSkipped = false;
    endsAtSkipped = false;
    coneFree = true;
    farthest = 0;
    cellSize = tol * kCellFactor;
    // Cells no smaller than the packed coordinates can count over [-2, 2].
    cellSize = std::max(cellSize, 2 * kOrigin / double(kCellMax));
    releaseHash();
}

void TraceSimplifier::releaseHash()
{
    cells.clear();
    cells.shrink_to_fit();
    usedCells = 0;
    entries.clear();
    entries.shrink_to_fit();
    lastHit = -1;
}

void TraceSimplifier::setHashLimit(std::size_t bytes)
{
    hashLimit = bytes;
}

std::size_t TraceSimplifier::memoryBytes() const
{
    return verts.capacity() * sizeof(float) + (first.capacity() + counts.capacity()) * sizeof(int)
           + cells.capacity() * sizeof(Cell) + entries.capacity() * sizeof(Entry);
}

Vector3d TraceSimplifier::vertex(int i) const
{
    return Eigen::Map<const Eigen::Vector3f>(verts.data() + 3 * std::size_t(i)).cast<double>();
}

void TraceSimplifier::pushVertex(const Vector3d &p)
{
    if (verts.size() + 3 > verts.capacity()) verts.reserve(verts.capacity() + verts.capacity() / 8 + 3072);
    verts.push_back(float(p[0]));
    verts.push_back(float(p[1]));
    verts.push_back(float(p[2]));
    ++counts.back();
}

void TraceSimplifier::startStrip(const Vector3d &p)
{
    if (first.size() == first.capacity()) {
        first.reserve(first.capacity() + first.capacity() / 8 + 1024);
        counts.reserve(first.capacity());
    }
    first.push_back(vertexCount());
    counts.push_back(0);
    pushVertex(p);
    open = true;
    anchor = vertexCount() - 1;
    anchorPoint = vertex(anchor);
    hasEnd = false;
    hasSkipped = false;
    restartRun();
}

void TraceSimplifier::setProvisional(const Vector3d &p)
{
    if (!hasEnd) {
        pushVertex(p);
        hasEnd = true;
        return;
    }
    Eigen::Map<Eigen::Vector3f>(verts.data() + verts.size() - 3) = p.cast<float>();
}

void TraceSimplifier::restartRun()
{
    coneFree = true;
    farthest = 0;
}

void TraceSimplifier::commitProvisional()
{
    if (!hasEnd) return;
    if (merge) insertSegment(anchor);
    ++anchor;
    anchorPoint = vertex(anchor);
    hasEnd = false;
    restartRun();
}

void TraceSimplifier::closeStrip()
{
    commitProvisional();
    open = false;
}

// Makes p the new end of the run from the anchor if the segment from the anchor to p (as
// stored, in floats) passes within the tolerance of every point of the run and of p itself.
bool TraceSimplifier::extend(const Vector3d &p)
{
    const Vector3d v = p - anchorPoint;
    const double r = v.norm();
    bool free = coneFree;
    Cone cone{axis, halfAngle};
    if (r > runTol) {
        // The directions whose ray from the anchor passes within runTol of p.
        const Cone cap{v / r, std::asin(runTol / r)};
        if (free)
            cone = cap;
        else if (!intersect(cone, cap, cone))
            return false;
        free = false;
    }
    // Every earlier point lies within runTol of the ray; one beyond the end by at most endSlack
    // is still within the tolerance of the segment. The end is checked as it will be stored.
    const Vector3d e = p.cast<float>().cast<double>() - anchorPoint;
    const double length = e.norm();
    if (length < farthest - endSlack) return false;
    if (!free) {
        if (!(length > 0)) return false;
        if (angleBetween(e / length, cone.axis) > cone.half) return false;
    }
    coneFree = free;
    axis = cone.axis;
    halfAngle = cone.half;
    farthest = std::max(farthest, r);
    setProvisional(p);
    return true;
}

void TraceSimplifier::append(const double *point)
{
    const Vector3d p = Eigen::Map<const Vector3d>(point);
    ++fedCount;
    if (tol <= 0) {
        // Nothing to simplify: every point is a vertex of one strip.
        if (!open) {
            startStrip(p);
            return;
        }
        pushVertex(p);
        anchor = vertexCount() - 1;
        return;
    }
    if (merge && covered(p)) {
        // Already drawn: the open strip ends at p, joining what is there, and later points
        // are skipped as long as they are covered too.
        if (open) {
            if (!extend(p)) {
                commitProvisional();
                if (!extend(p)) pushVertex(p);
            }
            closeStrip();
            endsAtSkipped = true;
        } else {
            endsAtSkipped = false;
        }
        hasSkipped = true;
        skipped = p;
        return;
    }
    if (!open) {
        if (!hasSkipped) {
            startStrip(p);
            return;
        }
        if (endsAtSkipped) {
            // Only one point was covered: the strip that ended there goes on.
            open = true;
            anchor = vertexCount() - 1;
            anchorPoint = vertex(anchor);
            hasEnd = false;
            hasSkipped = false;
            restartRun();
        } else {
            startStrip(skipped);
        }
    }
    if (extend(p)) return;
    commitProvisional();
    if (!extend(p)) {
        // Not even alone (a tolerance below the rounding of floats): a vertex of its own.
        pushVertex(p);
        anchor = vertexCount() - 1;
        anchorPoint = vertex(anchor);
    }
}

bool TraceSimplifier::feed(const double *points, int count, int budget)
{
    while (fedCount < count && budget > 0) {
        append(points + 3 * std::size_t(fedCount));
        --budget;
    }
    return fedCount >= count;
}

// ---- the spatial hash of finished segments ----------------------------------------------------

double TraceSimplifier::segmentDistance2(int a, const Vector3d &p) const
{
    const Vector3d s0 = vertex(a);
    const Vector3d d = vertex(a + 1) - s0;
    const Vector3d w = p - s0;
    const double dd = d.squaredNorm();
    double t = dd > 0 ? w.dot(d) / dd : 0;
    t = std::min(1.0, std::max(0.0, t));
    return (w - t * d).squaredNorm();
}

std::int64_t TraceSimplifier::halfCellIndex(double x) const
{
    const double c = std::floor((x + kOrigin) / (0.5 * cellSize));
    return c < 0 ? 0 : (c > double(2 * kCellMax + 1) ? 2 * kCellMax + 1 : std::int64_t(c));
}

std::uint64_t TraceSimplifier::cellKeyOfHalf(const std::int64_t q[3], int &octant)
{
    std::uint64_t key = 0;
    octant = 0;
    for (int k = 0; k < 3; ++k) {
        key |= std::uint64_t(q[k] >> 1) << (21 * k);
        octant |= int(q[k] & 1) << k;
    }
    return key + 1;
}

namespace {

inline std::size_t slotOf(std::uint64_t key, std::size_t mask)
{
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

} // namespace

TraceSimplifier::Cell *TraceSimplifier::findCell(std::uint64_t key)
{
    if (cells.empty()) return nullptr;
    const std::size_t mask = cells.size() - 1;
    for (std::size_t i = slotOf(key, mask);; i = (i + 1) & mask) {
        if (cells[i].key == key) return &cells[i];
        if (cells[i].key == 0) return nullptr;
    }
}

void TraceSimplifier::grow()
{
    std::vector<Cell> old;
    old.swap(cells);
    cells.assign(old.empty() ? 1024 : 2 * old.size(), Cell());
    const std::size_t mask = cells.size() - 1;
    for (const Cell &c : old) {
        if (c.key == 0) continue;
        std::size_t i = slotOf(c.key, mask);
        while (cells[i].key != 0) i = (i + 1) & mask;
        cells[i] = c;
    }
}

TraceSimplifier::Cell &TraceSimplifier::cellFor(std::uint64_t key)
{
    if (2 * (usedCells + 1) > cells.size()) grow();
    const std::size_t mask = cells.size() - 1;
    std::size_t i = slotOf(key, mask);
    while (cells[i].key != 0 && cells[i].key != key) i = (i + 1) & mask;
    if (cells[i].key == 0) {
        cells[i].key = key;
        ++usedCells;
    }
    return cells[i];
}

void TraceSimplifier::insertSegment(int a)
{
    const Vector3d s0 = vertex(a);
    const Vector3d d = vertex(a + 1) - s0;
    const double length = d.norm();
    // A jump across the sphere (a body turning by a large angle from one frame to the next) would
    // fill many cells for a segment that later points hardly ever run along: it is kept out.
    if (length > kLongestListed * cellSize) return;
    // Each cell on the segment's way lists it once, with the half-size sub-cells it passes:
    // samples at most one tolerance apart, each counted with the sub-cells within half a
    // tolerance of it, reach every sub-cell that holds a point of the segment. A point within the
    // tolerance of the segment then has the segment's nearest point in one of the sub-cells that
    // the cube of one tolerance about it touches, which is where covered() looks.
    const int n = std::max(1, int(std::ceil(length / tol)));
    const double reach = 0.5 * length / n;
    struct Reached {
        std::uint64_t key;
        unsigned mask;
    };
    Reached reached[64];
    int count = 0;
    auto flush = [&] {
        for (int i = 0; i < count; ++i) {
            Cell &cell = cellFor(reached[i].key);
            if (!pushEntry(a, reached[i].mask, cell.head)) return;
            cell.head = std::int32_t(entries.size() - 1);
        }
        count = 0;
    };
    for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        const Vector3d c = s0 + t * d;
        std::int64_t lo[3], hi[3];
        for (int j = 0; j < 3; ++j) {
            lo[j] = halfCellIndex(c[j] - reach);
            hi[j] = halfCellIndex(c[j] + reach);
        }
        std::int64_t q[3];
        for (q[0] = lo[0]; q[0] <= hi[0]; ++q[0])
            for (q[1] = lo[1]; q[1] <= hi[1]; ++q[1])
                for (q[2] = lo[2]; q[2] <= hi[2]; ++q[2]) {
                    int octant;
                    const std::uint64_t key = cellKeyOfHalf(q, octant);
                    int i = 0;
                    while (i < count && reached[i].key != key) ++i;
                    if (i == count) {
                        // A long segment (a jump across the sphere) reaches many cells: list
                        // them in batches; a cell may then list it twice, which is harmless.
                        if (count == 64) flush();
                        reached[count].key = key;
                        reached[count].mask = 0;
                        i = count++;
                    }
                    reached[i].mask |= 1u << octant;
                }
    }
    flush();
}

bool TraceSimplifier::pushEntry(int segment, unsigned mask, std::int32_t next)
{
    if (entries.size() >= kMaxEntries
        || (hashLimit > 0 && (entries.capacity() + 1) * sizeof(Entry) + cells.capacity() * sizeof(Cell) > hashLimit)) {
        // Out of link bits or over the budget (a trace of a great many short jumps, which
        // never runs over itself): merge no more, and give the memory back.
        merge = false;
        releaseHash();
        return false;
    }
    // Grown by an eighth at a time: the copy is measured against a memory budget.
    if (entries.size() == entries.capacity()) entries.reserve(entries.capacity() + entries.capacity() / 8 + 1024);
    entries.push_back({segment, (std::uint32_t(next + 1) << 8) | (mask & 0xffu)});
    return true;
}

bool TraceSimplifier::covered(const Vector3d &p)
{
    // The open strip's last two segments do not count: the points just after a vertex lie close
    // to the segment before it, and the strip would break at every vertex.
    const int exclude = open ? std::max(first.back(), anchor - 2) : INT_MAX;
    const double limit = tol * tol * (1 - kRounding);
    if (lastHit >= 0 && lastHit < exclude && segmentDistance2(lastHit, p) <= limit) return true;
    // The sub-cells within one tolerance of p, grouped by cell: mostly one, near a border a few.
    std::int64_t lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = halfCellIndex(p[k] - tol);
        hi[k] = halfCellIndex(p[k] + tol);
    }
    std::uint64_t keys[8];
    unsigned masks[8];
    int count = 0;
    std::int64_t q[3];
    for (q[0] = lo[0]; q[0] <= hi[0]; ++q[0])
        for (q[1] = lo[1]; q[1] <= hi[1]; ++q[1])
            for (q[2] = lo[2]; q[2] <= hi[2]; ++q[2]) {
                int octant;
                const std::uint64_t key = cellKeyOfHalf(q, octant);
                int i = 0;
                while (i < count && keys[i] != key) ++i;
                if (i == count) {
                    if (count == 8) continue; // not with a tolerance below half a cell
                    keys[count] = key;
                    masks[count++] = 0;
                }
                masks[i] |= 1u << octant;
            }
    for (int i = 0; i < count; ++i) {
        const Cell *cell = findCell(keys[i]);
        if (!cell) continue;
        for (std::int32_t e = cell->head; e >= 0;) {
            const Entry &entry = entries[std::size_t(e)];
            e = std::int32_t(entry.link >> 8) - 1;
            if (!(entry.link & masks[i])) continue;
            const int a = entry.segment;
            if (a >= exclude || a == lastHit) continue;
            if (segmentDistance2(a, p) <= limit) {
                lastHit = a;
                return true;
            }
        }
    }
    return false;
}

} // namespace kvelta
