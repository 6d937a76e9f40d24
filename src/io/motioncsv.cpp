// SPDX-License-Identifier: GPL-3.0-or-later
#include "motioncsv.h"

#include <charconv>
#include <cstring>
#include <string>

#include "motionrecord.h"

namespace kvelta {

// Turns the record into text in a block that goes to the sink whenever it reaches 64 KiB, so the
// sink is called once for many rows and a long record is not held as text whole; the first failed
// call ends the writing.
bool writeMotionCsv(const MotionRecord &record, const OutputSink &sink)
{
    static const char header[] = "time,omega_x,omega_y,omega_z,twice_energy,angular_momentum_squared\n";
    std::string block(header);
    const std::size_t kFlushAt = 1 << 16;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const MotionSample &s = record.at(i);
        const double values[6] = {s.t, s.wx, s.wy, s.wz, s.twoE, s.L2};
        for (int k = 0; k < 6; ++k) {
            char num[64];
            // Shortest text that reads back as the same double; never the locale's comma.
            const auto r = std::to_chars(num, num + sizeof num, values[k]);
            block.append(num, r.ptr);
            block.push_back(k < 5 ? ',' : '\n');
        }
        if (block.size() >= kFlushAt) {
            if (!sink(block.data(), block.size())) return false;
            block.clear();
        }
    }
    // For an empty record this sends the header alone; block is empty when the last row completed
    // a flush.
    return block.empty() || sink(block.data(), block.size());
}

} // namespace kvelta
