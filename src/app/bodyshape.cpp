// SPDX-License-Identifier: GPL-3.0-or-later
#include "bodyshape.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

#include <Eigen/Geometry>

#include "objreader.h"

namespace kvelta {

const double kBodyFitRadius = std::hypot(0.35, 0.5);

namespace {

// The mesh's vertex v (x y z floats), in doubles.
Vector3 vertexOf(const ObjMesh &mesh, std::size_t v)
{
    return Eigen::Map<const Eigen::Vector3f>(&mesh.vertices[3 * v]).cast<double>();
}

// An open or broken mesh is still shown at the view's size, about the middle of its bounding box.
void fitBoundingBox(const ObjMesh &mesh, BodyShape &shape)
{
    const std::size_t count = mesh.vertices.size() / 3;
    Eigen::AlignedBox3d box; // empty
    for (std::size_t v = 0; v < count; ++v) {
        const Vector3 p = vertexOf(mesh, v);
        if (p.allFinite()) box.extend(p);
    }
    if (box.isEmpty()) return;
    const Vector3 centre = box.center();
    double farthest = 0;
    for (std::size_t v = 0; v < count; ++v) {
        const Vector3 d = vertexOf(mesh, v) - centre;
        // std::hypot rather than norm(): the scale keeps the bits it has always had.
        if (d.allFinite()) farthest = std::max(farthest, std::hypot(d[0], d[1], d[2]));
    }
    shape.scale = farthest > 0 ? kBodyFitRadius / farthest : 1.0;
    shape.size = box.sizes();
    Eigen::Map<Eigen::Matrix4d> transform(shape.transform);
    transform.diagonal().head<3>().setConstant(shape.scale);
    transform.topRightCorner<3, 1>() = -shape.scale * centre;
    shape.boxFitted = true;
}

} // namespace

BodyShape bodyShapeFromFile(const QString &path)
{
    ObjMesh mesh;
    mesh.withNormals = false;
    if (!readObjFile(path.toUtf8().constData(), mesh)) return BodyShape();
    return bodyShapeFromMesh(mesh);
}

BodyShape bodyShapeFromMesh(const ObjMesh &mesh)
{
    BodyShape shape;
    shape.read = true;
    const MassResult result = massProperties(mesh.vertices, mesh.triangles);
    shape.fault = result.fault;
    if (!result.ok()) {
        fitBoundingBox(mesh, shape);
        return shape;
    }
    shape.body = result.body;

    // The mesh on its principal axes: its extents there and its farthest vertex from the centre.
    // Each vertex is moved there in single precision, as it is stored, one at a time: the mesh
    // itself stays as read, for the view. The box starts at the centre of mass (the origin there),
    // which lies within the mesh's box anyway.
    Eigen::AlignedBox3d box(Vector3::Zero());
    double farthest = 0;
    for (std::size_t v = 0; v + 2 < mesh.vertices.size(); v += 3) {
        Eigen::Vector3f p = Eigen::Map<const Eigen::Vector3f>(&mesh.vertices[v]);
        moveToPrincipalFrame(shape.body, p.data(), 1);
        const Vector3 x = p.cast<double>();
        box.extend(x);
        farthest = std::max(farthest, x.squaredNorm());
    }
    farthest = std::sqrt(farthest);
    shape.size = box.sizes();
    shape.scale = farthest > 0 ? kBodyFitRadius / farthest : 1.0;

    // p' = scale · axesᵀ (p − centre): column c of the GL matrix is the image of mesh axis c.
    const Eigen::Matrix3d axesT = shape.body.axes.transpose();
    Eigen::Map<Eigen::Matrix4d> transform(shape.transform);
    transform.topLeftCorner<3, 3>() = shape.scale * axesT;
    transform.topRightCorner<3, 1>() = -shape.scale * (axesT * shape.body.centre);

    const Vector3 &m = shape.body.moments;
    shape.panelMoments = m / m.minCoeff();
    return shape;
}

QString meshFaultText(const MeshFault &fault)
{
    const QString a = QString::number(fault.vertexA), b = QString::number(fault.vertexB);
    switch (fault.kind) {
    case MeshFault::None: break;
    case MeshFault::Empty: return QCoreApplication::translate("BodyShape", "no triangles");
    case MeshFault::BadIndex:
        return QCoreApplication::translate("BodyShape", "a triangle names vertex %1, which does not exist").arg(a);
    case MeshFault::NotFinite:
        return QCoreApplication::translate("BodyShape", "vertex %1 has a coordinate that is not a finite number")
            .arg(a);
    case MeshFault::RepeatedVertex:
        return QCoreApplication::translate("BodyShape", "a triangle names vertex %1 twice").arg(a);
    case MeshFault::NotClosed:
        return QCoreApplication::translate("BodyShape", "not closed: edge %1–%2 belongs to 1 triangle").arg(a, b);
    case MeshFault::SharedEdge:
        return QCoreApplication::translate("BodyShape", "edge %1–%2 is shared by %3 triangles")
            .arg(a, b, QString::number(fault.triangles));
    case MeshFault::InconsistentWinding:
        return QCoreApplication::translate("BodyShape",
                                           "not consistently wound: edge %1–%2 runs the same way in both its triangles")
            .arg(a, b);
    case MeshFault::Flat: return QCoreApplication::translate("BodyShape", "flat: it encloses no volume");
    }
    return QString();
}

QString bodyShapeSummary(const BodyShape &shape)
{
    const QLocale locale;
    auto n = [&locale](double v) { return locale.toString(v, 'g', 4); };
    const Vector3 &s = shape.size, &m = shape.body.moments;
    return QCoreApplication::translate("BodyShape",
                                       "Volume %1\nSize %2 × %3 × %4\nPrincipal moments of inertia %5, %6, %7 "
                                       "(density 1)")
        .arg(n(shape.body.volume), n(s[0]), n(s[1]), n(s[2]), n(m[0]), n(m[1]), n(m[2]));
}

} // namespace kvelta
