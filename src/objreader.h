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
    // One unit normal per kept triangle (right-hand rule over the corners as written),
    // (1, 0, 0) for a degenerate triangle.
    std::vector<float> normals;

    std::size_t triangleCount() const { return triangles.size() / 3; }
};

// Reads the file at path (bytes handed to the C library unchanged; UTF-8 on Windows).
// Returns false when the file cannot be opened; mesh is then empty.
bool readObjFile(const char *path, ObjMesh &mesh);

// Same reader over text already in memory.
void parseObj(const char *data, std::size_t size, ObjMesh &mesh);

} // namespace kvelta
