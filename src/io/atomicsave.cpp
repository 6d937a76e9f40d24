// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicsave.h"

#include <QSaveFile>

namespace kvelta {

// Writes through a QSaveFile and commits it only after write reported success; the sink overload
// wraps the device in a lambda and goes the same way.
bool saveAtomically(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly) && write(file) && file.commit()) return true;
    file.cancelWriting();
    return false;
}

bool saveAtomically(const QString &path, const std::function<bool(const OutputSink &)> &write)
{
    return saveAtomically(path, [&write](QIODevice &device) {
        // A short write counts as a failure.
        return write([&device](const char *bytes, std::size_t size) {
            return device.write(bytes, qint64(size)) == qint64(size);
        });
    });
}

} // namespace kvelta
