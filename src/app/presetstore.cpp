// SPDX-License-Identifier: GPL-3.0-or-later
#include "presetstore.h"

namespace kvelta {

// Adds presets up to the limit kMaxPresets and looks them up by name in one ordered list.
bool PresetStore::append(const Preset &preset)
{
    if (isFull()) return false;
    list.append(preset);
    return true;
}

bool PresetStore::appendAll(const QList<Preset> &presets)
{
    // Those appended before the store filled up stay in it.
    for (const Preset &p : presets)
        if (!append(p)) return false;
    return true;
}

int PresetStore::find(const QString &name) const
{
    // Backwards: with the names A, B, A a search for A gives 2.
    for (int i = size() - 1; i >= 0; --i)
        if (list.at(i).name == name) return i;
    return -1;
}

QStringList PresetStore::names() const
{
    QStringList out;
    out.reserve(size());
    for (const Preset &p : list) out.append(p.name);
    return out;
}

} // namespace kvelta
