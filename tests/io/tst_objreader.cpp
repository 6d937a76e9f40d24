// SPDX-License-Identifier: GPL-3.0-or-later
// The OBJ reader on small texts (from memory and from files), on real public meshes, on the
// two meshes the program ships, and its float parsing against the C library's scanf.

#include "objreader.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using kvelta::ObjMesh;

namespace {

// Used only in failure messages. Nine significant digits are enough to tell any two different
// floats apart, so two lists that differ in one bit do not print alike.
QString join(const QVector<float> &v)
{
    QStringList l;
    for (float f : v) l << QString::number(double(f), 'g', 9);
    return l.join(' ');
}

QVector<float> toVector(const std::vector<float> &v)
{
    return QVector<float>(v.begin(), v.end());
}
QVector<int> toVector(const std::vector<int> &v)
{
    return QVector<int>(v.begin(), v.end());
}

// Stricter than ==: 0 and -0 count as different because their sign bits differ. It is looser in
// one case: any NaN matches any other NaN, whatever its sign or payload.
bool sameBits(float a, float b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBitsAll(const QVector<float> &a, const QVector<float> &b)
{
    // The sizes must agree before the loop, which indexes both lists with the same i.
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i])) return false;
    return true;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A short write counts as failure. The file is closed when f goes out of scope, so the data is
    // there for the reader once this returns.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Switches the C library's locale for one scope; the reader must not care.
struct LocaleScope {
    // A copy, not the pointer: setlocale may reuse its buffer on the next call, and the old name
    // is needed again in the destructor.
    std::string saved;
    // Stays false when the C library does not know the locale. The locale is then unchanged, and
    // the test has to skip rather than pass without having tried anything.
    bool ok = false;
    explicit LocaleScope(const char *name)
    {
        saved = std::setlocale(LC_ALL, nullptr);
        ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, saved.c_str()); }
};

// Writes count vertex lines, asking f(k, axis) for axes 0 to 2. k starts at 1 so that it equals
// the number by which a face line refers to that vertex.
QByteArray vertexText(int count, float (*f)(int, int))
{
    QByteArray text;
    for (int k = 1; k <= count; ++k)
        text += "v " + QByteArray::number(double(f(k, 0))) + ' ' + QByteArray::number(double(f(k, 1))) + ' '
                + QByteArray::number(double(f(k, 2))) + '\n';
    return text;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named X_data fills a table
// first, and X then runs once for each row, fetching the columns by name.
class TestObjReader : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void blocksAndLongLines();
    void missingFile();
    void specialFilesAreNotRead_data();
    void specialFilesAreNotRead();
    void memoryStaysBounded_data();
    void memoryStaysBounded();
    void floatsMatchScanf_data();
    void floatsMatchScanf();
    void realMeshes_data();
    void realMeshes();
    void shippedMeshes_data();
    void shippedMeshes();

private:
    // One folder for all the tests, deleted with its contents when the test object goes. Rows of
    // the same test reuse a file name and overwrite the file of the row before.
    QTemporaryDir tmp;
};

// Each row holds a text and the whole mesh expected from it. Vertices are flat x y z triples,
// triangles are flat triples of corner numbers counted from 0 (the text counts from 1), and
// normals has one x y z triple per triangle, not per vertex.
void TestObjReader::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("vertexLines");
    QTest::addColumn<int>("faceLines");
    QTest::addColumn<QVector<float>>("vertices");
    QTest::addColumn<QVector<int>>("triangles");
    QTest::addColumn<QVector<float>>("normals");

    const QByteArray corner = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const QVector<float> cornerV = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const QVector<float> up = {0, 0, 1};

    QTest::newRow("empty") << QByteArray() << 0 << 0 << QVector<float>() << QVector<int>() << QVector<float>();
    QTest::newRow("no mesh lines") << QByteArray("# comment\no thing\ng group\ns 1\nusemtl m\nmtllib m.mtl\n\n") << 0
                                   << 0 << QVector<float>() << QVector<int>() << QVector<float>();
    // Only a lower-case v or f in the very first column starts a mesh line. If one of the 9 9 9
    // lines were taken as a vertex, the later vertices would shift and the face would join the
    // wrong points.
    QTest::newRow("ignored lines take no vertex number")
        << QByteArray("v 0 0 0\n  v 9 9 9\n# v 9 9 9\nV 9 9 9\nv 1 0 0\n\tv 9 9 9\no v\ng v\n"
                      "s 1\nusemtl v\nmtllib v.mtl\nv 0 1 0\nF 3 2 1\nf 1 2 3\n")
        << 3 << 1 << cornerV << QVector<int>{0, 1, 2} << up;
    QTest::newRow("fourth value ignored")
        << QByteArray("v 1.5 2 3 1\n") << 1 << 0 << QVector<float>{1.5f, 2, 3} << QVector<int>() << QVector<float>();
    QTest::newRow("counter-clockwise") << corner + "f 1 2 3\n" << 3 << 1 << cornerV << QVector<int>{0, 1, 2} << up;
    QTest::newRow("clockwise") << corner + "f 1 3 2\n"
                               << 3 << 1 << cornerV << QVector<int>{0, 2, 1} << QVector<float>{0, 0, -1};
    // The edges from the first corner are (-2, 2, 0) and (-2, 0, 2). Their cross product is (4, 4,
    // 4), which scaled to length 1 gives 1/sqrt(3) on each axis.
    const float s = 1.0f / std::sqrt(3.0f);
    QTest::newRow("normal normalised") << QByteArray("v 2 0 0\nv 0 2 0\nv 0 0 2\nf 1 2 3\n") << 3 << 1
                                       << QVector<float>{2, 0, 0, 0, 2, 0, 0, 0, 2} << QVector<int>{0, 1, 2}
                                       << QVector<float>{s, s, s};
    // Triangles without area are kept and get the stand-by normal (1, 0, 0). Dropping them, or
    // only their normals, would break the rule of three normal components per triangle.
    QTest::newRow("degenerate") << QByteArray("v 0 0 0\nv 1 1 1\nv 2 2 2\nf 1 2 3\nf 2 2 2\n") << 3 << 2
                                << QVector<float>{0, 0, 0, 1, 1, 1, 2, 2, 2} << QVector<int>{0, 1, 2, 1, 1, 1}
                                << QVector<float>{1, 0, 0, 1, 0, 0};
    // The cross product here is only 1e-16 long. A fixed cut-off for "no area" would easily take
    // this sound triangle for a degenerate one and give it the stand-by normal.
    QTest::newRow("tiny triangle keeps its normal")
        << QByteArray("v 0 0 0\nv 1e-8 0 0\nv 0 1e-8 0\nf 1 2 3\n") << 3 << 1
        << QVector<float>{0, 0, 0, 1e-8f, 0, 0, 0, 1e-8f, 0} << QVector<int>{0, 1, 2} << up;
    // A face line gives one triangle from its first three corners; it is not split into several.
    // The vertex at the fourth corner is still stored.
    QTest::newRow("fourth corner dropped")
        << corner + "v 5 5 5\nf 1 2 3 4\n"
        << 4 << 1 << (cornerV + QVector<float>{5, 5, 5}) << QVector<int>{0, 1, 2} << up;

    // (k, k^2, 0): any three of them turn counter-clockwise about +Z.
    auto parabola = [](int k, int axis) { return axis == 0 ? float(k) : axis == 1 ? float(k * k) : 0.0f; };
    QVector<float> parabolaV;
    for (int k = 1; k <= 10; ++k) parabolaV << float(k) << float(k * k) << 0;
    // A leading 0 means octal and 0x means hex, so 010 011 012 are vertices 8, 9 and 10, or 7, 8
    // and 9 counted from 0. Read as decimal they would be 10, 11 and 12, and the last two do not
    // exist.
    QTest::newRow("octal, hex and signed corners")
        << vertexText(10, parabola) + "f 010 011 012\nf 0x8 +0X9 10\n"
        << 10 << 2 << parabolaV << QVector<int>{7, 8, 9, 7, 8, 9} << QVector<float>{0, 0, 1, 0, 0, 1};

    // Corners may point forward, so whether a number is in range can be decided only after the
    // last vertex has been read.
    QTest::newRow("face before its vertices")
        << "f 1 2 3\n" + corner << 3 << 1 << cornerV << QVector<int>{0, 1, 2} << up;
    QTest::newRow("CR LF") << QByteArray("v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n") << 3 << 1 << cornerV
                           << QVector<int>{0, 1, 2} << up;
    QTest::newRow("last line without LF")
        << QByteArray("f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0") << 3 << 1 << cornerV << QVector<int>{0, 1, 2} << up;
    QTest::newRow("face as last line without LF")
        << corner + "f 1 2 3" << 3 << 1 << cornerV << QVector<int>{0, 1, 2} << up;
    // The letter needs no blank after it when a number follows directly: "f3 2 1" is a face. Its
    // reversed corners turn the normal to -Z.
    QTest::newRow("blanks, tabs, no blank after the letter")
        << QByteArray("v\t0\t0 0 \nv1   0\t0\nv  0 1 0   \nf\t1  2\t\t3 \nf3 2 1\n") << 3 << 2 << cornerV
        << QVector<int>{0, 1, 2, 2, 1, 0} << QVector<float>{0, 0, 1, 0, 0, -1};
    // These lines also begin with v, so the character after it has to be looked at before a line
    // counts as a vertex.
    QTest::newRow("vn vt vp take no vertex number")
        << QByteArray("vn 0 0 1\nv 0 0 0\nvt 0.5 0.5\nv 1 0 0\nvp 0.2\nv 0 1 0\nvn 1 0 0\nf 1 2 3\n") << 3 << 1
        << cornerV << QVector<int>{0, 1, 2} << up;
    // Only the number before the first slash matters. What follows may be missing or not a number
    // at all, as in "3/x" and "1/".
    QTest::newRow("slashed corners")
        << corner + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\nf 3//1 2//1 1//1\nf 1/1 2/1 3/1\nf 2/7/9\t3/x 1/\n"
        << 3 << 4 << cornerV << QVector<int>{0, 1, 2, 2, 1, 0, 0, 1, 2, 1, 2, 0}
        << QVector<float>{0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 1};
    // Bad faces still count as face lines, so 12 lines give one triangle, from "f 2 3 1".
    // 4294967297 is 2^32 + 1 and would pass for vertex 1 if it were cut to 32 bits; 010 is octal
    // for 8, and there are only three vertices.
    QTest::newRow("faces out of range or short are skipped")
        << corner
               + "f 0 1 2\nf -1 1 2\nf 1 2 4\nf 1 2 -3\nf 1 2\nf\nf a b c\nf 1 2 x\n"
                 "f 4294967297 2 3\nf 99999999999999999999999 1 2\nf 1 2 010\nf 2 3 1\n"
        << 3 << 12 << cornerV << QVector<int>{1, 2, 0} << up;
    // Reading a line stops at the first thing that is not a number, and the remaining coordinates
    // stay 0. So "1 2 x 4" gives 1 2 0 rather than 1 2 4, and "7,5 1 1" gives 7 0 0. Even a bare
    // "v" takes a vertex number, otherwise later faces would shift.
    QTest::newRow("missing coordinates are 0")
        << QByteArray("v 1\nv 1 2 x 4\nv\nv 7,5 1 1\n") << 4 << 0 << QVector<float>{1, 0, 0, 1, 2, 0, 0, 0, 0, 7, 0, 0}
        << QVector<int>() << QVector<float>();
    QTest::newRow("signs and exponents") << QByteArray("v +1.5 -2e1 3E-1\nv 1e2 .5 -.25e+1\nv 5. -0 1e-2\n") << 3 << 0
                                         << QVector<float>{1.5f, -20, 0.3f, 100, 0.5f, -2.5f, 5, -0.0f, 0.01f}
                                         << QVector<int>() << QVector<float>();
    // The digits after the hex point are sixteenths and p gives a power of two: 0x1.8p1 is 1.5 * 2
    // = 3, and 0x.8 is 8/16 = 0.5.
    QTest::newRow("hex floats") << QByteArray("v 0x1.8p1 -0X10 0x.8\n") << 1 << 0 << QVector<float>{3, -16, 0.5f}
                                << QVector<int>() << QVector<float>();
}

void TestObjReader::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(int, vertexLines);
    QFETCH(int, faceLines);
    QFETCH(QVector<float>, vertices);
    QFETCH(QVector<int>, triangles);
    QFETCH(QVector<float>, normals);

    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath("case.obj");
    QVERIFY(writeFile(path, text));

    for (int fromFile = 0; fromFile < 2; ++fromFile) {
        // A fresh mesh for each pass, so that nothing read from memory can hide a failure to read
        // the file.
        ObjMesh mesh;
        if (fromFile)
            QVERIFY(kvelta::readObjFile(QFile::encodeName(path).constData(), mesh));
        else
            kvelta::parseObj(text.constData(), std::size_t(text.size()), mesh);
        const char *how = fromFile ? "from file" : "from memory";

        QCOMPARE(mesh.vertexLines, vertexLines);
        QCOMPARE(mesh.faceLines, faceLines);
        // Compared by bits, because an ordinary comparison would accept 0 where the row expects
        // -0.
        QVERIFY2(sameBitsAll(toVector(mesh.vertices), vertices),
                 qPrintable(
                     QString("%1: vertices %2, expected %3").arg(how, join(toVector(mesh.vertices)), join(vertices))));
        QCOMPARE(toVector(mesh.triangles), triangles);
        QCOMPARE(int(mesh.triangleCount()), triangles.size() / 3);
        // Checked before the loop below, which indexes both lists. Together with the triangle
        // count it also holds the reader to one normal per triangle.
        QCOMPARE(int(mesh.normals.size()), normals.size());
        // Unlike the coordinates, the normals are computed, so they may differ in the last digits.
        for (int i = 0; i < normals.size(); ++i)
            QVERIFY2(std::fabs(mesh.normals[std::size_t(i)] - normals[i]) < 1e-6f,
                     qPrintable(
                         QString("%1: normals %2, expected %3").arg(how, join(toVector(mesh.normals)), join(normals))));
    }
}

void TestObjReader::blocksAndLongLines()
{
    // Several blocks' worth of lines of random length, so that block ends fall anywhere in a
    // line, plus single lines longer than a block. Reading the file must give exactly what
    // reading the same text from memory gives.
    std::mt19937 rng(20240611);
    // Gives 0 to n - 1, so n must not be 0. The seed is fixed, which lets a failure be repeated.
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    QByteArray text;
    int vertices = 0, faces = 0;
    // Index (from 0) and expected coordinates of the vertices whose place in the mesh is checked.
    // The random vertices are only counted, and compared between the two readings.
    QList<QPair<int, QVector<float>>> known;
    auto addKnown = [&](const QByteArray &line, QVector<float> xyz) {
        text += line;
        known << qMakePair(vertices++, xyz);
    };
    bool longLinesAdded = false;
    while (text.size() < 3 * 1024 * 1024 + 12345) {
        switch (pick(5)) {
        case 0: text += "# " + QByteArray(pick(300), 'c') + '\n'; break;
        case 1:
        case 2:
            // The first coordinate lies between -1000 and 999.999 and is printed with 1 to 10
            // significant digits, so both the length and the notation of the number vary.
            text += "v " + QByteArray::number(pick(2000000) / 1000.0 - 1000.0, 'g', 1 + pick(10))
                    + QByteArray(1 + pick(4), ' ') + QByteArray::number(pick(1000)) + " -"
                    + QByteArray::number(pick(100000)) + "e-3\n";
            ++vertices;
            break;
        default:
            // Corners run from 1 to vertices + 3. Some therefore point to vertices that come
            // later, and near the end of the text some may point to none. The + 3 also keeps the
            // argument of pick above 0 while there are no vertices yet.
            text += "f " + QByteArray::number(1 + pick(vertices + 3)) + ' ' + QByteArray::number(1 + pick(vertices + 3))
                    + (pick(2) ? "/1 " : " ") + QByteArray::number(1 + pick(vertices + 3)) + (pick(3) ? "\n" : "\r\n");
            ++faces;
        }
        if (!longLinesAdded && text.size() > 1200000) {
            longLinesAdded = true;
            // The filler is chosen to catch a reader that takes the start of a block for the start
            // of a line: it would see a vertex line in the run of v, and a face line in the run of
            // f further down.
            text += "#" + QByteArray(2500000, 'v') + "\n";
            addKnown("v 11 12 13\n", {11, 12, 13});
            text += "o" + QByteArray(1100000, 'f') + "\n";
            // The blanks put the first and second coordinate more than a megabyte apart, so the
            // state of a half-read vertex has to survive from block to block. The tabs in the face
            // line below do the same for corners.
            addKnown("v 21" + QByteArray(1500000, ' ') + "22 23\n", {21, 22, 23});
            text += "f 1" + QByteArray(1200000, '\t') + "2 3\n";
            ++faces;
        }
    }
    // Everything added so far ends in a line feed, so this starts a new line. It has no line feed
    // itself: the end of the file must finish it.
    addKnown("v 31 32 33", {31, 32, 33});

    const QString path = tmp.filePath("blocks.obj");
    QVERIFY(writeFile(path, text));
    ObjMesh fromFile, fromMemory;
    QVERIFY(kvelta::readObjFile(QFile::encodeName(path).constData(), fromFile));
    kvelta::parseObj(text.constData(), std::size_t(text.size()), fromMemory);

    QCOMPARE(fromMemory.vertexLines, vertices);
    QCOMPARE(fromMemory.faceLines, faces);
    for (const auto &k : known) {
        const QVector<float> got(fromMemory.vertices.begin() + 3 * k.first,
                                 fromMemory.vertices.begin() + 3 * k.first + 3);
        QCOMPARE(got, k.second);
    }
    // Makes sure that the comparisons below have something to compare. Two readings that both
    // dropped nearly all faces would agree as well.
    QVERIFY(fromMemory.triangleCount() > std::size_t(faces) / 2);
    QCOMPARE(fromFile.vertexLines, fromMemory.vertexLines);
    QCOMPARE(fromFile.faceLines, fromMemory.faceLines);
    QVERIFY(fromFile.vertices == fromMemory.vertices);
    QVERIFY(fromFile.triangles == fromMemory.triangles);
    QVERIFY(fromFile.normals == fromMemory.normals);
}

// The mesh is filled first, so the checks at the end show that a failed read clears what the
// caller's mesh held before.
void TestObjReader::missingFile()
{
    ObjMesh mesh;
    const QByteArray text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    kvelta::parseObj(text.constData(), std::size_t(text.size()), mesh);
    QCOMPARE(mesh.triangleCount(), std::size_t(1));

    QVERIFY(!kvelta::readObjFile(QFile::encodeName(tmp.filePath("no such mesh.obj")).constData(), mesh));
    QCOMPARE(mesh.vertexLines, 0);
    QCOMPARE(mesh.faceLines, 0);
    QVERIFY(mesh.vertices.empty());
    QVERIFY(mesh.triangles.empty());
    QVERIFY(mesh.normals.empty());
}

#ifdef Q_OS_UNIX
namespace {

// Runs body in a child process that dies after timeoutSec seconds and, when extraBytes is not 0,
// may use only that much address space beyond what it has. Gives the child's exit code, or
// minus the signal that ended it. A hang or an abort of the reader thus fails the test in time.
int inChild(const std::function<int()> &body, int timeoutSec, std::uint64_t extraBytes = 0)
{
    // The child gets a copy of any output still in the buffers, which could then appear twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Nothing here handles the signal, so when time runs out it ends the child and the caller
        // gets -SIGALRM.
        alarm(unsigned(timeoutSec));
        if (extraBytes) {
            unsigned long pages = 0;
            if (FILE *f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            // The first number in statm is the current address space in pages. With 10000 pages of
            // 4096 bytes and 48 MB extra, the limit is 40960000 + 50331648 = 91291648 bytes.
            const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(extraBytes);
            const struct rlimit rl = {limit, limit};
            // Exit code 100 is kept for "the limit could not be set", which the caller turns into
            // a skip. A body must not return it for anything else.
            if (pages == 0 || setrlimit(RLIMIT_AS, &rl) != 0) _exit(100);
        }
        // _exit rather than exit: the child must not run exit handlers or flush buffers that it
        // only holds as copies of the parent's.
        _exit(body());
    }
    int status = 0;
    // -1000 cannot be mistaken for a result, since exit codes are 0 to 255 and signal numbers are
    // far below 1000.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A file of the given size that holds head and then zero bytes, without using the disk.
bool sparseFile(const QString &path, const QByteArray &head, qint64 size)
{
    QFile f(path);
    // The part added by resize reads as zero bytes. There is no line feed among them, so the last
    // line of head goes on to the end of the file.
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size);
}

} // namespace
#endif

// Only regular files are read: a device would be read forever and opening a named pipe
// waits for a writer.
void TestObjReader::specialFilesAreNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("/dev/zero") << "zero";
    QTest::newRow("/dev/urandom") << "urandom";
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("folder") << "folder";
}

void TestObjReader::specialFilesAreNotRead()
{
#ifndef Q_OS_UNIX
    QSKIP("devices and named pipes are a Unix matter");
#else
    QFETCH(QString, kind);
    QByteArray path;
    if (kind == "zero")
        path = "/dev/zero";
    else if (kind == "urandom")
        path = "/dev/urandom";
    else if (kind == "folder")
        path = QFile::encodeName(tmp.path());
    else {
        path = QFile::encodeName(tmp.filePath("pipe.obj"));
        // mkfifo fails if the name is already taken. The mode lets the owner read and write, so a
        // refusal by the reader is not a matter of missing permission.
        QFile::remove(QFile::decodeName(path));
        QVERIFY(mkfifo(path.constData(), 0600) == 0);
    }
    if (!QFileInfo::exists(QFile::decodeName(path))) QSKIP(qPrintable(QString::fromLatin1(path) + " is not here"));
    // Run in a child because the wrong behaviour here is to hang: nobody ever writes to the pipe,
    // and the devices have no end. Either case ends as -SIGALRM after 10 seconds instead of
    // blocking the test run.
    const int rc = inChild(
        [&path] {
            ObjMesh mesh;
            return kvelta::loadObjFile(path.constData(), mesh) == kvelta::ObjReadStatus::CannotOpen
                           && mesh.vertexLines == 0 && mesh.vertices.empty()
                       ? 0
                       : 1;
        },
        10);
    QCOMPARE(rc, 0);
#endif
}

// Memory follows the mesh, not the file size or the length of one line; a mesh that does not
// fit is reported, not fatal. Each case runs with 48 MB of address space to spare.
void TestObjReader::memoryStaysBounded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected"); // 0: read, 3: out of memory
    QTest::newRow("400 MB of one comment") << "comment" << 0;
    QTest::newRow("vertex line of 200 MB") << "long vertex" << 0;
    QTest::newRow("face line of 200 MB") << "long face" << 0;
    // Five million vertices are 15 million floats, or 60000000 bytes, more than the 50331648 bytes
    // to spare. The mesh cannot fit however carefully the file is read.
    QTest::newRow("five million vertices") << "vertices" << 3;
}

void TestObjReader::memoryStaysBounded()
{
#if !defined(Q_OS_LINUX)
    QSKIP("address-space limits are tried on Linux only");
#elif defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer needs more address space than the limit leaves");
#else
    QFETCH(QString, kind);
    QFETCH(int, expected);
    const QString path = tmp.filePath("big.obj");
    if (kind == "comment") {
        QVERIFY(sparseFile(path, "v 1 2 3\n# ", 400ll << 20));
    } else if (kind == "long vertex") {
        QVERIFY(sparseFile(path, "v 1 2 3", 200ll << 20));
    } else if (kind == "long face") {
        // The third vertex ends in 0 rather than 9, because (1,2,3), (4,5,6) and (7,8,9) lie on
        // one line. The last corner is followed directly by a zero byte, which has to end the
        // number.
        QVERIFY(sparseFile(path, "v 1 2 3\nv 4 5 6\nv 7 8 0\nf 1 2 3", 200ll << 20));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray block;
        for (int i = 0; i < 100000; ++i) block += "v 1 2 3\n";
        // Fifty blocks of 100000 lines make the five million vertices. This file is really written
        // out, about 40 MB, as its memory use has to come from actual vertex lines.
        for (int i = 0; i < 50; ++i) QCOMPARE(f.write(block), qint64(block.size()));
    }
    const QByteArray name = QFile::encodeName(path);
    // Each outcome has its own exit code, so the number in a failure message tells what went
    // wrong: 1 not read, 4 out of memory but the mesh was not emptied, 5 wrong first vertex, 6
    // wrong triangle count.
    const int rc = inChild(
        [&name, &kind] {
            ObjMesh mesh;
            const kvelta::ObjReadStatus status = kvelta::loadObjFile(name.constData(), mesh);
            if (status == kvelta::ObjReadStatus::OutOfMemory)
                return mesh.vertices.empty() && mesh.vertexLines == 0 ? 3 : 4;
            if (status != kvelta::ObjReadStatus::Read) return 1;
            // The values at the start of an endless line are read like any others.
            const std::vector<float> first = {1, 2, 3};
            if (std::vector<float>(mesh.vertices.begin(), mesh.vertices.begin() + 3) != first) return 5;
            if (kind == "long face" && mesh.triangleCount() != 1) return 6;
            return 0;
        },
        60, std::uint64_t(48) << 20);
    // Removed before the checks, since QSKIP and QCOMPARE can leave the function at once and the
    // big file would stay until the folder goes.
    QFile::remove(path);
    if (rc == 100) QSKIP("cannot limit the address space here");
    QCOMPARE(rc, expected);
#endif
}

void TestObjReader::floatsMatchScanf_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("C") << QByteArray("C");
    // Its decimal separator is a comma; coordinates must not change.
    QTest::newRow("ru_RU") << QByteArray("ru_RU.UTF-8");
}

// First sscanf turns each number into the expected float under the C locale. Then the reader gets
// the same numbers as x coordinates under the locale of the row, and every result must match bit
// for bit.
void TestObjReader::floatsMatchScanf()
{
    QFETCH(QByteArray, locale);

    // Chosen where rounding is easy to get wrong. For example, 16777217 is 2^24 + 1, exactly
    // halfway between the floats 16777216 and 16777218, and goes to the one with the even last
    // bit, 16777216.
    QList<QByteArray> numbers = {
        "0",
        "-0",
        "+0.0",
        "1",
        "-1",
        "+1.5",
        ".5",
        "-.5",
        "5.",
        "0.1",
        "0.3",
        "1e1",
        "1E-1",
        "1e+1",
        "-2.5e-3",
        "000123.4500e+002",
        "16777216",
        "16777217",
        "16777218.99",
        "3.14159265358979323846264338327950288",
        "0.1000000000000000055511151231257827021181583404541015625",
        // Ties and near-ties at 1 + 2^-24 (half an ulp above 1).
        "1.000000059604644775390625",
        "1.0000000596046447753906250000001",
        "1.0000000596046447753906249999999",
        "1.000000178813934326171875",
        // Largest float, the overflow threshold on either side, and beyond.
        "3.4028234663852886e38",
        "3.40282346638528859811704183484516925440e+38",
        "3.4028235677973366e38",
        "3.4028235677973362e38",
        "3.4028235677973370e38",
        "1e39",
        "-1e39",
        "1e400",
        "123456789e-400",
        // Smallest normal, subnormals, the underflow threshold.
        "1.17549435e-38",
        "1.1754942e-38",
        "1e-40",
        "1.4e-45",
        "1.401298464324817e-45",
        "7.006492321624085354618647916449580656401309709382578858785341e-46",
        "7.0064923216240854e-46",
        "7.0064923216240853e-46",
        "1e-46",
        "-1e-46",
        "1e-400",
        // Many digits, long exponents, numbers cut short.
        "12345678901234567890123456789012345678",
        "0.000000000000000000000000000000000000001234567",
        "1e0000000000000000000000000000000000001",
        "1e",
        "1.5e+",
        "2e-x",
        "0x",
        "0x.",
        // Hex floats and the specials.
        "0x1p0",
        "0x1.8p1",
        "-0X10",
        "0x.8",
        "0x1.fffffep127",
        "0x1.ffffffp127",
        "0x1p128",
        "0x1p-149",
        "0x1p-150",
        "0x1.8p-150",
        "0x1.000001p0",
        "0x1.0000018p0",
        "inf",
        "-INF",
        "Infinity",
        "nan",
        "-nan",
        "nan(123)",
    };
    std::mt19937_64 rng(7);
    auto pick = [&rng](int n) { return int(rng() % std::uint64_t(n)); };
    char buf[128];
    for (int i = 0; i < 200; ++i) {
        // Random digit strings with a point anywhere and an exponent across the whole float range.
        QByteArray s = pick(4) == 0 ? "-" : pick(4) == 0 ? "+" : "";
        // point runs from 0 to digits. At 0 the number starts with the point; at digits the loop
        // below never reaches it and the number has none.
        const int digits = 1 + pick(30), point = pick(digits + 1);
        for (int d = 0; d < digits; ++d) {
            if (d == point) s += '.';
            s += char('0' + pick(10));
        }
        // Two numbers in three get an exponent, from -55 to 44. With up to 30 digits in front this
        // goes past both ends of the float range, so overflow and underflow are hit too.
        if (pick(3)) s += (pick(2) ? "e" : "E") + QByteArray::number(pick(100) - 55);
        numbers << s;
    }
    for (int i = 0; i < 100; ++i) {
        // Random floats printed with just enough digits, and random doubles near float boundaries.
        std::uint32_t bits = std::uint32_t(rng());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Random bits spread the values over all exponents, but some patterns are infinities or
        // NaN. These are left out here; the list above has them by name.
        if (!std::isfinite(f)) continue;
        std::snprintf(buf, sizeof buf, "%.9g", double(f));
        numbers << buf;
        // The factor stays within 1e-8 of 1, which is less than half the step between neighbouring
        // normal floats. Such a number must therefore round back to f in spite of its extra
        // digits.
        std::snprintf(buf, sizeof buf, "%.17g", double(f) * (1.0 + (double(pick(2001)) - 1000.0) * 1e-11));
        numbers << buf;
    }
    for (int i = 0; i < 100; ++i) {
        // Exact midpoints between neighbouring floats, which must round to even, and a hair either side.
        const float f = std::ldexp(1.0f + float(pick(1 << 23)) / float(1 << 23), pick(30) - 10);
        // The middle of two neighbouring floats needs just one more bit than a float has, so a
        // double holds it exactly.
        const double mid = (double(f) + double(std::nextafter(f, 2 * f))) / 2;
        // Sixty digits write these doubles out in full. The smallest are near 2^-10, where the
        // last bit of a double is 2^-62: 62 decimals, of which the first three are zeros. Fewer
        // digits could turn a tie into a near-tie.
        std::snprintf(buf, sizeof buf, "%.60g", mid);
        numbers << buf;
        std::snprintf(buf, sizeof buf, "%.60g", std::nextafter(mid, 0.0));
        numbers << buf;
        std::snprintf(buf, sizeof buf, "%.60g", std::nextafter(mid, 1e300));
        numbers << buf;
    }

    QVector<float> expected;
    QByteArray text;
    {
        // sscanf follows the locale's decimal separator, so the expected values must be made under
        // "C". The block ends before the row's locale is set, which keeps the two switches from
        // overlapping.
        LocaleScope c("C");
        for (const QByteArray &s : numbers) {
            // sscanf leaves f alone when it cannot convert the text, so the expected value is then
            // 0, the same as the reader gives for a missing coordinate.
            float f = 0.0f;
            std::sscanf(s.constData(), "%f", &f);
            expected << f;
            text += "v " + s + " 0 0\n";
        }
    }
    const QString path = tmp.filePath("floats.obj");
    QVERIFY(writeFile(path, text));

    // Holds until the function returns, by whichever check, so a failure does not leave the locale
    // changed for later tests.
    LocaleScope scope(locale.constData());
    if (!scope.ok) QSKIP(qPrintable("the locale " + QString::fromLatin1(locale) + " is not installed"));
    // Without a comma as separator the row would pass without testing anything.
    if (locale != "C") QCOMPARE(std::localeconv()->decimal_point, ",");
    ObjMesh fromMemory, fromFile;
    kvelta::parseObj(text.constData(), std::size_t(text.size()), fromMemory);
    QVERIFY(kvelta::readObjFile(QFile::encodeName(path).constData(), fromFile));
    QCOMPARE(fromMemory.vertexLines, numbers.size());
    QVERIFY(sameBitsAll(toVector(fromFile.vertices), toVector(fromMemory.vertices)));
    for (int i = 0; i < numbers.size(); ++i) {
        // Each number was written as the x of its own vertex line, so number i is at 3 * i.
        const float got = fromMemory.vertices[3 * std::size_t(i)];
        QVERIFY2(sameBits(got, expected[i]), qPrintable(QString("\"%1\": read %2, scanf %3")
                                                            .arg(QString::fromLatin1(numbers[i]))
                                                            .arg(double(got), 0, 'a')
                                                            .arg(double(expected[i]), 0, 'a')));
    }
}

void TestObjReader::realMeshes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("vertexLines");
    QTest::addColumn<int>("faceLines");
    QTest::newRow("bunny") << "stanford-bunny.obj" << 35947 << 69451;
    QTest::newRow("spot (a/t corners, vt lines)") << "spot.obj" << 2930 << 5856;
    QTest::newRow("cow") << "cow.obj" << 2903 << 5804;
    QTest::newRow("teapot") << "teapot.obj" << 3644 << 6320;
    QTest::newRow("fandisk") << "fandisk.obj" << 6475 << 12946;
}

void TestObjReader::realMeshes()
{
    QFETCH(QString, file);
    QFETCH(int, vertexLines);
    QFETCH(int, faceLines);
    const QString path = QStringLiteral(KVELTA_MESH_DIR "/") + file;
    if (!QFileInfo::exists(path)) QSKIP(qPrintable("the shared test meshes are not here: " + path));

    ObjMesh mesh;
    QVERIFY(kvelta::readObjFile(QFile::encodeName(path).constData(), mesh));
    QCOMPARE(mesh.vertexLines, vertexLines);
    QCOMPARE(mesh.faceLines, faceLines);
    // These meshes consist of triangles only and have no bad corners, so no face line may be
    // skipped.
    QCOMPARE(int(mesh.triangleCount()), faceLines);
    // Both sizes are three per triangle: three corners in one list, three components of a single
    // normal in the other.
    QCOMPARE(mesh.normals.size(), mesh.triangles.size());

    // A plain line-by-line reading with sscanf must agree on every vertex bit and every corner.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    std::vector<float> vertices;
    std::vector<int> triangles;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        // The blank after the letter keeps vn and vt lines out of this simple reading.
        if (line.startsWith("v ")) {
            float xyz[3];
            QCOMPARE(std::sscanf(line.constData() + 1, "%f %f %f", &xyz[0], &xyz[1], &xyz[2]), 3);
            vertices.insert(vertices.end(), xyz, xyz + 3);
        } else if (line.startsWith("f ")) {
            // simplified() trims the line end and turns each run of blanks into one, so that split
            // gives exactly one entry per corner. For "f 5/1 6/2 7/3" the loop stores 4, 5 and 6.
            const QList<QByteArray> corners = line.mid(1).simplified().split(' ');
            for (int k = 0; k < 3; ++k) triangles.push_back(corners[k].split('/').first().toInt() - 1);
        }
    }
    QVERIFY(mesh.vertices == vertices);
    QVERIFY(mesh.triangles == triangles);
    for (std::size_t i = 0; i < mesh.normals.size(); i += 3) {
        const float *n = &mesh.normals[i];
        QVERIFY(std::fabs(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] - 1.0f) < 1e-5f);
    }
}

void TestObjReader::shippedMeshes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<float>("yMin");
    QTest::addColumn<float>("yMax");
    QTest::addColumn<float>("radius");
    QTest::newRow("arrow") << "arrow.obj3" << 0.0f << 1.0f << 0.06f;
    QTest::newRow("cylinder") << "cylinder.obj" << -0.5f << 0.5f << 0.35f;
}

void TestObjReader::shippedMeshes()
{
    QFETCH(QString, file);
    QFETCH(float, yMin);
    QFETCH(float, yMax);
    QFETCH(float, radius);
    const QString path = QStringLiteral(KVELTA_DATA_DIR "/") + file;

    // Only the plain subset: comments, "v x y z" and "f a b c".
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        QVERIFY2(line.startsWith('#') || line.startsWith("v ") || line.startsWith("f "), line.constData());
        // The letter and three values, with single blanks between them: a double blank would make
        // an empty fifth field and fail here.
        if (!line.startsWith('#')) QCOMPARE(line.trimmed().split(' ').size(), 4);
    }

    ObjMesh mesh;
    QVERIFY(kvelta::readObjFile(QFile::encodeName(path).constData(), mesh));
    QVERIFY(mesh.triangleCount() > 0);
    QCOMPARE(int(mesh.triangleCount()), mesh.faceLines);

    // Size and direction: along Y from yMin to yMax, no wider than the radius.
    float lo = 1e9f, hi = -1e9f, wide = 0.0f;
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
        lo = std::min(lo, mesh.vertices[i + 1]);
        hi = std::max(hi, mesh.vertices[i + 1]);
        wide = std::max(wide, std::hypot(mesh.vertices[i], mesh.vertices[i + 2]));
    }
    QCOMPARE(lo, yMin);
    QCOMPARE(hi, yMax);
    QVERIFY(std::fabs(wide - radius) < 1e-5f);

    // Closed and consistently wound: every edge is used once in each direction.
    QHash<QPair<int, int>, int> edges;
    // A triangle 0 1 2 adds the directed edges 0-1, 1-2 and 2-0. A neighbour wound the same way
    // runs along the shared edge in the opposite direction, so a second count for one direction
    // means a flipped or doubled triangle, and a missing reverse means a hole. Edges are told
    // apart by vertex number, so two vertices at the same place would also show as a gap.
    for (std::size_t i = 0; i < mesh.triangles.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            ++edges[qMakePair(mesh.triangles[i + std::size_t(k)], mesh.triangles[i + std::size_t((k + 1) % 3)])];
    for (auto it = edges.cbegin(); it != edges.cend(); ++it) {
        QCOMPARE(it.value(), 1);
        QCOMPARE(edges.value(qMakePair(it.key().second, it.key().first)), 1);
    }

    // Wound outward: positive enclosed volume, and no triangle too thin to have a normal.
    double volume = 0;
    // Each triangle forms a tetrahedron with the origin, whose signed volume is a . (b x c) / 6;
    // for the three unit points on the axes it is 1/6. Over a closed mesh the parts outside cancel
    // and the sum is the enclosed volume, negative if the winding is inward.
    for (std::size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const float *a = &mesh.vertices[3 * std::size_t(mesh.triangles[i])];
        const float *b = &mesh.vertices[3 * std::size_t(mesh.triangles[i + 1])];
        const float *c = &mesh.vertices[3 * std::size_t(mesh.triangles[i + 2])];
        volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1])
                   + double(a[1]) * (double(b[2]) * c[0] - double(b[0]) * c[2])
                   + double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]))
                  / 6;
        // Two edges from corner a. The length of their cross product is twice the area of the
        // triangle.
        const double ex = double(b[0]) - a[0], ey = double(b[1]) - a[1], ez = double(b[2]) - a[2];
        const double fx = double(c[0]) - a[0], fy = double(c[1]) - a[1], fz = double(c[2]) - a[2];
        QVERIFY(std::hypot(ey * fz - ez * fy, ez * fx - ex * fz, ex * fy - ey * fx) > 1e-9);
    }
    QVERIFY2(volume > 0, qPrintable(QString::number(volume)));
    // Nearly the volume of the solid it stands for (cylinders of 32 and 16 segments lose ~1-3%).
    const double pi = 3.14159265358979323846;
    // The cylinder has radius 0.35 and height 1, about 0.385. The arrow is a shaft of radius 0.025
    // and length 0.85 plus a cone of radius 0.06 and height 0.15, about 0.00223 together.
    const double expectedVolume =
        file == "cylinder.obj" ? pi * 0.35 * 0.35 * 1.0 : pi * 0.025 * 0.025 * 0.85 + pi * 0.06 * 0.06 * 0.15 / 3;
    // The upper bound is strict because flat sides between points on a round surface cut off a
    // little of the solid, so the mesh must come out smaller.
    QVERIFY2(volume > 0.9 * expectedVolume && volume < expectedVolume,
             qPrintable(QString("%1 vs %2").arg(volume).arg(expectedVolume)));
}

// Runs the tests without creating an application object; files and parsing need no event loop.
QTEST_APPLESS_MAIN(TestObjReader)
#include "tst_objreader.moc"
