// SPDX-License-Identifier: GPL-3.0-or-later
#include "bodyshape.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "objreader.h"

namespace kvelta {

const double kBodyFitRadius = std::hypot(0.35, 0.5);

namespace {

// An open or broken mesh is still shown at the view's size, about the middle of its bounding box.
void fitBoundingBox(const ObjMesh &mesh, BodyShape &shape)
{
    double low[3], high[3];
    bool any = false;
    for (std::size_t v = 0; v + 2 < mesh.vertices.size(); v += 3) {
        const float *p = &mesh.vertices[v];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
        for (int k = 0; k < 3; ++k) {
            low[k] = any ? std::min(low[k], double(p[k])) : p[k];
            high[k] = any ? std::max(high[k], double(p[k])) : p[k];
        }
        any = true;
    }
    if (!any) return;
    double centre[3], farthest = 0;
    for (int k = 0; k < 3; ++k) centre[k] = (low[k] + high[k]) / 2;
    for (std::size_t v = 0; v + 2 < mesh.vertices.size(); v += 3) {
        const float *p = &mesh.vertices[v];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
        farthest = std::max(farthest, std::hypot(p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]));
    }
    shape.scale = farthest > 0 ? kBodyFitRadius / farthest : 1.0;
    for (int k = 0; k < 3; ++k) {
        shape.size[k] = high[k] - low[k];
        shape.transform[5 * k] = shape.scale;
        shape.transform[12 + k] = -shape.scale * centre[k];
    }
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
    // itself stays as read, for the view.
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0}, farthest = 0;
    for (std::size_t v = 0; v + 2 < mesh.vertices.size(); v += 3) {
        float p[3] = {mesh.vertices[v], mesh.vertices[v + 1], mesh.vertices[v + 2]};
        moveToPrincipalFrame(shape.body, p, 1);
        double r2 = 0;
        for (int k = 0; k < 3; ++k) {
            const double x = p[k];
            low[k] = std::min(low[k], x);
            high[k] = std::max(high[k], x);
            r2 += x * x;
        }
        farthest = std::max(farthest, r2);
    }
    farthest = std::sqrt(farthest);
    for (int k = 0; k < 3; ++k) shape.size[k] = high[k] - low[k];
    shape.scale = farthest > 0 ? kBodyFitRadius / farthest : 1.0;

    // p' = scale · axesᵀ (p − centre): column c of the GL matrix is the image of mesh axis c.
    const Eigen::Matrix3d axesT =
        Eigen::Map<const Eigen::Matrix<double, 3, 3, Eigen::RowMajor>>(shape.body.axes.data()).transpose();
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
