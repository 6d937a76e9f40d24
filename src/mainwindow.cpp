/*
 * Connects the controls of the main window to a rotating-body simulation that lives in glWidget.
 * Slots copy panel values straight into that widget's public fields, and a one-second timer reads
 * its frame count and angular velocity back for the status bar and corrects its time step. Loading
 * an object or texture replaces the whole widget, so colour, line width and file names are also
 * kept in the window and handed to each new one. Questions to the user go through a replaceable
 * Dialogs object, whose cancel results the actions test before changing anything else.
 */
#include "mainwindow.h"

#include <QColorDialog>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>

#include <new>

#include "about.h"
#include "glwidget.h"
#include "settingsfile.h"
#include "ui_mainwindow.h"

namespace {

// Looks of the push button, separate from glWidget->runState and the timers; whoever changes one
// has to bring the other in line.
enum RunLook { Ready, Running, Paused };

// An export path gets the extension unless its last three characters already are it, in any case.
QString withExtension(const QString &path, const QString &ext)
{
    // ext must be three lower-case letters without a dot, or the comparison can't match. With
    // "png", "shot.PNG" stays as it is and "shot.jpg" becomes "shot.jpg.png".
    if (path.right(3).toLower() != ext) return path + QLatin1Char('.') + ext;
    return path;
}

} // namespace

// ---- dialogs ----------------------------------------------------------------

QString MainWindow::Dialogs::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter)
{
    // An empty string means the user cancelled; callers stop on it.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString MainWindow::Dialogs::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

int MainWindow::Dialogs::getInt(QWidget *parent, const QString &title, const QString &label, int value,
                                int min, int max, int step, bool *ok)
{
    // On cancel ok becomes false and the returned number must not be used.
    return QInputDialog::getInt(parent, title, label, value, min, max, step, ok);
}

double MainWindow::Dialogs::getDouble(QWidget *parent, const QString &title, const QString &label,
                                      double value, double min, double max, int decimals, bool *ok)
{
    return QInputDialog::getDouble(parent, title, label, value, min, max, decimals, ok);
}

QColor MainWindow::Dialogs::getColor(const QColor &initial, QWidget *parent)
{
    // Cancelling gives an invalid colour, which is how callers tell it from a choice.
    return QColorDialog::getColor(initial, parent);
}

void MainWindow::setDialogs(Dialogs *d)
{
    // The window owns the dialogs object: the old one is deleted here, the last one in the
    // destructor. Passing null brings back the standard dialogs, so the pointer can be used
    // without a test.
    delete dialogs;
    dialogs = d ? d : new Dialogs;
}

// ---- construction -------------------------------------------------------------

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags()),
      glWidget(nullptr),
      settingsWx(nullptr), settingsWy(nullptr), settingsWz(nullptr),
      settingsIx(nullptr), settingsIy(nullptr), settingsIz(nullptr),
      settingsSpeed(nullptr), settingsIterPerFrame(nullptr),
      dialogs(new Dialogs)
{
    ui = new Ui_MainWindowClass;
    // Starting values, assigned before ReadSettings() runs so that whatever it reads takes
    // precedence.
    backgroundColor = QColor(Qt::black);
    lineWidth = 1.0f;
    objectFile = QByteArray("cylinder.obj");
    textureFile = QString();

    settingsDir = QDir(QDir::homePath());
    homePath = QDir::homePath();
    userSettingsFile = homePath + QDir::separator() + QLatin1String(".kvelta") + QDir::separator()
                       + QLatin1String("user.ini");
    // The user's own file wins if it exists; otherwise default.ini is looked up relative to the
    // working directory.
    settingsFile = QFile::exists(userSettingsFile) ? userSettingsFile : QStringLiteral("default.ini");

    lastSetting = -1;
    emptyTable();

    // Also connects the on_<object>_<signal> slots by name, so from here on a change in the panel
    // can reach them.
    ui->setupUi(this);

    // The font tag is left open on purpose: the closing tag is added after the number, which
    // colours name and value alike.
    omegaXText = QStringLiteral("<font color=red>&omega;<sub>X</sub>");
    omegaYText = QStringLiteral("<font color=green>&omega;<sub>Y</sub>");
    omegaZText = QStringLiteral("<font color=blue>&omega;<sub>Z</sub>");

    // Has to come before the view is built, since the constructor takes the object and texture
    // names.
    ReadSettings(settingsFile);

    // Must exist before fillSelector() changes the panel: the value slots write through glWidget
    // without testing it for null.
    glWidget = new GLWidget(objectFile.constData(), textureFile);
    ui->verticalLayout_2->addWidget(glWidget);

    setRunLook(Ready);

    auto makeField = [this](const QString &text) {
        QLabel *l = new QLabel(text, this);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return l;
    };
    messageLabel = makeField(QString());
    fpsLabel = makeField(QStringLiteral("<b>FPS</b>"));
    omegaXLabel = makeField(omegaXText + QLatin1String("</font>"));
    omegaYLabel = makeField(omegaYText + QLatin1String("</font>"));
    omegaZLabel = makeField(omegaZText + QLatin1String("</font>"));
    // The last argument is the stretch: the message gets twice the share of each omega field, and
    // the FPS field just the room it needs.
    statusBar()->addPermanentWidget(messageLabel, 2);
    statusBar()->addPermanentWidget(fpsLabel, 0);
    statusBar()->addPermanentWidget(omegaXLabel, 1);
    statusBar()->addPermanentWidget(omegaYLabel, 1);
    statusBar()->addPermanentWidget(omegaZLabel, 1);

    // Filling the selector makes its first entry current, which loads preset 0 into the panel.
    fillSelector();

    // A control that already held the preset's value emits no signal, so the whole panel is copied
    // once explicitly.
    LoadValues();

    glWidget->backgroundColor = backgroundColor;
    glWidget->changeBackgroundColor();
    glWidget->lineWidth = lineWidth;
    glWidget->changeLineWidth();

    // Has no parent and is therefore deleted in the destructor. It stays idle until the simulation
    // is started.
    statusTimer = new QTimer;
    connect(statusTimer, &QTimer::timeout, this, &MainWindow::statusbarFPSupdate);
}

MainWindow::~MainWindow()
{
    // Frees just the structure of pointers. The widgets themselves, glWidget included, are
    // children of the window and go with the base class.
    delete ui;
    delete statusTimer;
    delete dialogs;
    releaseTable();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Arrives when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange) ui->retranslateUi(this);
}

void MainWindow::warn(const QString &text)
{
    QMessageBox::warning(nullptr, tr("Warning"), text);
}

// ---- panel -> simulation ------------------------------------------------------

void MainWindow::LoadValues()
{
    // Reads the panel as a whole and restarts the motion from it: the integrated angular velocity
    // is overwritten, which is why the speed slot avoids this method.
    const double ix = ui->Ix->value(), iy = ui->Iy->value(), iz = ui->Iz->value();
    const double wx = ui->WX->value(), wy = ui->WY->value(), wz = ui->WZ->value();
    const double s = ui->speed->value();
    const double iter = ui->iterPerFrame->value();

    glWidget->Ix = ix;
    glWidget->Iy = iy;
    glWidget->Iz = iz;
    // The arguments turn cyclically, as in Euler's equations: the two other moments first, the
    // axis's own last. Keep the order of the first two the same in all three calls.
    glWidget->kx = GLWidget::eulerCoefficient(iz, iy, ix);
    glWidget->ky = GLWidget::eulerCoefficient(ix, iz, iy);
    glWidget->kz = GLWidget::eulerCoefficient(iy, ix, iz);
    // The stored angular velocity already includes the speed: 2 in the panel at speed 3 gives 6.
    // The WX, WY, WZ and speed slots rely on this.
    glWidget->omegaX = wx * s;
    glWidget->omegaY = wy * s;
    glWidget->omegaZ = wz * s;
    glWidget->speed = s;
    // Smallest of the three moments in two steps: for 3, 2, 1 m is 2, then Imin is 1.
    const double m = (iy > ix) ? ix : iy;
    glWidget->Imin = (iz > m) ? m : iz;
    glWidget->drawEllipsoid = ui->Ell->isChecked();
    glWidget->drawLines = ui->Draw->isChecked();
    glWidget->drawX = ui->xb->isChecked();
    glWidget->drawY = ui->yb->isChecked();
    glWidget->drawZ = ui->zb->isChecked();
    // The control works in doubles; the fraction is cut off, so 2.9 gives 2.
    glWidget->iterPerFrame = int(iter);
    glWidget->updateGL();
}

void MainWindow::on_Ix_valueChanged(double Lx)
{
    // One moment enters several coefficients and Imin, so LoadValues() recomputes them together.
    // This also restarts the rotation from the panel's values.
    glWidget->Ix = Lx;
    LoadValues();
}

void MainWindow::on_Iy_valueChanged(double Ly)
{
    glWidget->Iy = Ly;
    LoadValues();
}

void MainWindow::on_Iz_valueChanged(double Lz)
{
    glWidget->Iz = Lz;
    LoadValues();
}

void MainWindow::on_WX_valueChanged(double WX)
{
    // Restarts this axis alone; the other two keep the velocity they have reached.
    glWidget->omegaX = glWidget->speed * WX;
}

void MainWindow::on_WY_valueChanged(double WY)
{
    glWidget->omegaY = glWidget->speed * WY;
}

void MainWindow::on_WZ_valueChanged(double WZ)
{
    glWidget->omegaZ = glWidget->speed * WZ;
}

void MainWindow::on_speed_valueChanged(double speed)
{
    // Needed for the ratio, so the new speed is stored last. With omegaX at 6 and speed going from
    // 3 to 1.5, omegaX becomes 6 * 1.5 / 3 = 3.
    const double old = glWidget->speed;
    if (old != 0) {
        // Rescale the integrated motion rather than restart it.
        glWidget->omegaX = glWidget->omegaX * speed / old;
        glWidget->omegaY = glWidget->omegaY * speed / old;
        glWidget->omegaZ = glWidget->omegaZ * speed / old;
    } else {
        // At speed 0 the angular velocity carries nothing: start again from the panel.
        glWidget->omegaX = ui->WX->value() * speed;
        glWidget->omegaY = ui->WY->value() * speed;
        glWidget->omegaZ = ui->WZ->value() * speed;
    }
    glWidget->speed = speed;
}

void MainWindow::on_iterPerFrame_valueChanged(double iterPerFrame)
{
    glWidget->iterPerFrame = int(iterPerFrame);
}

void MainWindow::on_Ell_toggled(bool checked)
{
    glWidget->drawEllipsoid = checked;
    glWidget->updateGL();
}

void MainWindow::on_Draw_toggled(bool checked)
{
    glWidget->drawLines = checked;
    // The flag is cleared first and the repaint comes last, so the redraw already runs with the
    // lines off. The three axis slots keep the same order.
    if (!checked) glWidget->freeMemoryOfDrawLines();
    glWidget->updateGL();
}

void MainWindow::on_xb_toggled(bool checked)
{
    glWidget->drawX = checked;
    if (!checked) glWidget->freeMemoryOfDrawXLines();
    glWidget->updateGL();
}

void MainWindow::on_yb_toggled(bool checked)
{
    glWidget->drawY = checked;
    if (!checked) glWidget->freeMemoryOfDrawYLines();
    glWidget->updateGL();
}

void MainWindow::on_zb_toggled(bool checked)
{
    glWidget->drawZ = checked;
    if (!checked) glWidget->freeMemoryOfDrawZLines();
    glWidget->updateGL();
}

void MainWindow::on_actionE_xit_triggered()
{
    window()->close();
}

// ---- run control ----------------------------------------------------------------

void MainWindow::setRunLook(int look)
{
    // Changes the button alone. Its text names what the next click will do, not the present state.
    switch (look) {
    case Ready:
        ui->pushButton->setStyleSheet(QStringLiteral("* { background-color: rgb(170,255,127) }"));
        ui->pushButton->setText(tr("Start"));
        break;
    case Running:
        ui->pushButton->setStyleSheet(QStringLiteral("* { background-color: rgb(255,170,127) }"));
        ui->pushButton->setText(tr("Stop"));
        break;
    case Paused:
        ui->pushButton->setStyleSheet(QStringLiteral("* { background-color: rgb(212,212,127) }"));
        ui->pushButton->setText(tr("Resume"));
        break;
    }
}

void MainWindow::on_pushButton_clicked()
{
    // State 1 is a pause. The status timer was left running through it, so resuming restarts just
    // the animation and keeps the motion reached so far.
    if (glWidget->runState == 1) {
        glWidget->animate();
        glWidget->runState = 0;
        setRunLook(Running);
    } else if (glWidget->timer->isActive()) {
        // Stopping ends the status updates too, and the next click starts afresh from the panel.
        statusTimer->stop();
        glWidget->pause();
        setRunLook(Ready);
    } else {
        // Comes before animate() so that the first step already uses the panel's values.
        LoadValues();
        glWidget->animate();
        // The interval must stay at one second: the tick treats its frame count as frames per
        // second.
        statusTimer->start(1000);
        setRunLook(Running);
        messageLabel->setText(QString());
    }
}

void MainWindow::statusbarFPSupdate()
{
    // During a pause the timer goes on ticking, but it just shows the paused look; labels, frame
    // count and time step stay untouched.
    if (glWidget->runState == 1) {
        setRunLook(Paused);
        return;
    }
    // Read and cleared together, so that each tick counts the frames since the one before.
    const int n = glWidget->frameCount;
    glWidget->frameCount = 0;
    // The new step is three parts old and one part measured, which damps jumps in the frame rate.
    // From 0.02 with 40 frames it becomes (0.06 + 0.025) / 4 = 0.02125.
    const double previous = glWidget->timeStep;
    fpsLabel->setText(QLatin1String("<b>FPS: ") + QString::number(n) + QLatin1String("</b>"));
    omegaXLabel->setText(omegaXText + QLatin1String(" = ") + QString::number(glWidget->omegaX, 'g', 6)
                         + QLatin1String("</font>"));
    omegaYLabel->setText(omegaYText + QLatin1String(" = ") + QString::number(glWidget->omegaY, 'g', 6)
                         + QLatin1String("</font>"));
    omegaZLabel->setText(omegaZText + QLatin1String(" = ") + QString::number(glWidget->omegaZ, 'g', 6)
                         + QLatin1String("</font>"));
    // A second without a tick measures nothing: keep the step rather than divide by zero.
    if (n > 0) glWidget->timeStep = (3.0 * previous + 1.0 / n) * 0.25;
    // State 2 lasts until the next tick, which turns it back to 0 and restores the running look.
    if (glWidget->runState == 2) {
        glWidget->runState = 0;
        setRunLook(Running);
    }
}

// ---- file and appearance actions ----------------------------------------------

void MainWindow::stopBeforeLoad()
{
    // Covers both a running and a paused simulation; when neither holds there is nothing to undo.
    if (statusTimer->isActive() || glWidget->runState == 1) {
        glWidget->pause();
        glWidget->runState = 0;
        setRunLook(Ready);
        statusTimer->stop();
    }
}

void MainWindow::replaceView(const QString &kind, const QString &path, const char *disambiguation)
{
    // Callers set objectFile and textureFile first, as the new view is built from them. Pointers
    // to the old view are invalid after this.
    ui->verticalLayout_2->removeWidget(glWidget);
    delete glWidget;
    glWidget = new GLWidget(objectFile.constData(), textureFile);
    ui->verticalLayout_2->addWidget(glWidget);
    // A new view knows nothing of the user's choices, so appearance and then the panel's values
    // are handed over again.
    glWidget->backgroundColor = backgroundColor;
    glWidget->changeBackgroundColor();
    glWidget->lineWidth = lineWidth;
    glWidget->changeLineWidth();
    LoadValues();
    // Both texts are written out because the translation tools collect literal strings, not a
    // variable disambiguation. Anything other than "texture" takes the object's wording.
    const QString loaded = qstrcmp(disambiguation, "texture") == 0 ? tr(" loaded", "texture")
                                                                    : tr(" loaded", "object");
    messageLabel->setText(QLatin1String("<small>") + kind + path + loaded + QLatin1String("</small>"));
}

void MainWindow::on_actionLoad_triangulated_OBJ_triggered()
{
    // Runs before the dialog opens, so cancelling keeps the present view but leaves it stopped.
    stopBeforeLoad();
    const QString path = dialogs->openFileName(this, tr("Open triangulated OBJ"), QDir::currentPath(),
                                               tr("3D Objects *.obj (*.obj);;All files (*.*)"));
    if (path.isEmpty()) return;
    objectFile = path.toUtf8();
    // Object and texture exclude each other: choosing one clears the name of the other.
    textureFile = QString();
    replaceView(tr("object "), path, "object");
}

void MainWindow::on_actionLoad_texture_triggered()
{
    stopBeforeLoad();
    const QString path = dialogs->openFileName(
        this, tr("Select image for texture"), QDir::currentPath(),
        tr("Images (*.bmp *.gif *.jpg *.jpeg *.png *.pbm *.pgm *.ppm *.tiff *.xbm *.xpm);;All files (*.*)"));
    if (path.isEmpty()) return;
    objectFile = QByteArray();
    textureFile = path;
    replaceView(tr("texture "), path, "texture");
}

void MainWindow::on_actionExport_as_image_triggered()
{
    bool ok = false;
    const int w = dialogs->getInt(this, tr("Export options"), tr("Width in pixels:"), glWidget->width(), 1,
                                  20000, 10, &ok);
    if (!ok) return;
    // Rendered before a file name is asked for, so a size that can't be made is reported early.
    // The picture is square, w by w.
    const QImage image = glWidget->renderImage(w, w);
    // A picture of another size counts as a failure too, not just a null one.
    if (image.isNull() || image.width() != w || image.height() != w) {
        warn(tr("Can't render an image of %1 × %1 pixels: not enough memory or beyond the graphics driver's limits.")
                 .arg(w));
        return;
    }
    QString path = dialogs->saveFileName(this, tr("Export as image"), homePath, tr("Images *.png (*.png)"));
    if (path.isEmpty()) return;
    path = withExtension(path, QStringLiteral("png"));
    // The format is given explicitly and doesn't depend on the file name.
    if (!image.save(path, "PNG")) warn(tr("Can't write to ") + path);
}

void MainWindow::on_actionExport_lines_as_OBJ_triggered()
{
    if (!glWidget->drawLines) {
        warn(tr("Nothing to export"));
        return;
    }
    if (!glWidget->drawX && !glWidget->drawY && !glWidget->drawZ) return;
    QString path = dialogs->saveFileName(this, tr("Export lines as OBJ"), homePath,
                                         tr("3D Objects *.obj (*.obj);;All files (*.*)"));
    if (path.isEmpty()) return;
    path = withExtension(path, QStringLiteral("obj"));
    glWidget->saveLineToOBJ(path);
}

void MainWindow::on_actionLine_width_triggered()
{
    // Without a valid context the driver can't be asked, and the range stays at a single width of
    // 1.
    GLfloat range[2] = {1.0f, 1.0f};
    if (glWidget->isValid()) {
        // glGetFloatv() answers for the current context, so the view's own must be made current
        // first.
        glWidget->makeCurrent();
        glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    }
    bool ok = false;
    // Zero decimals allow whole pixels only, and qMax() keeps the upper limit from falling below
    // the lower one.
    const double w = dialogs->getDouble(this, tr("Line width"), tr("Pixels:"), glWidget->lineWidth, 1,
                                        qMax(1.0f, range[1]), 0, &ok);
    if (!ok) return;
    // The window's copy outlives the view and is what replaceView() applies to the next one.
    lineWidth = float(w);
    glWidget->lineWidth = float(w);
    glWidget->changeLineWidth();
    SaveSettings();
}

void MainWindow::on_actionBackground_color_triggered()
{
    const QColor c = dialogs->getColor(glWidget->backgroundColor, this);
    // A cancelled dialog leaves colour and settings as they were.
    if (!c.isValid()) return;
    backgroundColor = c;
    glWidget->backgroundColor = c;
    glWidget->changeBackgroundColor();
    SaveSettings();
}

void MainWindow::on_action_Info_triggered()
{
    about *dialog = new about();
    // The dialog has no parent and nobody keeps its pointer; closing it frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint p = pos();
    // Centres the dialog on the window: at x 100, 800 wide, a dialog of 300 goes to 100 + 400 -
    // 150 = 350.
    dialog->move(int(p.x() + 0.5 * width() - 0.5 * dialog->width()),
                 int(p.y() + 0.5 * height() - 0.5 * dialog->height()));
    // Returns at once, so the main window stays usable while the dialog is open.
    dialog->show();
}
