// SPDX-License-Identifier: GPL-3.0-or-later
// One pass over the file in large blocks; lines are parsed where they lie in the block and
// never copied. Numbers are read by hand-written parsers that ignore the process locale.

#include "objreader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include <sys/stat.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace kvelta {

namespace {

// Large enough that reading costs nothing per line, small next to the tables of a big mesh.
// The fuzzer builds with tiny blocks, so that short inputs cross block edges.
#ifdef KVELTA_OBJ_BLOCK_SIZE
constexpr std::size_t kBlockSize = KVELTA_OBJ_BLOCK_SIZE;
#else
constexpr std::size_t kBlockSize = std::size_t(1) << 20;
#endif

// A vertex or face line needs only its first three values; one longer than this is read from
// its beginning, so that a file of one endless line cannot take all memory.
constexpr std::size_t kMaxLineBytes = std::max<std::size_t>(kBlockSize, std::size_t(16) << 20);

// White space as scanf skips it; a line feed never occurs inside a line.
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

inline const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && isBlank(*p)) ++p;
    return p;
}

inline int digitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = char(c | 0x20);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

// Reads an integer the way strtol with base 0 does (and so scanf "%i"): optional sign,
// "0x"/"0X" and hex digits, a leading 0 and octal digits, else decimal. Values beyond any
// vertex number saturate, which keeps them out of range. Returns nullptr if no digit follows.
const char *parseInt(const char *p, const char *end, std::int64_t &out)
{
    p = skipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || *p < '0' || *p > '9') return nullptr;
    int base = 10;
    if (*p == '0') {
        // "0x" only counts as a prefix when a hex digit follows; "0xg" is the number 0.
        if (end - p > 2 && (p[1] | 0x20) == 'x' && digitValue(p[2]) < 16) {
            base = 16;
            p += 2;
        } else {
            base = 8;
        }
    }
    constexpr std::int64_t kSaturate = std::int64_t(1) << 40;
    std::int64_t value = 0;
    for (; p < end; ++p) {
        const int d = digitValue(*p);
        if (d >= base) break;
        if (value < kSaturate) value = value * base + d;
    }
    out = negative ? -value : value;
    return p;
}

// For a number that from_chars found too large or too small for a float: does its magnitude
// exceed 1? Such numbers are either beyond FLT_MAX or below half the smallest subnormal, so the
// position of the first non-zero digit plus the exponent decides. [p, end) is the digits and
// exponent that from_chars took, without sign or "0x"; hex digits count 4 bits, decimal ones
// one decade, and the exponent after 'p' is in bits, after 'e' in decades.
bool beyondOne(const char *p, const char *end, bool hex)
{
    const int digitWeight = hex ? 4 : 1;
    const int base = hex ? 16 : 10;
    std::int64_t scale = 0;
    bool seenNonZero = false, seenPoint = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        if (digitValue(c) >= base) break;
        if (!seenPoint) {
            if (seenNonZero || c != '0') {
                seenNonZero = true;
                scale += digitWeight;
            }
        } else if (!seenNonZero) {
            if (c != '0')
                seenNonZero = true;
            else
                scale -= digitWeight;
        }
    }
    std::int64_t exponent = 0;
    if (p < end && ((*p | 0x20) == (hex ? 'p' : 'e'))) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *(p++) == '-';
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            if (exponent < (std::int64_t(1) << 40)) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    return scale + exponent > 0;
}

// Reads a float as scanf "%f" does in the C locale, correctly rounded straight to float:
// optional sign, decimal with optional exponent, hex with "0x" and optional 'p' exponent,
// inf, infinity, nan, nan(...). Overflow gives infinity and underflow zero, as strtof does.
// Returns nullptr (and leaves out alone) if no number starts here.
const char *parseFloat(const char *p, const char *end, float &out)
{
    p = skipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars would take a second sign, which scanf does not.
    if (p == end || *p == '+' || *p == '-') return nullptr;

    float value = 0.0f;
    const bool hex = *p == '0' && end - p > 2 && (p[1] | 0x20) == 'x' && (digitValue(p[2]) < 16 || p[2] == '.');
    const char *digits = hex ? p + 2 : p;
    const auto r = std::from_chars(digits, end, value, hex ? std::chars_format::hex : std::chars_format::general);
    if (r.ec == std::errc()) {
        p = r.ptr;
    } else if (r.ec == std::errc::result_out_of_range) {
        value = beyondOne(digits, r.ptr, hex) ? std::numeric_limits<float>::infinity() : 0.0f;
        p = r.ptr;
    } else if (hex) {
        // "0x." and the like: only the leading 0 is a number.
        value = 0.0f;
        p = p + 1;
    } else {
        return nullptr;
    }
    out = negative ? -value : value;
    return p;
}

struct Reader {
    ObjMesh &mesh;

    explicit Reader(ObjMesh &m) : mesh(m) {}

    void reserveFor(std::uint64_t bytes)
    {
        // A typical mesh line takes 25 to 40 bytes and there are about two faces per vertex.
        // The size says nothing sure (a large file may be all comments), so the guess stays
        // small: under-guessing only costs a few reallocations while the tables grow.
        const std::uint64_t lines = bytes / 48 + 16;
        const std::size_t cap = std::size_t(std::min<std::uint64_t>(lines, std::uint64_t(1) << 16));
        mesh.vertices.reserve(3 * cap);
        mesh.triangles.reserve(3 * cap);
    }

    // [p, end) is one line without its line feed.
    void line(const char *p, const char *end)
    {
        if (p == end) return;
        if (*p == 'v') {
            // Normals, texture and parameter-space vertices take no vertex number.
            if (end - p > 1 && (p[1] == 'n' || p[1] == 't' || p[1] == 'p')) return;
            // Missing or unreadable coordinates stay 0, like an unfilled scanf target.
            float xyz[3] = {0.0f, 0.0f, 0.0f};
            const char *q = p + 1;
            for (float &c : xyz) {
                q = parseFloat(q, end, c);
                if (!q) break;
            }
            mesh.vertices.push_back(xyz[0]);
            mesh.vertices.push_back(xyz[1]);
            mesh.vertices.push_back(xyz[2]);
            ++mesh.vertexLines;
        } else if (*p == 'f') {
            ++mesh.faceLines;
            int corner[3];
            int got = 0;
            const char *q = p + 1;
            while (got < 3) {
                std::int64_t v;
                q = parseInt(q, end, v);
                if (!q) break;
                // 0 marks a number that can never be valid; the range check waits until all
                // vertices are known, since faces may come first.
                corner[got++] = (v >= 1 && v <= INT_MAX) ? int(v) : 0;
                // "7/1/3", "7//3", "7/1": the vertex number is the part before the slash.
                if (q < end && *q == '/')
                    while (q < end && !isBlank(*q)) ++q;
            }
            if (got == 3) {
                mesh.triangles.push_back(corner[0]);
                mesh.triangles.push_back(corner[1]);
                mesh.triangles.push_back(corner[2]);
            }
        }
    }

    void lines(const char *p, const char *end)
    {
        while (p < end) {
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!nl) {
                line(p, end);
                return;
            }
            line(p, nl);
            p = nl + 1;
        }
    }

    // Drops faces that name a missing vertex, makes the rest 0-based and gives each a normal.
    void finish()
    {
        const std::int64_t count = std::int64_t(mesh.vertices.size() / 3);
        std::vector<int> &t = mesh.triangles;
        std::size_t kept = 0;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const int a = t[i], b = t[i + 1], c = t[i + 2];
            if (a < 1 || b < 1 || c < 1 || a > count || b > count || c > count) continue;
            t[kept] = a - 1;
            t[kept + 1] = b - 1;
            t[kept + 2] = c - 1;
            kept += 3;
        }
        t.resize(kept);

        if (!mesh.withNormals) return;
        const float *v = mesh.vertices.data();
        mesh.normals.resize(kept);
        for (std::size_t i = 0; i < kept; i += 3)
            faceNormal(v + 3 * std::size_t(t[i]), v + 3 * std::size_t(t[i + 1]), v + 3 * std::size_t(t[i + 2]),
                       &mesh.normals[i]);
    }
};

std::FILE *openForReading(const char *path)
{
    // Checked before opening: opening a named pipe waits for a writer, and a device such as
    // /dev/zero has no end to read to.
#ifdef _WIN32
    struct _stat64 st;
    const int n0 = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (n0 > 0) {
        std::unique_ptr<wchar_t[]> w(new wchar_t[std::size_t(n0)]);
        if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, w.get(), n0) == n0
            && (_wstat64(w.get(), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG))
            return nullptr;
    }
#else
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
#endif
#ifdef _WIN32
    // The path is UTF-8; the narrow Windows interface would read it in the ANSI code page.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (n > 0) {
        std::unique_ptr<wchar_t[]> wide(new wchar_t[std::size_t(n)]);
        if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.get(), n) == n)
            return _wfopen(wide.get(), L"rb");
    }
#endif
    return std::fopen(path, "rb");
}

void clear(ObjMesh &mesh)
{
    mesh.vertexLines = 0;
    mesh.faceLines = 0;
    mesh.vertices.clear();
    mesh.triangles.clear();
    mesh.normals.clear();
}

} // namespace

void parseObj(const char *data, std::size_t size, ObjMesh &mesh)
{
    clear(mesh);
    Reader reader(mesh);
    reader.reserveFor(size);
    if (data) reader.lines(data, data + size);
    reader.finish();
}

namespace {

void readOpenFile(std::FILE *file, ObjMesh &mesh)
{
    Reader reader(mesh);
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0) reader.reserveFor(std::uint64_t(size));
        std::rewind(file);
    }

    // The buffer holds the unfinished last line of the previous block followed by the next
    // block. It grows only for a vertex or face line longer than itself; any other such line
    // is skipped to its end without being kept.
    std::size_t capacity = kBlockSize;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::size_t carried = 0;
    bool skipping = false;
    for (;;) {
        if (carried == capacity) {
            if ((buffer[0] == 'v' || buffer[0] == 'f') && capacity < kMaxLineBytes) {
                std::unique_ptr<char[]> bigger(new char[2 * capacity]);
                std::memcpy(bigger.get(), buffer.get(), carried);
                buffer = std::move(bigger);
                capacity *= 2;
            } else {
                // A vertex or face line past the limit is read from what is held.
                if (buffer[0] == 'v' || buffer[0] == 'f') reader.line(buffer.get(), buffer.get() + carried);
                carried = 0;
                skipping = true;
            }
        }
        const std::size_t got = std::fread(buffer.get() + carried, 1, capacity - carried, file);
        if (got == 0) {
            if (carried > 0 && !skipping) reader.line(buffer.get(), buffer.get() + carried);
            break;
        }
        const char *p = buffer.get();
        const char *end = p + carried + got;
        if (skipping) {
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!nl) {
                carried = 0;
                continue;
            }
            skipping = false;
            p = nl + 1;
        }
        // Only whole lines here; the tail waits for the next block.
        const char *last = p;
        for (const char *nl; (nl = static_cast<const char *>(std::memchr(last, '\n', std::size_t(end - last))));
             last = nl + 1)
            reader.line(last, nl);
        carried = std::size_t(end - last);
        std::memmove(buffer.get(), last, carried);
    }
    reader.finish();
}

} // namespace

namespace {
std::mutex openCountLock;
std::map<std::string, int> &openCounts()
{
    static std::map<std::string, int> counts;
    return counts;
}
} // namespace

int objFileOpenCount(const char *path)
{
    const std::lock_guard<std::mutex> hold(openCountLock);
    const auto it = openCounts().find(path ? path : "");
    return it == openCounts().end() ? 0 : it->second;
}

ObjReadStatus loadObjFile(const char *path, ObjMesh &mesh)
{
    clear(mesh);
    std::FILE *file = path ? openForReading(path) : nullptr;
    if (!file) return ObjReadStatus::CannotOpen;
    {
        const std::lock_guard<std::mutex> hold(openCountLock);
        ++openCounts()[path];
    }
    ObjReadStatus status = ObjReadStatus::Read;
    try {
        readOpenFile(file, mesh);
    } catch (const std::bad_alloc &) {
        // Give the memory back at once: the caller goes on drawing without this mesh.
        const bool withNormals = mesh.withNormals;
        mesh = ObjMesh();
        mesh.withNormals = withNormals;
        status = ObjReadStatus::OutOfMemory;
    }
    std::fclose(file);
    return status;
}

bool readObjFile(const char *path, ObjMesh &mesh)
{
    return loadObjFile(path, mesh) == ObjReadStatus::Read;
}

} // namespace kvelta
