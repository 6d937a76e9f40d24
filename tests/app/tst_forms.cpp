// SPDX-License-Identifier: GPL-3.0-or-later
// The two designer forms: every object, property, layout item and menu entry of the main
// window's form, the connect-by-name wiring, the fit at the default size, and the about dialog.
#include "about.h"
#include "kvelta_version.h"
#include "mainwindow.h"

// The form headers are generated for the core library. They are included through a macro so
// that this target's own uic pass, which only looks beside the test, does not go after them.
#define KVELTA_FORM_HEADER(name) <name>
#include KVELTA_FORM_HEADER(ui_mainwindow.h)

#include <QActionGroup>
#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The value is looked up as an enum key, so QSizePolicy::Fixed becomes "Fixed". A value that is
// not in the enum has no key and gives an empty string.
QString policyName(QSizePolicy::Policy p)
{
    return QString::fromLatin1(QMetaEnum::fromType<QSizePolicy::Policy>().valueToKey(p));
}

// Horizontal comes first, as in the tables: "Minimum/Fixed" can grow in width and is fixed in
// height.
QString policyText(const QSizePolicy &p)
{
    return policyName(p.horizontalPolicy()) + '/' + policyName(p.verticalPolicy());
}

// One layout as text: "spacing N: item,item,...", where an item is a widget's or a
// sub-layout's object name, or "spacer WxH H/V" for a spacer item.
QString layoutText(QLayout *l)
{
    QStringList items;
    // Items are listed in layout order, so moving a widget in the form changes the text just as
    // adding or dropping one does. For horizontalLayout_10 the result is "spacing 6: spacer 13x20
    // Fixed/Minimum,label_8,Ix".
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem *it = l->itemAt(i);
        if (it->widget())
            items << it->widget()->objectName();
        else if (it->layout())
            items << it->layout()->objectName();
        else if (QSpacerItem *s = it->spacerItem())
            items << QString("spacer %1x%2 %3")
                         .arg(s->sizeHint().width())
                         .arg(s->sizeHint().height())
                         .arg(policyText(s->sizePolicy()));
    }
    // The item list goes in with the last arg call, so no later substitution can touch the names
    // in it.
    return QString("spacing %1: %2").arg(l->spacing()).arg(items.join(','));
}

// Action names of a menu or menu bar in order; separators as "-", submenus by menu name.
QString menuText(QWidget *w)
{
    QStringList names;
    // The order of the tests matters: an action that opens a submenu is shown by its menu's object
    // name, not its own, which is why the menu bar reads "menu_File,menuSettings,..." in the
    // table.
    for (QAction *a : w->actions()) {
        if (a->isSeparator())
            names << "-";
        else if (a->menu())
            names << a->menu()->objectName();
        else
            names << a->objectName();
    }
    return names.join(',');
}

// The first character of visible text in a rich-text document, as a cursor after it.
QTextCursor firstVisible(QTextDocument &doc)
{
    // A new cursor stands at position 0, before the first character; the loop moves it over
    // leading white space and stops at the document's end if there is nothing else.
    QTextCursor c(&doc);
    while (!c.atEnd() && doc.characterAt(c.position()).isSpace()) c.movePosition(QTextCursor::NextCharacter);
    // A cursor's charFormat() describes the character before it, so one more step is needed to
    // read the visible character found. For "IX" the cursor ends at position 1 and yields the
    // format of "I", not of the subscript.
    c.movePosition(QTextCursor::NextCharacter);
    return c;
}

// What a table row asks for. Names starting with '@' are derived views; anything else is a
// Qt property read through the meta-object.
QVariant probe(QObject *o, const QByteArray &what)
{
    // Either cast gives null when the object is of another kind: w is null for actions and
    // layouts, label for all but labels. The derived views below use the pointers without a test,
    // so a row must ask for a view only on an object that has it.
    QWidget *w = qobject_cast<QWidget *>(o);
    QLabel *label = qobject_cast<QLabel *>(o);
    if (what == "@class") return QString::fromLatin1(o->metaObject()->className());
    if (what == "@policy") return policyText(w->sizePolicy());
    if (what == "@bold") {
        const QFont f = w->font();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        // The getter for the font's resolve mask has a different name in Qt 6, hence the two
        // branches.
        const uint resolved = f.resolveMask();
#else
        const uint resolved = f.resolve();
#endif
        // The mask tells whether a weight was set at all. A font that is not bold by default and
        // one explicitly set to normal both answer false to bold(), so "unset" keeps them apart.
        if (!(resolved & QFont::WeightResolved)) return QString("unset");
        return QString(f.bold() ? "bold" : "normal");
    }
    if (what == "@pointSize") return w->font().pointSize();
    // Portable text is the same on every platform and in every language, so the table can say
    // "Ctrl+O" and still match where the native form would show symbols.
    if (what == "@shortcut") return qobject_cast<QAction *>(o)->shortcut().toString(QKeySequence::PortableText);
    if (what == "@hasIcon") return !qobject_cast<QAction *>(o)->icon().isNull();
    if (what == "@menu") return menuText(w);
    if (what == "@layout") return layoutText(qobject_cast<QLayout *>(o));
    if (what == "@margins") {
        const QMargins m = qobject_cast<QLayout *>(o)->contentsMargins();
        return QString("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
    }
    if (what == "@parts") {
        QMainWindow *mw = qobject_cast<QMainWindow *>(o);
        // menuBar() and statusBar() create an empty bar when the window has none, so these
        // pointers are valid in any case; a missing bar shows up as an empty name between the
        // separators.
        return mw->centralWidget()->objectName() + '|' + mw->menuBar()->objectName() + '|'
               + mw->statusBar()->objectName();
    }
    if (what == "@icon") {
        // Only the first size the icon offers is reported; a window with no icon gives "none".
        const QList<QSize> sizes = w->windowIcon().availableSizes();
        return sizes.isEmpty() ? QString("none") : QString("%1x%2").arg(sizes[0].width()).arg(sizes[0].height());
    }
    if (what == "@alignment") return int(label->alignment());
    // Rich-text captions: the visible text, its point size, the subscript part, the
    // paragraph alignment and the body's style attribute.
    if (what == "@plain" || what == "@textSize" || what == "@sub" || what == "@paraAlign") {
        // The label's text is parsed into a document of its own, so these views judge the caption
        // as rendered rather than by the spelling of its HTML.
        QTextDocument doc;
        doc.setHtml(label->text());
        if (what == "@plain") return doc.toPlainText();
        // This is a double, and the caption rows give a double too, so sameValue compares it with
        // its tolerance. A format that carries no point size yields 0.
        if (what == "@textSize") return firstVisible(doc).charFormat().fontPointSize();
        if (what == "@paraAlign") return int(doc.firstBlock().blockFormat().alignment());
        // Text is kept per fragment, a run of characters with one format. The runs marked as
        // subscript are joined across all blocks: "IX" with a lowered X gives "X", and a caption
        // without subscripts gives an empty string.
        QString sub;
        for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().verticalAlignment() == QTextCharFormat::AlignSubScript)
                    sub += it.fragment().text();
        return sub;
    }
    if (what == "@body") {
        // The style is taken from the raw HTML, because it is the attribute's own text that the
        // table compares. Blanks at either end are trimmed, and a text without such a body tag
        // gives "none".
        const QRegularExpressionMatch m = QRegularExpression("<body style=\"([^\"]*)\"").match(label->text());
        return m.hasMatch() ? m.captured(1).trimmed() : QString("none");
    }
    const int idx = o->metaObject()->indexOfProperty(what.constData());
    // An unknown property name comes back as a text value instead of stopping the test here, so a
    // mismatch prints it after "got" in mainForm's message.
    if (idx < 0) return QVariant(QString("no property ") + what);
    const QMetaProperty p = o->metaObject()->property(idx);
    const QVariant v = p.read(o);
    // Enum and flag properties are read as values of their own type; turning them into int lets
    // the table write int(QFrame::HLine) and the like.
    if (p.isEnumType() || p.isFlagType()) return v.toInt();
    return v;
}

// The type of the expected value picks the comparison, so the way a number is written in a row
// matters: 100 is compared as an int, 1.0 as a double.
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    if (expected.userType() == QMetaType::Double) {
        bool ok = false;
        const double a = actual.toDouble(&ok), e = expected.toDouble();
        // The tolerance is absolute up to 1 and relative above it: 1e-12 for an expected 0.0025,
        // but 1e-3 for an expected 1e9. A value that does not convert to a number fails through
        // ok.
        return ok && qAbs(a - e) <= 1e-12 * qMax(1.0, qAbs(e));
    }
    // An int row accepts an actual value of another type if it converts to int, which covers
    // properties that are not stored as plain int.
    if (expected.userType() == QMetaType::Int && actual.canConvert<int>()) return actual.toInt() == expected.toInt();
    return actual == expected;
}

// A window with every slot that the form's object names call for, recording each call.
class Recorder : public QMainWindow
{
    Q_OBJECT
public:
    // Names are appended in the order of the calls and nothing clears the list, so connectByName
    // uses a new Recorder for each row.
    QStringList calls;
private slots:
    // Connect-by-name splits on_<object>_<signal> and also compares the parameters, so the slot
    // needs the signal's double even though it ignores the value.
    void on_Ix_valueChanged(double) { calls << "on_Ix_valueChanged"; }
    void on_Iy_valueChanged(double) { calls << "on_Iy_valueChanged"; }
    void on_Iz_valueChanged(double) { calls << "on_Iz_valueChanged"; }
    void on_WX_valueChanged(double) { calls << "on_WX_valueChanged"; }
    void on_WY_valueChanged(double) { calls << "on_WY_valueChanged"; }
    void on_WZ_valueChanged(double) { calls << "on_WZ_valueChanged"; }
    void on_speed_valueChanged(double) { calls << "on_speed_valueChanged"; }
    void on_iterPerFrame_valueChanged(double) { calls << "on_iterPerFrame_valueChanged"; }
    void on_Ell_toggled(bool) { calls << "on_Ell_toggled"; }
    void on_Draw_toggled(bool) { calls << "on_Draw_toggled"; }
    void on_xb_toggled(bool) { calls << "on_xb_toggled"; }
    void on_yb_toggled(bool) { calls << "on_yb_toggled"; }
    void on_zb_toggled(bool) { calls << "on_zb_toggled"; }
    // The clicked signal has a default argument, so it can also be matched without one, and the
    // slot is called once per click.
    void on_pushButton_clicked() { calls << "on_pushButton_clicked"; }
    // The int parameter selects the index signal; Qt 5 also has an overload of the same name that
    // passes a string.
    void on_Settings_currentIndexChanged(int) { calls << "on_Settings_currentIndexChanged"; }
    void on_save_clicked() { calls << "on_save_clicked"; }
    void on_delete_2_clicked() { calls << "on_delete_2_clicked"; }
    void on_actionE_xit_triggered() { calls << "on_actionE_xit_triggered"; }
    void on_action_Info_triggered() { calls << "on_action_Info_triggered"; }
    void on_actionLoad_settings_file_triggered() { calls << "on_actionLoad_settings_file_triggered"; }
    void on_actionLoad_triangulated_OBJ_triggered() { calls << "on_actionLoad_triangulated_OBJ_triggered"; }
    void on_actionLoad_texture_triggered() { calls << "on_actionLoad_texture_triggered"; }
    void on_actionOpen_gyroscope_recording_triggered() { calls << "on_actionOpen_gyroscope_recording_triggered"; }
    void on_actionExport_as_image_triggered() { calls << "on_actionExport_as_image_triggered"; }
    void on_actionExport_video_triggered() { calls << "on_actionExport_video_triggered"; }
    void on_actionExport_lines_as_OBJ_triggered() { calls << "on_actionExport_lines_as_OBJ_triggered"; }
    void on_actionBackground_color_triggered() { calls << "on_actionBackground_color_triggered"; }
    void on_actionLine_width_triggered() { calls << "on_actionLine_width_triggered"; }
};

} // namespace

class TstForms : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other tests. A plain QMainWindow has no slots named after the controls,
    // so connect-by-name finds nothing to wire and the rows of mainForm read the form as it was
    // built.
    void initTestCase() { ui.setupUi(&window); }
    void mainForm_data();
    void mainForm();
    void connectByName_data();
    void connectByName();
    void fitsDefaultSize();
    void aboutDialog();
    void inputDialogsFitTheirTitle();

private:
    // Shared by all rows of mainForm, which only read from it and never show it. Tests that show a
    // form or drive its controls build their own.
    QMainWindow window;
    // Holds plain pointers to objects that the window owns, so it is of use only as long as the
    // window lives.
    Ui_MainWindowClass ui;
};

// Fills the table that Qt Test then feeds to mainForm, one run per row. A row names an object, a
// property or derived view for probe, and the value that sameValue must find equal.
void TstForms::mainForm_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<QVariant>("expected");

    // The test name is built from object and view, for example "Ix minimum", so a single row can
    // be picked on the command line. String literals passed as the expected value become QString
    // inside the QVariant.
    auto row = [](const char *obj, const char *what, const QVariant &expected) {
        QTest::addRow("%s %s", obj, what) << QString(obj) << QByteArray(what) << expected;
    };
    const QString S = "Fixed/Fixed";
    // The style shared by all captions but one, written as probe returns it: without blanks at the
    // ends, but with the inner spacing exactly as in the form.
    const QString body10 = "font-family:'Ubuntu'; font-size:10pt; font-weight:400; font-style:normal;";
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);

    // The window itself.
    row("MainWindowClass", "@class", "QMainWindow");
    row("MainWindowClass", "size", QSize(775, 627));
    row("MainWindowClass", "windowTitle", "Kvelta");
    row("MainWindowClass", "@icon", "32x32");
    row("MainWindowClass", "dockOptions", int(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks));
    row("MainWindowClass", "@parts", "centralWidget|menuBar|statusBar");
    row("centralWidget", "@class", "QWidget");
    row("statusBar", "@class", "QStatusBar");
    row("menuBar", "@class", "QMenuBar");
    // The window is not shown, so this is the geometry written in the form and not the outcome of
    // a layout pass.
    row("menuBar", "geometry", QRect(0, 0, 775, 24));

    // Actions, menus and their order.
    const char *actions[][3] = {
        {"actionLoad_triangulated_OBJ", "Load triangulated OBJ...", "Ctrl+O"},
        {"actionLoad_texture", "Load texture... ", "Ctrl+P"},
        {"actionOpen_gyroscope_recording", "Open &gyroscope recording…", "Ctrl+R"},
        {"actionExport_as_image", "Export as image...", "Ctrl+E"},
        {"actionExport_video", "Export video…", "Ctrl+Shift+E"},
        {"actionExport_lines_as_OBJ", "Export lines as OBJ...", ""},
        {"actionE_xit", "E&xit", "Ctrl+Q"},
        {"actionBackground_color", "Background color...", ""},
        {"actionLine_width", "Line width...", ""},
        {"actionLoad_settings_file", "Load settings file...", "Ctrl+I"},
        {"action_Info", "&Info", "F1"},
    };
    // Columns are object name, text and shortcut. Each action gets four rows.
    for (auto &a : actions) {
        row(a[0], "@class", "QAction");
        // The texts hold characters outside ASCII, such as the ellipsis in "Export video…", so
        // they must be read as UTF-8. The comparison is exact: the blank at the end of "Load
        // texture... " counts.
        row(a[0], "text", QString::fromUtf8(a[1]));
        // An empty column asserts that the action has no shortcut, so giving it one makes the row
        // fail.
        row(a[0], "@shortcut", QString(a[2]));
        row(a[0], "@hasIcon", false);
    }
    row("menuBar", "@menu", "menu_File,menuSettings,menuSimulation,menuHelp");
    row("menu_File", "@class", "QMenu");
    row("menu_File", "title", "&File");
    row("menu_File", "@menu",
        "actionLoad_triangulated_OBJ,actionLoad_texture,actionOpen_gyroscope_recording,-,"
        "actionExport_as_image,actionExport_video,actionExport_lines_as_OBJ,-,actionE_xit");
    row("menuSettings", "@class", "QMenu");
    row("menuSettings", "title", "&Settings");
    row("menuSettings", "@menu", "actionBackground_color,actionLine_width,actionLoad_settings_file");
    row("menuSimulation", "@class", "QMenu");
    row("menuSimulation", "title", "Si&mulation");
    row("menuSimulation", "@menu",
        "actionMotionClassic,actionMotionRK4,actionMotionMidpoint,actionMotionExact,-,actionExactGhost");
    // The method of the motion: four radio actions, classic at first; the ghost, off.
    const char *checkable[][3] = {
        {"actionMotionClassic", "Classic (explicit Euler)", "true"},
        {"actionMotionRK4", "Runge–Kutta 4", "false"},
        {"actionMotionMidpoint", "Implicit midpoint (keeps energy and momentum)", "false"},
        {"actionMotionExact", "Exact", "false"},
        {"actionExactGhost", "Show the exact motion as a ghost", "false"},
    };
    for (auto &a : checkable) {
        row(a[0], "@class", "QAction");
        row(a[0], "text", QString::fromUtf8(a[1]));
        row(a[0], "checkable", true);
        // The table holds only strings, so the flag is turned into a bool here. The QByteArray
        // makes this a comparison of contents; two bare char pointers would be compared by
        // address.
        row(a[0], "checked", QByteArray(a[2]) == "true");
        row(a[0], "@shortcut", QString());
    }
    row("motionGroup", "@class", "QActionGroup");
    row("motionGroup", "exclusionPolicy", int(QActionGroup::ExclusionPolicy::Exclusive));
    row("menuHelp", "@class", "QMenu");
    row("menuHelp", "title", "&Help");
    row("menuHelp", "@menu", "action_Info");

    // Layouts: their items in order (spacers with size and policy) and spacing.
    const char *layouts[][3] = {
        {"horizontalLayout_13", "QHBoxLayout", "spacing 6: verticalLayout_2,verticalLayout_3"},
        {"verticalLayout_2", "QVBoxLayout", "spacing 0: spacer 0x0 Expanding/Minimum"},
        {"verticalLayout_3", "QVBoxLayout",
         "spacing 6: horizontalLayout_6,horizontalLayout_5,label,horizontalLayout_9,line_4,"
         "spacer 20x88 Minimum/Expanding,line_6,horizontalLayout_8,horizontalLayout_2,horizontalLayout_7,line_5"},
        {"horizontalLayout_6", "QHBoxLayout", "spacing 6: spacer 0x0 Minimum/Minimum,verticalLayout_6"},
        {"verticalLayout_6", "QVBoxLayout",
         "spacing 6: line_3,label_7,horizontalLayout_10,horizontalLayout_11,horizontalLayout_12,Ell,Draw,"
         "horizontalLayout_14"},
        {"horizontalLayout_10", "QHBoxLayout", "spacing 6: spacer 13x20 Fixed/Minimum,label_8,Ix"},
        {"horizontalLayout_11", "QHBoxLayout", "spacing 6: spacer 13x20 Fixed/Minimum,label_9,Iy"},
        {"horizontalLayout_12", "QHBoxLayout", "spacing 6: spacer 13x20 Fixed/Minimum,label_10,Iz"},
        {"horizontalLayout_14", "QHBoxLayout", "spacing 6: xb,yb,zb"},
        {"horizontalLayout_5", "QHBoxLayout", "spacing 6: spacer 0x0 Minimum/Minimum,verticalLayout"},
        {"verticalLayout", "QVBoxLayout",
         "spacing 6: line,label_2,horizontalLayout,horizontalLayout_3,horizontalLayout_4,line_2"},
        {"horizontalLayout", "QHBoxLayout", "spacing 6: spacer 13x20 Minimum/Minimum,label_3,WX"},
        {"horizontalLayout_3", "QHBoxLayout", "spacing 6: spacer 13x20 Minimum/Minimum,label_4,WY"},
        {"horizontalLayout_4", "QHBoxLayout", "spacing 6: spacer 13x20 Minimum/Minimum,label_5,WZ"},
        {"horizontalLayout_9", "QHBoxLayout", "spacing 1: spacer 0x0 Minimum/Minimum,Settings,save,delete_2"},
        {"horizontalLayout_8", "QHBoxLayout", "spacing 6: spacer 0x0 Minimum/Minimum,label_11,iterPerFrame"},
        {"horizontalLayout_2", "QHBoxLayout", "spacing 6: spacer 0x0 Minimum/Minimum,label_6,speed"},
        {"horizontalLayout_7", "QHBoxLayout", "spacing 6: pushButton"},
    };
    for (auto &l : layouts) {
        row(l[0], "@class", l[1]);
        row(l[0], "@layout", l[2]);
    }
    // The order is left, top, right, bottom.
    row("horizontalLayout_13", "@margins", "11,11,11,11");
    row("verticalLayout_2", "sizeConstraint", int(QLayout::SetNoConstraint));

    // Spin boxes: class, range, step, decimals, initial value, width and policy.
    struct Spin {
        const char *name;
        double min, max, step;
        // A spin box rounds its value to this many decimals. With 6 the initial 0.0025 is kept;
        // with 2 it would become 0.
        int decimals;
        double value;
        // In pixels; iterPerFrame, which shows no decimals, is capped at 70 and the others at 100.
        int maxWidth;
        // Horizontal policy, then vertical, in the form that policyText produces.
        const char *policy;
    };
    const Spin spins[] = {
        {"Ix", 0, 1e9, 0.1, 6, 1.0, 100, "Minimum/Fixed"},
        {"Iy", 0, 1e9, 0.1, 6, 1.0, 100, "Minimum/Fixed"},
        {"Iz", 0, 1e9, 0.1, 6, 1.0, 100, "Minimum/Fixed"},
        {"WX", -500, 500, 0.1, 6, 0.0025, 100, "Fixed/Fixed"},
        {"WY", -500, 500, 0.1, 6, 0.5, 100, "Fixed/Fixed"},
        {"WZ", -500, 500, 0.1, 6, 0.0025, 100, "Fixed/Fixed"},
        {"iterPerFrame", 1, 1000000, 1, 0, 10, 70, "Fixed/Fixed"},
        {"speed", -9999.99, 9999.99, 1, 3, 1.0, 100, "Fixed/Fixed"},
    };
    for (const Spin &s : spins) {
        row(s.name, "@class", "QDoubleSpinBox");
        // Range, step and value are doubles even where the table writes whole numbers, because the
        // struct's members are; decimals and maximumWidth stay int.
        row(s.name, "minimum", s.min);
        row(s.name, "maximum", s.max);
        row(s.name, "singleStep", s.step);
        row(s.name, "decimals", s.decimals);
        row(s.name, "value", s.value);
        row(s.name, "maximumWidth", s.maxWidth);
        // QWIDGETSIZE_MAX is Qt's value for "no limit": the width is capped and the height is left
        // free.
        row(s.name, "maximumHeight", QWIDGETSIZE_MAX);
        row(s.name, "@policy", QString(s.policy));
    }
    for (const char *m : {"Ix", "Iy", "Iz"}) row(m, "inputMethodHints", int(Qt::ImhFormattedNumbersOnly));

    // Check boxes and the three trace toggles.
    row("Ell", "@class", "QCheckBox");
    row("Ell", "text", "Poinsot's ellipsoid");
    row("Ell", "checked", true);
    row("Draw", "@class", "QCheckBox");
    row("Draw", "text", "Draw lines");
    row("Draw", "checked", false);
    for (const char *b : {"xb", "yb", "zb"}) {
        row(b, "@class", "QPushButton");
        // The caption is the object name's first letter in upper case: 'x' is 120, minus 97 plus
        // 65 is 88, which is 'X'.
        row(b, "text", QString(QChar(b[0] - 'a' + 'A')));
        row(b, "checkable", true);
        row(b, "checked", true);
        row(b, "maximumWidth", 30);
        // "normal" rather than "unset": the weight has to be set on these buttons, not merely left
        // at its default.
        row(b, "@bold", "normal");
    }
    row("xb", "@policy", S);
    row("yb", "@policy", S);
    // Unlike its two neighbours, zb may grow in width, so it cannot share their loop above.
    row("zb", "@policy", "Minimum/Fixed");

    // Presets row and the run button.
    row("Settings", "@class", "QComboBox");
    row("Settings", "editable", true);
    row("Settings", "insertPolicy", int(QComboBox::InsertAtBottom));
    row("Settings", "duplicatesEnabled", false);
    row("Settings", "count", 0);
    // An empty combo box has no current item. connectByName depends on this: adding the first item
    // moves the index from -1 to 0 and so emits the signal.
    row("Settings", "currentIndex", -1);
    row("Settings", "@pointSize", 8);
    row("Settings", "@policy", "Ignored/Fixed");
    row("save", "text", "+");
    row("save", "toolTip", "save settings");
    // The caption is an en dash, not a hyphen, and is given by its code because the two look alike
    // in source.
    row("delete_2", "text", QString(QChar(0x2013)));
    row("delete_2", "toolTip", "delete settings");
    row("iterPerFrame", "toolTip",
        "Explicit Euler sub-steps per frame. In Exact mode they change nothing of the motion.");
    for (const char *b : {"save", "delete_2"}) {
        row(b, "@class", "QPushButton");
        row(b, "@bold", "bold");
        // Equal minimum and maximum pin the width at 20 pixels, whatever the caption or the style
        // asks for.
        row(b, "minimumWidth", 20);
        row(b, "maximumWidth", 20);
        row(b, "@policy", S);
        row(b, "checkable", false);
    }
    row("pushButton", "@class", "QPushButton");
    row("pushButton", "text", "Start");
    row("pushButton", "@bold", "bold");
    row("pushButton", "autoDefault", false);
    row("pushButton", "default", false);
    row("pushButton", "flat", false);
    row("pushButton", "checkable", false);
    row("pushButton", "@policy", S);

    // Captions: visible text, its size, subscripts, alignment, body font.
    struct Caption {
        const char *name;
        // In UTF-8, with the subscript in line: toPlainText() drops the formatting, so a lowered X
        // still reads as a plain "X".
        const char *plain;
        // Point size of the first visible character only; a subscript with another size does not
        // affect it.
        double size;
        const char *sub;
        // Null stands for the common style in body10.
        const char *body;
    };
    // Kept in a named variable because the table below stores a pointer into it; a temporary would
    // be gone before the loop reads the text. It differs from body10 only in "font-size:11pt".
    const QByteArray body11 = QByteArray(body10.toLatin1()).replace("10pt", "11pt");
    const Caption captions[] = {
        {"label_7", "Principal moments of inertia", 8, "", nullptr},
        {"label_2", "Angular velocity, rad/s", 8, "", nullptr},
        {"label", "Settings", 8, "", nullptr},
        {"label_11", "Iterations/frame", 8, "", body11.constData()},
        {"label_6", "Speed", 8, "", nullptr},
        {"label_8", "IX", 12, "X", nullptr},
        {"label_9", "IY", 12, "Y", nullptr},
        {"label_10", "IZ", 12, "Z", nullptr},
        {"label_3", "\xcf\x89X", 12, "X", nullptr},
        {"label_4", "\xcf\x89Y", 12, "Y", nullptr},
        {"label_5", "\xcf\x89Z", 12, "Z", nullptr},
    };
    for (const Caption &c : captions) {
        row(c.name, "@class", "QLabel");
        row(c.name, "@plain", QString::fromUtf8(c.plain));
        row(c.name, "@textSize", c.size);
        row(c.name, "@sub", QString(c.sub));
        row(c.name, "@body", c.body ? QString(c.body) : body10);
    }
    for (const char *l : {"label_8", "label_9", "label_10", "label_3", "label_4", "label_5"})
        row(l, "@alignment", right);
    // Only these five have a fixed width.
    for (const char *l : {"label_3", "label_4", "label_5", "label_11", "label_6"}) row(l, "@policy", "Fixed/Preferred");
    row("label_7", "@policy", "Preferred/Preferred");
    row("label_2", "layoutDirection", int(Qt::RightToLeft));
    row("label_7", "layoutDirection", int(Qt::LeftToRight));
    // This is the alignment of the paragraph inside the HTML, which is separate from the label's
    // own alignment property checked by "@alignment".
    row("label", "@paraAlign", int(Qt::AlignHCenter));
    row("label_7", "@paraAlign", int(Qt::AlignLeft));

    // The six separators.
    for (const char *l : {"line_3", "line", "line_2", "line_4", "line_6", "line_5"}) {
        row(l, "@class", "QFrame");
        row(l, "frameShape", int(QFrame::HLine));
        row(l, "frameShadow", int(QFrame::Sunken));
    }
}

// Checks one row: finds the object by name, reads the requested value through probe and compares
// it with sameValue.
void TstForms::mainForm()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, what);
    QFETCH(QVariant, expected);

    // findChild looks only below the window, never at the window itself, so the window's own name
    // is handled apart. The same exclusion is why the count further down is 0 for the window and 1
    // for any other object.
    QObject *o = object == window.objectName() ? &window : window.findChild<QObject *>(object);
    QVERIFY2(o, qPrintable("no object " + object));
    // Object names are unique in the form; a duplicate would make connect-by-name ambiguous.
    QCOMPARE(window.findChildren<QObject *>(object).size(), object == window.objectName() ? 0 : 1);
    const QVariant actual = probe(o, what);
    // All four texts are inserted by a single arg call, so a percent sign in one of them is not
    // taken for a placeholder. A failure reads like "Ix decimals: got 2, expected 6".
    QVERIFY2(
        sameValue(actual, expected),
        qPrintable(
            QString("%1 %2: got %3, expected %4").arg(object, QString(what), actual.toString(), expected.toString())));
}

// One row for each slot of Recorder. A control added to the form needs its slot there and its row
// here, or its wiring goes unchecked.
void TstForms::connectByName_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("slot");
    const char *rows[][2] = {
        {"Ix", "on_Ix_valueChanged"},
        {"Iy", "on_Iy_valueChanged"},
        {"Iz", "on_Iz_valueChanged"},
        {"WX", "on_WX_valueChanged"},
        {"WY", "on_WY_valueChanged"},
        {"WZ", "on_WZ_valueChanged"},
        {"speed", "on_speed_valueChanged"},
        {"iterPerFrame", "on_iterPerFrame_valueChanged"},
        {"Ell", "on_Ell_toggled"},
        {"Draw", "on_Draw_toggled"},
        {"xb", "on_xb_toggled"},
        {"yb", "on_yb_toggled"},
        {"zb", "on_zb_toggled"},
        {"pushButton", "on_pushButton_clicked"},
        {"Settings", "on_Settings_currentIndexChanged"},
        {"save", "on_save_clicked"},
        {"delete_2", "on_delete_2_clicked"},
        {"actionE_xit", "on_actionE_xit_triggered"},
        {"action_Info", "on_action_Info_triggered"},
        {"actionLoad_settings_file", "on_actionLoad_settings_file_triggered"},
        {"actionLoad_triangulated_OBJ", "on_actionLoad_triangulated_OBJ_triggered"},
        {"actionLoad_texture", "on_actionLoad_texture_triggered"},
        {"actionOpen_gyroscope_recording", "on_actionOpen_gyroscope_recording_triggered"},
        {"actionExport_as_image", "on_actionExport_as_image_triggered"},
        {"actionExport_video", "on_actionExport_video_triggered"},
        {"actionExport_lines_as_OBJ", "on_actionExport_lines_as_OBJ_triggered"},
        {"actionBackground_color", "on_actionBackground_color_triggered"},
        {"actionLine_width", "on_actionLine_width_triggered"},
    };
    // The object name serves as the row's test name, so it must not occur twice.
    for (auto &r : rows) QTest::newRow(r[0]) << QString(r[0]) << QString(r[1]);
}

// setupUi sets every initial value before it connects by name, so building the form calls
// no slot; afterwards each control reaches exactly its own slot.
void TstForms::connectByName()
{
    QFETCH(QString, object);
    QFETCH(QString, slot);

    // A fresh window and form per row, so the list holds only what this row's control causes.
    Recorder rec;
    Ui_MainWindowClass form;
    form.setupUi(&rec);
    QVERIFY2(rec.calls.isEmpty(), qPrintable(rec.calls.join(',')));

    QObject *o = rec.findChild<QObject *>(object);
    QVERIFY(o);
    // Each kind of control is driven so that its signal fires once. A spin box goes up one step,
    // WX from 0.0025 to 0.1025, which every range here allows. A checkable button is toggled,
    // because its slot listens to toggled; the others are clicked.
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(o))
        spin->stepUp();
    else if (auto *combo = qobject_cast<QComboBox *>(o))
        combo->addItem("first"); // the first item becomes current
    else if (auto *button = qobject_cast<QAbstractButton *>(o))
        button->isCheckable() ? button->toggle() : button->click();
    else if (auto *action = qobject_cast<QAction *>(o))
        action->trigger();
    else
        QFAIL("no way to drive this object");
    // Comparing with a list of one catches a missing call, a second call to the same slot and a
    // call to any other slot.
    QCOMPARE(rec.calls, QStringList{slot});
}

// At the form's own size the control panel is laid out whole, right of the view.
void TstForms::fitsDefaultSize()
{
    // Not the shared window: showing this one and adding a view to it would change what the rows
    // of mainForm read.
    QMainWindow w;
    Ui_MainWindowClass form;
    form.setupUi(&w);
    QWidget *view = new QWidget; // stands in for the 3D view, which takes what it gets
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The layout makes the view a child of the central widget, which then owns and deletes it. It
    // is also why the loop below meets the view among the children and has to skip it.
    form.verticalLayout_2->addWidget(view);
    w.show();
    // Geometry is only final once the window is on screen and its layouts have run, so nothing is
    // measured before this.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A layout whose minimum exceeds this size would have enlarged the window, so an unchanged
    // size shows that the contents fit.
    QCOMPARE(w.size(), QSize(775, 627));

    QWidget *central = form.centralWidget;
    const QRect area = central->rect();
    QVERIFY(view->width() > 300);
    QVERIFY(view->height() > 400);
    // Direct children only: layouts are not widgets, so the panel's controls are all at this
    // level, while inner parts such as a spin box's line edit are left out.
    for (QWidget *child : central->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == view) continue;
        // Position and size are put in the central widget's coordinates, the same system as area
        // and the view's geometry.
        const QRect r(child->mapTo(central, QPoint(0, 0)), child->size());
        QVERIFY2(area.contains(r), qPrintable(child->objectName()));
        // QRect::right() is left + width - 1, the last column still inside: a view at 11 with
        // width 400 ends at 410, and the panel starts to the right of that.
        QVERIFY2(r.left() >= view->geometry().right(), qPrintable(child->objectName()));
        // Nothing is squeezed below its own minimum.
        QVERIFY2(child->height() >= child->minimumSizeHint().height(), qPrintable(child->objectName()));
    }
    // The combo box has the horizontal policy Ignored, so the layout disregards its size hint and
    // could shrink it to almost nothing. The loop checks only heights, hence this lower bound for
    // the width.
    QVERIFY(form.Settings->width() >= 40);
}

void TstForms::aboutDialog()
{
    about dlg;
    // The two literals are joined at compile time, which requires KVELTA_VERSION to be a string
    // literal.
    QCOMPARE(dlg.windowTitle(), QStringLiteral("version: " KVELTA_VERSION));
    // The licence is named in the window, below the help text.
    QLabel *licence = dlg.findChild<QLabel *>(QStringLiteral("licence"));
    QVERIFY(licence);
    QVERIFY(licence->text().contains(QLatin1String("GPL-3.0-or-later")));
    QCOMPARE(dlg.objectName(), QString("about"));
    QVERIFY(!dlg.windowIcon().isNull());
    QCOMPARE(dlg.contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(policyText(dlg.sizePolicy()), QString("Minimum/Minimum"));

    QGridLayout *grid = dlg.findChild<QGridLayout *>("gridLayout");
    QLabel *label = dlg.findChild<QLabel *>("label");
    QVERIFY(grid);
    QVERIFY(label);
    // The grid has to be the dialog's top layout, not one nested in another.
    QCOMPARE(dlg.layout(), grid);
    // The help text, then the Simulation menu's and the licence's lines below it.
    QCOMPARE(grid->count(), 3);
    // Together with the count of 3, these positions fix the whole grid: one column, three rows and
    // nothing else.
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), label);
    QCOMPARE(grid->itemAtPosition(1, 0)->widget(), dlg.findChild<QLabel *>(QStringLiteral("simulationHelp")));
    QCOMPARE(grid->itemAtPosition(2, 0)->widget(), licence);

    QCOMPARE(policyText(label->sizePolicy()), QString("Minimum/Minimum"));
    QCOMPARE(label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->textInteractionFlags(), Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this off, the label does not open a clicked link by itself but emits linkActivated.
    QVERIFY(!label->openExternalLinks());

    const QString text = label->text();
    QVERIFY(text.contains("<a href=\"https://en.wikipedia.org/wiki/Euler%27s_equations_(rigid_body_dynamics)\">"));
    QVERIFY(text.contains("<img src=\":/images/formula.png\" />"));

    // The document as the label shows it: six paragraphs, the picture centred in the last.
    QTextDocument doc;
    doc.setHtml(text);
    // Blocks are separated by line breaks in the plain text, so six blocks also ensure that the
    // indexes 0 to 4 used below exist.
    QCOMPARE(doc.blockCount(), 6);
    const QStringList paragraphs = doc.toPlainText().split('\n');
    QCOMPARE(paragraphs[0], QString("Kvelta"));
    QVERIFY(paragraphs[1].startsWith(QString::fromUtf8("Use arrow keys (\xe2\x86\x91\xe2\x86\x93)")));
    QVERIFY(paragraphs[1].endsWith(" for rotations along object's local axes. Spacebar to reset/pause. "));
    QCOMPARE(paragraphs[2], QString());
    QCOMPARE(paragraphs[3], QString("Calculations are made using the Euler's equations"));
    QCOMPARE(paragraphs[4], QString());
    QCOMPARE(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) {
        // Paragraphs in HTML have margins unless told otherwise; zero means that the empty
        // paragraphs alone make the gaps between the lines.
        QCOMPARE(b.blockFormat().topMargin(), 0.0);
        QCOMPARE(b.blockFormat().bottomMargin(), 0.0);
    }
    QTextCursor c(&doc);
    // The format at position 1 is that of the character before it, the "K" of the title.
    c.setPosition(1);
    QVERIFY(c.charFormat().font().bold());

    // The picture is there to be shown.
    QVERIFY(!QImage(":/images/formula.png").isNull());
}

// The window's own dialogs: an input dialog is at least as wide as its title needs, with room
// for the title bar's buttons (the toolkit alone sizes it by its field and cuts "Export options").
void TstForms::inputDialogsFitTheirTitle()
{
    MainWindow::Dialogs dialogs;
    int width = 0, needed = 0;
    bool seen = false;
    // Declared after the variables that its handler captures by reference, so it is destroyed
    // before them and cannot fire into dead ones.
    QTimer poll;
    // The calls below block until their dialog closes, so the dialog is measured and dismissed
    // from this handler, which runs in the dialog's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        // There may be no dialog yet at a tick, and then the next one tries again. Once one has
        // been handled, later ticks do nothing until seen is reset.
        if (!dialog || seen) return;
        seen = true;
        width = dialog->width();
        // The title's width in the dialog's font plus 100 pixels for the title bar's buttons: a
        // title 110 pixels wide needs a dialog of at least 210.
        needed = dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()) + 100;
        dialog->reject();
    });
    // Must be started before the first dialog opens, since nothing after the blocking call runs
    // until the dialog is gone.
    poll.start(50);
    // Starts as true, so that the false expected below can only have come from the call.
    bool ok = true;
    // The handler rejects the dialog, and a cancelled dialog hands back the value it started with,
    // here 700.
    QCOMPARE(dialogs.getInt(nullptr, QStringLiteral("Export options"), QStringLiteral("Width in pixels:"), 700, 1,
                            20000, 10, &ok),
             700);
    QVERIFY(seen);
    QVERIFY(!ok);
    QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
    // Arms the handler again; the timer is still running, and without this it would ignore the
    // second dialog and the call would not return.
    seen = false;
    // The longer title raises the needed width, so a fixed width that happens to suit the first
    // title is not enough. The handler overwrites width and needed with this dialog's figures.
    dialogs.getDouble(nullptr, QStringLiteral("A rather long title for a line width"), QStringLiteral("Pixels:"), 1, 1,
                      10, 0, &ok);
    QVERIFY(seen);
    QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
}

// Creates the QApplication before the test object, which is needed because that object has a
// window as a member.
QTEST_MAIN(TstForms)
#include "tst_forms.moc"
