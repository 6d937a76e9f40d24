// SPDX-License-Identifier: GPL-3.0-or-later
#include "traceexport.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kvelta {

namespace {

// Collects output in a fixed block and hands it to the sink when it fills up.
class BlockWriter
{
public:
    explicit BlockWriter(const OutputSink &sink) : sink_(sink), buf_(kBlock) {}

    // Room for at least one full line.
    char *reserve()
    {
        if (kBlock - used_ < kMaxLine) flush();
        return buf_.data() + used_;
    }
    void commit(char *end) { used_ = std::size_t(end - buf_.data()); }
    bool flush()
    {
        if (used_ && ok_) ok_ = sink_(buf_.data(), used_);
        used_ = 0;
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    static const std::size_t kBlock = 1 << 20;
    static const std::size_t kMaxLine = 1200; // a "v" line of three huge doubles fits
    const OutputSink &sink_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

char *putText(char *p, const char *s)
{
    const std::size_t n = std::strlen(s);
    std::memcpy(p, s, n);
    return p + n;
}

// Same bytes as printf("%.6f"), whatever the locale. Trace points are unit vectors, so the
// common case is scaled to millionths and rounded as an integer: below 1000 in magnitude the
// product v * 1e6 is off by less than 1e-7, so unless it lies within 1e-6 of a rounding tie its
// rounding is that of the exact value. Everything else goes through std::to_chars, which
// rounds the exact binary value correctly, as printf does.
char *putFixed6(char *p, double v)
{
    const double a = std::fabs(v) * 1e6; // |v * 1e6|: the product rounds alike for either sign
    if (a < 1e9) {
        const std::uint32_t lower = std::uint32_t(a); // truncation is floor for a >= 0; below 2^32
        const double frac = a - double(lower);
        if (std::fabs(frac - 0.5) > 1e-6) {
            const std::uint32_t n = lower + (frac > 0.5 ? 1u : 0u);
            if (std::signbit(v)) *p++ = '-';
            const std::uint32_t whole = n / 1000000u;
            std::uint32_t part = n % 1000000u;
            if (whole < 10)
                *p++ = char('0' + whole);
            else
                p = std::to_chars(p, p + 8, whole).ptr;
            *p = '.';
            static const char pairs[] =
                "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                "8081828384858687888990919293949596979899";
            for (int i = 5; i >= 1; i -= 2, part /= 100) {
                const char *d = pairs + 2 * (part % 100);
                p[i] = d[0];
                p[i + 1] = d[1];
            }
            return p + 7;
        }
    }
    return std::to_chars(p, p + 400, v, std::chars_format::fixed, 6).ptr;
}

char *putInt(char *p, long long v)
{
    return std::to_chars(p, p + 24, v).ptr;
}

} // namespace

bool writeTraceObj(const TraceRef (&traces)[3], const OutputSink &sink)
{
    BlockWriter out(sink);
    char *p = out.reserve();
    out.commit(putText(p, "#kvelta export:\n"));
    long long offset = 0;
    for (const TraceRef &t : traces) {
        if (!t.on) continue;
        p = out.reserve();
        p = putText(p, "o ");
        p = putText(p, t.name);
        *p++ = '\n';
        out.commit(p);
        const long long n = (t.points && t.end > 2) ? (t.end - 2) / 3 : 0;
        for (long long k = 0; k < n; ++k) {
            const double *pt = t.points + 3 * k;
            p = out.reserve();
            *p++ = 'v';
            *p++ = ' ';
            p = putFixed6(p, pt[0]);
            *p++ = ' ';
            p = putFixed6(p, pt[1]);
            *p++ = ' ';
            p = putFixed6(p, pt[2]);
            *p++ = '\n';
            out.commit(p);
            if (!out.ok()) return false;
        }
        for (long long i = 1; i < n; ++i) {
            p = out.reserve();
            *p++ = 'f';
            *p++ = ' ';
            p = putInt(p, offset + i);
            *p++ = ' ';
            p = putInt(p, offset + i + 1);
            *p++ = '\n';
            out.commit(p);
            if (!out.ok()) return false;
        }
        offset += n;
    }
    return out.flush();
}

} // namespace kvelta
