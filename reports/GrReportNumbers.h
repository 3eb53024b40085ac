#pragma once
#include <clocale>
#include <cstdint>
#include <locale.h>
#include <string_view>

#include "GString.h"

// Numbers as report texts, always in the C locale (a decimal point, no grouping),
// whatever locale the process runs in.
class GrReportNumbers {
public:
    // An integer in decimal, every digit kept.
    static GString Integer(int64_t value);
    // The shortest form with at most six significant digits, as printf's "%g" in the C
    // locale ("12.5", "1e+07"); for coordinates and other measurements.
    static GString General(double value);
    // A fixed number of decimals ("0.25").
    static GString Fixed(double value, int32_t decimals);

    // The same texts written into a buffer of the caller (ASCII), for writers that take them
    // as bytes: a view of the text in the buffer.
    struct Buffer {
        char text[512];
    };
    static std::string_view Integer(int64_t value, Buffer& buffer);
    static std::string_view General(double value, Buffer& buffer);
};

// While alive, the calling thread formats and reads numbers in the C locale, whatever the
// process's locale is (the application object may have set the user's, with a decimal
// comma); report writers hold one so that every number they write, also through the
// findings' own text forms, has a decimal point.
class GrCNumericLocaleScope {
public:
    GrCNumericLocaleScope();
    ~GrCNumericLocaleScope();
    GrCNumericLocaleScope(const GrCNumericLocaleScope&) = delete;
    GrCNumericLocaleScope& operator=(const GrCNumericLocaleScope&) = delete;

private:
    locale_t fLocale = nullptr;
    locale_t fPrevious = nullptr;
};
