#pragma once
#include <string>

// Glyph names of font programs and encodings and their Unicode values.
class GFGlyphNames {
public:
    // The Unicode value of a glyph name: the common Latin, Greek and symbol names, "uniXXXX",
    // "uXXXX[XX]" and names with a suffix ("a.sc", "f_i" gives the first part). 0 when unknown.
    static char32_t ToUnicode(const std::string& name);
    // The glyph name of a Unicode value: the common name when there is one, else "uniXXXX".
    static std::string FromUnicode(char32_t unicode);
};
