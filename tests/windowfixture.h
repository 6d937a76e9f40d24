// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tests share: a home and working folder for a real main window, dialogs
// answered by the test, a small mesh, and a colour comparison for frames read back.
#pragma once

#include <QColor>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTest>

#include <functional>

#include "localisation.h"
#include "mainwindow.h"
#include "testutil.h"

namespace testutil {

// Answers the window's dialogs with prepared values and remembers what was asked.
struct ScriptedDialogs : MainWindow::Dialogs {
    QString openAnswer, saveAnswer;
    int intAnswer = 0;
    double doubleAnswer = 0;
    bool accept = true;
    QColor colorAnswer;
    QStringList asked;
    int intOffered = -1, intMin = -1, intMax = -1, intStep = -1;
    double doubleOffered = -1, doubleMin = -1, doubleMax = -1;
    int doubleDecimals = -1;
    QColor colorOffered;
    QString lastDir;
    // Runs once a dialog has been answered, before the window goes on.
    std::function<void()> whenAnswered;
    void answered() const
    {
        if (whenAnswered) whenAnswered();
    }

    QString openFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter) override
    {
        asked << caption + " | " + filter;
        lastDir = dir;
        return openAnswer;
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter) override
    {
        asked << caption + " | " + filter;
        lastDir = dir;
        answered();
        return saveAnswer;
    }
    int getInt(QWidget *, const QString &title, const QString &label, int value, int min, int max, int step,
               bool *ok) override
    {
        asked << title + " | " + label;
        intOffered = value;
        intMin = min;
        intMax = max;
        intStep = step;
        *ok = accept;
        return intAnswer;
    }
    double getDouble(QWidget *, const QString &title, const QString &label, double value, double min, double max,
                     int decimals, bool *ok) override
    {
        asked << title + " | " + label;
        doubleOffered = value;
        doubleMin = min;
        doubleMax = max;
        doubleDecimals = decimals;
        *ok = accept;
        return doubleAnswer;
    }
    QColor getColor(const QColor &initial, QWidget *) override
    {
        asked << QStringLiteral("color");
        colorOffered = initial;
        answered();
        return colorAnswer;
    }
};

inline const char *const kCube = "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                                 "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                                 "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
                                 "f 4 7 3\nf 4 8 7\nf 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";

inline bool isBackground(const QColor &c, const QColor &bg)
{
    return qAbs(c.red() - bg.red()) < 8 && qAbs(c.green() - bg.green()) < 8 && qAbs(c.blue() - bg.blue()) < 8;
}

// Points HOME at home and the working folder at work, with the two meshes the window loads
// by name; default.ini is written when given.
inline bool prepareWindowFolders(const QTemporaryDir &home, const QTemporaryDir &work,
                                 const QByteArray &defaultIni = QByteArray())
{
    qputenv("HOME", home.path().toUtf8());
    return QDir::setCurrent(work.path())
           && copyFile(QStringLiteral(KVELTA_DATA_DIR "/arrow.obj3"), work.filePath("arrow.obj3"))
           && copyFile(QStringLiteral(KVELTA_DATA_DIR "/cylinder.obj"), work.filePath("cylinder.obj"))
           && (defaultIni.isNull() || writeAll(work.filePath("default.ini"), defaultIni));
}

// Builds the main window and shows it at the form's own size.
// The English plural forms, installed once as main() installs them outside Russian, so that a
// window's texts with a count read as the user sees them.
inline void installPluralForms()
{
    static QTranslator *plurals = nullptr;
    if (plurals) return;
    plurals = new QTranslator(QCoreApplication::instance());
    if (kvelta::loadPluralForms(QStringLiteral("en_US"), *plurals)) QCoreApplication::installTranslator(plurals);
}

inline bool startWindow(MainWindow *&w)
{
    installPluralForms();
    w = new MainWindow;
    w->show();
    return QTest::qWaitForWindowExposed(w);
}

// The same with its dialogs answered by the test, at the size the frame tests count pixels in.
inline bool startWindow(MainWindow *&w, ScriptedDialogs *&dialogs)
{
    installPluralForms();
    w = new MainWindow;
    dialogs = new ScriptedDialogs;
    w->setDialogs(dialogs);
    w->resize(775, 627);
    w->show();
    return QTest::qWaitForWindowExposed(w);
}

} // namespace testutil
