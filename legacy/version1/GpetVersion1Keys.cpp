/*
 * Reads version-1 settings, which are held under numeric keys, as integers, reals or sizes at the
 * moment of use. The size parser walks its text once and gives both numbers or neither.
 */
#include "GpetVersion1Keys.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "GString.h"
#include "GmProfile.h"

int32_t GetVersion1Int(const GmProfile& profile, long key) {
    return profile.GetString(key).GetInt32();
}

double GetVersion1Real(const GmProfile& profile, long key) {
    return profile.GetString(key).GetReal();
}

GSizeBase<double> ParseVersion1Size(const GString& text) {
    const std::string s = text.GetUTF8();
    double values[2] = {0, 0};
    size_t found = 0;
    const char* p = s.c_str();
    while (*p && found < 2) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == 'x' || c == 'X') {
            ++p;
            continue;
        }
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // strtod leaves end at p when no number starts here.
        if (end == p || !std::isfinite(v)) return {};
        values[found++] = v;
        // In "210x297" this stops at the x, which the next pass skips.
        p = end;
    }
    // Anything but separators after the two numbers makes the text unreadable.
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (found != 2 || *p) return {};
    return {values[0], values[1]};
}
