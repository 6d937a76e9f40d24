// SPDX-License-Identifier: GPL-3.0-or-later
// Reading triangulated Wavefront OBJ text into plain tables, without any GL or Qt.
// The GL widget compiles the result into a display list.
//
// Lines are told apart by their first character: "v" is a vertex (x y z; a fourth value and
// anything after the third number is ignored), "f" a face (three corner numbers, 1-based; a
// fourth corner is dropped), every other line is ignored, including indented ones, comments,
// o/g/s/usemtl/mtllib and upper-case V/F. "vn", "vt" and "vp" lines are not vertices and take
// no vertex number. Faces may come before the vertices they name.
//
// Numbers use "." whatever the process locale. Coordinates are read as scanf "%f" reads them in
// the C locale, rounded straight to float: sign, exponent, hex floats ("0x1.8p1"), inf and nan;
// too large gives infinity, too small zero. A vertex line with fewer than three readable
// numbers keeps 0 for the missing ones. Corner numbers are read as by scanf "%i" (sign, 0x hex,
// leading 0 octal); in "7/1/3", "7//3" or "7/1" only the vertex number counts.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace kvelta {

struct ObjMesh {
    // Counted lines: every vertex line ("v", but not "vn", "vt", "vp") and every face line ("f").
    int vertexLines = 0;
    int faceLines = 0;
    // Vertex table, x y z per vertex, in the order of the vertex lines.
    std::vector<float> vertices;
    // Triangles that name three existing vertices, 0-based, in file order.
    // Face lines with fewer than three corners or with a corner outside 1..vertexLines are left out.
    std::vector<int> triangles;
    // One unit normal per kept triangle (see faceNormal), filled only when withNormals is set.
    std::vector<float> normals;
    // A caller that uses each normal once (the display list) computes it on the fly with
    // faceNormal and saves the table's memory while the list is built.
    bool withNormals = true;

    std::size_t triangleCount() const { return triangles.size() / 3; }
};

// The right-hand normal of the corners as written, (A - B) x (A - C) normalised, in float;
// (1, 0, 0) when its length is exactly zero (a degenerate triangle).
inline void faceNormal(const float *A, const float *B, const float *C, float *n)
{
    const float d1x = A[0] - B[0], d1y = A[1] - B[1], d1z = A[2] - B[2];
    const float d2x = A[0] - C[0], d2y = A[1] - C[1], d2z = A[2] - C[2];
    const float nx = d1y * d2z - d1z * d2y;
    const float ny = d1z * d2x - d1x * d2z;
    const float nz = d1x * d2y - d1y * d2x;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len == 0.0f) {
        n[0] = 1.0f;
        n[1] = 0.0f;
        n[2] = 0.0f;
    } else {
        n[0] = nx / len;
        n[1] = ny / len;
        n[2] = nz / len;
    }
}

enum class ObjReadStatus {
    Read,        // the file was read whole
    CannotOpen,  // missing, unreadable, or not a regular file (a device or pipe never ends)
    OutOfMemory, // the mesh does not fit into memory
};

// Reads the file at path (bytes handed to the C library unchanged; UTF-8 on Windows).
// Only regular files are opened. Unless the file was read, mesh is empty. A vertex or face line
// longer than 16 MB is read from its first 16 MB (the values come first; the rest is ignored).
ObjReadStatus loadObjFile(const char *path, ObjMesh &mesh);

// The same, true only when the file was read.
bool readObjFile(const char *path, ObjMesh &mesh);

// How many times this process has opened the file at path (as given) for reading a mesh. A body
// should be read once per load however many parts of the program want it; the window's tests
// hold it to that.
int objFileOpenCount(const char *path);

// Same reader over text already in memory.
void parseObj(const char *data, std::size_t size, ObjMesh &mesh);

} // namespace kvelta
