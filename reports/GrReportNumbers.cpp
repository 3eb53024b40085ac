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
    return Convert(value, std::chars_format::general, 6);
}

std::string_view GrReportNumbers::General(double value, Buffer& buffer) {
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
