#pragma once
#include <vector>

#include "GString.h"

// The 14 standard fonts and the other names they go by.
class GOFontStandard14 {
public:
    // The standard font a name stands for ("Arial,Bold" -> "Helvetica-Bold"); empty when none.
    static GString GetStandardName(const GString& name);
    static bool IsStandard14(const GString& name) { return !GetStandardName(name).IsEmpty(); }
    // Other names under which the program of the name's standard font is installed or
    // embedded, most usual first: the standard name itself (when the name is another one),
    // the names of the metric-compatible system fonts, and the names of the freely
    // available clones. The name itself is not among them; empty for other fonts.
    static std::vector<GString> GetAlternativeNames(const GString& name);
};
