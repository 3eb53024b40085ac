#include "GrReportNumbers.h"

#include <charconv>
#include <cmath>

namespace {

std::string_view Convert(double value, std::chars_format format, int precision, GrReportNumbers::Buffer& buffer) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char* const first = buffer.text;
    auto result = std::to_chars(first, first + sizeof buffer.text, value, format, precision);
    if (result.ec != std::errc()) return "0";
    return std::string_view(first, size_t(result.ptr - first));
}

// "%g" of a magnitude from 0.0001 up to 1e6 with six significant digits, without the general
// conversion: the six digits come from one product with a power of ten, which is exact
// enough wherever the digit after the sixth is not within a hair of a half. False where it
// may be (the general conversion rounds those), or where the rounding carries the value to
// another power of ten.
bool SixDigits(double value, GrReportNumbers::Buffer& buffer, std::string_view& text) {
    static constexpr double kTen[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e6)) return false;
    // The exponent of the first digit: 10^e <= magnitude < 10^(e+1), -4 <= e <= 5.
    int e = -4;
    while (magnitude >= kTen[e + 5]) ++e;
    const int decimals = 5 - e;  // 0 to 9
    const double scaled = magnitude * kTen[decimals + 4];
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-6 || scaled < 99999.5) return false;
    uint64_t digits = uint64_t(whole) + (fraction > 0.5 ? 1 : 0);
    if (digits > 999999) return false;
    // Trailing zeros of the fraction are not written, nor a point without a fraction.
    int kept = decimals;
    while (kept > 0 && digits % 10 == 0) {
        digits /= 10;
        --kept;
    }
    char reversed[24];
    int n = 0;
    for (int i = 0; i < kept; ++i, digits /= 10) reversed[n++] = char('0' + digits % 10);
    if (kept > 0) reversed[n++] = '.';
    do {
        reversed[n++] = char('0' + digits % 10);
        digits /= 10;
    } while (digits != 0);
    char* out = buffer.text;
    if (std::signbit(value)) *out++ = '-';
    while (n > 0) *out++ = reversed[--n];
    text = std::string_view(buffer.text, size_t(out - buffer.text));
    return true;
}

GString Convert(double value, std::chars_format format, int precision) {
    GrReportNumbers::Buffer buffer;
    return GString(std::string(Convert(value, format, precision, buffer)).c_str());
}

}  // namespace

GString GrReportNumbers::Integer(int64_t value) {
    Buffer buffer;
    return GString(std::string(Integer(value, buffer)).c_str());
}

std::string_view GrReportNumbers::Integer(int64_t value, Buffer& buffer) {
    char* const first = buffer.text;
    auto result = std::to_chars(first, first + sizeof buffer.text, value);
    return std::string_view(first, size_t(result.ptr - first));
}

GString GrReportNumbers::General(double value) {
    Buffer buffer;
    return GString(std::string(General(value, buffer)).c_str());
}

std::string_view GrReportNumbers::General(double value, Buffer& buffer) {
    std::string_view text;
    if (SixDigits(value, buffer, text)) return text;
    return Convert(value, std::chars_format::general, 6, buffer);
}

GString GrReportNumbers::Fixed(double value, int32_t decimals) {
    return Convert(value, std::chars_format::fixed, decimals < 0 ? 0 : decimals > 20 ? 20 : decimals);
}

GrCNumericLocaleScope::GrCNumericLocaleScope() {
    locale_t base = duplocale(LC_GLOBAL_LOCALE);
    fLocale = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!fLocale) {
        if (base) freelocale(base);
        return;
    }
    fPrevious = uselocale(fLocale);
}

GrCNumericLocaleScope::~GrCNumericLocaleScope() {
    if (!fLocale) return;
    uselocale(fPrevious);
    freelocale(fLocale);
}
