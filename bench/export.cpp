// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <qcustomplot.h>

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cstdarg>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "glwidget.h"
#include "minimal_view.h"
#include "motionrecord.h"
#include "objreader.h"
#include "plotwindow.h"
#include "rigidbody.h"
#include "traceexport.h"

#include "benchcommon.h"

namespace bench {

// ---- 4. trace export -----------------------------------------------------------------------

// The file text built independently of the exporter, with printf, for comparison and as the
// bytes of the baseline write.
std::string expectedExport(GLWidget *view)
{
    std::string s;
    s.reserve(260u << 20);
    s += "#kvelta export:\n";
    const double *buffers[3] = {view->xLines, view->yLines, view->zLines};
    const int ends[3] = {view->xLinesEnd, view->yLinesEnd, view->zLinesEnd};
    const char *names[3] = {"XLine", "YLine", "ZLine"};
    long long offset = 0;
    char line[256];
    for (int a = 0; a < 3; ++a) {
        s += "o ";
        s += names[a];
        s += '\n';
        const long long n = (ends[a] - 2) / 3;
        for (long long k = 0; k < n; ++k) {
            const double *p = buffers[a] + 3 * k;
            s.append(line, std::size_t(std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", p[0], p[1], p[2])));
        }
        for (long long i = 1; i < n; ++i)
            s.append(line, std::size_t(std::snprintf(line, sizeof line, "f %lld %lld\n", offset + i, offset + i + 1)));
        offset += n;
    }
    return s;
}

void benchExport(GLWidget *view, const QString &tmp)
{
    progress("export: building the expected text");
    view->drawX = view->drawY = view->drawZ = true;
    setTraceLength(view, kTraceCapacity);
    const std::string expected = expectedExport(view);
    const QString exported = tmp + QStringLiteral("/traces.obj");
    const QString baseline = tmp + QStringLiteral("/baseline.obj");

    // Besides the plain write, two figures that tell where the export's time goes: the same
    // write made durable (fdatasync, as a safe save does before it renames the file), and the
    // exporter's text formatting alone, into a sink that keeps nothing.
    auto writeBaseline = [&](bool durable) {
        ::sync();
        const long long t0 = nowNs();
        std::FILE *f = std::fopen(QFile::encodeName(baseline).constData(), "wb");
        if (f) {
            std::fwrite(expected.data(), 1, expected.size(), f);
            std::fflush(f);
            if (durable) ::fdatasync(fileno(f));
            std::fclose(f);
        }
        const double ns = double(nowNs() - t0);
        QFile::remove(baseline);
        return ns;
    };
    std::vector<double> exportNs, writeNs, durableNs, formatNs;
    for (int rep = 0; rep < 4; ++rep) {
        progress("export: run %d of 4", rep + 1);
        // The first write after a large one is often slower here (the file system is still
        // busy with the previous file), so the order alternates from run to run.
        if (rep % 2) writeNs.push_back(writeBaseline(false));
        // Every timed write starts with no dirty pages pending, so that none of them pays
        // for the write-back of another.
        ::sync();
        long long t0 = nowNs();
        view->saveLineToOBJ(exported);
        exportNs.push_back(double(nowNs() - t0));
        if (rep % 2 == 0) writeNs.push_back(writeBaseline(false));
        durableNs.push_back(writeBaseline(true));

        const kvelta::TraceRef traces[3] = {{"XLine", view->xLines, view->xLinesEnd, true},
                                            {"YLine", view->yLines, view->yLinesEnd, true},
                                            {"ZLine", view->zLines, view->zLinesEnd, true}};
        std::size_t bytes = 0;
        t0 = nowNs();
        kvelta::writeTraceObj(traces, [&bytes](const char *, std::size_t n) {
            bytes += n;
            return true;
        });
        formatNs.push_back(double(nowNs() - t0));
    }

    QFile in(exported);
    QByteArray digest;
    qint64 size = -1;
    if (in.open(QIODevice::ReadOnly)) {
        size = in.size();
        QCryptographicHash h(QCryptographicHash::Sha1);
        h.addData(&in);
        digest = h.result();
    }
    const QByteArray expectedDigest = QCryptographicHash::hash(
        QByteArray::fromRawData(expected.data(), int(expected.size())), QCryptographicHash::Sha1);
    const bool same = size == qint64(expected.size()) && digest == expectedDigest;
    QFile::remove(exported);

    const double e = median(exportNs), w = median(writeNs), d = median(durableNs), fmt = median(formatNs);
    addRow("4a", "saveLineToOBJ, 3 × 1,666,666 points (" + num(expected.size() / 1e6, 0) + " MB)",
           num(e / 1e6, 0) + " ms", num(w / 1e6, 0) + " ms (fwrite of the same bytes)", ratioText(e, w), "≤ 5×",
           verdict(e <= 5 * w));
    addRow("4b", "exported bytes = printf text (size, SHA-1)",
           same ? QStringLiteral("identical") : "differ (" + grouped(size) + " B)",
           grouped((long long)expected.size()) + " B, " + QString::fromLatin1(expectedDigest.toHex().left(12)),
           QStringLiteral("–"), "identical", verdict(same));
    addRow("4c", "saveLineToOBJ against a durable write (fwrite + fdatasync)", num(e / 1e6, 0) + " ms",
           num(d / 1e6, 0) + " ms (fwrite + fdatasync of the same bytes)", ratioText(e, d), "report", "report");
    addRow("4d", "the exporter's formatting alone (writeTraceObj into a null sink)", num(fmt / 1e6, 0) + " ms",
           num(w / 1e6, 0) + " ms (fwrite of the same bytes)", ratioText(fmt, w), "report", "report");
}

} // namespace bench
