// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <vector>

#include "massproperties.h"
#include "objreader.h"

#include "benchcommon.h"

namespace bench {

// ---- 7. mass properties --------------------------------------------------------------------

namespace {

// The mesh as the program reads it for its shape: vertices and triangles, no normal table.
bool readForShape(const QByteArray &path, kvelta::ObjMesh &mesh)
{
    // Assigning a fresh mesh empties the tables left by an earlier round. The flag has to be set
    // after it, since the assignment would overwrite it.
    mesh = kvelta::ObjMesh();
    mesh.withNormals = false;
    return kvelta::readObjFile(path.constData(), mesh);
}

// The bytes of the tables the mass properties take: the mesh itself.
double meshKb(const kvelta::ObjMesh &mesh)
{
    // Counts the elements in use, not the vectors' spare capacity. With 500,000 vertices and
    // 1,000,000 triangles at three 4-byte entries each, that is 6,000,000 + 12,000,000 bytes, or
    // about 17,578 kB.
    return double(mesh.vertices.size() * sizeof(float) + mesh.triangles.size() * sizeof(int)) / 1024;
}

} // namespace

// Child process: the mesh read, then the mass properties alone, printed as
// "massprops_case <peak growth kB> <mesh kB> <closed> <peak reset>".
int runMassPropertiesCase(const QByteArray &path)
{
    kvelta::ObjMesh mesh;
    if (!readForShape(path, mesh)) return 2;
    // The reset comes after the reading, so that the reader's own peak is not counted. The mesh is
    // already resident at this point, so the growth covers only what massProperties adds to it.
    const bool peakReset = resetPeakRss();
    const long long rssBefore = statusKb("VmRSS");
    const kvelta::MassResult r = kvelta::massProperties(mesh.vertices, mesh.triangles);
    const long long peak = statusKb("VmHWM");
    std::printf("massprops_case %lld %.0f %d %d\n", peak - rssBefore, meshKb(mesh), r.ok() ? 1 : 0, peakReset ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

// Times are taken in this process, but peaks in children started from this same executable,
// because a peak belongs to a whole process and earlier groups would have raised it here.
void benchMassProperties(const QString &tmp)
{
    progress("mass properties: writing a 1,000,000-triangle OBJ file");
    const QString path = tmp + QStringLiteral("/torus.obj");
    if (!writeTorusObj(path)) {
        progress("cannot write %s", qPrintable(path));
        return;
    }
    const QByteArray file = QFile::encodeName(path);

    // Times: reading and the mass properties in turns, thread CPU time, 7 rounds.
    std::vector<double> readNs, massNs;
    kvelta::ObjMesh mesh;
    bool closed = true;
    for (int round = 0; round < 7; ++round) {
        progress("mass properties: times, round %d of 7", round + 1);
        long long t0 = threadCpuNs();
        if (!readForShape(file, mesh)) {
            progress("cannot read %s", qPrintable(path));
            return;
        }
        readNs.push_back(double(threadCpuNs() - t0));
        t0 = threadCpuNs();
        const kvelta::MassResult r = kvelta::massProperties(mesh.vertices, mesh.triangles);
        massNs.push_back(double(threadCpuNs() - t0));
        // One refused result in any round keeps this false for the rest.
        closed = closed && r.ok();
    }
    if (!closed) progress("mass properties: the torus was refused");
    const double read = median(readNs), mass = median(massNs);

    // Peak memory: in fresh processes, three times.
    std::vector<double> growthKb, ownKb;
    bool peakReset = true;
    for (int rep = 0; rep < 3; ++rep) {
        progress("mass properties: peak memory, run %d of 3", rep + 1);
        QProcess p;
        // The child's error output passes straight through, while its standard output stays
        // captured for the sscanf below.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--massprops-case"), path});
        // A failed run or one longer than 120 s adds no sample, and the medians use the runs that
        // remain.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            progress("mass properties case failed");
            continue;
        }
        long long growth;
        double own;
        int ok, reset;
        // All four numbers must be read before any is used, so a cut-off line adds nothing.
        if (std::sscanf(p.readAllStandardOutput().constData(), "massprops_case %lld %lf %d %d", &growth, &own, &ok,
                        &reset)
            == 4) {
            growthKb.push_back(double(growth));
            ownKb.push_back(own);
            // A single child that could not reset its peak marks the whole row.
            peakReset = peakReset && reset;
        }
    }
    const double growth = median(growthKb), own = median(ownKb);
    // Both times are in nanoseconds, and dividing by 1e6 gives milliseconds. Against a reading
    // time of 600 ms the limit is 90 ms: 60 ms would pass, 120 ms would not.
    addRow("8a", "massProperties, 1,000,000 triangles (checks and integrals), CPU time", num(mass / 1e6, 1) + " ms",
           num(read / 1e6, 0) + " ms (readObjFile of the same file, no normal table)", ratioText(mass, read), "≤ 0.15×",
           verdict(mass <= 0.15 * read));
    // Both values are in kB until divided by 1024 for display. A mesh of 17,578 kB allows a growth
    // of about 19,336 kB.
    addRow("8b", QStringLiteral("massProperties peak memory growth") + (peakReset ? "" : " [peak not reset]"),
           num(growth / 1024, 1) + " MB", num(own / 1024, 1) + " MB (the mesh: vertices and triangles)",
           ratioText(growth, own), "≤ 1.1×", verdict(growth <= 1.1 * own));
    QFile::remove(path);
}

} // namespace bench
