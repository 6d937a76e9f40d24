// SPDX-License-Identifier: GPL-3.0-or-later
// The file actions (a new body or texture; the exports are handed to exportcontroller.cpp) and the appearance
// actions (line width, background colour): what the File and Settings menus do apart from the
// presets.
#include "mainwindow.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>

#include "atomicsave.h"
#include "bodyshape.h"
#include "exportcontroller.h"
#include "exportpath.h"
#include "glwidget.h"
#include "objreader.h"
#include "ui_mainwindow.h"

void MainWindow::replaceView(const QString &kind, const QString &path, const char *disambiguation)
{
    ui->verticalLayout_2->removeWidget(glWidget);
    delete glWidget;
    glWidget = new GLWidget(objectFile.constData(), textureFile);
    if (!objectFile.isEmpty()) glWidget->setBodyMesh(bodyController.meshOf(objectFile));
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
    // Read before the view is replaced: a file that cannot be read, or that has no triangle
    // (empty, text, random bytes), is no body, and the current body stays. What is read here is
    // what the view draws and what the moments come from.
    const QByteArray file = path.toUtf8();
    kvelta::ObjReadStatus status = kvelta::ObjReadStatus::CannotOpen;
    std::shared_ptr<const kvelta::ObjMesh> mesh = kvelta::BodyController::read(file, &status);
    switch (status) {
    case kvelta::ObjReadStatus::CannotOpen: warn(tr("Can't open ") + path); return;
    case kvelta::ObjReadStatus::OutOfMemory: warn(tr("Not enough memory to load ") + path); return;
    case kvelta::ObjReadStatus::Read: break;
    }
    if (mesh->triangleCount() == 0) {
        warn(tr("No triangles in %1").arg(path));
        return;
    }
    bodyController.hold(file, std::move(mesh));
    objectFile = file;
    textureFile = QString();
    replaceView(tr("object "), path, "object");
    applyBodyShape();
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
    bodyController.forget();
    textureFile = path;
    replaceView(tr("texture "), path, "texture");
}

void MainWindow::on_actionExport_as_image_triggered()
{
    exports->exportImage();
}

void MainWindow::on_actionExport_lines_as_OBJ_triggered()
{
    exports->exportLines();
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
