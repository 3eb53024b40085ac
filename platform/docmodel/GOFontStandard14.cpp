/*
 * Finds which of the 14 standard fonts a font name stands for, and the other names that font may
 * go by. Both methods first ask GFAFMMetrics::GetStandard14Name; an empty answer means the name
 * belongs to no standard font. GetAlternativeNames then uses the answer as the key into a fixed
 * table, which is only read once it is built.
 */
#include "GOFontStandard14.h"

#include <algorithm>
#include <map>
#include <string>

#include "GFAFMMetrics.h"

namespace {
// Per standard font: the system font names of the same metrics and the clones' names.
const std::map<std::string, std::vector<const char*>>& Alternatives() {
    // Built on the first call and kept from then on. The keys must cover the non-empty results of
    // GetStandard14Name, because the lookup uses at(), which throws on a missing key. The order
    // inside a list is the order in which callers get the names.
    static const std::map<std::string, std::vector<const char*>> table = {
        {"Helvetica",
         {"ArialMT", "Arial", "Helvetica,Regular", "NimbusSans-Regular", "NimbusSanL-Regu", "LiberationSans"}},
        {"Helvetica-Bold",
         {"Arial-BoldMT", "Arial,Bold", "Helvetica,Bold", "NimbusSans-Bold", "NimbusSanL-Bold", "LiberationSans-Bold"}},
        {"Helvetica-Oblique",
         {"Arial-ItalicMT", "Arial,Italic", "Helvetica,Italic", "NimbusSans-Italic", "NimbusSanL-ReguItal",
          "LiberationSans-Italic"}},
        {"Helvetica-BoldOblique",
         {"Arial-BoldItalicMT", "Arial,BoldItalic", "Helvetica,BoldItalic", "NimbusSans-BoldItalic",
          "NimbusSanL-BoldItal", "LiberationSans-BoldItalic"}},
        {"Times-Roman",
         {"TimesNewRomanPSMT", "TimesNewRoman", "Times", "NimbusRoman-Regular", "NimbusRomNo9L-Regu",
          "LiberationSerif"}},
        {"Times-Bold",
         {"TimesNewRomanPS-BoldMT", "TimesNewRoman,Bold", "Times,Bold", "NimbusRoman-Bold", "NimbusRomNo9L-Medi",
          "LiberationSerif-Bold"}},
        {"Times-Italic",
         {"TimesNewRomanPS-ItalicMT", "TimesNewRoman,Italic", "Times,Italic", "NimbusRoman-Italic",
          "NimbusRomNo9L-ReguItal", "LiberationSerif-Italic"}},
        {"Times-BoldItalic",
         {"TimesNewRomanPS-BoldItalicMT", "TimesNewRoman,BoldItalic", "Times,BoldItalic", "NimbusRoman-BoldItalic",
          "NimbusRomNo9L-MediItal", "LiberationSerif-BoldItalic"}},
        {"Courier",
         {"CourierNewPSMT", "CourierNew", "Courier,Regular", "NimbusMonoPS-Regular", "NimbusMonL-Regu",
          "LiberationMono"}},
        {"Courier-Bold",
         {"CourierNewPS-BoldMT", "CourierNew,Bold", "Courier,Bold", "NimbusMonoPS-Bold", "NimbusMonL-Bold",
          "LiberationMono-Bold"}},
        {"Courier-Oblique",
         {"CourierNewPS-ItalicMT", "CourierNew,Italic", "Courier,Italic", "NimbusMonoPS-Italic", "NimbusMonL-ReguObli",
          "LiberationMono-Italic"}},
        {"Courier-BoldOblique",
         {"CourierNewPS-BoldItalicMT", "CourierNew,BoldItalic", "Courier,BoldItalic", "NimbusMonoPS-BoldItalic",
          "NimbusMonL-BoldObli", "LiberationMono-BoldItalic"}},
        {"Symbol", {"SymbolMT", "StandardSymbolsPS", "StandardSymL"}},
        {"ZapfDingbats", {"ITCZapfDingbats", "Dingbats", "D050000L"}},
    };
    return table;
}
}  // namespace

GString GOFontStandard14::GetStandardName(const GString& name) {
    return GString(GFAFMMetrics::GetStandard14Name(name.GetUTF8()));
}

// For "Arial,Bold" the standard font is "Helvetica-Bold", so the result starts with
// "Helvetica-Bold", "Arial-BoldMT", "Helvetica,Bold" and leaves out "Arial,Bold" itself.
std::vector<GString> GOFontStandard14::GetAlternativeNames(const GString& name) {
    const std::string standard = GFAFMMetrics::GetStandard14Name(name.GetUTF8());
    std::vector<GString> names;
    if (standard.empty()) return names;
    // The lookup above got the full name; the tag is cut only for the comparison in add.
    // "ABCDEF+Arial" has its plus sign at index 6 and becomes "Arial", so "Arial" is not offered
    // as an alternative to itself.
    std::string own = name.GetUTF8();
    // A subset tag is no part of the name.
    if (own.size() > 7 && own[6] == '+') own = own.substr(7);
    // Skips the caller's own name and repeats; the first occurrence keeps its place. The
    // comparison is exact, including case.
    auto add = [&](const std::string& n) {
        if (n == own) return;
        if (std::find(names.begin(), names.end(), GString(n)) == names.end()) names.push_back(GString(n));
    };
    add(standard);
    for (const char* alternative : Alternatives().at(standard)) add(alternative);
    return names;
}
