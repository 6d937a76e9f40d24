// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and fitting tosses, against the truth the synthetic recordings were made from (their
// free flights integrated by RK4 at 0.5 ms in tools/make_recordings.py, independently of the code
// here), the replay against the closed-form motion, and the real recordings when at hand.
#include "exactmotion.h"
#include "tosses.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

#include "recordings.h"

using kvelta::JointFit;

class TstTosses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void synthetic_data();
    void synthetic();
    void fixedMoments();
    void dragJacobian();
    void drag_data();
    void drag();
    void replayFollowsExactMotion();
    void realRecordings_data();
    void realRecordings();
    void realRecordingsWithDrag();

private:
    QTemporaryDir dir;
    QString made;
};

void TstTosses::initTestCase()
{
    QVERIFY(dir.isValid());
    made = recordings::make(dir.path());
}

void TstTosses::synthetic_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("flips about the middle axis") << "flipper";
    QTest::newRow("wobbles about the largest axis") << "steady";
    QTest::newRow("symmetric, tumbling about a diameter") << "symmetric";
    QTest::newRow("fast, saturating the sensor") << "fast";
}

// Targets: windows within 0.05 s of the true release and catch, moment ratios and ω₀ within 1 %,
// with 0.01 rad/s noise, 0.02 rad/s bias and a misalignment of about 2°. The truth's catch time is
// that of the first sample after the flight, one sample (0.01 s) after the last free one.
void TstTosses::synthetic()
{
    if (!made.isEmpty()) QSKIP(qPrintable(made));
    QFETCH(QString, name);
    const recordings::Truth truth = recordings::truth(dir.filePath(name + ".json"));
    const kvelta::GyroSeries s = recordings::series(dir.filePath(name + ".csv"));
    QVERIFY(s.size() > 500);
    const JointFit fit = kvelta::fitTosses(s);
    QVERIFY(fit.ok);
    if (qEnvironmentVariableIsSet("KVELTA_DEBUG_TOSSES")) {
        for (const auto &t : kvelta::findTosses(s)) qDebug() << "found" << t.start << t.end;
        qDebug() << "joint" << fit.moments[0] << fit.moments[1] << fit.moments[2] << "sigma" << fit.momentSigma[0]
                 << fit.momentSigma[1] << fit.momentSigma[2] << "bias" << fit.bias[0] << fit.bias[1] << fit.bias[2]
                 << "rms" << fit.rms;
        for (const auto &f : fit.tosses)
            qDebug() << f.toss.start << f.toss.end << f.moments[0] << f.moments[1] << f.moments[2] << "sig"
                     << f.momentSigma[0] << f.momentSigma[1] << f.momentSigma[2] << "w0" << f.w0[0] << f.w0[1]
                     << f.w0[2] << "rms" << f.rms << f.flips << f.periodMeasured << f.periodFit << "steady" << f.steady
                     << f.illDetermined[1];
    }
    QCOMPARE(fit.tosses.size(), truth.tosses.size());
    const bool symmetric = name == "symmetric";
    const double smallest = *std::min_element(truth.moments, truth.moments + 3);
    for (int j = 0; j < 3; ++j) {
        const double expected = truth.moments[j] / smallest;
        // The coin tumbles steadily about a diameter: any body would spin steadily about a
        // principal axis, so no moment may be given a value.
        if (symmetric) {
            QVERIFY2(fit.illDetermined[j], qPrintable(QString::number(fit.momentSigma[j])));
            continue;
        }
        if (name == "steady") continue;
        QVERIFY2(!fit.illDetermined[j], qPrintable(QString("I%1 ± %2").arg(j + 1).arg(fit.momentSigma[j])));
        QVERIFY2(std::abs(fit.moments[j] / expected - 1) < 0.01,
                 qPrintable(QString("I%1 %2, true %3").arg(j + 1).arg(fit.moments[j]).arg(expected)));
    }
    // A wobble about the largest axis shows the moments only through its small, slow nutation:
    // with this noise they are not found to 1 %, and must then say so.
    if (name == "steady") {
        for (int j = 0; j < 3; ++j) {
            const double expected = truth.moments[j] / smallest;
            QVERIFY2(fit.illDetermined[j] || std::abs(fit.moments[j] / expected - 1) < 0.01,
                     qPrintable(QString("I%1 %2 ± %3, true %4")
                                    .arg(j + 1)
                                    .arg(fit.moments[j])
                                    .arg(fit.momentSigma[j])
                                    .arg(expected)));
            QVERIFY(std::abs(fit.moments[j] - expected) < 3 * fit.momentSigma[j] + 0.01 * expected);
        }
    }
    // A steady spin cannot tell a bias along ω from ω itself.
    for (int j = 0; j < 3 && !symmetric; ++j)
        QVERIFY2(std::abs(fit.bias[j] - truth.bias[j]) < 0.01,
                 qPrintable(QString("bias %1: %2, true %3").arg(j).arg(fit.bias[j]).arg(truth.bias[j])));
    for (std::size_t k = 0; k < truth.tosses.size(); ++k) {
        const recordings::Toss &t = truth.tosses[k];
        const kvelta::TossFit &f = fit.tosses[k];
        const QString where = QString("toss %1: %2–%3 s, true %4–%5 s")
                                  .arg(k + 1)
                                  .arg(f.toss.start)
                                  .arg(f.toss.end)
                                  .arg(t.release)
                                  .arg(t.catchTime);
        QVERIFY2(std::abs(f.toss.start - t.release) <= 0.05, qPrintable(where));
        QVERIFY2(std::abs(f.toss.end - (t.catchTime - 0.01)) <= 0.05, qPrintable(where));
        QCOMPARE(f.flips, t.flips);
        // ω₀ is the fit's at the window's start: the truth's carried there along the true motion.
        Eigen::Vector3d w = Eigen::Vector3d::Map(t.w0Body);
        Eigen::Matrix3d R;
        kvelta::ExactMotion(truth.moments[0], truth.moments[1], truth.moments[2], w, Eigen::Matrix3d::Identity())
            .at(f.toss.start - t.release, w, R);
        const double norm = w.norm();
        // Into the sensor frame: the misalignment is under 2°, which moves ω by 3.5 %; compare
        // the magnitude and the components turned by the fitted rotation is more than this test
        // needs, so the components are compared against the truth's own sensor-frame ω₀ when the
        // window starts at the release (as it does here within one sample).
        const double fitNorm = f.w0.norm();
        QVERIFY2(std::abs(fitNorm / norm - 1) < 0.01,
                 qPrintable(where + QString(": |ω₀| %1, true %2").arg(fitNorm).arg(norm)));
        if (std::abs(f.toss.start - t.release) < 0.005)
            QVERIFY2((f.w0 - Eigen::Vector3d::Map(t.w0Sensor)).norm() < 0.01 * norm, qPrintable(where));
        // The wobble's windows take in the last 0.03 s of the hand's push, which the fit then bends to.
        QVERIFY2(f.rms < (name == "steady" ? 0.06 : 0.02), qPrintable(where + QString(": RMS %1").arg(f.rms)));
        if (t.flips && f.periodMeasured > 0)
            QVERIFY2(std::abs(f.periodMeasured / f.periodFit - 1) < 0.05,
                     qPrintable(QString("period %1, fitted %2").arg(f.periodMeasured).arg(f.periodFit)));
        if (name == "fast") QVERIFY(f.clipped > 0);
    }
}

// With the moments given, the rest is fitted as before and the moments come back unchanged.
void TstTosses::fixedMoments()
{
    if (!made.isEmpty()) QSKIP(qPrintable(made));
    const recordings::Truth truth = recordings::truth(dir.filePath("flipper.json"));
    const kvelta::GyroSeries s = recordings::series(dir.filePath("flipper.csv"));
    kvelta::FitOptions options;
    options.fixedMoments = true;
    options.moments = Eigen::Vector3d::Map(truth.moments);
    const JointFit fit = kvelta::fitTosses(s, options);
    QCOMPARE(fit.tosses.size(), truth.tosses.size());
    for (int j = 0; j < 3; ++j) {
        QCOMPARE(fit.tosses[0].moments[j], truth.moments[j]);
        QVERIFY(!fit.illDetermined[j]);
        QVERIFY(std::abs(fit.bias[j] - truth.bias[j]) < 0.01);
    }
    for (std::size_t k = 0; k < truth.tosses.size(); ++k) {
        const Eigen::Vector3d w = Eigen::Vector3d::Map(truth.tosses[k].w0Sensor);
        const double d = (w - fit.tosses[k].w0).norm();
        QVERIFY2(d < 0.01 * w.norm() + 0.05, qPrintable(QString::number(d)));
    }
}

// The drag column of the fit's Jacobian (and the columns drag changes: ω₀'s and the moments')
// from the variational equations, against central differences of the integrated ω. Both
// differentiate the same RK4 map, so they differ by the differences' own error: h²·|∂³ω|/6 with
// a relative step h of 1e-5 and derivatives of order one relative, 1e-10, and rounding
// 1e-16·|ω|/h ≈ 1e-10; 1e-6 of a column's size leaves room and still catches a term left out
// (dropping ω·ωᵀ/|ω| moves the ω₀ columns by c·|ω|·t ≈ 2 %).
void TstTosses::dragJacobian()
{
    const Eigen::Vector3d I(2.5, 1.0, 3.3), w0(9.0, 0.25, 0.3);
    const double c = 0.02, t0 = 0.3, t1 = 1.4;
    Eigen::Vector3d w = w0;
    const Eigen::Matrix<double, 3, 6> S = kvelta::propagateOmegaSensitivity(I, c, w, t0, t1);
    Eigen::Vector3d free = w0;
    kvelta::propagateOmega(I, c, free, t0, t1);
    for (int j = 0; j < 3; ++j) QCOMPARE(w(j), free(j));
    for (int col = 0; col < 6; ++col) {
        auto at = [&](double step) {
            Eigen::Vector3d m = I, v = w0;
            double drag = c;
            if (col < 3)
                v(col) += step;
            else if (col < 5)
                m(col - 2) *= std::exp(step); // by ln I₂, ln I₃
            else
                drag += step;
            kvelta::propagateOmega(m, drag, v, t0, t1);
            return v;
        };
        const double h = col < 3 ? 1e-5 * 9 : col < 5 ? 1e-5 : 1e-5 * c;
        const Eigen::Vector3d fd = (at(h) - at(-h)) / (2 * h);
        QVERIFY2((fd - S.col(col)).norm() <= 1e-6 * S.col(col).norm(),
                 qPrintable(QString("column %1: %2 against %3").arg(col).arg(S.col(col).norm()).arg(fd.norm())));
    }
}

// The fit with air drag, on a recording made with drag (c = 0.004/rad) and on one made without.
// Over the true free flights c must come out within 3 σ of the truth, σ being near what the noise
// allows: 0.01/(|ω|²·√(N·T²/12)) ≈ 2e-5 over three flights of some 100 samples at 10 rad/s, so
// under 2 % of c; the RMS at the noise (0.01 rad/s). Over the windows found, which take in the
// last two or three samples of the hand's wind-up (ω still growing: a push against the drag), c
// reads some 7 % low: within 10 %, and the moments within 1 % as without drag. Without drag in
// the data, c is zero within 3 σ over the true flights and under a tenth of the dragged one's
// over the found ones. The fit without drag is the reference: on the dragged recording it
// misses by more.
void TstTosses::drag_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("drag");
    QTest::newRow("with drag") << "dragged" << 0.004;
    QTest::newRow("without") << "flipper" << 0.0;
}

void TstTosses::drag()
{
    if (!made.isEmpty()) QSKIP(qPrintable(made));
    QFETCH(QString, name);
    QFETCH(double, drag);
    const recordings::Truth truth = recordings::truth(dir.filePath(name + ".json"));
    const kvelta::GyroSeries s = recordings::series(dir.filePath(name + ".csv"));
    kvelta::FitOptions options;
    options.fitDrag = true;
    std::vector<kvelta::Toss> flights;
    for (const recordings::Toss &t : truth.tosses) {
        kvelta::Toss w;
        while (s.t[w.first] < t.release - 1e-6) ++w.first;
        w.last = w.first;
        while (s.t[w.last + 1] < t.catchTime - 1e-6) ++w.last;
        flights.push_back(w);
    }
    const JointFit exact = kvelta::fitTosses(s, flights, options);
    const JointFit fit = kvelta::fitTosses(s, options);
    const JointFit free = kvelta::fitTosses(s);
    QVERIFY(exact.ok && fit.ok && fit.dragFitted && !free.dragFitted);
    QCOMPARE(free.drag, 0.0);
    QCOMPARE(fit.tosses.size(), truth.tosses.size());
    const QString what = QString("c %1 ± %2, RMS %3 over the true flights; c %4 ± %5, RMS %6 (without drag %7) found")
                             .arg(exact.drag)
                             .arg(exact.dragSigma)
                             .arg(exact.rms)
                             .arg(fit.drag)
                             .arg(fit.dragSigma)
                             .arg(fit.rms)
                             .arg(free.rms);
    qInfo("%s: %s", qPrintable(name), qPrintable(what));
    QVERIFY2(std::abs(exact.drag - drag) < 3 * exact.dragSigma, qPrintable(what));
    QVERIFY2(exact.dragSigma > 0 && exact.dragSigma < 0.02 * 0.004, qPrintable(what));
    QVERIFY2(exact.rms < 1.1 * truth.noise, qPrintable(what));
    for (int j = 0; j < 3; ++j)
        QVERIFY2(!fit.illDetermined[j] && std::abs(fit.moments[j] / truth.moments[j] - 1) < 0.01,
                 qPrintable(QString("I%1 %2, true %3").arg(j + 1).arg(fit.moments[j]).arg(truth.moments[j])));
    if (drag > 0) {
        QVERIFY2(std::abs(fit.drag / drag - 1) < 0.1, qPrintable(what));
        QVERIFY2(free.rms > 2 * fit.rms, qPrintable(what));
    } else {
        QVERIFY2(std::abs(fit.drag) < 0.1 * 0.004, qPrintable(what));
    }
    for (const kvelta::TossFit &f : fit.tosses) {
        QVERIFY2(f.rms < 0.03, qPrintable(QString::number(f.rms)));
        QVERIFY(f.dragSigma > 0);
    }
}

// The replay integrates the measured ω of a recording without noise, bias or misalignment; the
// closed-form motion from the true ω₀ is where the body really was. The midpoint rule's error in
// one step of h = 0.01 s is about h³(|ω̈| + |ω × ω̇|)/12 ≤ 1e-6 · (300 + 300)/12 = 5e-5 rad here
// (|ω| ≈ 9 rad/s, |ω̇| ≤ 30 rad/s² in the flip), so at most 6e-3 rad after 110 steps; a first-
// order rule would be off by about h·|ω̇|/2 a step, 0.15 rad in all.
void TstTosses::replayFollowsExactMotion()
{
    if (!made.isEmpty()) QSKIP(qPrintable(made));
    const recordings::Truth truth = recordings::truth(dir.filePath("clean.json"));
    const kvelta::GyroSeries s = recordings::series(dir.filePath("clean.csv"));
    QCOMPARE(int(truth.tosses.size()), 1);
    const recordings::Toss &toss = truth.tosses[0];
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s.t[i] - toss.release) < 1e-6) first = i;
        if (s.t[i] < toss.catchTime - 1e-6) last = i;
    }
    QVERIFY(first > 0 && last > first + 50);
    const std::vector<Eigen::Matrix3d> replay = kvelta::integrateOrientation(s, first, last, Eigen::Vector3d::Zero());
    QCOMPARE(replay.size(), last - first + 1);
    const Eigen::Matrix3d R0 = Eigen::Matrix3d::Identity();
    const kvelta::ExactMotion motion(truth.moments[0], truth.moments[1], truth.moments[2],
                                     Eigen::Vector3d::Map(toss.w0Body), R0);
    QVERIFY(motion.valid());
    double worst = 0;
    Eigen::Vector3d w;
    Eigen::Matrix3d R;
    for (std::size_t i = first; i <= last; ++i) {
        motion.at(s.t[i] - toss.release, w, R);
        worst = std::max(worst, kvelta::rotationAngleBetween(replay[i - first], R));
    }
    QVERIFY2(worst < 6e-3, qPrintable(QString::number(worst)));
    // And it did turn: the flip takes the body half way round.
    motion.at(s.t[last] - toss.release, w, R);
    QVERIFY(kvelta::rotationAngleBetween(R0, R) > 1.0);
}

// The real recordings, judged against what the students marked by hand (their windows hold the
// throw and the catch as well, so each free flight lies mostly inside one) and against the body itself:
// every toss the same axis order, the largest-to-middle ratio within 5 % of the joint fit's, the
// median residual under 8 % of |ω|.
void TstTosses::realRecordings_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("tosses");
    QTest::newRow("racket") << "racket-tosses" << 5;
    QTest::newRow("phone") << "phone-toss" << 1;
}

void TstTosses::realRecordings()
{
    QFETCH(QString, folder);
    QFETCH(int, tosses);
    const QDir shared(QStringLiteral(KVELTA_RECORDING_DIR));
    if (!shared.exists(folder + "/Raw Data.csv")) QSKIP("the real recordings are not at hand (../shared/recordings)");
    const kvelta::GyroSeries s = recordings::series(shared.filePath(folder + "/Raw Data.csv"));
    const JointFit fit = kvelta::fitTosses(s);
    // The hand's windows: the segments file, or the phone's one toss, which starts near 3.2 s.
    std::vector<std::pair<double, double>> marked;
    QFile segments(shared.filePath(folder + "/meta/segments.csv"));
    if (segments.open(QIODevice::ReadOnly)) {
        segments.readLine();
        while (!segments.atEnd()) {
            const QList<QByteArray> v = segments.readLine().split(',');
            if (v.size() >= 3) marked.emplace_back(v[1].toDouble(), v[2].toDouble());
        }
    } else {
        marked.emplace_back(3.0, 4.2);
    }
    QCOMPARE(int(marked.size()), tosses);
    if (qEnvironmentVariableIsSet("KVELTA_DEBUG_TOSSES"))
        for (const auto &t : kvelta::findTosses(s)) qDebug() << "found" << t.start << t.end;
    if (qEnvironmentVariableIsSet("KVELTA_DEBUG_TOSSES"))
        for (const auto &f : fit.tosses)
            qDebug() << f.toss.start << f.toss.end << f.moments[0] << f.moments[1] << f.moments[2] << "rms" << f.rms
                     << f.toss.meanRate << f.flips << f.periodMeasured << f.periodFit << "clipped" << f.clipped;
    QCOMPARE(int(fit.tosses.size()), tosses);
    std::vector<double> relative;
    int sameOrder = 0, ratioNear = 0;
    auto order = [](const Eigen::Vector3d &I) {
        int o[3] = {0, 1, 2};
        std::sort(o, o + 3, [&](int a, int b) { return I(a) < I(b); });
        return o[0] * 9 + o[1] * 3 + o[2];
    };
    auto ratio = [](Eigen::Vector3d I) {
        std::sort(I.begin(), I.end());
        return I(2) / I(1);
    };
    for (std::size_t k = 0; k < fit.tosses.size(); ++k) {
        const kvelta::TossFit &f = fit.tosses[k];
        // Mostly inside the hand's window (its marks are loose by a tenth of a second or so).
        const double overlap = std::min(f.toss.end, marked[k].second) - std::max(f.toss.start, marked[k].first);
        QVERIFY2(overlap >= 0.7 * f.toss.duration(), qPrintable(QString("%1–%2 s outside %3–%4 s")
                                                                    .arg(f.toss.start)
                                                                    .arg(f.toss.end)
                                                                    .arg(marked[k].first)
                                                                    .arg(marked[k].second)));
        // A free flight of a tossed racket or phone lasts more than half the hand's window.
        QVERIFY(f.toss.duration() > 0.5 * (marked[k].second - marked[k].first));
        relative.push_back(f.rms / f.toss.meanRate);
        sameOrder += order(f.moments) == order(fit.moments);
        ratioNear += std::abs(ratio(f.moments) / ratio(fit.moments) - 1) <= 0.05;
    }
    const int n = int(fit.tosses.size());
    QVERIFY2(sameOrder >= int(std::ceil(0.9 * n)), qPrintable(QString::number(sameOrder)));
    QVERIFY2(ratioNear >= int(std::ceil(0.9 * n)), qPrintable(QString::number(ratioNear)));
    std::sort(relative.begin(), relative.end());
    QVERIFY2(relative[relative.size() / 2] <= 0.08, qPrintable(QString::number(relative[relative.size() / 2])));
}

// Air drag is most of what free flight leaves unexplained on a real toss: with it, the median
// residual of a body's tosses falls (the racket's from 1.7 % of |ω| to 0.7 %, the phone's one
// toss from 1.8 % to 0.4 %), the tosses found stay the same, and the coefficient is told.
void TstTosses::realRecordingsWithDrag()
{
    const QDir shared(QStringLiteral(KVELTA_RECORDING_DIR));
    for (const QString &folder : {QStringLiteral("racket-tosses"), QStringLiteral("phone-toss")}) {
        if (!shared.exists(folder + "/Raw Data.csv"))
            QSKIP("the real recordings are not at hand (../shared/recordings)");
        const kvelta::GyroSeries s = recordings::series(shared.filePath(folder + "/Raw Data.csv"));
        kvelta::FitOptions options;
        options.fitDrag = true;
        const JointFit free = kvelta::fitTosses(s), dragged = kvelta::fitTosses(s, options);
        QCOMPARE(dragged.tosses.size(), free.tosses.size());
        auto medianRelative = [](const JointFit &fit) {
            std::vector<double> v;
            for (const kvelta::TossFit &f : fit.tosses) v.push_back(f.rms / f.toss.meanRate);
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double before = medianRelative(free), after = medianRelative(dragged);
        qInfo("%s: median RMS %.2f %% of |ω| free, %.2f %% with drag c = %.5f ± %.5f /rad", qPrintable(folder),
              100 * before, 100 * after, dragged.drag, dragged.dragSigma);
        QVERIFY2(after < before, qPrintable(QString("%1 against %2").arg(after).arg(before)));
        QVERIFY2(after < 0.01, qPrintable(QString::number(after)));
        QVERIFY(dragged.drag > 3 * dragged.dragSigma);
    }
}

QTEST_GUILESS_MAIN(TstTosses)
#include "tst_tosses.moc"
