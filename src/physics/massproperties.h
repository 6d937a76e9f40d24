// SPDX-License-Identifier: GPL-3.0-or-later
// Volume, centre of mass and inertia tensor of the solid bounded by a closed triangle mesh of
// uniform density 1, and its principal frame.
//
// The integrals come from the divergence theorem, one signed tetrahedron (origin and triangle)
// at a time, as in Mirtich (1996) and Eberly's "Polyhedral Mass Properties", in doubles and with
// the vertices shifted to their mean first, so that a mesh far from the origin loses no digits.
//
// The mesh must be closed and consistently wound: every edge belongs to exactly two triangles,
// once in each direction. A mesh wound inside out everywhere (negative volume) is accepted and
// turned; a flat one (no volume) is refused. Self-intersections are not detected: a mesh that
// passes through itself gives the integrals of its signed winding, not of a solid.
#pragma once

#include <cstddef>
#include <vector>

#include <Eigen/Core>

namespace kvelta {

// The first problem found in a mesh. Vertex numbers are 1-based, as in the OBJ file.
struct MeshFault {
    enum Kind {
        None,
        Empty,               // no triangles
        BadIndex,            // a triangle names vertex `vertexA`, which does not exist
        NotFinite,           // vertex `vertexA` has an infinite or undefined coordinate
        RepeatedVertex,      // a triangle names vertex `vertexA` more than once
        NotClosed,           // edge vertexA–vertexB belongs to `triangles` (1) triangle
        SharedEdge,          // edge vertexA–vertexB belongs to `triangles` (3 or more) triangles
        InconsistentWinding, // edge vertexA–vertexB runs the same way in both its triangles
        Flat,                // the enclosed volume is zero
    };
    Kind kind = None;
    long long vertexA = 0;
    long long vertexB = 0;
    int triangles = 0;
};

// As in poinsot.h: not zeroed when default-constructed.
using Vector3 = Eigen::Vector3d;

struct MassProperties {
    double volume = 0.0;              // also the mass, at density 1
    Vector3 centre = Vector3::Zero(); // centre of mass, in mesh coordinates
    // Inertia tensor about the centre of mass, along the mesh axes.
    Eigen::Matrix3d inertia = Eigen::Matrix3d::Zero();
    // The principal frame: a rotation whose columns are the principal axes in mesh coordinates,
    // right-handed, and of all such frames the one closest to the mesh's own axes (so that a
    // body modelled along X, Y, Z keeps its axes; equal moments leave the mesh axes alone).
    Eigen::Matrix3d axes = Eigen::Matrix3d::Zero();
    // The moments about axes' columns, in the same order.
    Vector3 moments = Vector3::Zero();
    // True when the triangles faced inward everywhere and the result is that of the mesh turned.
    bool turned = false;
};

struct MassResult {
    MeshFault fault;
    MassProperties body; // valid only without a fault
    bool ok() const { return fault.kind == MeshFault::None; }
};

// vertices: x y z per vertex; triangles: three 0-based vertex indices each (the tables that
// readObjFile fills). Needs memory for one 4-byte entry per triangle corner and one per vertex.
MassResult massProperties(const float *vertices, std::size_t vertexCount, const int *triangles,
                          std::size_t triangleCount);
MassResult massProperties(const double *vertices, std::size_t vertexCount, const int *triangles,
                          std::size_t triangleCount);
MassResult massProperties(const std::vector<float> &vertices, const std::vector<int> &triangles);
MassResult massProperties(const std::vector<double> &vertices, const std::vector<int> &triangles);

// Moves x y z triples into the principal frame: p' = axesᵀ (p − centre). The centre of mass
// goes to the origin and the principal axes to X, Y and Z.
void moveToPrincipalFrame(const MassProperties &body, float *vertices, std::size_t vertexCount);
void moveToPrincipalFrame(const MassProperties &body, double *vertices, std::size_t vertexCount);

} // namespace kvelta
