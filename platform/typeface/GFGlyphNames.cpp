/*
 * Translates between glyph names and Unicode values through tables sorted by name, with
 * hexadecimal spellings as the fallback in both directions. Towards Unicode, a name is cut to its
 * base part, searched in the common table, then in the Symbol table, and only then read as hex
 * digits. The way back uses a map built from the common table on first use, and spells out a value
 * that the map lacks.
 */
#include "GFGlyphNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <unordered_map>

namespace {
struct GlyphEntry {
    const char* name;
    char32_t unicode;
};
// Rows must be in strcmp order (capitals before small letters), because FindGlyphEntry does a
// binary search; a misplaced row can hide names. Among rows with the same value, the earliest
// gives FromUnicode its name.
const GlyphEntry kGlyphTable[] = {
#include "GFGlyphNameTable.inc"
};

// The glyph names of the Symbol font that the common table lacks, with their values in the
// standard glyph list (some in the private use area), sorted by name. Read by ToUnicode only:
// FromUnicode keeps giving the names it gave.
const GlyphEntry kSymbolGlyphTable[] = {
    {"Ifraktur", 0x2111},
    {"Rfraktur", 0x211C},
    {"Upsilon1", 0x03D2},
    {"aleph", 0x2135},
    {"angle", 0x2220},
    {"angleleft", 0x2329},
    {"angleright", 0x232A},
    {"arrowdblboth", 0x21D4},
    {"arrowdbldown", 0x21D3},
    {"arrowdblleft", 0x21D0},
    {"arrowdblright", 0x21D2},
    {"arrowdblup", 0x21D1},
    {"arrowhorizex", 0xF8E7},
    {"arrowvertex", 0xF8E6},
    {"asteriskmath", 0x2217},
    {"braceex", 0xF8F4},
    {"braceleftbt", 0xF8F3},
    {"braceleftmid", 0xF8F2},
    {"bracelefttp", 0xF8F1},
    {"bracerightbt", 0xF8FE},
    {"bracerightmid", 0xF8FD},
    {"bracerighttp", 0xF8FC},
    {"bracketleftbt", 0xF8F0},
    {"bracketleftex", 0xF8EF},
    {"bracketlefttp", 0xF8EE},
    {"bracketrightbt", 0xF8FB},
    {"bracketrightex", 0xF8FA},
    {"bracketrighttp", 0xF8F9},
    {"carriagereturn", 0x21B5},
    {"circlemultiply", 0x2297},
    {"circleplus", 0x2295},
    {"congruent", 0x2245},
    {"copyrightsans", 0xF8E9},
    {"copyrightserif", 0xF6D9},
    {"dotmath", 0x22C5},
    {"element", 0x2208},
    {"emptyset", 0x2205},
    {"equivalence", 0x2261},
    {"existential", 0x2203},
    {"gradient", 0x2207},
    {"integralbt", 0x2321},
    {"integralex", 0xF8F5},
    {"integraltp", 0x2320},
    {"intersection", 0x2229},
    {"logicaland", 0x2227},
    {"logicalor", 0x2228},
    {"minute", 0x2032},
    {"notelement", 0x2209},
    {"notsubset", 0x2284},
    {"omega1", 0x03D6},
    {"parenleftbt", 0xF8ED},
    {"parenleftex", 0xF8EC},
    {"parenlefttp", 0xF8EB},
    {"parenrightbt", 0xF8F8},
    {"parenrightex", 0xF8F7},
    {"parenrighttp", 0xF8F6},
    {"perpendicular", 0x22A5},
    {"phi1", 0x03D5},
    {"propersubset", 0x2282},
    {"propersuperset", 0x2283},
    {"proportional", 0x221D},
    {"radicalex", 0xF8E5},
    {"reflexsubset", 0x2286},
    {"reflexsuperset", 0x2287},
    {"registersans", 0xF8E8},
    {"registerserif", 0xF6DA},
    {"second", 0x2033},
    {"similar", 0x223C},
    {"suchthat", 0x220B},
    {"therefore", 0x2234},
    {"theta1", 0x03D1},
    {"trademarksans", 0xF8EA},
    {"trademarkserif", 0xF6DB},
    {"union", 0x222A},
    {"universal", 0x2200},
    {"weierstrass", 0x2118},
};

// The entry of a name in a table sorted by name, or null.
const GlyphEntry* FindGlyphEntry(const GlyphEntry* begin, const GlyphEntry* end, const std::string& name) {
    // The search stops at the first row not below the name, which may be another name or the end,
    // hence the equality test after it.
    const auto* it = std::lower_bound(begin, end, name, [](const GlyphEntry& e, const std::string& n) {
        return std::strcmp(e.name, n.c_str()) < 0;
    });
    return it != end && name == it->name ? it : nullptr;
}

// Succeeds only if exactly len digits, at least one, run from start to the end of s. out is
// written on success only. Callers ask for at most six digits, so the shifts stay within 32 bits.
bool ParseHex(const std::string& s, size_t start, size_t len, char32_t& out) {
    if (start + len != s.size() || len == 0) return false;
    char32_t v = 0;
    for (size_t i = start; i < s.size(); ++i) {
        const char c = s[i];
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= c - '0';
        else if (c >= 'A' && c <= 'F')
            v |= c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v |= c - 'a' + 10;
        else
            return false;
    }
    out = v;
    return true;
}
}  // namespace

char32_t GFGlyphNames::ToUnicode(const std::string& fullName) {
    std::string name = fullName;
    const size_t dot = name.find('.');
    // A dot or underscore in first place doesn't cut, so ".notdef" stays whole; "f_i.alt" becomes
    // "f_i" here and "f" below.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    const size_t under = name.find('_');
    if (under != std::string::npos && under > 0) name.resize(under);
    if (const GlyphEntry* e = FindGlyphEntry(std::begin(kGlyphTable), std::end(kGlyphTable), name)) return e->unicode;
    if (const GlyphEntry* e = FindGlyphEntry(std::begin(kSymbolGlyphTable), std::end(kSymbolGlyphTable), name))
        return e->unicode;
    char32_t v = 0;
    if (name.size() == 7 && name.compare(0, 3, "uni") == 0 && ParseHex(name, 3, 4, v)) return v;
    // Four to six digits after the "u", up to the last Unicode code point: "u1F600" gives 0x1F600,
    // "u110000" gives 0.
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && ParseHex(name, 1, name.size() - 1, v) &&
        v <= 0x10FFFF)
        return v;
    return 0;
}

std::string GFGlyphNames::FromUnicode(char32_t unicode) {
    static const std::unordered_map<char32_t, const char*> reverse = [] {
        std::unordered_map<char32_t, const char*> m;
        // emplace keeps the first name met for a value. Names beginning with "uni" stay out of the
        // map.
        for (const auto& e : kGlyphTable)
            if (std::strncmp(e.name, "uni", 3) != 0) m.emplace(e.unicode, e.name);
        return m;
    }();
    const auto it = reverse.find(unicode);
    if (it != reverse.end()) return it->second;
    char buf[16];
    // 0x1F600 becomes "u01F600", whose six digits ToUnicode reads back to the same value.
    std::snprintf(buf, sizeof buf, unicode > 0xFFFF ? "u%06X" : "uni%04X", static_cast<unsigned>(unicode));
    return buf;
}
