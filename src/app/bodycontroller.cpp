// SPDX-License-Identifier: GPL-3.0-or-later
#include "bodycontroller.h"

namespace kvelta {

std::shared_ptr<const ObjMesh> BodyController::read(const QByteArray &file, ObjReadStatus *status)
{
    auto mesh = std::make_shared<ObjMesh>();
    mesh->withNormals = false; // the view computes each normal as it records the triangle
    const ObjReadStatus s = loadObjFile(file.constData(), *mesh);
    if (status) *status = s;
    if (s != ObjReadStatus::Read) return nullptr;
    return mesh;
}

void BodyController::hold(const QByteArray &file, std::shared_ptr<const ObjMesh> mesh)
{
    heldFile = file;
    held = std::move(mesh);
    // The old shape describes the previous mesh; resetting it together with shapeDone makes the
    // next shape() call measure the new one.
    heldShape = BodyShape();
    shapeDone = false;
}

std::shared_ptr<const ObjMesh> BodyController::load(const QByteArray &file)
{
    // A failed read passes null on, so the body held before is dropped, not kept.
    hold(file, read(file));
    return held;
}

std::shared_ptr<const ObjMesh> BodyController::meshOf(const QByteArray &file) const
{
    return file == heldFile ? held : nullptr;
}

// The returned reference is to heldShape itself, so a later hold() changes what the caller sees
// through it.
const BodyShape &BodyController::shape()
{
    if (!shapeDone && held) heldShape = bodyShapeFromMesh(*held);
    shapeDone = true;
    return heldShape;
}

} // namespace kvelta
