// SPDX-License-Identifier: GPL-3.0-or-later
// The presets the window holds: one list of the settings file's Preset, in file order. The window
// edits it in place and writes the file from it; nothing here reads the disk, so a change made in
// the window (a preset deleted) never has to come back through the file.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "settingsfile.h"

namespace kvelta {

class PresetStore
{
public:
    const QList<Preset> &presets() const { return list; }
    int size() const { return int(list.size()); }
    bool isFull() const { return size() >= kMaxPresets; }
    Preset &operator[](int i) { return list[i]; }
    const Preset &operator[](int i) const { return list.at(i); }

    void clear() { list.clear(); }
    // False, and nothing changes, when the store already holds kMaxPresets.
    bool append(const Preset &preset);
    // Appends as many of presets as fit; false when some did not.
    bool appendAll(const QList<Preset> &presets);
    void insert(int i, const Preset &preset) { list.insert(i, preset); }
    Preset takeAt(int i) { return list.takeAt(i); }
    // The last preset of that name (a file may repeat one), or -1.
    int find(const QString &name) const;
    QStringList names() const;

private:
    QList<Preset> list;
};

// One numeric field of every preset, indexed by slot like an array of that field: the window's
// settingsWx … settingsIterPerFrame, through which outside code reads and writes the store.
template <typename T, T Preset::*Field>
class PresetColumn
{
public:
    explicit PresetColumn(PresetStore &presets) : store(&presets) {}
    T &operator[](int slot) { return (*store)[slot].*Field; }
    const T &operator[](int slot) const { return (*store)[slot].*Field; }

private:
    PresetStore *store;
};

} // namespace kvelta
