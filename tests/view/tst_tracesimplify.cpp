// SPDX-License-Identifier: GPL-3.0-or-later
// The simplified copy of a trace that the view draws while it turns: every recorded point must
// stay within half a pixel of it in any view, however the trace was laid down (circles, the
// flip's loops, one curve retraced a thousand times, noise), grown point by point as the view
// records, in a small part of the trace's own memory.
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "tracepaths.h"
#include "tracesimplify.h"

using kvelta::TraceSimplifier;

namespace {

using Points = std::vector<double>; // xyz triples

void pushUnit(Points &out, double x, double y, double z)
{
    const double n = std::sqrt(x * x + y * y + z * z);
    out.push_back(x / n);
    out.push_back(y / n);
    out.push_back(z / n);
}

// A circle of 0.4 rad about an axis that is itself tilted 0.5 rad from z and turns about z,
// 500 points a lap: the band of circles a precessing top leaves.
Points precessingCircle(int n)
{
    Points out;
    const double rho = 0.4, tilt = 0.5;
    for (int k = 0; k < n; ++k) {
        const double spin = 2 * M_PI * k / 500.0, prec = 0.0137 * spin;
        const double a[3] = {std::sin(tilt) * std::cos(prec), std::sin(tilt) * std::sin(prec), std::cos(tilt)};
        // Two unit vectors across a.
        const double e1[3] = {std::cos(tilt) * std::cos(prec), std::cos(tilt) * std::sin(prec), -std::sin(tilt)};
        const double e2[3] = {-std::sin(prec), std::cos(prec), 0};
        double p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = std::cos(rho) * a[i] + std::sin(rho) * (std::cos(spin) * e1[i] + std::sin(spin) * e2[i]);
        pushUnit(out, p[0], p[1], p[2]);
    }
    return out;
}

// The intermediate axis of the flip preset in the lab frame: it swings over to the other side and
// back once per flip, a little turned each time.
Points flip(int n)
{
    return tracepaths::flip(n).axes[1];
}

// A wavy closed curve laid down `laps` times, 99.7 points a lap, so that no lap repeats the
// points of the one before.
Points retraced(int laps)
{
    Points out;
    const int n = int(laps * 99.7);
    for (int k = 0; k < n; ++k) {
        const double phi = 2 * M_PI * k / 99.7;
        pushUnit(out, std::cos(phi), std::sin(phi), 0.3 * std::sin(3 * phi));
    }
    return out;
}

// A random walk on the sphere in steps of 2e-4 (a fifth of a pixel in the larger view).
Points randomWalk(int n)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> g(0, 1);
    Points out;
    double p[3] = {0, 0, 1};
    for (int k = 0; k < n; ++k) {
        const double step = 2e-4;
        for (double &c : p) c += step * g(rng);
        const double m = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (double &c : p) c /= m;
        out.insert(out.end(), p, p + 3);
    }
    return out;
}

// Independent points spread over the whole sphere: nothing to simplify, every point a vertex.
Points scattered(int n)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> g(0, 1);
    Points out;
    for (int k = 0; k < n; ++k) pushUnit(out, g(rng), g(rng), g(rng));
    return out;
}

// A body that stops now and then while the view keeps painting: the same point recorded many
// times in a row, as the view does at every frame of a paused run.
Points withPauses(int n)
{
    Points out;
    for (int k = 0, t = 0; k < n; ++k) {
        if (k % 3000 < 2000) ++t; // else paused: the same point again
        const double phi = 2 * M_PI * t / 333.3;
        pushUnit(out, std::cos(phi), 0.5 * std::sin(phi), std::sin(phi));
    }
    return out;
}

struct Segment {
    double a[3], b[3];
};

std::vector<Segment> segmentsOf(const TraceSimplifier &s)
{
    std::vector<Segment> out;
    const float *v = s.vertices().data();
    for (int i = 0; i < s.stripCount(); ++i)
        for (int k = 0; k + 1 < s.stripCounts()[i]; ++k) {
            const float *p = v + 3 * (s.stripFirst()[i] + k);
            out.push_back({{p[0], p[1], p[2]}, {p[3], p[4], p[5]}});
        }
    // A strip of one vertex is a point: a segment of no length.
    for (int i = 0; i < s.stripCount(); ++i)
        if (s.stripCounts()[i] == 1) {
            const float *p = v + 3 * s.stripFirst()[i];
            out.push_back({{p[0], p[1], p[2]}, {p[0], p[1], p[2]}});
        }
    return out;
}

double distance(const Segment &s, const double *p)
{
    double d[3], w[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = s.b[i] - s.a[i];
        w[i] = p[i] - s.a[i];
    }
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    double t = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0;
    t = std::max(0.0, std::min(1.0, t));
    double e = 0;
    for (int i = 0; i < 3; ++i) e += (w[i] - t * d[i]) * (w[i] - t * d[i]);
    return std::sqrt(e);
}

// The largest distance, in pixels, of the first `count` points from the simplified polylines,
// and the point where it occurs. Under a rotation and the identity projection into a square
// viewport of `side` pixels over [-1, 1], magnified by `zoom`, a world distance d is at most
// d·zoom·side/2 pixels, whatever the rotation: that is the bound checked.
double worstPixels(const TraceSimplifier &s, const Points &pts, int count, double side, double zoom, int &worstAt)
{
    const std::vector<Segment> segs = segmentsOf(s);
    const double scale = zoom * side / 2;
    double worst = 0;
    worstAt = -1;
    std::size_t hint = 0;
    for (int k = 0; k < count; ++k) {
        const double *p = pts.data() + 3 * k;
        // Exhaustive, but starting about where the previous point was found, which is mostly enough.
        double best = INFINITY;
        for (std::size_t i = hint > 8 ? hint - 8 : 0; i < std::min(segs.size(), hint + 9) && best * scale > 0.5; ++i) {
            const double d = distance(segs[i], p);
            if (d < best) {
                best = d;
                hint = i;
            }
        }
        if (best * scale > 0.5)
            for (std::size_t i = 0; i < segs.size(); ++i) {
                const double d = distance(segs[i], p);
                if (d < best) {
                    best = d;
                    hint = i;
                    if (best * scale <= 0.5) break;
                }
            }
        if (best * scale > worst) {
            worst = best * scale;
            worstAt = k;
        }
    }
    return worst;
}

bool sameCopy(const TraceSimplifier &a, const TraceSimplifier &b)
{
    return a.vertices() == b.vertices() && a.stripFirst() == b.stripFirst() && a.stripCounts() == b.stripCounts();
}

} // namespace

class TestTraceSimplify : public QObject
{
    Q_OBJECT

private slots:
    void withinHalfAPixel_data()
    {
        QTest::addColumn<int>("trace");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("recurring"); // comes back over itself all the time
        const struct {
            const char *name;
            bool recurring;
        } traces[] = {{"precessing circle", false}, {"flip", false},      {"retraced 1000 times", true},
                      {"random walk", false},       {"scattered", false}, {"pauses", true}};
        const struct {
            double side, zoom;
        } views[] = {{300, 1}, {300, 2.5}, {1000, 1}, {1000, 2.5}};
        for (int t = 0; t < int(sizeof traces / sizeof traces[0]); ++t)
            for (const auto &v : views)
                QTest::addRow("%s, %g px, zoom %g", traces[t].name, v.side, v.zoom)
                    << t << v.side << v.zoom << traces[t].recurring;
    }

    // Every point within half a pixel of the copy, whole and at any moment while it grows; the
    // copy grown point by point the same as the copy of the whole; and small.
    void withinHalfAPixel()
    {
        QFETCH(int, trace);
        QFETCH(double, side);
        QFETCH(double, zoom);
        QFETCH(bool, recurring);
        static const std::function<Points()> make[] = {
            [] { return precessingCircle(50000); }, [] { return flip(50000); },     [] { return retraced(1000); },
            [] { return randomWalk(50000); },       [] { return scattered(2000); }, [] { return withPauses(30000); }};
        const Points pts = make[trace]();
        const int n = int(pts.size() / 3);
        const double tolerance = TraceSimplifier::toleranceForViewport(side, 0.5, zoom);

        TraceSimplifier whole(tolerance);
        QVERIFY(whole.feed(pts.data(), n));
        QCOMPARE(whole.fed(), n);
        int at = -1;
        const double worst = worstPixels(whole, pts, n, side, zoom, at);
        QVERIFY2(worst <= 0.5 + 1e-9, qPrintable(QString("point %1 lies %2 px from the copy").arg(at).arg(worst)));

        // Grown as the view records, one point at a time (and checked part way, when the copy
        // ends in a provisional vertex); then in uneven slices, as a rebuild feeds it.
        TraceSimplifier grown(tolerance);
        const int part = n / 3 + 17;
        for (int k = 0; k < part; ++k) grown.append(pts.data() + 3 * k);
        const double partWorst = worstPixels(grown, pts, part, side, zoom, at);
        QVERIFY2(
            partWorst <= 0.5 + 1e-9,
            qPrintable(QString("after %1 points, point %2 lies %3 px from the copy").arg(part).arg(at).arg(partWorst)));
        for (int k = part; k < n; ++k) grown.append(pts.data() + 3 * k);
        QVERIFY(sameCopy(grown, whole));
        TraceSimplifier sliced(tolerance);
        std::mt19937 rng(3);
        for (int count = 0; sliced.fed() < n;) {
            count = std::min(n, count + int(rng() % 7000));
            sliced.feed(pts.data(), count, int(rng() % 5000));
        }
        QVERIFY(sameCopy(sliced, whole));

        // Never more vertices than points (each strip may begin at a point skipped before it).
        QVERIFY(whole.vertexCount() <= n + whole.stripCount());
        // Laid down again and again, a curve is kept once: the copy of a recurring trace is a
        // small part of the points' own bytes even at this length.
        if (recurring)
            QVERIFY2(whole.memoryBytes() <= 0.1 * 24 * n, qPrintable(QString("%1 bytes").arg(whole.memoryBytes())));
    }

    void memoryAtFullLength_data()
    {
        QTest::addColumn<double>("side");
        QTest::newRow("1000 px") << 1000.0;
    }

    // Full trace buffers of the view (5,000,000 doubles each: 1,666,666 points, 40 MB) from the
    // flip: two and a half hours of frames, the body turned over a thousand times, each time a
    // little further round, until the traces cover the sphere. The three copies together keep
    // within a tenth of the three buffers.
    void memoryAtFullLength()
    {
        QFETCH(double, side);
        static const std::array<Points, 3> axes = tracepaths::flip(1666666, 2).axes;
        std::size_t bytes = 0;
        int vertices = 0;
        for (const Points &pts : axes) {
            TraceSimplifier s(TraceSimplifier::toleranceForViewport(side));
            QVERIFY(s.feed(pts.data(), int(pts.size() / 3)));
            bytes += s.memoryBytes();
            vertices += s.vertexCount();
        }
        const double bufferBytes = 3 * 5000000.0 * sizeof(double);
        QVERIFY2(bytes <= 0.1 * bufferBytes, qPrintable(QString("%1 bytes, %2 vertices").arg(bytes).arg(vertices)));
    }

    // The cases at the ends: nothing fed, one point, a tolerance of zero (every point kept as
    // it is), and a reset that starts a new copy.
    void edges()
    {
        TraceSimplifier s(0.01);
        QCOMPARE(s.vertexCount(), 0);
        QCOMPARE(s.stripCount(), 0);
        const double p[3] = {0, 0, 1};
        s.append(p);
        QCOMPARE(s.vertexCount(), 1);
        QCOMPARE(s.stripCount(), 1);

        const Points pts = scattered(50);
        TraceSimplifier exact(0);
        QVERIFY(exact.feed(pts.data(), 50));
        QCOMPARE(exact.vertexCount(), 50);
        QCOMPARE(exact.stripCount(), 1);
        for (int i = 0; i < 150; ++i) QCOMPARE(exact.vertices()[i], float(pts[i]));

        exact.reset(0.5);
        QCOMPARE(exact.fed(), 0);
        QCOMPARE(exact.vertexCount(), 0);
        QCOMPARE(exact.tolerance(), 0.5);
    }
};

QTEST_GUILESS_MAIN(TestTraceSimplify)
#include "tst_tracesimplify.moc"
