// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the gyroscope-recording reader: the layout guessed from the bytes'
// start, then the rows read with it, as a phyphox CSV is read. Whatever is read must be usable by
// the toss finder: strictly increasing, finite times and finite rates; a refusal must say why.
#include "gyrorecording.h"

#include <QBuffer>
#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_gyro: %s\n", what);
        std::abort();
    }
}

void check(bool ok, const kvelta::GyroSeries &s, const kvelta::GyroReadReport &report)
{
    require(ok == report.error.isEmpty(), "success and error disagree");
    if (!ok) {
        require(s.size() == 0, "a refused file left samples");
        return;
    }
    require(s.size() >= 2, "fewer than two samples read");
    require(s.wx.size() == s.size() && s.wy.size() == s.size() && s.wz.size() == s.size(), "ragged columns");
    for (std::size_t i = 0; i < s.size(); ++i) {
        require(std::isfinite(s.t[i]) && std::isfinite(s.wx[i]) && std::isfinite(s.wy[i]) && std::isfinite(s.wz[i]),
                "a value that is not finite");
        if (i > 0) require(s.t[i] > s.t[i - 1], "time does not increase");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1 << 20) return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    kvelta::GyroCsvLayout layout = kvelta::guessGyroCsvLayout(bytes.left(8192));
    // Without the named columns, the first four by position, as a user might pick them.
    if (!layout.complete()) {
        layout.time = 0;
        layout.x = 1;
        layout.y = 2;
        layout.z = 3;
    }
    QBuffer device;
    device.setData(bytes);
    require(device.open(QIODevice::ReadOnly), "cannot open the buffer");
    kvelta::GyroSeries s;
    kvelta::GyroReadReport report;
    check(kvelta::readGyroCsv(device, layout, s, report), s, report);
    return 0;
}
