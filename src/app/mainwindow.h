// SPDX-License-Identifier: GPL-3.0-or-later
// The program's only window: the control panel, the 3D view, the presets and the file commands.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>

#include "bodycontroller.h"
#include "motionmethod.h"
#include "poinsot.h"
#include "presetstore.h"

class ExportController;
class GLWidget;
class PlotWindow;
class PoinsotControls;
class TossesWindow;
class QAction;
class about;
class QMenu;
class QTimer;
class ReplayBar;
class ReplayController;
class Ui_MainWindowClass;
namespace kvelta {
struct BodyShape;
struct GyroSeries;
struct JointFit;
struct Preset;
struct SettingsContent;
struct VideoRecording;
class MotionRecord;
} // namespace kvelta

// The status bar's message field. It asks for no more room than a few characters, so that no
// message widens the window or squeezes the ω fields beside it; a message longer than the room
// it is given is cut with an ellipsis, and the whole of it is in its tooltip (before any tooltip
// the field has of its own).
class StatusMessageLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the message is shown whole at the field's present width.
    bool showsWhole() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect textRect() const;
};

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = 0);
    ~MainWindow() override;

    void LoadValues();
    void ReadSettings(QString path);
    void SaveSettings();

    GLWidget *glWidget;
    Ui_MainWindowClass *ui;
    QByteArray objectFile;
    QString textureFile;
    QString settingsFile;
    QString userSettingsFile;
    QTimer *statusTimer;
    QLabel *messageLabel;
    QLabel *fpsLabel;
    QLabel *omegaXLabel, *omegaYLabel, *omegaZLabel;

    // The presets, one list (presetstore.h); at most kMaxPresets. The members after it are its
    // faces for outside code, each a live view onto the store: settingsWx[i] …
    // settingsIterPerFrame[i] read and write preset i; settingsNames and settingsBodies read as
    // string lists, lastSetting as an int (the last index, -1 when empty).
    kvelta::PresetStore presetStore;
    kvelta::PresetTextColumn<&kvelta::Preset::name> settingsNames{presetStore};
    kvelta::PresetTextColumn<&kvelta::Preset::body> settingsBodies{presetStore}; // the mesh file each names, or empty
    kvelta::PresetColumn<double, &kvelta::Preset::wx> settingsWx{presetStore};
    kvelta::PresetColumn<double, &kvelta::Preset::wy> settingsWy{presetStore};
    kvelta::PresetColumn<double, &kvelta::Preset::wz> settingsWz{presetStore};
    kvelta::PresetColumn<double, &kvelta::Preset::ix> settingsIx{presetStore};
    kvelta::PresetColumn<double, &kvelta::Preset::iy> settingsIy{presetStore};
    kvelta::PresetColumn<double, &kvelta::Preset::iz> settingsIz{presetStore};
    kvelta::PresetColumn<double, &kvelta::Preset::speed> settingsSpeed{presetStore};
    kvelta::PresetColumn<int, &kvelta::Preset::iterPerFrame> settingsIterPerFrame{presetStore};
    kvelta::PresetLastIndex lastSetting{presetStore};

    QString omegaXText, omegaYText, omegaZText;
    QDir settingsDir;
    QString homePath;
    QColor backgroundColor;
    float lineWidth;
    bool exactMotion = false;                                          // the Simulation menu's method is Exact
    kvelta::MotionMethod motionMethod = kvelta::MotionMethod::Classic; // the menu's method, kept in the settings file

    // The View menu (mainwindow_view.cpp): the live plot of the motion and the L and ω arrows.
    QMenu *menuView;
    QAction *actionAngular_velocity_plot;
    QAction *actionVectors;
    kvelta::MotionRecord *motionRecord; // sampled once per tick, shown by the plot window
    PlotWindow *plotWindow;             // made when first opened
    // Poinsot's construction, showing the body and the phase portrait (poinsotcontrols.cpp).
    PoinsotControls *poinsotControls = nullptr;

    // File menu (mainwindow_tosses.cpp): the Tosses window of the last gyroscope recording opened.
    TossesWindow *tossesWindow = nullptr;
    // A fitted body into the panel (moments, body-frame ω₀ in rad/s), started from there.
    void useFittedBody(const kvelta::Vector3 &moments, const kvelta::Vector3 &omega);
    // The same body saved as a user preset of that name (no body file); false with a warning.
    bool saveFittedPreset(const QString &name, const kvelta::Vector3 &moments, const kvelta::Vector3 &omega);

    // File menu (mainwindow_body.cpp): the moments of inertia from the body's shape, on by default.
    QAction *actionMomentsFromShape = nullptr;

    // Dialogs go through these so that tests and scripted runs can answer them.
    // Each returns what the toolkit's static dialog function would.
    struct Dialogs {
        virtual ~Dialogs() {}
        virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                     const QString &filter);
        virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                     const QString &filter);
        virtual int getInt(QWidget *parent, const QString &title, const QString &label, int value, int min, int max,
                           int step, bool *ok);
        virtual double getDouble(QWidget *parent, const QString &title, const QString &label, double value, double min,
                                 double max, int decimals, bool *ok);
        virtual QColor getColor(const QColor &initial, QWidget *parent);
        // The video export's options (mainwindow_video.cpp); false when cancelled.
        virtual bool videoRecording(QWidget *parent, kvelta::VideoRecording *recording);
    };
    // Takes ownership; null restores the toolkit's dialogs.
    void setDialogs(Dialogs *dialogs);

    // Replays toss number `toss` of a fitted recording in the 3D view (mainwindow_replay.cpp,
    // replaycontroller.h): the fitted body, the orientation integrated from the measured ω, the
    // fitted free motion as the ghost, and the replay bar under the view. stopReplay() (the bar's
    // "Back to simulation") brings the simulation back as it was.
    void replayToss(const kvelta::GyroSeries &series, const kvelta::JointFit &fit, int toss);
    void stopReplay();
    bool isReplaying() const;
    ReplayBar *replayBar() const; // null until the first replay

    // Moves a side window (the plot, the phase portrait) where kvelta::plotWindowPlace puts it
    // for the main window as it is now, keeping clear of `other` where there is a choice; called
    // each time one is shown.
    void placeSideWindow(QWidget *side, const QWidget *other = nullptr);

    // The angular velocity the panel shows (rad/s, before Speed).
    kvelta::Vector3 panelOmega() const;

signals:
    // The settings file was written at path (each save writes it whole, once).
    void settingsSaved(const QString &path);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_actionBackground_color_triggered();
    void on_Settings_currentIndexChanged(int index);
    void on_zb_toggled(bool checked);
    void on_yb_toggled(bool checked);
    void on_xb_toggled(bool checked);
    void on_actionLoad_settings_file_triggered();
    void on_save_clicked();
    void on_delete_2_clicked();
    void statusbarFPSupdate();
    void on_speed_valueChanged(double speed);
    void on_WZ_valueChanged(double WZ);
    void on_WY_valueChanged(double WY);
    void on_WX_valueChanged(double WX);
    void on_Iz_valueChanged(double Lz);
    void on_Iy_valueChanged(double Ly);
    void on_Ix_valueChanged(double Lx);
    void on_pushButton_clicked();
    void on_actionLoad_texture_triggered();
    void on_actionE_xit_triggered();
    void on_action_Info_triggered();
    void on_actionLoad_triangulated_OBJ_triggered();
    void on_iterPerFrame_valueChanged(double iterPerFrame);
    void on_actionExport_as_image_triggered();
    void on_actionExport_video_triggered();
    void on_actionExport_lines_as_OBJ_triggered();
    void on_actionLine_width_triggered();
    void on_Draw_toggled(bool checked);
    void on_Ell_toggled(bool checked);
    void stopUnstable();
    void showPlot(bool on);
    void showVectors(bool on);
    void restartRecord();
    // The plot's record starts afresh from the view's motion (restartRecord and a replay's jumps).
    // The ω arrow keeps its scale (a replay the one of its start, the simulation its own) and
    // the phase portrait its path: during a replay it shows the toss the Tosses window gave it.
    void startNewRecord();
    // One sample of the view's tick into the record (GLWidget::ticked).
    void sampleTick();
    void speedChangedForRecord(double speed);
    void on_actionMotionExact_toggled(bool on);
    void on_actionMotionClassic_toggled(bool on);
    void on_actionMotionRK4_toggled(bool on);
    void on_actionMotionMidpoint_toggled(bool on);
    void stopHeldStill();
    void on_actionExactGhost_toggled(bool on);
    void on_actionOpen_gyroscope_recording_triggered();

private:
    bool saveSettingsFile();
    void applySettings(const kvelta::SettingsContent &content);
    void emptyTable();
    void loadSlotIntoPanel(int i);
    void storePanelIntoSlot(int i);
    QString tableFullMessage() const;
    QString badNameMessage() const;
    bool appendSlot(const QString &name);
    bool appendSlot(const kvelta::Preset &preset);
    int findPreset(const QString &name) const;
    void fillSelector();
    void stopBeforeLoad();
    void applyAppearance();
    void replaceView(const QString &kind, const QString &path, const char *disambiguation);
    void setRunLook(int look);
    void switchTrace(int axis, bool on);
    void panelOmegaChanged(int axis, double value);
    void noteMoments();
    void warn(const QString &text);
    void setupViewMenu();
    void retranslateViewMenu();
    void setupBodyActions();
    void retranslateBodyActions();
    void momentsFromShapeToggled(bool on);
    // An angular velocity picked in a tool window, into the panel as if typed.
    void takePickedOmega(const kvelta::Vector3 &omega);
    // After a mesh body was put into a new view: with the moments from the shape on, the mesh
    // checked, put on its principal axes and its moments into the panel, and the status says so.
    // The shape comes from the mesh the body controller holds: the file is not read again.
    void applyBodyShape();
    // The body a preset names, looked up like the data files; false (and a warning) when missing.
    bool loadPresetBody(const QString &name);
    void notePresetWithoutBody(int index);
    void attachViewExtras();
    void releaseViewExtras();
    // The Simulation menu (mainwindow_motion.cpp): the exact motion starts afresh wherever the
    // classic one does, and the status bar says when it cannot.
    void restartExactMotion();
    void chooseMotionMethod(kvelta::MotionMethod method);
    void showMotionMethod();
    void showExactProblem();
    QString shownExactProblem; // the status text showExactProblem last put up
    QString shownMomentsNote;  // the status text noteMoments last put up

    // The file dialogs of one kind ("mesh", "texture", "settings", "image", "lines", "video", "csv")
    // open where the last one of that kind was answered, else in fallback.
    QString askOpenFile(const QString &kind, const QString &caption, const QString &fallback, const QString &filter);
    QString askSaveFile(QWidget *parent, const QString &kind, const QString &caption, const QString &fallback,
                        const QString &filter);
    QHash<QString, QString> lastFolders;
    // A written export, named in the status bar.
    void sayWritten(const QString &path);

    void reportMissingDataFiles();
    void widenPresetList();

    Dialogs *dialogs;
    ReplayController *replay = nullptr;
    kvelta::BodyController bodyController; // the mesh of objectFile, read once per load
    ExportController *exports = nullptr;   // the File menu's exports and the plot's CSV
    QList<QByteArray> missingMeshes;       // data meshes reported missing at start, not again by each view
    double recordSpeed = 0;                // the speed the record last saw, to notice a start from rest
    QList<QPointer<about>> aboutWindows;   // open about windows, closed with the main window
};
