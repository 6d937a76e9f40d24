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

// ---- 3. mesh loading -----------------------------------------------------------------------

// A closed torus of 1000 × 500 quads, two triangles each: 1,000,000 triangles over 500,000
// vertices, wound counter-clockwise as seen from outside.
const int kRingSegments = 1000, kTubeSegments = 500;

struct GeneratedMesh {
    std::vector<float> vertices; // as read back from the written text
    std::vector<int> triangles;  // 0-based
};

// The text of one vertex line's numbers, shared by the file writer and the in-memory copy so
// that both hold exactly the same values.
void torusVertex(int i, int j, char out[3][32])
{
    const double u = 2 * M_PI * i / kRingSegments, w = 2 * M_PI * j / kTubeSegments;
    const double R = 0.6, r = 0.25;
    std::snprintf(out[0], 32, "%.6f", (R + r * std::cos(w)) * std::cos(u));
    std::snprintf(out[1], 32, "%.6f", r * std::sin(w));
    std::snprintf(out[2], 32, "%.6f", (R + r * std::cos(w)) * std::sin(u));
}

template <typename F>
void torusFaces(F face)
{
    auto idx = [](int i, int j) { return (i % kRingSegments) * kTubeSegments + (j % kTubeSegments); };
    for (int i = 0; i < kRingSegments; ++i)
        for (int j = 0; j < kTubeSegments; ++j) {
            const int a = idx(i, j), b = idx(i + 1, j), c = idx(i + 1, j + 1), d = idx(i, j + 1);
            face(a, c, b);
            face(a, d, c);
        }
}

bool writeTorusObj(const QString &path)
{
    std::FILE *f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    std::fprintf(f, "# torus, %d triangles\no torus\n", 2 * kRingSegments * kTubeSegments);
    char c[3][32];
    for (int i = 0; i < kRingSegments; ++i)
        for (int j = 0; j < kTubeSegments; ++j) {
            torusVertex(i, j, c);
            std::fprintf(f, "v %s %s %s\n", c[0], c[1], c[2]);
        }
    torusFaces([f](int a, int b, int d) { std::fprintf(f, "f %d %d %d\n", a + 1, b + 1, d + 1); });
    return std::fclose(f) == 0;
}

void buildTorusInMemory(GeneratedMesh &m)
{
    char c[3][32];
    m.vertices.reserve(3 * kRingSegments * kTubeSegments);
    for (int i = 0; i < kRingSegments; ++i)
        for (int j = 0; j < kTubeSegments; ++j) {
            torusVertex(i, j, c);
            for (auto &s : c) m.vertices.push_back(std::strtof(s, nullptr));
        }
    m.triangles.reserve(6 * kRingSegments * kTubeSegments);
    torusFaces([&m](int a, int b, int d) { m.triangles.insert(m.triangles.end(), {a, b, d}); });
}

// One loader case. The GL cases leave their display list in `list`. Returns the number of
// triangles loaded, or -1 for an unknown case.
long long meshCase(const QByteArray &which, const QByteArray &path, GLWidget *view, const GeneratedMesh &floorMesh,
                   GLuint &list)
{
    static const GLfloat grey[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    list = 0;
    if (which == "makeShape") {
        list = view->makeShape(path.constData(), grey);
        glFinish();
        return view->faceCount;
    } else if (which == "floor") {
        // The triangles already in memory, recorded with the same calls as makeShape makes:
        // each normal worked out as its triangle is recorded, then the three corners.
        list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
        glColor4fv(grey);
        const float *v = floorMesh.vertices.data();
        const int *t = floorMesh.triangles.data();
        const std::size_t n = floorMesh.triangles.size() / 3;
        glBegin(GL_TRIANGLES);
        for (std::size_t j = 0; j < n; ++j) {
            const float *a = v + 3 * t[3 * j], *b = v + 3 * t[3 * j + 1], *c = v + 3 * t[3 * j + 2];
            float normal[3];
            kvelta::faceNormal(a, b, c, normal);
            glNormal3fv(normal);
            glVertex3fv(a);
            glVertex3fv(b);
            glVertex3fv(c);
        }
        glEnd();
        glEndList();
        glFinish();
        return (long long)n;
    } else if (which == "readObjFile") {
        kvelta::ObjMesh mesh;
        kvelta::readObjFile(path.constData(), mesh);
        return (long long)mesh.triangleCount();
    } else if (which == "tinyobj") {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        // Already triangles; no colour fallback: the loader does no more than asked.
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.constData(), nullptr, true, false);
        long long triangles = 0;
        for (const auto &s : shapes) triangles += (long long)s.mesh.num_face_vertices.size();
        return triangles;
    } else {
        return -1;
    }
}

bool isGLCase(const QByteArray &which)
{
    return which == "makeShape" || which == "floor";
}

// Child process: one case, printed as "mesh_case <ns> <peak growth kB> <triangles> <peak reset>".
int runMeshCase(int argc, char **argv, const QByteArray &which, const QByteArray &path)
{
    QApplication *app = nullptr;
    GLWidget *view = nullptr;
    GeneratedMesh floorMesh;
    if (isGLCase(which)) {
        app = new QApplication(argc, argv);
        view = new GLWidget("cylinder.obj", QString());
        loadBody(view);
        showAndWait(view, 0, 0);
        view->makeCurrent();
        if (which == "floor") buildTorusInMemory(floorMesh);
    }
    const bool peakReset = resetPeakRss();
    const long long rssBefore = statusKb("VmRSS");
    const long long t0 = nowNs();
    GLuint list;
    const long long triangles = meshCase(which, path, view, floorMesh, list);
    const long long elapsed = nowNs() - t0;
    const long long peak = statusKb("VmHWM");
    std::printf("mesh_case %lld %lld %lld %d\n", elapsed, peak - rssBefore, triangles, peakReset ? 1 : 0);
    std::fflush(stdout);
    delete view;
    delete app;
    return triangles < 0 ? 2 : 0;
}

// Child process: the times of all cases, taken in turns in one process so that a change in the
// machine's load hits them alike, as CPU time of this thread (the loaders and the GL's list
// compiler run in it alone). Printed as one "mesh_time <case> <median ns>" line per case.
int runMeshTimes(int argc, char **argv, const QByteArray &path, const QList<QByteArray> &cases, int rounds)
{
    QApplication app(argc, argv);
    GLWidget *view = new GLWidget("cylinder.obj", QString());
    loadBody(view);
    showAndWait(view, 0, 0);
    view->makeCurrent();
    GeneratedMesh floorMesh;
    buildTorusInMemory(floorMesh);
    std::vector<std::vector<double>> ns(std::size_t(cases.size()));
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < cases.size(); ++i) {
            // Each round starts one case later, so no case always follows the same other one
            // (whose freed memory it would reuse, or fault in anew).
            const int c = (r + i) % int(cases.size());
            GLuint list;
            const long long t0 = threadCpuNs();
            if (meshCase(cases[c], path, view, floorMesh, list) < 0) return 2;
            ns[std::size_t(c)].push_back(double(threadCpuNs() - t0));
            if (list) glDeleteLists(list, 1);
        }
    for (int c = 0; c < cases.size(); ++c)
        std::printf("mesh_time %s %.0f\n", cases[c].constData(), median(ns[std::size_t(c)]));
    std::fflush(stdout);
    delete view;
    return 0;
}

struct MeshResult {
    double ns = 0, freshNs = 0, peakKb = 0;
    long long triangles = -1;
    bool peakReset = true;
};

bool runChild(const QString &program, const QStringList &args, QByteArray &out, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    out = p.readAllStandardOutput();
    return true;
}

void benchMesh(const QString &tmp)
{
    progress("mesh: writing a 1,000,000-triangle OBJ file");
    const QString path = tmp + QStringLiteral("/torus.obj");
    if (!writeTorusObj(path)) {
        progress("cannot write %s", qPrintable(path));
        return;
    }
    const double fileMb = QFileInfo(path).size() / 1e6;
    const QStringList cases = {"floor", "makeShape", "readObjFile", "tinyobj"};
    std::vector<std::vector<double>> kb(std::size_t(cases.size())), freshNs(std::size_t(cases.size()));
    std::vector<MeshResult> res(std::size_t(cases.size()));

    // Times: all cases in turns inside one process.
    progress("mesh: times, all cases in turns");
    QByteArray out;
    if (runChild(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--mesh-times"), path} + cases,
                 out, 600000)) {
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 3 && f[0] == "mesh_time" && cases.contains(QString::fromLatin1(f[1])))
                res[std::size_t(cases.indexOf(QString::fromLatin1(f[1])))].ns = f[2].toDouble();
        }
    } else {
        progress("mesh times failed");
    }

    // Peaks: every case alone in a fresh process.
    const int reps = 3;
    for (int rep = 0; rep < reps; ++rep)
        for (int c = 0; c < cases.size(); ++c) {
            progress("mesh: peak memory of %s, run %d of %d", qPrintable(cases[c]), rep + 1, reps);
            if (!runChild(QCoreApplication::applicationFilePath(), {QStringLiteral("--mesh-case"), cases[c], path},
                          out)) {
                progress("mesh case %s failed", qPrintable(cases[c]));
                continue;
            }
            long long t, k, tri;
            int reset;
            if (std::sscanf(out.constData(), "mesh_case %lld %lld %lld %d", &t, &k, &tri, &reset) == 4) {
                kb[std::size_t(c)].push_back(double(k));
                freshNs[std::size_t(c)].push_back(double(t));
                res[std::size_t(c)].triangles = tri;
                res[std::size_t(c)].peakReset = res[std::size_t(c)].peakReset && reset;
            }
        }
    for (int c = 0; c < cases.size(); ++c) {
        res[std::size_t(c)].peakKb = median(kb[std::size_t(c)]);
        res[std::size_t(c)].freshNs = median(freshNs[std::size_t(c)]);
        if (res[std::size_t(c)].triangles != 2LL * kRingSegments * kTubeSegments)
            progress("mesh case %s saw %lld triangles", qPrintable(cases[c]), res[std::size_t(c)].triangles);
    }
    const MeshResult &fl = res[0], &ms = res[1], &rd = res[2], &to = res[3];
    const QString fileNote = " (" + num(fileMb, 0) + " MB file)";
    const QString peakNote = fl.peakReset ? QString() : QStringLiteral(" [peak not reset]");
    // The floor holds no normal table: like makeShape it works each normal out while recording.
    const QString floorNote = QStringLiteral(" (display list from memory, normals computed as recorded)");
    addRow("3a", "makeShape, 1,000,000 triangles" + fileNote + ", CPU time", num(ms.ns / 1e6, 0) + " ms",
           num(fl.ns / 1e6, 0) + " ms" + floorNote, ratioText(ms.ns, fl.ns), "≤ 1.25×", verdict(ms.ns <= 1.25 * fl.ns));
    addRow("3b", "makeShape peak memory growth" + peakNote, num(ms.peakKb / 1024, 0) + " MB",
           num(fl.peakKb / 1024, 0) + " MB" + floorNote, ratioText(ms.peakKb, fl.peakKb), "≤ 1.25×",
           verdict(ms.peakKb <= 1.25 * fl.peakKb));
    addRow("3c", "readObjFile alone, CPU time", num(rd.ns / 1e6, 0) + " ms",
           num(to.ns / 1e6, 0) + " ms (tinyobjloader LoadObj)", ratioText(rd.ns, to.ns), "≤ 1.0×",
           verdict(rd.ns <= to.ns));
    addRow("3d", "readObjFile peak memory growth", num(rd.peakKb / 1024, 0) + " MB",
           num(to.peakKb / 1024, 0) + " MB (tinyobjloader LoadObj)", ratioText(rd.peakKb, to.peakKb), "report",
           "report");
    addRow("3a'", "makeShape as the first large load of a fresh process, wall time", num(ms.freshNs / 1e6, 0) + " ms",
           num(fl.freshNs / 1e6, 0) + " ms (display list, fresh process)", ratioText(ms.freshNs, fl.freshNs), "report",
           "report");
    QFile::remove(path);
}

} // namespace bench
