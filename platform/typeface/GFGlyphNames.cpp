#include "GFGlyphNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {
struct GlyphEntry {
    const char* name;
    char32_t unicode;
};
const GlyphEntry kGlyphTable[] = {
#include "GFGlyphNameTable.inc"
};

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
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    const size_t under = name.find('_');
    if (under != std::string::npos && under > 0) name.resize(under);
    const auto* end = kGlyphTable + sizeof(kGlyphTable) / sizeof(kGlyphTable[0]);
    const auto* it = std::lower_bound(kGlyphTable, end, name, [](const GlyphEntry& e, const std::string& n) {
        return std::strcmp(e.name, n.c_str()) < 0;
    });
    if (it != end && name == it->name) return it->unicode;
    char32_t v = 0;
    if (name.size() == 7 && name.compare(0, 3, "uni") == 0 && ParseHex(name, 3, 4, v)) return v;
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && ParseHex(name, 1, name.size() - 1, v) &&
        v <= 0x10FFFF)
        return v;
    return 0;
}

std::string GFGlyphNames::FromUnicode(char32_t unicode) {
    static const std::unordered_map<char32_t, const char*> reverse = [] {
        std::unordered_map<char32_t, const char*> m;
        for (const auto& e : kGlyphTable)
            if (std::strncmp(e.name, "uni", 3) != 0) m.emplace(e.unicode, e.name);
        return m;
    }();
    const auto it = reverse.find(unicode);
    if (it != reverse.end()) return it->second;
    char buf[16];
    std::snprintf(buf, sizeof buf, unicode > 0xFFFF ? "u%06X" : "uni%04X", static_cast<unsigned>(unicode));
    return buf;
}
