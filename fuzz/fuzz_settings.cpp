// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the presets reader, as the program reads a file (a text stream over a
// device, encoding found from byte-order marks) and as text already decoded. What was read is
// then written and read again: every named preset must come back under the same name.
#include "settingsfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_settings: %s\n", what);
        std::abort();
    }
}

void checkShape(const kvelta::SettingsContent &c)
{
    require(c.presets.size() <= kvelta::kMaxPresets, "more presets than the table holds");
    require(c.iterPerFrameLines >= 0, "negative line count");
}

QStringList namedPresets(const kvelta::SettingsContent &c)
{
    QStringList names;
    for (const kvelta::Preset &p : c.presets)
        if (!p.name.isEmpty()) names << p.name;
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1 << 20) return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    QBuffer device;
    device.setData(bytes);
    require(device.open(QIODevice::ReadOnly | QIODevice::Text), "cannot open the buffer");
    QTextStream in(&device);
    const kvelta::SettingsContent fromDevice = kvelta::readSettings(in);
    checkShape(fromDevice);

    const kvelta::SettingsContent fromText = kvelta::readSettingsText(QString::fromUtf8(bytes));
    checkShape(fromText);

    const QString written = kvelta::settingsText(fromDevice.color, fromDevice.lineWidth, fromDevice.presets,
                                                 fromDevice.exactMotion, fromDevice.momentsFromShape);
    const kvelta::SettingsContent again = kvelta::readSettingsText(written);
    checkShape(again);
    require(namedPresets(again) == namedPresets(fromDevice), "a preset name did not survive writing");
    require(again.momentsFromShape == fromDevice.momentsFromShape, "moments from shape did not survive writing");
    for (int i = 0, j = 0; i < fromDevice.presets.size(); ++i) {
        if (fromDevice.presets[i].name.isEmpty()) continue;
        require(again.presets[j++].body == fromDevice.presets[i].body, "a preset's body did not survive writing");
    }
    require(written.startsWith(QLatin1String("Color=")) && written.contains(QLatin1String("\nLineWidth=")),
            "written file lacks its display lines");
    return 0;
}
