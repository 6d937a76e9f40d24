// SPDX-License-Identifier: GPL-3.0-or-later
// The body the window shows: its mesh read from the file once per load and handed both to the
// view, which draws it, and to the mass properties, which give the panel its moments. Neither
// reads the file again; turning the moments from the shape on or off uses the mesh held here.
#pragma once

#include <QByteArray>

#include <memory>

#include "bodyshape.h"
#include "objreader.h"

namespace kvelta {

class BodyController
{
public:
    // Reads the mesh at file (UTF-8 bytes, as the view names it) without touching the body held:
    // a file that turns out to be no body leaves the shown one as it was. Null unless read.
    static std::shared_ptr<const ObjMesh> read(const QByteArray &file, ObjReadStatus *status = nullptr);

    // The body is now this mesh, read from file; a null mesh lets the view read the file itself
    // (and report it when it cannot).
    void hold(const QByteArray &file, std::shared_ptr<const ObjMesh> mesh);
    // Reads file afresh and holds what was read (null when it could not be).
    std::shared_ptr<const ObjMesh> load(const QByteArray &file);
    // No mesh body (a textured sphere is shown).
    void forget() { hold(QByteArray(), nullptr); }

    // The mesh held for file: the held one when it is that file's, else null.
    std::shared_ptr<const ObjMesh> meshOf(const QByteArray &file) const;
    // The held mesh's shape, worked out once per mesh; not read (read == false) without a mesh.
    const BodyShape &shape();

private:
    QByteArray heldFile;
    std::shared_ptr<const ObjMesh> held;
    BodyShape heldShape;
    bool shapeDone = false;
};

} // namespace kvelta
