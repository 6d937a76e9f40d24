// SPDX-License-Identifier: GPL-3.0-or-later
// The plot's sample store and its CSV text, without a window.
#include <QtTest>

#include <charconv>
#include <clocale>
#include <string>

#include "motioncsv.h"
#include "motionrecord.h"
#include "rigidbody.h"

using kvelta::MotionRecord;
using kvelta::MotionSample;

namespace {

double parse(const std::string &text)
{
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() ? v : std::nan("");
}

} // namespace

class TestMotionRecord : public QObject
{
    Q_OBJECT

private slots:
    // Each tick's state lands in one sample, in the panel's units (the view's ω over speed),
    // with the invariants of that ω, at the time of the panel's motion (the clock's times
    // speed: backwards for a negative speed); speed 0 counts as rest.
    void samplesInPanelUnits_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("scale");
        QTest::newRow("speed 1") << 1.0 << 1.0;
        QTest::newRow("speed -2.5") << -2.5 << 1.0 / -2.5;
        QTest::newRow("speed 0") << 0.0 << 0.0;
    }
    void samplesInPanelUnits()
    {
        QFETCH(double, speed);
        QFETCH(double, scale);
        MotionRecord r;
        r.restart(1, 2, 3, 0.1, 4, 0.2, speed);
        QCOMPARE(r.size(), std::size_t(0));
        for (int i = 1; i <= 5; ++i) r.add(0.25, 1, 2, 3, 0.1 * i, 4, -0.2 * i, speed);
        QCOMPARE(r.size(), std::size_t(5));
        QCOMPARE(r.added(), std::uint64_t(5));
        QCOMPARE(r.time(), 1.25 * speed);
        QCOMPARE(r.runsBackward(), speed < 0);
        for (int i = 0; i < 5; ++i) {
            const MotionSample &s = r.at(std::size_t(i));
            QCOMPARE(s.t, 0.25 * speed * (i + 1));
            QCOMPARE(s.wx, 0.1 * (i + 1) * scale);
            QCOMPARE(s.wy, 4 * scale);
            QCOMPARE(s.wz, -0.2 * (i + 1) * scale);
            QCOMPARE(s.twoE, kvelta::twiceKineticEnergy(1, 2, 3, s.wx, s.wy, s.wz));
            QCOMPARE(s.L2, kvelta::angularMomentumSquared(1, 2, 3, s.wx, s.wy, s.wz));
        }
        // A restart empties the record and starts the clock again.
        const std::uint64_t generation = r.generation();
        r.restart(1, 2, 3, 1, 1, 1, speed);
        QCOMPARE(r.size(), std::size_t(0));
        QCOMPARE(r.time(), 0.0);
        QCOMPARE(r.generation(), generation + 1);
    }

    // Samples older than a minute of simulated time go; so do the oldest when the storage is
    // full, however short the ticks.
    void dropsOldSamples()
    {
        MotionRecord r;
        r.restart(1, 2, 3, 0, 1, 0, 1);
        for (int i = 0; i < 300; ++i) r.add(0.25, 1, 2, 3, 0, 1, i, 1);
        QCOMPARE(r.time(), 75.0);
        QCOMPARE(r.at(0).t, 15.0); // exactly a minute back is still held
        QCOMPARE(r.size(), std::size_t(241));
        QCOMPARE(r.at(r.size() - 1).wz, 299.0);
        QCOMPARE(r.added(), std::uint64_t(300));

        // Backwards the same: a minute of the panel's time, counted down.
        MotionRecord back;
        back.restart(1, 2, 3, 0, -1, 0, -1);
        for (int i = 0; i < 300; ++i) back.add(0.25, 1, 2, 3, 0, -1, i, -1);
        QCOMPARE(back.time(), -75.0);
        QCOMPARE(back.at(0).t, -15.0);
        QCOMPARE(back.size(), std::size_t(241));

        MotionRecord small(100);
        small.restart(1, 1, 1, 0, 0, 0, 1);
        for (int i = 0; i < 250; ++i) small.add(1e-4, 1, 1, 1, i, 0, 0, 1);
        QCOMPARE(small.size(), std::size_t(100));
        QCOMPARE(small.at(0).wx, 150.0);
        QCOMPARE(small.at(99).wx, 249.0);
        QCOMPARE(small.capacity(), std::size_t(100));
        // A minute at 250 ticks a second fits the default storage.
        QVERIFY(MotionRecord().capacity() >= 60 * 250);
    }

    // The drift is the relative change of each invariant against its value at the restart.
    void driftAgainstTheStart()
    {
        MotionRecord r;
        r.restart(1, 2, 3, 0.01, 5, 0.01, 2); // panel ω (0.005, 2.5, 0.005)
        const double e0 = 1 * 0.005 * 0.005 + 2 * 2.5 * 2.5 + 3 * 0.005 * 0.005;
        QCOMPARE(r.referenceTwoE(), e0);
        QCOMPARE(r.referenceL2(), 0.005 * 0.005 + 5.0 * 5.0 + 0.015 * 0.015);
        // The same state as at the start: no drift.
        r.add(0.01, 1, 2, 3, 0.01, 5, 0.01, 2);
        QCOMPARE(r.energyDriftPpm(r.at(0)), 0.0);
        QCOMPARE(r.momentumDriftPpm(r.at(0)), 0.0);
        // A slightly larger ω.
        r.add(0.01, 1, 2, 3, 0.01, 5.001, 0.01, 2);
        const MotionSample &s = r.at(1);
        QVERIFY(qAbs(r.energyDriftPpm(s) - (s.twoE - e0) / e0 * 1e6) < 1e-9);
        QVERIFY(r.energyDriftPpm(s) > 300 && r.energyDriftPpm(s) < 500);
        // The angle to the exact motion goes along as given; a tick that gives none records 0.
        r.add(0.01, 1, 2, 3, 0.01, 5, 0.01, 2, 12.5);
        QCOMPARE(r.at(2).apart, 12.5);
        QCOMPARE(r.at(1).apart, 0.0);
        // A body at rest has nothing to compare with.
        QCOMPARE(MotionRecord::driftPpm(1.0, 0.0), 0.0);
        QCOMPARE(MotionRecord::driftPpm(1.0, std::nan("")), 0.0);
    }

    // The CSV text: a header and one line per held sample that reads back to the same doubles,
    // with "." decimals even under a locale that writes commas.
    void csvWritesTheHeldSamples()
    {
        const char *old = std::setlocale(LC_ALL, nullptr);
        const std::string saved = old ? old : "C";
        const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        MotionRecord r(4);
        r.restart(1, 2, 3, 0.1, 1, 0.1, 1);
        for (int i = 0; i < 6; ++i) r.add(0.1, 1, 2, 3, 0.1 + i, 1.0 / 3, -2e-7 * i, 1);
        std::string text;
        QVERIFY(kvelta::writeMotionCsv(r, [&text](const char *d, std::size_t n) {
            text.append(d, n);
            return true;
        }));
        std::setlocale(LC_ALL, saved.c_str());

        const QStringList lines = QString::fromStdString(text).split('\n');
        QCOMPARE(lines.size(), 1 + 4 + 1); // header, the four held samples, the final newline
        QCOMPARE(lines[0], QStringLiteral("time,omega_x,omega_y,omega_z,twice_energy,angular_momentum_squared"));
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < 4; ++i) {
            const QStringList cells = lines[i + 1].split(',');
            QCOMPARE(cells.size(), 6);
            const MotionSample &s = r.at(std::size_t(i));
            const double expected[6] = {s.t, s.wx, s.wy, s.wz, s.twoE, s.L2};
            for (int k = 0; k < 6; ++k) QCOMPARE(parse(cells[k].toStdString()), expected[k]);
        }
        if (!comma) qInfo("de_DE.UTF-8 missing: the comma locale was not tried");

        // A sink that fails stops the writing and reports it.
        int calls = 0;
        QVERIFY(!kvelta::writeMotionCsv(r, [&calls](const char *, std::size_t) { return ++calls > 5; }));
        QCOMPARE(calls, 1);
    }
};

QTEST_APPLESS_MAIN(TestMotionRecord)
#include "tst_motionrecord.moc"
