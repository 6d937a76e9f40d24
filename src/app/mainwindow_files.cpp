// SPDX-License-Identifier: GPL-3.0-or-later
// The file actions (a new body or texture, the image and trace exports) and the appearance
// actions (line width, background colour): what the File and Settings menus do apart from the
// presets.
#include "mainwindow.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>

#include "atomicsave.h"
#include "bodyshape.h"
#include "exportpath.h"
#include "glwidget.h"
#include "objreader.h"
#include "ui_mainwindow.h"

namespace {

// Widest image the export offers: a square of 20000 pixels is 1.6 GB of RGBA, about the most an
// off-screen render can be asked for.
const int kMaxExportSidePx = 20000;

} // namespace

void MainWindow::replaceView(const QString &kind, const QString &path, const char *disambiguation)
{
    ui->verticalLayout_2->removeWidget(glWidget);
    delete glWidget;
    glWidget = new GLWidget(objectFile.constData(), textureFile);
    for (const QByteArray &mesh : missingMeshes) glWidget->missingReported(mesh);
    ui->verticalLayout_2->addWidget(glWidget);
    connect(glWidget, &GLWidget::integrationUnstable, this, &MainWindow::stopUnstable);
    connect(glWidget, &GLWidget::motionHeldStill, this, &MainWindow::stopHeldStill);
    applyAppearance();
    LoadValues();
    const QString loaded = qstrcmp(disambiguation, "texture") == 0 ? tr(" loaded", "texture") : tr(" loaded", "object");
    messageLabel->setText(QLatin1String("<small>") + kind + path + loaded + QLatin1String("</small>"));
}

void MainWindow::on_actionLoad_triangulated_OBJ_triggered()
{
    stopBeforeLoad();
    const QString path = askOpenFile(QStringLiteral("mesh"), tr("Open triangulated OBJ"), QDir::currentPath(),
                                     tr("3D Objects *.obj (*.obj);;All files (*.*)"));
    if (path.isEmpty()) return;
    // A device or a pipe would be read forever (or wait for a writer); the view stays as it is.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        warn(tr("Can't open ") + path);
        return;
    }
    // Read once before the view is replaced: a file that cannot be read, or that has no
    // triangle (empty, text, random bytes), is no body, and the current body stays.
    const QByteArray file = path.toUtf8();
    // With the moments from the shape on, the mesh read here gives them too; it is let go before
    // the new view reads its own, so that a large mesh is held only once.
    kvelta::BodyShape shape;
    bool shapeKnown = false;
    {
        kvelta::ObjMesh mesh;
        mesh.withNormals = false;
        switch (kvelta::loadObjFile(file.constData(), mesh)) {
        case kvelta::ObjReadStatus::CannotOpen: warn(tr("Can't open ") + path); return;
        case kvelta::ObjReadStatus::OutOfMemory: warn(tr("Not enough memory to load ") + path); return;
        case kvelta::ObjReadStatus::Read: break;
        }
        if (mesh.triangleCount() == 0) {
            warn(tr("No triangles in %1").arg(path));
            return;
        }
        if (actionMomentsFromShape->isChecked()) {
            shape = kvelta::bodyShapeFromMesh(mesh);
            shapeKnown = true;
        }
    }
    objectFile = file;
    textureFile = QString();
    replaceView(tr("object "), path, "object");
    applyBodyShape(shapeKnown ? &shape : nullptr);
}

void MainWindow::on_actionLoad_texture_triggered()
{
    stopBeforeLoad();
    const QString path = askOpenFile(
        QStringLiteral("texture"), tr("Select image for texture"), QDir::currentPath(),
        tr("Images (*.bmp *.gif *.jpg *.jpeg *.png *.pbm *.pgm *.ppm *.tiff *.xbm *.xpm);;All files (*.*)"));
    if (path.isEmpty()) return;
    // The view is replaced only for a picture that reads; a pipe or device is not even opened.
    // A file that opens but holds no picture the toolkit reads is named for what it is.
    if (!QFileInfo(path).isFile() || !QFile(path).open(QIODevice::ReadOnly)) {
        warn(tr("Can't open ") + path);
        return;
    }
    if (QImage(path).isNull()) {
        warn(tr("Not an image: ") + path);
        return;
    }
    objectFile = QByteArray();
    textureFile = path;
    replaceView(tr("texture "), path, "texture");
}

void MainWindow::on_actionExport_as_image_triggered()
{
    bool ok = false;
    const int w = dialogs->getInt(this, tr("Export options"), tr("Width in pixels:"), glWidget->width(), 1,
                                  kMaxExportSidePx, 10, &ok);
    if (!ok) return;
    const QImage image = glWidget->renderImage(w, w);
    if (image.isNull() || image.width() != w || image.height() != w) {
        warn(tr("Can't render an image of %1 × %1 pixels: not enough memory or beyond the graphics driver's limits.")
                 .arg(w));
        return;
    }
    QString path =
        askSaveFile(this, QStringLiteral("image"), tr("Export as image"), homePath, tr("Images *.png (*.png)"));
    if (path.isEmpty()) return;
    if (!kvelta::mayReplace(this, path, kvelta::withExtension(path, QStringLiteral("png")))) return;
    path = kvelta::withExtension(path, QStringLiteral("png"));
    if (!kvelta::saveAtomically(path, [&image](QIODevice &file) { return image.save(&file, "PNG"); }))
        warn(tr("Can't write to ") + path);
    else
        sayWritten(path);
}

void MainWindow::on_actionExport_lines_as_OBJ_triggered()
{
    if (!glWidget->drawLines) {
        warn(tr("Nothing to export"));
        return;
    }
    if (!glWidget->drawX && !glWidget->drawY && !glWidget->drawZ) return;
    QString path = askSaveFile(this, QStringLiteral("lines"), tr("Export lines as OBJ"), homePath,
                               tr("3D Objects *.obj (*.obj);;All files (*.*)"));
    if (path.isEmpty()) return;
    if (!kvelta::mayReplace(this, path, kvelta::withExtension(path, QStringLiteral("obj")))) return;
    path = kvelta::withExtension(path, QStringLiteral("obj"));
    if (glWidget->saveLineToOBJ(path)) sayWritten(path);
}

QString MainWindow::askOpenFile(const QString &kind, const QString &caption, const QString &fallback,
                                const QString &filter)
{
    const QString path = dialogs->openFileName(this, caption, lastFolders.value(kind, fallback), filter);
    if (!path.isEmpty()) lastFolders.insert(kind, QFileInfo(path).absolutePath());
    return path;
}

QString MainWindow::askSaveFile(QWidget *parent, const QString &kind, const QString &caption, const QString &fallback,
                                const QString &filter)
{
    const QString path = dialogs->saveFileName(parent, caption, lastFolders.value(kind, fallback), filter);
    if (!path.isEmpty()) lastFolders.insert(kind, QFileInfo(path).absolutePath());
    return path;
}

void MainWindow::sayWritten(const QString &path)
{
    messageLabel->setText(QLatin1String("<small>") + tr("Written: %1").arg(path).toHtmlEscaped()
                          + QLatin1String("</small>"));
}

void MainWindow::on_actionLine_width_triggered()
{
    GLfloat range[2] = {1.0f, 1.0f};
    if (glWidget->isValid()) {
        glWidget->makeCurrent();
        glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    }
    bool ok = false;
    const double w =
        dialogs->getDouble(this, tr("Line width"), tr("Pixels:"), glWidget->lineWidth, 1, qMax(1.0f, range[1]), 0, &ok);
    if (!ok) return;
    lineWidth = float(w);
    glWidget->lineWidth = float(w);
    glWidget->changeLineWidth();
    // Shown at once, also while the motion stands still.
    glWidget->updateGL();
    SaveSettings();
}

void MainWindow::on_actionBackground_color_triggered()
{
    const QColor c = dialogs->getColor(glWidget->backgroundColor, this);
    if (!c.isValid()) return;
    backgroundColor = c;
    glWidget->backgroundColor = c;
    glWidget->changeBackgroundColor();
    glWidget->updateGL();
    SaveSettings();
}
