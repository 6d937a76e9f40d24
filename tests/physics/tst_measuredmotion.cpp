// SPDX-License-Identifier: GPL-3.0-or-later
// The replay of a measured toss in the model of the motion: the body where the integrated
// measurement has it, between the samples within the interpolation's error of the true motion,
// the ghost starting on the body and following the truth's free motion; the replay's clock, its
// end and the simulation it sets aside and puts back; on the real recordings when at hand, the
// ghost beside the measured body.
#include "measuredmotion.h"
#include "motion.h"
#include "tosses.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

#include "recordings.h"

using Eigen::Matrix3d;
using Eigen::Quaterniond;
using Eigen::Vector3d;

namespace {

double angleBetween(const Matrix3d &A, const Matrix3d &B)
{
    return Eigen::AngleAxisd(A.transpose() * B).angle();
}

// The truth's free motion as the sensor turned, relative to the sensor at time `start` (the
// window's first sample): S = M·E·Mᵀ with M the true misalignment, E the body's exact motion from
// the release, then S(start)ᵀ·S(start + t).
struct TruthMotion {
    kvelta::ExactMotion body;
    Matrix3d M;
    double release = 0, start = 0;

    Matrix3d sensor(double t) const
    {
        Vector3d w;
        Matrix3d R;
        body.at(t - release, w, R);
        return M * R * M.transpose();
    }
    Matrix3d relative(double t) const { return sensor(start).transpose() * sensor(start + t); }
};

} // namespace

class TstMeasuredMotion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void measurementReplayed();
    void ghostFollowsTruth_data();
    void ghostFollowsTruth();
    void clockEndAndRestore();
    void realRecordings_data();
    void realRecordings();

private:
    QTemporaryDir dir;
    QString made;
};

void TstMeasuredMotion::initTestCase()
{
    QVERIFY(dir.isValid());
    made = recordings::make(dir.path(), {"--scenario", "clean", "--scenario", "flipper", "--scenario", "fast"});
}

// On the noiseless recording: at the samples the body is exactly integrateOrientation's (turned
// into the principal frame); between them the slerp turns at the constant rate joining the two
// samples, where the true ω changes along the step: the two differ by at most h²·max|ω̇|/8 (the
// deviation of a linear ω's integral from the chord, largest half way), on top of the
// integration's own error at the samples, measured here against the truth.
void TstMeasuredMotion::measurementReplayed()
{
    if (!made.isEmpty()) QSKIP(qPrintable(made));
    const recordings::Truth truth = recordings::truth(dir.filePath("clean.json"));
    const kvelta::GyroSeries s = recordings::series(dir.filePath("clean.csv"));
    const kvelta::JointFit fit = kvelta::fitTosses(s);
    QVERIFY(fit.ok);
    QCOMPARE(int(fit.tosses.size()), 1);
    const kvelta::Toss &window = fit.tosses[0].toss;
    const kvelta::MeasuredMotion replay = kvelta::MeasuredMotion::fromToss(s, fit, 0);
    QCOMPARE(replay.samples(), window.last - window.first + 1);
    QCOMPARE(replay.duration(), s.t[window.last] - s.t[window.first]);

    const std::vector<Matrix3d> integrated = kvelta::integrateOrientation(s, window.first, window.last, fit.bias);
    const Matrix3d P = kvelta::principalToSensor(fit.rotation);
    kvelta::Motion m;
    m.startReplay(replay, 1);
    const Matrix3d identity = Matrix3d::Identity();
    const TruthMotion exact{kvelta::ExactMotion(truth.moments[0], truth.moments[1], truth.moments[2],
                                                Vector3d::Map(truth.tosses[0].w0Body), identity),
                            kvelta::principalToSensor(Vector3d::Map(truth.misalignment)), truth.tosses[0].release,
                            s.t[window.first]};
    double atSamples = 0, toTruth = 0, fastestTurn = 0, widest = 0;
    for (std::size_t k = 0; k < replay.samples(); ++k) {
        m.seek(replay.sampleTime(k));
        const Matrix3d body = m.orientation();
        atSamples = std::max(atSamples, angleBetween(body, P.transpose() * integrated[k] * P));
        toTruth = std::max(toTruth, angleBetween(P * body * P.transpose(), exact.relative(replay.sampleTime(k))));
        const Vector3d w = m.angularVelocity();
        const Vector3d &I = replay.moments();
        const Vector3d rate((I.y() - I.z()) / I.x() * w.y() * w.z(), (I.z() - I.x()) / I.y() * w.z() * w.x(),
                            (I.x() - I.y()) / I.z() * w.x() * w.y());
        fastestTurn = std::max(fastestTurn, rate.norm());
        if (k > 0) widest = std::max(widest, replay.sampleTime(k) - replay.sampleTime(k - 1));
    }
    QVERIFY2(atSamples < 1e-12, qPrintable(QString::number(atSamples)));
    QVERIFY2(toTruth < 6e-3, qPrintable(QString::number(toTruth)));

    const double slerpError = widest * widest * fastestTurn / 8;
    double between = 0;
    for (std::size_t k = 0; k + 1 < replay.samples(); ++k) {
        const double t = 0.5 * (replay.sampleTime(k) + replay.sampleTime(k + 1));
        m.seek(t);
        QCOMPARE(m.replayTime(), t);
        between = std::max(between, angleBetween(P * m.orientation() * P.transpose(), exact.relative(t)));
    }
    QVERIFY2(between < toTruth + slerpError,
             qPrintable(QString("%1 ≥ %2 + %3").arg(between).arg(toTruth).arg(slerpError)));
    // The bound is not idle: the body does turn between samples by far more.
    QVERIFY(slerpError < 0.1 * 9.0 * widest);
}

// With noise, bias and a misaligned sensor: the ghost starts on the body (the principal frame is
// taken care of), and stays with the truth's free motion. With 0.01 rad/s noise on some 100
// samples a toss, the fit has ω₀ and the moment ratios to about 1e-3; an error δ in the rates
// turns the motion by about δ·∫|ω|dt, 1e-3 × 11 rad over a 1.1 s toss at 10 rad/s, which the
// flip (the middle axis' growth amplifies a timing error) may double: 0.03 rad. The body, the
// measurement integrated, is off by at most the midpoint rule's error, Σ(|ω|·h)³/24 over the
// steps, plus the noise's random walk (0.01 rad/s × 0.01 s × √140 ≈ 1e-3 rad) and the fitted
// bias' error over the flight (some 1e-3 rad/s × 1.4 s): 0.005 rad more. Leaving the sensor's
// misalignment out of the body's frame (about 2°) breaks that, and so does taking the
// saturated samples of the fast toss as they were read (the sensor's ±35 rad/s for 36).
void TstMeasuredMotion::ghostFollowsTruth_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("flips") << "flipper";
    QTest::newRow("fast, the sensor saturated") << "fast";
}

void TstMeasuredMotion::ghostFollowsTruth()
{
    if (!made.isEmpty()) QSKIP(qPrintable(made));
    QFETCH(QString, name);
    const recordings::Truth truth = recordings::truth(dir.filePath(name + ".json"));
    const kvelta::GyroSeries s = recordings::series(dir.filePath(name + ".csv"));
    const kvelta::JointFit fit = kvelta::fitTosses(s);
    QVERIFY(fit.ok);
    QCOMPARE(fit.tosses.size(), truth.tosses.size());
    const Matrix3d P = kvelta::principalToSensor(fit.rotation);
    const Matrix3d identity = Matrix3d::Identity();
    for (std::size_t n = 0; n < fit.tosses.size(); ++n) {
        const kvelta::Toss &window = fit.tosses[n].toss;
        const TruthMotion exact{kvelta::ExactMotion(truth.moments[0], truth.moments[1], truth.moments[2],
                                                    Vector3d::Map(truth.tosses[n].w0Body), identity),
                                kvelta::principalToSensor(Vector3d::Map(truth.misalignment)), truth.tosses[n].release,
                                s.t[window.first]};
        double integration = 0;
        for (std::size_t i = window.first; i < window.last; ++i) {
            const double h = s.t[i + 1] - s.t[i];
            integration += std::pow(Vector3d(s.wx[i], s.wy[i], s.wz[i]).norm() * h, 3) / 24;
        }
        const double bodyTolerance = integration + 0.005;
        double bodyOffAsRead = 0;
        for (double clipLimit : {kvelta::TossOptions().clipLimit, 1e9}) {
            const kvelta::MeasuredMotion replay = kvelta::MeasuredMotion::fromToss(s, fit, n, clipLimit);
            QVERIFY(replay.fitted().valid());
            kvelta::Motion m;
            m.startReplay(replay, 0.25);
            QVERIFY2(m.exactApart < 1e-9, qPrintable(QString::number(m.exactApart)));
            QVERIFY(std::equal(m.bodyMatrix, m.bodyMatrix + 16, m.ghostMatrix,
                               [](double a, double b) { return std::abs(a - b) < 1e-12; }));
            double ghostOff = 0, bodyOff = 0;
            for (std::size_t k = 0; k < replay.samples(); ++k) {
                m.seek(replay.sampleTime(k));
                Matrix3d ghost;
                for (int c = 0; c < 3; ++c)
                    for (int r = 0; r < 3; ++r) ghost(r, c) = m.ghostMatrix[4 * c + r];
                const Matrix3d truthNow = exact.relative(replay.sampleTime(k));
                ghostOff = std::max(ghostOff, angleBetween(P * ghost * P.transpose(), truthNow));
                bodyOff = std::max(bodyOff, angleBetween(P * m.orientation() * P.transpose(), truthNow));
            }
            if (clipLimit > 1e6) {
                bodyOffAsRead = bodyOff;
                continue;
            }
            QVERIFY2(ghostOff < 0.03, qPrintable(QString("toss %1: ghost %2 rad off").arg(n).arg(ghostOff)));
            QVERIFY2(bodyOff < bodyTolerance,
                     qPrintable(QString("toss %1: body %2 rad off, ≥ %3").arg(n).arg(bodyOff).arg(bodyTolerance)));
        }
        // The fast toss does saturate: read as it was, it would be far off.
        if (name == "fast") QVERIFY2(bodyOffAsRead > 2 * bodyTolerance, qPrintable(QString::number(bodyOffAsRead)));
    }
}

// A small fixture: a spin about z at 2 rad/s sampled at 0, 0.1, 0.2 s. The replay's time moves by
// dt times the rate, ω is the measured one times the rate, the end is said once reached and held,
// and stopping puts back exactly what the simulation had.
void TstMeasuredMotion::clockEndAndRestore()
{
    std::vector<double> times{0, 0.1, 0.2};
    std::vector<Quaterniond> turns;
    std::vector<Vector3d> omegas;
    for (double t : times) {
        turns.emplace_back(Eigen::AngleAxisd(2 * t, Vector3d::UnitZ()));
        omegas.emplace_back(0, 0, 2);
    }
    const kvelta::MeasuredMotion spin(times, turns, omegas, Vector3d(1, 2, 3), Vector3d(0, 0, 2));

    kvelta::Motion m;
    m.setMoments(2, 1, 3);
    m.setPanelOmega(Vector3d(0.3, 4, 0.2), 1.5);
    m.setOrientation(Matrix3d(Eigen::AngleAxisd(0.7, Vector3d(1, 2, 3).normalized())));
    m.restartExact();
    m.advance(0.05);
    const kvelta::Motion before = m;

    m.startReplay(spin, 0.5);
    QVERIFY(m.replaying());
    QCOMPARE(m.Iy, 2.0);
    QCOMPARE(m.replayTime(), 0.0);
    QCOMPARE(m.advance(0.1), kvelta::Motion::Result::Moved);
    QCOMPARE(m.replayTime(), 0.05);
    QVERIFY(angleBetween(m.orientation(), Matrix3d(Eigen::AngleAxisd(0.1, Vector3d::UnitZ()))) < 1e-12);
    QCOMPARE(m.panelOmega(), Vector3d(0, 0, 2));
    QCOMPARE(m.angularVelocity(), Vector3d(0, 0, 1));
    m.setReplayRate(1);
    QCOMPARE(m.advance(0.1), kvelta::Motion::Result::Moved);
    QCOMPARE(m.replayTime(), 0.15);
    QCOMPARE(m.advance(0.1), kvelta::Motion::Result::Ended);
    QCOMPARE(m.replayTime(), 0.2);
    QCOMPARE(m.advance(0.1), kvelta::Motion::Result::Ended);
    QCOMPARE(m.replayTime(), 0.2);
    m.seek(-1);
    QCOMPARE(m.replayTime(), 0.0);
    // The method chosen meanwhile waits; the simulation's exact motion is not restarted.
    m.restartExact();
    m.stopReplay();
    QVERIFY(!m.replaying());
    QVERIFY(std::equal(m.bodyMatrix, m.bodyMatrix + 16, before.bodyMatrix));
    QVERIFY(std::equal(m.ghostMatrix, m.ghostMatrix + 16, before.ghostMatrix));
    QVERIFY(std::equal(m.omega, m.omega + 3, before.omega));
    QCOMPARE(m.Ix, before.Ix);
    QCOMPARE(m.kz, before.kz);
    QCOMPARE(m.speed, before.speed);
    QCOMPARE(m.exactTime, before.exactTime);
    QCOMPARE(m.exactApart, before.exactApart);
    // It goes on as the motion set aside would have.
    kvelta::Motion after = before;
    QCOMPARE(m.advance(0.05), after.advance(0.05));
    QVERIFY(std::equal(m.bodyMatrix, m.bodyMatrix + 16, after.bodyMatrix));
}

// The real recordings, when at hand: every toss turns the body half a turn or so, and the ghost
// stays with it. Drag is most of what free motion leaves unexplained, some 5 % of ω for the
// racket, which over half a turn (π rad) puts the ghost some 0.05·π rad ≈ 9° off by the catch;
// 15° allows for the phone's noisier fit and no more. A frame or bias taken wrongly parts them
// by tens of degrees.
void TstMeasuredMotion::realRecordings_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("racket") << "racket-tosses";
    QTest::newRow("phone") << "phone-toss";
}

void TstMeasuredMotion::realRecordings()
{
    QFETCH(QString, folder);
    const QDir shared(QStringLiteral(KVELTA_RECORDING_DIR));
    if (!shared.exists(folder + "/Raw Data.csv")) QSKIP("the real recordings are not at hand (../shared/recordings)");
    const kvelta::GyroSeries s = recordings::series(shared.filePath(folder + "/Raw Data.csv"));
    const kvelta::JointFit fit = kvelta::fitTosses(s);
    QVERIFY(fit.ok);
    for (std::size_t n = 0; n < fit.tosses.size(); ++n) {
        const kvelta::MeasuredMotion replay = kvelta::MeasuredMotion::fromToss(s, fit, n);
        kvelta::Motion m;
        m.startReplay(replay, 1);
        double worst = 0, turned = 0;
        const Matrix3d start = m.orientation();
        for (std::size_t k = 0; k < replay.samples(); ++k) {
            m.seek(replay.sampleTime(k));
            worst = std::max(worst, m.exactApart);
            turned = std::max(turned, angleBetween(start, m.orientation()));
        }
        QVERIFY2(worst < 15, qPrintable(QString("toss %1: the ghost %2° off").arg(n).arg(worst)));
        QVERIFY2(turned > 2.5, qPrintable(QString("toss %1 turned only %2 rad").arg(n).arg(turned)));
    }
}

QTEST_GUILESS_MAIN(TstMeasuredMotion)
#include "tst_measuredmotion.moc"
