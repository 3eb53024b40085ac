/*
 * Converts buffer contents between bytes and text: numbers, substring positions and hex. The
 * number readers trim the text and demand that all of it be used, reporting failure through the
 * optional ok flag; the 32-bit ones narrow the result of GetInt64.
 */
#include "GBuffer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

const GBuffer GBuffer::cEmptyBuffer;

namespace {
std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}
void SetOk(bool* ok, bool value) {
    if (ok) *ok = value;
}
}  // namespace

double GBuffer::GetReal(bool* ok) const {
    std::string t = Trimmed(fData);
    if (t.empty()) {
        SetOk(ok, false);
        return 0.0;
    }
    // Accept a comma as decimal separator as well.
    for (char& c : t)
        if (c == ',') c = '.';
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise fail a good number.
    errno = 0;
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0' || errno == ERANGE) {
        SetOk(ok, false);
        return 0.0;
    }
    SetOk(ok, true);
    return v;
}

int64_t GBuffer::GetInt64(bool* ok) const {
    std::string t = Trimmed(fData);
    if (t.empty()) {
        SetOk(ok, false);
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(t.c_str(), &end, 10);
    // Three failures: no digits at all, text left over as in "12x", and a value outside 64 bits,
    // which strtoll clamps and marks with ERANGE.
    if (end == t.c_str() || *end != '\0' || errno == ERANGE) {
        SetOk(ok, false);
        return 0;
    }
    SetOk(ok, true);
    return v;
}

// Parsing in 64 bits first lets the range be tested before the cast, so 2147483648 fails instead
// of wrapping to a negative number.
int32_t GBuffer::GetInt32(bool* ok) const {
    bool good = false;
    int64_t v = GetInt64(&good);
    if (!good || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        SetOk(ok, false);
        return 0;
    }
    SetOk(ok, true);
    return static_cast<int32_t>(v);
}

uint32_t GBuffer::GetUInt32(bool* ok) const {
    bool good = false;
    int64_t v = GetInt64(&good);
    // "-1" parses well as a 64-bit value and is refused here; 4294967295 is the largest accepted.
    if (!good || v < 0 || v > std::numeric_limits<uint32_t>::max()) {
        SetOk(ok, false);
        return 0;
    }
    SetOk(ok, true);
    return static_cast<uint32_t>(v);
}

// A start beyond the end gives -1; an empty sub is found at start itself when that lies within the
// buffer.
long GBuffer::FindSubBuffer(const GBuffer& sub, size_t start) const {
    size_t pos = fData.find(sub.fData, start);
    return pos == std::string::npos ? -1 : static_cast<long>(pos);
}

GBuffer GHexEncode(const GBuffer& data, bool lowerCase) {
    static const char* upper = "0123456789ABCDEF";
    static const char* lower = "0123456789abcdef";
    const char* digits = lowerCase ? lower : upper;
    std::string out;
    out.reserve(data.GetSize() * 2);
    for (size_t i = 0; i < data.GetSize(); ++i) {
        uint8_t b = data.GetBytes()[i];
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return GBuffer(std::move(out));
}

bool GHexDecode(const GBuffer& hex, GBuffer& out) {
    std::string result;
    result.reserve(hex.GetSize() / 2);
    // Holds the first digit of a pair, or -1 between pairs. White space leaves it alone, so it may
    // even split a pair: "4 A" decodes to 0x4A.
    int high = -1;
    for (size_t i = 0; i < hex.GetSize(); ++i) {
        char c = hex[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        else
            return false;
        if (high < 0)
            high = v;
        else {
            result.push_back(static_cast<char>((high << 4) | v));
            high = -1;
        }
    }
    if (high >= 0) return false;
    // Assigned only after the whole text has passed, so out keeps its old content on failure.
    // Empty text succeeds with an empty result.
    out = GBuffer(std::move(result));
    return true;
}
