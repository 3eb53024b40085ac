#include "GrReportNumbers.h"

#include <charconv>
#include <cmath>

namespace {

GString Convert(double value, std::chars_format format, int precision) {
    if (std::isnan(value)) return GString("nan");
    if (std::isinf(value)) return GString(value < 0 ? "-inf" : "inf");
    char buffer[512];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc()) return GString("0");
    return GString(std::string(buffer, result.ptr).c_str());
}

}  // namespace

GString GrReportNumbers::Integer(int64_t value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return GString(std::string(buffer, result.ptr).c_str());
}

GString GrReportNumbers::General(double value) {
    return Convert(value, std::chars_format::general, 6);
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
