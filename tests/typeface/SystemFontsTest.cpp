#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "GFSystemFonts.h"

namespace {

std::string Text(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    return FcPatternGetString(p, object, 0, &s) == FcResultMatch && s ? reinterpret_cast<const char*>(s) : "";
}

// A name as the look-up compares names: without spaces, hyphens, commas and underscores, in
// lower case.
std::string Plain(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '-' || c == ',' || c == '_'; }),
            s.end());
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The installed font an exact look-up should give a name: the first one of fontconfig's list
// whose PostScript name, or full name, is the name; its file and face ("" when none).
std::string FirstListed(const std::string& name) {
    FcConfig* config = FcConfigReference(nullptr);
    FcPattern* pat = FcPatternCreate();
    // The list's order follows the properties listed: these are the ones the look-up lists.
    FcObjectSet* os =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, FC_FULLNAME, nullptr);
    FcFontSet* fs = FcFontList(config, pat, os);
    std::string found;
    for (int i = 0; fs && i < fs->nfont && found.empty(); ++i) {
        const std::string full = Text(fs->fonts[i], FC_FULLNAME);
        if (Plain(Text(fs->fonts[i], FC_POSTSCRIPT_NAME)) == Plain(name) ||
            (!full.empty() && Plain(full) == Plain(name))) {
            int index = 0;
            FcPatternGetInteger(fs->fonts[i], FC_INDEX, 0, &index);
            found = Text(fs->fonts[i], FC_FILE) + ":" + std::to_string(index);
        }
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    FcConfigDestroy(config);
    return found;
}

}  // namespace

// An exact look-up gives the first installed font, in fontconfig's order, whose PostScript or
// full name is the name asked for, however it is spelled (case, spaces, hyphens); asked again,
// and after other names, the same; a name of no installed font is not found.
TEST(SystemFonts, ExactLookUpsGiveTheFirstListedFontOfTheName) {
    std::vector<std::string> names = {"DejaVuSans-Bold",
                                      "dejavu sans bold",
                                      "DejaVu_Sans,Bold",
                                      "NimbusSans-Regular",
                                      "Nimbus Sans Regular",
                                      "NoSuchFontAnywhere-Regular",
                                      "-",
                                      "DejaVuSans"};
    const std::vector<std::string> installed = GFSystemFonts::ListPostScriptNames();
    ASSERT_FALSE(installed.empty());
    for (size_t i = 0; i < installed.size(); i += 7) names.push_back(installed[i]);
    for (int round = 0; round < 2; ++round)
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const std::string expected = FirstListed(name);
            GFSystemFonts::Match match;
            match.path = "left as it was";
            const bool found = GFSystemFonts::Find(name, match, true);
            EXPECT_EQ(found, !expected.empty());
            if (!found) continue;
            EXPECT_TRUE(match.exact);
            EXPECT_EQ(match.path + ":" + std::to_string(match.faceIndex), expected);
        }
}

// An exact look-up also takes a face of the family the name gives, in the style it gives (the
// regular face where it gives none): the family and style read from the whole name, from its
// parts at the first comma, or at the last hyphen. A style the family has no face of, or a
// family that is not installed, is not found.
TEST(SystemFonts, ExactLookUpsTakeAFaceOfTheNamedFamilyAndStyle) {
    const struct {
        const char* name;
        const char* postScriptName;  // "" when nothing is found
    } cases[] = {
        {"NimbusSans", "NimbusSans-Regular"},
        {"Nimbus Sans", "NimbusSans-Regular"},
        {"NimbusSans,Bold", "NimbusSans-Bold"},
        {"NimbusSans-Italic", "NimbusSans-Italic"},
        {"NimbusSansNarrow,Regular", "NimbusSansNarrow-Regular"},
        {"NimbusSans,Black", ""},
        {"Free3of9", ""},
        {"Code39,Regular", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GFSystemFonts::Match match;
        const bool found = GFSystemFonts::Find(c.name, match, true);
        EXPECT_EQ(found, *c.postScriptName != 0);
        if (!found) continue;
        EXPECT_TRUE(match.exact);
        EXPECT_EQ(match.postScriptName, c.postScriptName);
    }
}
