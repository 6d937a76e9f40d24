// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QHelpEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <cmath>

#include "about.h"
#include "datafiles.h"
#include "exportcontroller.h"
#include "glwidget.h"
#include "rigidbody.h"
#include "settingsfile.h"
#include "ui_mainwindow.h"

namespace {

enum RunLook { Ready, Running, Paused };

// The status bar is refreshed once a second, so the ticks it counts are the frame rate and their
// inverse is the real time per tick, which the simulated time per tick follows.
const int kStatusPeriodMs = 1000;
const double kStatusPeriodSeconds = kStatusPeriodMs / 1000.0;

// The label's message as a document in the label's font, laid out on one line as the label shows it.
void setUpMessage(QTextDocument &doc, const QLabel &label)
{
    doc.setDefaultFont(label.font());
    doc.setDocumentMargin(0);
    if (Qt::mightBeRichText(label.text()))
        doc.setHtml(label.text());
    else
        doc.setPlainText(label.text());
}

// The message's first `keep` characters and an ellipsis in the format of the last one kept.
void cutMessage(QTextDocument &doc, int keep)
{
    QTextCursor cursor(&doc);
    cursor.setPosition(keep);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(QString(QChar(0x2026)));
}

} // namespace

// ---- the status message ---------------------------------------------------------

QSize StatusMessageLabel::sizeHint() const
{
    // One line of the field's font whatever the message, so that the bar keeps its height too;
    // the width is what the status bar's stretch gives it.
    const int edges = 2 * (frameWidth() + margin());
    return QSize(edges + 4 * fontMetrics().averageCharWidth(), edges + fontMetrics().height());
}

QSize StatusMessageLabel::minimumSizeHint() const
{
    return sizeHint();
}

QRect StatusMessageLabel::textRect() const
{
    const int m = margin();
    // A framed label indents its text by half an x, as QLabel does.
    const int in = indent() >= 0      ? indent()
                   : frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                      : 0;
    return contentsRect().adjusted(m + in, m, -m, -m);
}

bool StatusMessageLabel::showsWhole() const
{
    if (text().isEmpty()) return true;
    QTextDocument doc;
    setUpMessage(doc, *this);
    return std::ceil(doc.idealWidth()) <= textRect().width();
}

void StatusMessageLabel::paintEvent(QPaintEvent *event)
{
    if (showsWhole()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event); // the frame, without the text

    // The most characters that fit with the ellipsis after them.
    const QRect room = textRect();
    QTextDocument doc;
    setUpMessage(doc, *this);
    int fits = 0, fails = doc.characterCount() - 1;
    while (fails - fits > 1) {
        const int keep = (fits + fails) / 2;
        QTextDocument trial;
        setUpMessage(trial, *this);
        cutMessage(trial, keep);
        (std::ceil(trial.idealWidth()) <= room.width() ? fits : fails) = keep;
    }
    cutMessage(doc, fits);

    QPainter painter(this);
    painter.setClipRect(room);
    painter.translate(room.left(), room.top() + (room.height() - doc.size().height()) / 2);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    doc.documentLayout()->draw(&painter, context);
}

bool StatusMessageLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !showsWhole()) {
        QTextDocument doc;
        setUpMessage(doc, *this);
        QString tip = doc.toPlainText();
        if (!toolTip().isEmpty()) tip += QLatin1String("\n\n") + toolTip();
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
        return true;
    }
    return QLabel::event(event);
}

// ---- dialogs ----------------------------------------------------------------

QString MainWindow::Dialogs::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString MainWindow::Dialogs::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                          const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

namespace {

// The toolkit sizes an input dialog by its field alone, so that a window manager cuts a longer
// title ("Export options"); the dialog is made wide enough for the title and the title bar's buttons.
// Its layout sets the dialog's own limits, so the width is asked of the label, which spans it.
void fitTitle(QInputDialog &dialog)
{
    const int titleBarButtons = 160;
    if (QLabel *label = dialog.findChild<QLabel *>())
        label->setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + titleBarButtons);
}

} // namespace

int MainWindow::Dialogs::getInt(QWidget *parent, const QString &title, const QString &label, int value, int min,
                                int max, int step, bool *ok)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setIntRange(min, max);
    dialog.setIntValue(value);
    dialog.setIntStep(step);
    fitTitle(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok) *ok = accepted;
    return accepted ? dialog.intValue() : value;
}

double MainWindow::Dialogs::getDouble(QWidget *parent, const QString &title, const QString &label, double value,
                                      double min, double max, int decimals, bool *ok)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setDoubleDecimals(decimals);
    dialog.setDoubleRange(min, max);
    dialog.setDoubleValue(value);
    fitTitle(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok) *ok = accepted;
    return accepted ? dialog.doubleValue() : value;
}

QColor MainWindow::Dialogs::getColor(const QColor &initial, QWidget *parent)
{
    return QColorDialog::getColor(initial, parent);
}

void MainWindow::setDialogs(Dialogs *d)
{
    delete dialogs;
    dialogs = d ? d : new Dialogs;
}

// ---- construction -------------------------------------------------------------

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags()), glWidget(nullptr), messageLabel(nullptr), menuView(nullptr),
      actionAngular_velocity_plot(nullptr), actionVectors(nullptr), motionRecord(nullptr), plotWindow(nullptr),
      dialogs(new Dialogs)
{
    ui = new Ui_MainWindowClass;
    backgroundColor = QColor(Qt::black);
    lineWidth = 1.0f;
    objectFile = kvelta::findDataFile(QStringLiteral("cylinder.obj")).toUtf8();
    textureFile = QString();

    settingsDir = QDir(QDir::homePath());
    homePath = QDir::homePath();
    userSettingsFile =
        homePath + QDir::separator() + QLatin1String(".kvelta") + QDir::separator() + QLatin1String("user.ini");
    settingsFile =
        QFile::exists(userSettingsFile) ? userSettingsFile : kvelta::findDataFile(QStringLiteral("default.ini"));

    emptyTable();

    ui->setupUi(this);
    setupViewMenu();
    setupBodyActions();
    connect(ui->Settings, QOverload<int>::of(&QComboBox::activated), this, &MainWindow::notePresetWithoutBody);

    omegaXText = QStringLiteral("<font color=red>&omega;<sub>X</sub>");
    omegaYText = QStringLiteral("<font color=green>&omega;<sub>Y</sub>");
    omegaZText = QStringLiteral("<font color=blue>&omega;<sub>Z</sub>");

    // One box for every data file that is missing, rather than one box for each.
    reportMissingDataFiles();
    if (settingsFile == userSettingsFile || QFileInfo(settingsFile).isFile()) ReadSettings(settingsFile);

    glWidget = new GLWidget(objectFile.constData(), textureFile);
    glWidget->setBodyMesh(bodyController.load(objectFile));
    for (const QByteArray &mesh : missingMeshes) glWidget->missingReported(mesh);
    ui->verticalLayout_2->addWidget(glWidget);
    connect(glWidget, &GLWidget::integrationUnstable, this, &MainWindow::stopUnstable);
    connect(glWidget, &GLWidget::motionHeldStill, this, &MainWindow::stopHeldStill);

    setRunLook(Ready);

    auto makeField = [this](const QString &text) {
        QLabel *l = new QLabel(text, this);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return l;
    };
    messageLabel = new StatusMessageLabel(this);
    messageLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    fpsLabel = makeField(QStringLiteral("<b>FPS</b>"));
    omegaXLabel = makeField(omegaXText + QLatin1String("</font>"));
    omegaYLabel = makeField(omegaYText + QLatin1String("</font>"));
    omegaZLabel = makeField(omegaZText + QLatin1String("</font>"));
    statusBar()->addPermanentWidget(messageLabel, 2);
    statusBar()->addPermanentWidget(fpsLabel, 0);
    statusBar()->addPermanentWidget(omegaXLabel, 1);
    statusBar()->addPermanentWidget(omegaYLabel, 1);
    statusBar()->addPermanentWidget(omegaZLabel, 1);

    // Before the first preset: one that names a body loads it as a run would be stopped.
    statusTimer = new QTimer;
    connect(statusTimer, &QTimer::timeout, this, &MainWindow::statusbarFPSupdate);

    exports = new ExportController(
        this, glWidget, dialogs, statusTimer,
        [this](QWidget *over, const QString &kind, const QString &caption, const QString &fallback,
               const QString &filter) { return askSaveFile(over, kind, caption, fallback, filter); },
        homePath);
    connect(exports, &ExportController::written, this, &MainWindow::sayWritten);
    connect(exports, &ExportController::warning, this, &MainWindow::warn);
    connect(exports, &ExportController::status, messageLabel, &QLabel::setText);

    // The drop-down list follows the names in it; the field itself keeps its size.
    QAbstractItemModel *names = ui->Settings->model();
    connect(names, &QAbstractItemModel::rowsInserted, this, &MainWindow::widenPresetList);
    connect(names, &QAbstractItemModel::rowsRemoved, this, &MainWindow::widenPresetList);
    connect(names, &QAbstractItemModel::dataChanged, this, &MainWindow::widenPresetList);
    connect(names, &QAbstractItemModel::modelReset, this, &MainWindow::widenPresetList);
    ui->Settings->view()->window()->installEventFilter(this);

    // Filling the selector makes its first entry current, which loads preset 0 into the panel.
    fillSelector();

    LoadValues();

    applyAppearance();

    // Line edits claim some control keys for themselves (Ctrl+E moves to the end of the line on
    // Linux); the window's menu shortcuts come first wherever the focus is in the panel.
    for (QWidget *field : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(field) || qobject_cast<QAbstractSpinBox *>(field)
            || qobject_cast<QComboBox *>(field))
            field->installEventFilter(this);
}

// The selector's drop-down list as wide as its longest name, so that names that begin alike
// (the two intermediate-axis presets) can be told apart; the field keeps the panel's width.
void MainWindow::widenPresetList()
{
    QAbstractItemView *list = ui->Settings->view();
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < ui->Settings->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(ui->Settings->itemText(i)));
    // The item's text margins on both sides, the list's frame, and the scroll bar of a long list.
    const int textMargins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int scrollBar = ui->Settings->count() > ui->Settings->maxVisibleItems()
                              ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list)
                              : 0;
    // A character more, for what the rounding of the text's layout may add.
    list->setMinimumWidth(widest + metrics.averageCharWidth() + textMargins + 2 * list->frameWidth() + scrollBar);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The widened list opens at the field's left edge and would run off a screen whose right
    // edge is near: it moves left until it is on the screen.
    if (event->type() == QEvent::Show && watched == ui->Settings->view()->window()) {
        QWidget *popup = ui->Settings->view()->window();
        if (QScreen *screen = popup->screen()) {
            const QRect room = screen->availableGeometry();
            const QRect frame = popup->frameGeometry();
            if (frame.right() > room.right())
                popup->move(qMax(room.left(), popup->x() - (frame.right() - room.right())), popup->y());
        }
    }

    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(int(key->modifiers()) | key->key());
        for (QAction *action : findChildren<QAction *>()) {
            if (action->isEnabled() && !action->shortcut().isEmpty()
                && action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
                // Not taken by the field: the shortcut goes to the action.
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

MainWindow::~MainWindow()
{
    releaseViewExtras();
    for (const QPointer<about> &a : aboutWindows) delete a.data();
    delete ui;
    delete statusTimer;
    delete dialogs;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    for (const QPointer<about> &a : aboutWindows)
        if (a) a->close();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslateViewMenu();
        retranslateBodyActions();
    }
}

// The program's own data files, looked for in the working folder and the installed data
// folder: one warning names those that are in neither and the folders searched.
void MainWindow::reportMissingDataFiles()
{
    const QString arrow = kvelta::findDataFile(QStringLiteral("arrow.obj3"));
    QStringList missing;
    if (!QFileInfo(QString::fromUtf8(objectFile)).isFile()) {
        missing << QStringLiteral("cylinder.obj");
        missingMeshes << objectFile;
    }
    if (!QFileInfo(arrow).isFile()) {
        missing << QStringLiteral("arrow.obj3");
        missingMeshes << arrow.toUtf8();
    }
    // The per-user file is the user's own and may not exist yet; the shipped presets should.
    if (settingsFile != userSettingsFile && !QFileInfo(settingsFile).isFile()) missing << QStringLiteral("default.ini");
    if (missing.isEmpty()) return;
    const QStringList folders = {QDir::toNativeSeparators(QDir::currentPath()),
                                 QDir::toNativeSeparators(kvelta::installedDataDir())};
    warn(tr("The program's data files were not found:\n%1\n\nLooked for in:\n%2")
             .arg(missing.join(QLatin1Char('\n')), folders.join(QLatin1Char('\n'))));
}

// The window's background colour and line width into the view, which applies them at once (or
// when its GL context comes up).
void MainWindow::applyAppearance()
{
    glWidget->backgroundColor = backgroundColor;
    glWidget->changeBackgroundColor();
    glWidget->lineWidth = lineWidth;
    glWidget->changeLineWidth();
    // The method of the motion is kept with the appearance; the menu follows the file.
    glWidget->showGhost = ui->actionExactGhost->isChecked();
    restartExactMotion();
    showMotionMethod();
}

void MainWindow::warn(const QString &text)
{
    QMessageBox::warning(nullptr, tr("Warning"), text);
}

// ---- panel -> simulation ------------------------------------------------------

void MainWindow::LoadValues()
{
    const double ix = ui->Ix->value(), iy = ui->Iy->value(), iz = ui->Iz->value();
    const double wx = ui->WX->value(), wy = ui->WY->value(), wz = ui->WZ->value();
    const double s = ui->speed->value();
    const double iter = ui->iterPerFrame->value();

    // The moments with their coefficients and the smallest, and ω times Speed, into the model.
    glWidget->motion().setMoments(ix, iy, iz);
    glWidget->motion().setPanelOmega({wx, wy, wz}, s);
    glWidget->drawEllipsoid = ui->Ell->isChecked();
    glWidget->drawLines = ui->Draw->isChecked();
    glWidget->drawX = ui->xb->isChecked();
    glWidget->drawY = ui->yb->isChecked();
    glWidget->drawZ = ui->zb->isChecked();
    glWidget->iterPerFrame = int(iter);
    attachViewExtras();
    noteMoments();
    restartExactMotion(); // after the note on the moments: in Exact mode its own word counts more
    glWidget->updateGL();
}

// Moments that no rigid body has are taken as they are (the equations do not mind), with a
// word in the status bar; it goes again with the next moments that a body can have.
void MainWindow::noteMoments()
{
    if (!messageLabel) return;
    const bool real = kvelta::momentsOfARealBody(glWidget->Ix, glWidget->Iy, glWidget->Iz);
    if (real) {
        if (messageLabel->text() == shownMomentsNote) messageLabel->clear();
        shownMomentsNote.clear();
        return;
    }
    // Only the largest moment can exceed the other two together: the note names that inequality.
    const kvelta::Vector3 I(glWidget->Ix, glWidget->Iy, glWidget->Iz);
    const char *const names[3] = {"Ix", "Iy", "Iz"};
    Eigen::Index k = 0;
    I.maxCoeff(&k); // the first of equal largest
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    const QLocale locale;
    shownMomentsNote =
        QLatin1String("<small>")
        + tr("No real body has these moments of inertia: %1 = %2 is more than %3 + %4 = %5.")
              .arg(QLatin1String(names[k]), locale.toString(I[k], 'g', 6), QLatin1String(names[qMin(a, b)]),
                   QLatin1String(names[qMax(a, b)]), locale.toString(I[a] + I[b], 'g', 6))
        + QLatin1String("</small>");
    messageLabel->setText(shownMomentsNote);
}

void MainWindow::on_Ix_valueChanged(double Lx)
{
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
    panelOmegaChanged(0, WX);
}

void MainWindow::on_WY_valueChanged(double WY)
{
    panelOmegaChanged(1, WY);
}

void MainWindow::on_WZ_valueChanged(double WZ)
{
    panelOmegaChanged(2, WZ);
}

// One component from the panel (times Speed); the other two go on as integrated.
void MainWindow::panelOmegaChanged(int axis, double value)
{
    glWidget->motion().setPanelOmega(axis, value);
    restartExactMotion();
}

void MainWindow::on_speed_valueChanged(double speed)
{
    // The integrated motion is rescaled, not restarted (unless speed 0 left nothing to rescale);
    // the exact motion starts afresh from where the body is, with the rescaled ω.
    glWidget->motion().setSpeed(speed, panelOmega());
    showExactProblem();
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
    if (!checked) glWidget->freeMemoryOfDrawLines();
    glWidget->updateGL();
}

void MainWindow::on_xb_toggled(bool checked)
{
    switchTrace(0, checked);
}

void MainWindow::on_yb_toggled(bool checked)
{
    switchTrace(1, checked);
}

void MainWindow::on_zb_toggled(bool checked)
{
    switchTrace(2, checked);
}

// One axis's trace on or off; off forgets its points.
void MainWindow::switchTrace(int axis, bool on)
{
    bool *const shown[3] = {&glWidget->drawX, &glWidget->drawY, &glWidget->drawZ};
    void (GLWidget::*const forget[3])() = {&GLWidget::freeMemoryOfDrawXLines, &GLWidget::freeMemoryOfDrawYLines,
                                           &GLWidget::freeMemoryOfDrawZLines};
    *shown[axis] = on;
    if (!on) (glWidget->*forget[axis])();
    glWidget->updateGL();
}

void MainWindow::on_actionE_xit_triggered()
{
    window()->close();
}

// ---- run control ----------------------------------------------------------------

void MainWindow::setRunLook(int look)
{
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
    if (glWidget->runState == 1) {
        glWidget->animate();
        glWidget->runState = 0;
        setRunLook(Running);
    } else if (glWidget->timer->isActive()) {
        statusTimer->stop();
        glWidget->pause();
        setRunLook(Ready);
    } else {
        messageLabel->setText(QString());
        LoadValues();
        glWidget->animate();
        statusTimer->start(kStatusPeriodMs);
        setRunLook(Running);
    }
}

// The view stopped its timer after a refused sub-step: the rest of the window stops with it.
void MainWindow::stopUnstable()
{
    statusTimer->stop();
    glWidget->runState = 0;
    setRunLook(Ready);
    messageLabel->setText(QLatin1String("<small>")
                          + tr("The integration became unstable: lower Speed or raise Iterations/frame")
                          + QLatin1String("</small>"));
}

// In Exact mode a tick found no exact motion: the body holds still, so the run stops as after an
// unstable step, and the status bar keeps saying why.
void MainWindow::stopHeldStill()
{
    statusTimer->stop();
    glWidget->runState = 0;
    setRunLook(Ready);
    showExactProblem();
}

void MainWindow::statusbarFPSupdate()
{
    if (glWidget->runState == 1) {
        setRunLook(Paused);
        return;
    }
    const int n = glWidget->frameCount;
    glWidget->frameCount = 0;
    const double previous = glWidget->timeStep;
    fpsLabel->setText(QLatin1String("<b>FPS: ") + QString::number(n) + QLatin1String("</b>"));
    omegaXLabel->setText(omegaXText + QLatin1String(" = ") + QString::number(glWidget->omegaX, 'g', 6)
                         + QLatin1String("</font>"));
    omegaYLabel->setText(omegaYText + QLatin1String(" = ") + QString::number(glWidget->omegaY, 'g', 6)
                         + QLatin1String("</font>"));
    omegaZLabel->setText(omegaZText + QLatin1String(" = ") + QString::number(glWidget->omegaZ, 'g', 6)
                         + QLatin1String("</font>"));
    glWidget->timeStep = kvelta::smoothedTimeStep(previous, n, kStatusPeriodSeconds);
    if (glWidget->runState == 2) {
        glWidget->runState = 0;
        setRunLook(Running);
    }
}

// ---- loading ------------------------------------------------------------------

void MainWindow::stopBeforeLoad()
{
    if (statusTimer->isActive() || glWidget->runState == 1) {
        glWidget->pause();
        glWidget->runState = 0;
        setRunLook(Ready);
        statusTimer->stop();
    }
}

void MainWindow::on_action_Info_triggered()
{
    about *dialog = new about();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Not a reason to keep the program running: closing the main window ends it.
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    aboutWindows.removeAll(QPointer<about>());
    aboutWindows << dialog;
    const QPoint p = pos();
    dialog->move(int(p.x() + 0.5 * width() - 0.5 * dialog->width()),
                 int(p.y() + 0.5 * height() - 0.5 * dialog->height()));
    dialog->show();
}
