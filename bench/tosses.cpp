// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <vector>

#include "gyrorecording.h"
#include "tosses.h"

#include "benchcommon.h"

namespace bench {

// ---- 11. gyroscope recordings: read, find the tosses, fit ---------------------------------

namespace {

double samplesKb(const kvelta::GyroSeries &s)
{
    return double(s.size() * 4 * sizeof(double)) / 1024;
}

} // namespace

// Child process: the recording read and fitted, printed as
// "tosses_case <peak growth kB> <samples kB> <tosses> <peak reset>". With `warm`, the first 90 s
// of it (three tosses, so that the joint fit runs as well as each toss's) are read and fitted
// first and their memory given back: the code of the reader and the solvers is then paged in,
// and the growth is the data's alone. A single toss leaves the joint fit's code out: 1.4 MB of
// libceres then still pages in during the measured fit.
int runTossesCase(const QByteArray &path, bool warm)
{
    if (warm) {
        kvelta::GyroSeries s;
        kvelta::GyroReadReport report;
        if (!kvelta::readGyroRecording(QFile::decodeName(path), s, report)) return 2;
        kvelta::GyroSeries piece;
        for (std::size_t i = 0; i < s.size() && s.t[i] < 90; ++i) piece.append(s.t[i], s.wx[i], s.wy[i], s.wz[i]);
        s = kvelta::GyroSeries();
        kvelta::fitTosses(piece);
        piece = kvelta::GyroSeries();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
    const bool peakReset = resetPeakRss();
    const long long rssBefore = statusKb("VmRSS");
    kvelta::GyroSeries s;
    kvelta::GyroReadReport report;
    if (!kvelta::readGyroRecording(QFile::decodeName(path), s, report)) return 2;
    const kvelta::JointFit fit = kvelta::fitTosses(s);
    const long long peak = statusKb("VmHWM");
    std::printf("tosses_case %lld %.0f %d %d\n", peak - rssBefore, samplesKb(s), int(fit.tosses.size()),
                peakReset ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

void benchTosses(const QString &tmp)
{
    progress("tosses: making a 10-minute recording with 20 tosses");
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(QStringLiteral(KVELTA_PYTHON), {QStringLiteral(KVELTA_SOURCE_DIR "/tools/make_recordings.py"), tmp,
                                                QStringLiteral("--long"), QStringLiteral("10"), QStringLiteral("20")});
    if (QStringLiteral(KVELTA_PYTHON).isEmpty() || !maker.waitForFinished(300000) || maker.exitCode() != 0) {
        progress("tosses: cannot make the recording (python3)");
        return;
    }
    const QString path = tmp + QStringLiteral("/long.csv");

    // Times: reading alone, and reading, finding and fitting, in turns; thread CPU time.
    std::vector<double> readNs, allNs, dragNs;
    int found = 0, dragFound = 0;
    std::size_t samples = 0;
    for (int round = 0; round < 5; ++round) {
        progress("tosses: times, round %d of 5", round + 1);
        kvelta::GyroSeries s;
        kvelta::GyroReadReport report;
        long long t0 = threadCpuNs();
        if (!kvelta::readGyroRecording(path, s, report)) {
            progress("tosses: cannot read %s: %s", qPrintable(path), qPrintable(report.error));
            return;
        }
        readNs.push_back(double(threadCpuNs() - t0));
        t0 = threadCpuNs();
        kvelta::GyroSeries again;
        kvelta::readGyroRecording(path, again, report);
        const kvelta::JointFit fit = kvelta::fitTosses(again);
        allNs.push_back(double(threadCpuNs() - t0));
        found = int(fit.tosses.size());
        samples = s.size();
        // The fit with air drag as well (the recording has none: the same tosses, c near 0).
        kvelta::FitOptions withDrag;
        withDrag.fitDrag = true;
        t0 = threadCpuNs();
        dragFound = int(kvelta::fitTosses(s, withDrag).tosses.size());
        dragNs.push_back(double(threadCpuNs() - t0));
    }
    const double read = median(readNs), all = median(allNs), drag = median(dragNs);

    // Peak memory: in fresh processes, three times each, cold (the solvers' code paged in by
    // this fit too) and warm (after a fit of the first toss alone).
    std::vector<double> growthKb, ownKb, warmKb;
    bool peakReset = true;
    for (int rep = 0; rep < 6; ++rep) {
        const bool warm = rep % 2 == 1;
        progress("tosses: peak memory, run %d of 6", rep + 1);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("--tosses-case"), path};
        if (warm) arguments << QStringLiteral("warm");
        p.start(QCoreApplication::applicationFilePath(), arguments);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            progress("tosses case failed");
            continue;
        }
        long long growth;
        double own;
        int n, reset;
        if (std::sscanf(p.readAllStandardOutput().constData(), "tosses_case %lld %lf %d %d", &growth, &own, &n, &reset)
            == 4) {
            (warm ? warmKb : growthKb).push_back(double(growth));
            ownKb.push_back(own);
            peakReset = peakReset && reset;
        }
    }
    const double growth = median(growthKb), own = median(ownKb), warmGrowth = median(warmKb);
    addRow("11a",
           QStringLiteral("gyroscope recording, %1 samples: read, find %2 of 20 tosses, fit (CPU time)")
               .arg(grouped(static_cast<long long>(samples)))
               .arg(found),
           num(all / 1e6, 0) + " ms", "2000 ms", ratioText(all, 2e9), "≤ 1.0×", verdict(all <= 2e9));
    addRow("11b", "the same against reading alone", num(all / 1e6, 0) + " ms", num(read / 1e6, 1) + " ms (read alone)",
           ratioText(all, read), "≤ 20×", verdict(all <= 20 * read));
    addRow("11c", QStringLiteral("read, find and fit, peak memory growth") + (peakReset ? "" : " [peak not reset]"),
           num(growth / 1024, 1) + " MB", num(own / 1024, 1) + " MB (the samples: t, x, y, z as doubles)",
           ratioText(growth, own), "≤ 2×", verdict(growth <= 2 * own));
    addRow("11d",
           QStringLiteral("the same after a fit of the first three tosses (the code paged in)")
               + (peakReset ? "" : " [peak not reset]"),
           num(warmGrowth / 1024, 1) + " MB", num(own / 1024, 1) + " MB (the samples)", ratioText(warmGrowth, own),
           "≤ 2×", verdict(warmGrowth <= 2 * own));
    addRow("11e", QStringLiteral("find %1 tosses and fit them with air drag (CPU time, no reading)").arg(dragFound),
           num(drag / 1e6, 0) + " ms", num(all / 1e6, 0) + " ms (11a: read, find, fit without drag)",
           ratioText(drag, all), "report", "report");
}

} // namespace bench
