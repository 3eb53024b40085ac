#pragma once
#include <cstdint>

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
};
