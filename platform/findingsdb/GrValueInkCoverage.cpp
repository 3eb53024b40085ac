/*
 * Turns an area in square points into text with two decimals in the wanted unit; an unknown unit
 * falls back to points.
 */
#include "GrValueInkCoverage.h"

#include <cstdio>

GString GrValueInkCoverage::FormatAreaWithUnit(double areaSquarePoints, const GString& unit) {
    // Points per unit.
    double perUnit = 1;
    std::string symbol = "pt";
    std::string u = unit.GetUTF8();
    if (u == "mm") {
        perUnit = 72.0 / 25.4;
        symbol = u;
    } else if (u == "cm") {
        perUnit = 72.0 / 2.54;
        symbol = u;
    } else if (u == "in") {
        perUnit = 72.0;
        symbol = u;
    }
    // Areas need the factor squared: 5184 square points in inches give 5184 / (72 * 72), "1.00 sq
    // in".
    double value = areaSquarePoints / (perUnit * perUnit);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f sq %s", value, symbol.c_str());
    return GString(text);
}
