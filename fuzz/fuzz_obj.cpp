// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the OBJ reader, twice: from memory and from a file. This build reads
// files in tiny blocks, so that short inputs cross block edges, carry unfinished lines and grow
// the buffer for long vertex and face lines. Both readings must give the same mesh, and every
// kept triangle must name an existing vertex.
#include "objreader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string tempPath()
{
    const char *dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/kvelta-fuzz-obj-XXXXXX";
    const int fd = mkstemp(&path[0]);
    if (fd < 0) {
        std::perror("mkstemp");
        std::abort();
    }
    close(fd);
    return path;
}

const std::string &inputFile()
{
    static const std::string path = [] {
        std::string p = tempPath();
        std::atexit([] { std::remove(inputFile().c_str()); });
        return p;
    }();
    return path;
}

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_obj: %s\n", what);
        std::abort();
    }
}

template <typename T>
bool sameBits(const std::vector<T> &a, const std::vector<T> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void checkShape(const kvelta::ObjMesh &m)
{
    require(m.vertexLines >= 0 && m.faceLines >= 0, "negative line counts");
    require(m.vertices.size() == 3 * std::size_t(m.vertexLines), "vertex table does not match the vertex lines");
    require(m.triangles.size() % 3 == 0, "triangle table not in threes");
    require(m.triangleCount() <= std::size_t(m.faceLines), "more triangles than face lines");
    require(m.normals.size() == m.triangles.size(), "not one normal per triangle");
    for (int t : m.triangles) require(t >= 0 && t < m.vertexLines, "triangle names a missing vertex");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kvelta::ObjMesh fromMemory;
    kvelta::parseObj(reinterpret_cast<const char *>(data), size, fromMemory);
    checkShape(fromMemory);

    std::FILE *f = std::fopen(inputFile().c_str(), "wb");
    require(f != nullptr, "cannot write the input file");
    require(std::fwrite(data, 1, size, f) == size, "cannot write the input file");
    std::fclose(f);

    kvelta::ObjMesh fromFile;
    require(kvelta::readObjFile(inputFile().c_str(), fromFile), "cannot read the input file back");
    checkShape(fromFile);
    require(fromFile.vertexLines == fromMemory.vertexLines, "file and memory disagree on vertex lines");
    require(fromFile.faceLines == fromMemory.faceLines, "file and memory disagree on face lines");
    require(sameBits(fromFile.vertices, fromMemory.vertices), "file and memory disagree on vertices");
    require(fromFile.triangles == fromMemory.triangles, "file and memory disagree on triangles");
    require(sameBits(fromFile.normals, fromMemory.normals), "file and memory disagree on normals");
    return 0;
}
