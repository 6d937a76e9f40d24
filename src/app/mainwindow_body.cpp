// SPDX-License-Identifier: GPL-3.0-or-later
// The body's own moments: "Moments from the body's shape" in the File menu, and the bodies that
// presets name. With the action on, a mesh loaded by the user or by a preset is moved so that its
// centre of mass is at the origin and its principal axes lie along X, Y and Z, scaled to the size
// of the default body, and the panel gets its principal moments over the smallest. A mesh that is
// no closed surface keeps the typed moments and is only centred and scaled to the view by its
// bounding box; the status bar says why.
#include "mainwindow.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>

#include "bodyshape.h"
#include "datafiles.h"
#include "glwidget.h"
#include "ui_mainwindow.h"

void MainWindow::setupBodyActions()
{
    actionMomentsFromShape = new QAction(this);
    actionMomentsFromShape->setObjectName(QStringLiteral("actionMomentsFromShape"));
    actionMomentsFromShape->setCheckable(true);
    actionMomentsFromShape->setChecked(true);
    // Next to the body loading, which it acts on.
    ui->menu_File->insertAction(ui->actionLoad_texture, actionMomentsFromShape);
    retranslateBodyActions();
    connect(actionMomentsFromShape, &QAction::toggled, this, &MainWindow::momentsFromShapeToggled);
}

void MainWindow::retranslateBodyActions()
{
    actionMomentsFromShape->setText(tr("Moments from the body's shape"));
}

void MainWindow::momentsFromShapeToggled(bool)
{
    SaveSettings();
    // The mesh shown now is shown again, on its principal axes or as stored.
    if (objectFile.isEmpty()) return;
    stopBeforeLoad();
    replaceView(tr("object "), QString::fromUtf8(objectFile), "object");
    applyBodyShape();
}

void MainWindow::applyBodyShape()
{
    messageLabel->setToolTip(QString());
    if (!actionMomentsFromShape->isChecked() || objectFile.isEmpty()) return;
    // A file that cannot be read, the view reports itself.
    if (!bodyController.meshOf(objectFile)) return;
    const kvelta::BodyShape shape = bodyController.shape();

    QString note;
    if (shape.ok() || shape.boxFitted) {
        std::copy(shape.transform, shape.transform + 16, glWidget->meshTransform);
        // A view already on screen builds its lists again; a new one builds them when first shown.
        if (glWidget->isValid()) {
            glWidget->makeCurrent();
            glWidget->initializeGL();
            glWidget->doneCurrent();
        }
    }
    if (!shape.ok()) {
        note = tr(". Moments not from the shape: %1").arg(kvelta::meshFaultText(shape.fault));
        if (shape.boxFitted) note += tr("; the typed moments stay, the mesh is centred and scaled to the view");
    } else {
        const QString summary = kvelta::bodyShapeSummary(shape);
        glWidget->setToolTip(summary);
        messageLabel->setToolTip(summary);
        // All three at once, then the motion restarts as after a typed moment: one at a time,
        // the panel would pass through moments that no body has.
        {
            const QSignalBlocker bx(ui->Ix), by(ui->Iy), bz(ui->Iz);
            ui->Ix->setValue(shape.panelMoments[0]);
            ui->Iy->setValue(shape.panelMoments[1]);
            ui->Iz->setValue(shape.panelMoments[2]);
        }
        LoadValues();
        note = tr("; moments from its shape");
        if (shape.body.turned) note += tr("; it was wound inside out and has been turned");
    }
    QString text = messageLabel->text();
    const int end = text.lastIndexOf(QLatin1String("</small>"));
    text.insert(end < 0 ? text.size() : end, note.toHtmlEscaped());
    messageLabel->setText(text);
}

bool MainWindow::loadPresetBody(const QString &name)
{
    // A name relative to the working folder or the installed data folder, as the data files are.
    const QString path = kvelta::findDataFile(name);
    if (QDir::isAbsolutePath(name) || !QFileInfo(path).isFile()) {
        warn(tr("Can't open ") + name);
        return false;
    }
    stopBeforeLoad();
    objectFile = path.toUtf8();
    textureFile = QString();
    bodyController.load(objectFile);
    replaceView(tr("object "), path, "object");
    applyBodyShape();
    return true;
}
