// SPDX-License-Identifier: GPL-3.0-or-later
// A simplified copy of one trace, kept up to date point by point as the trace grows, for drawing
// the traces cheaply while the view turns.
//
// Guarantee: every point fed lies within tolerance() (a distance in the trace's own coordinates)
// of the simplified polylines. The traces lie on the unit sphere and the view draws them under a
// rotation with the identity projection into a square viewport of side s pixels that covers
// [-1, 1]: a distance d in the world is at most d·s/2 pixels on screen whatever the rotation,
// so a tolerance of 1/s keeps every point within half a pixel in any view (toleranceForViewport).
//
// How: each polyline is cut greedily into segments from an anchor vertex. The directions from the
// anchor that pass close enough to every point of the current run form an intersection of cones;
// the unit keeps a single cone inside it (the largest one inside the old cone and the new point's
// cone along the great circle through their axes), so a point costs O(1) and never has to be
// looked at again. Where the trace runs over a stretch it has already drawn, within the tolerance of
// segments kept before, its points are skipped and the polyline is broken: the periodic motions
// lay the same curve down thousands of times, and only the first pass is kept. A spatial hash of
// the segments finds those.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <Eigen/Core>

namespace kvelta {

class TraceSimplifier
{
public:
    // With a tolerance of 0 or less every point is kept, and nothing is merged.
    explicit TraceSimplifier(double tolerance = 0, bool mergeRetraced = true);

    // Forgets everything fed; the next point starts a new copy with this tolerance.
    void reset(double tolerance, bool mergeRetraced = true);

    // Feeds one point (x, y, z).
    void append(const double *point);
    // Feeds points fed() .. count - 1 of an array of xyz triples (the same array as before, grown),
    // at most `budget` of them; true when all count points are fed.
    bool feed(const double *points, int count, int budget = INT_MAX);

    double tolerance() const { return tol; }
    bool merging() const { return merge; }
    int fed() const { return fedCount; }

    // The simplified polylines, to be drawn as line strips: xyz floats, and strip i is the
    // vertices stripFirst()[i] .. stripFirst()[i] + stripCounts()[i] - 1. The last strip may end
    // with a provisional vertex, the newest point, which the next points may move.
    const std::vector<float> &vertices() const { return verts; }
    const std::vector<int> &stripFirst() const { return first; }
    const std::vector<int> &stripCounts() const { return counts; }
    int vertexCount() const { return int(verts.size() / 3); }
    int stripCount() const { return int(first.size()); }

    // Bytes held, capacity included.
    std::size_t memoryBytes() const;
    // The most the hash of segments may take (0: no limit). Beyond it the copy stops merging
    // and frees the hash: a trace that never comes back over itself has nothing to merge.
    void setHashLimit(std::size_t bytes);

    // The tolerance that keeps every point within `pixels` of the simplified polylines under any
    // rotation, for a square viewport of `side` pixels over [-1, 1] (and a zoom that scales the
    // traces by `zoom`, for a caller that does).
    static double toleranceForViewport(double side, double pixels = 0.5, double zoom = 1.0);

private:
    struct Cell {
        std::uint64_t key = 0; // 0: empty slot; else the cell's packed coordinates + 1
        std::int32_t head = -1;
    };

    void startStrip(const Eigen::Vector3d &p);
    void pushVertex(const Eigen::Vector3d &p);
    void setProvisional(const Eigen::Vector3d &p);
    void commitProvisional();
    void closeStrip();
    void restartRun();
    bool extend(const Eigen::Vector3d &p);
    bool covered(const Eigen::Vector3d &p);
    double segmentDistance2(int a, const Eigen::Vector3d &p) const;
    void insertSegment(int a);
    std::int64_t halfCellIndex(double x) const;
    static std::uint64_t cellKeyOfHalf(const std::int64_t q[3], int &octant);
    bool pushEntry(int segment, unsigned mask, std::int32_t next);
    Cell *findCell(std::uint64_t key);
    Cell &cellFor(std::uint64_t key);
    void grow();
    void releaseHash();
    Eigen::Vector3d vertex(int i) const; // as stored, in floats

    double tol = 0;
    bool merge = true;
    double runTol = 0;   // the cones' tolerance, a little below tol,
    double endSlack = 0; // which lets the run end this much short of its farthest point
    int fedCount = 0;

    std::vector<float> verts;
    std::vector<int> first, counts;

    // The open strip: its anchor vertex and whether a provisional end vertex follows it.
    bool open = false;
    int anchor = -1;
    bool hasEnd = false;
    Eigen::Vector3d anchorPoint = Eigen::Vector3d::Zero();
    // The run from the anchor: the cone of directions that serve all its points.
    bool coneFree = true; // no point yet far enough from the anchor to constrain the direction
    Eigen::Vector3d axis = Eigen::Vector3d::Zero();
    double halfAngle = 0;
    double farthest = 0;
    // While no strip is open, the last point skipped: the next strip starts there.
    bool hasSkipped = false;
    Eigen::Vector3d skipped = Eigen::Vector3d::Zero();
    bool endsAtSkipped = false; // and the last strip ends there

    // Spatial hash of the finished segments (each named by the index of its first vertex).
    double cellSize = 0;
    std::size_t hashLimit = 0;
    std::vector<Cell> cells;
    std::size_t usedCells = 0;
    // The cells' lists, newest first: a segment, and the next entry's index + 1 shifted over the
    // sub-cells of the cell that the segment reaches (one bit each).
    struct Entry {
        std::int32_t segment;
        std::uint32_t link;
    };
    std::vector<Entry> entries;
    int lastHit = -1; // the segment that covered the previous point
};

} // namespace kvelta
