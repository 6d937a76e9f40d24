// SPDX-License-Identifier: GPL-3.0-or-later
// The presets the window holds: one list of the settings file's Preset, in file order. The window
// edits it in place and writes the file from it; nothing here reads the disk, so a change made in
// the window (a preset deleted) never has to come back through the file.
#pragma once

#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <iterator>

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

// One text field of every preset (the names, the bodies) as a read-only list that is always the
// store's: the window's settingsNames and settingsBodies. It reads like the QStringList outside
// code has always used (indexing, at(), size(), iteration, comparison with a QStringList) and
// converts to one where a list is taken.
template <QString Preset::*Field>
class PresetTextColumn
{
public:
    using Size = decltype(QStringList().size());

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = const QString *;
        using reference = const QString &;

        explicit const_iterator(QList<Preset>::const_iterator i) : it(i) {}
        reference operator*() const { return (*it).*Field; }
        pointer operator->() const { return &((*it).*Field); }
        const_iterator &operator++()
        {
            ++it;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(it++); }
        bool operator==(const const_iterator &other) const { return it == other.it; }
        bool operator!=(const const_iterator &other) const { return it != other.it; }

    private:
        QList<Preset>::const_iterator it;
    };

    explicit PresetTextColumn(const PresetStore &presets) : store(&presets) {}

    const QString &operator[](int slot) const { return (*store)[slot].*Field; }
    const QString &at(int slot) const { return (*store)[slot].*Field; }
    Size size() const { return Size(store->size()); }
    Size count() const { return size(); }
    Size length() const { return size(); }
    bool isEmpty() const { return store->size() == 0; }
    bool empty() const { return isEmpty(); }
    const QString &first() const { return at(0); }
    const QString &last() const { return at(store->size() - 1); }
    const QString &front() const { return first(); }
    const QString &back() const { return last(); }
    const_iterator begin() const { return const_iterator(store->presets().cbegin()); }
    const_iterator end() const { return const_iterator(store->presets().cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    QStringList toList() const
    {
        QStringList list;
        list.reserve(store->size());
        for (const QString &s : *this) list.append(s);
        return list;
    }
    operator QStringList() const { return toList(); }
    bool contains(const QString &text, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return toList().contains(text, cs);
    }
    Size indexOf(const QString &text, Size from = 0) const { return toList().indexOf(text, from); }
    Size lastIndexOf(const QString &text, Size from = -1) const { return toList().lastIndexOf(text, from); }
    QString join(const QString &separator) const { return toList().join(separator); }
    QStringList mid(Size pos, Size n = -1) const { return toList().mid(pos, n); }

    friend bool operator==(const PresetTextColumn &a, const QStringList &b)
    {
        if (a.size() != b.size()) return false;
        return std::equal(a.begin(), a.end(), b.cbegin());
    }
    friend bool operator==(const QStringList &a, const PresetTextColumn &b) { return b == a; }
    friend bool operator!=(const PresetTextColumn &a, const QStringList &b) { return !(a == b); }
    friend bool operator!=(const QStringList &a, const PresetTextColumn &b) { return !(b == a); }
    friend QDebug operator<<(QDebug debug, const PresetTextColumn &column) { return debug << column.toList(); }

private:
    const PresetStore *store;
};

// The index of the last preset, -1 when there is none: the window's lastSetting, read as an int.
class PresetLastIndex
{
public:
    explicit PresetLastIndex(const PresetStore &presets) : store(&presets) {}
    operator int() const { return store->size() - 1; }
    friend QDebug operator<<(QDebug debug, const PresetLastIndex &last) { return debug << int(last); }

private:
    const PresetStore *store;
};

} // namespace kvelta
