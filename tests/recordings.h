// SPDX-License-Identifier: GPL-3.0-or-later
// The synthetic gyroscope recordings, made at test time by tools/make_recordings.py into a
// temporary folder, and the truth each was made from. The comma-separated CSV is read here with
// a few lines of its own, so that the physics tests need no reader from src/io.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

#include "gyroseries.h"

namespace recordings {

// Runs the generator into `dir` with `arguments` (scenarios, --long …). Empty on success, else
// why not (the caller skips: python3 may be missing from a user's machine).
inline QString make(const QString &dir, const QStringList &arguments = {})
{
    const QString python = QStringLiteral(KVELTA_PYTHON);
    if (python.isEmpty()) return QStringLiteral("python3 not found when the tests were configured");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python, QStringList{QStringLiteral(KVELTA_SOURCE_DIR "/tools/make_recordings.py"), dir} + arguments);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("make_recordings.py failed: ") + QString::fromUtf8(p.readAll());
    return {};
}

struct Toss {
    double release = 0, catchTime = 0;
    double w0Body[3] = {0, 0, 0}, w0Sensor[3] = {0, 0, 0};
    bool flips = false;
};

struct Truth {
    double moments[3] = {1, 1, 1};
    double bias[3] = {0, 0, 0};
    double misalignment[3] = {0, 0, 0}; // radians about x, then y, then z
    double noise = 0;
    std::vector<Toss> tosses;
};

inline Truth truth(const QString &jsonPath)
{
    QFile f(jsonPath);
    Truth t;
    if (!f.open(QIODevice::ReadOnly)) return t;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    auto three = [](const QJsonValue &v, double *out) {
        const QJsonArray a = v.toArray();
        for (int i = 0; i < 3 && i < a.size(); ++i) out[i] = a[i].toDouble();
    };
    three(o["moments"], t.moments);
    three(o["bias"], t.bias);
    three(o["misalignment_rad"], t.misalignment);
    t.noise = o["noise"].toDouble();
    for (const QJsonValue &v : o["tosses"].toArray()) {
        const QJsonObject q = v.toObject();
        Toss toss;
        toss.release = q["release"].toDouble();
        toss.catchTime = q["catch"].toDouble();
        three(q["w0_body"], toss.w0Body);
        three(q["w0_sensor"], toss.w0Sensor);
        toss.flips = q["flips"].toBool();
        t.tosses.push_back(toss);
    }
    return t;
}

// The comma-separated, decimal-point CSV the generator writes: a header, then t, x, y, z, |ω|.
inline kvelta::GyroSeries series(const QString &csvPath)
{
    kvelta::GyroSeries s;
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly)) return s;
    f.readLine();
    while (!f.atEnd()) {
        const QList<QByteArray> v = f.readLine().trimmed().split(',');
        if (v.size() >= 4) s.append(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble());
    }
    return s;
}

} // namespace recordings
