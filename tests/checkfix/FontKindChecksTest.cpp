// The font kind, vendor, style, missing-character and font-name visitors: how they tell
// names and vendors apart, and their settings in the stored form.
#include <gtest/gtest.h>

#include <memory>

#include "GADoc.h"
#include "GOVFontKindChecks.h"
#include "GOVFontNameVisitors.h"
#include "GOVisitorSettings.h"
#include "VisitorSettingsRoundTrip.h"

namespace {

// A name counts only when what is left after the trimming is a whole city name. The rows show what
// is trimmed: a six-letter subset prefix with its plus sign, a style after a comma or hyphen,
// spaces, underscores and case. ABC+Geneva fails because its prefix has three letters, and
// GenevaSans because nothing separates the extra word.
TEST(FontKindChecks, CityFontsAreKnownByTheirPlainName) {
    const struct {
        const char* name;
        bool city;
    } cases[] = {
        {"Geneva", true},      {"ABCDEF+Geneva", true},
        {"New York", true},    {"NewYork-Bold", true},
        {"Geneva,Bold", true}, {"san_francisco", true},
        {"MONACO", true},      {"GenevaSans", false},
        {"Helvetica", false},  {"", false},
        {"ABC+Geneva", false}, {"Los Angeles,Italic", true},
    };
    for (const auto& c : cases) EXPECT_EQ(GOVCheckCityFonts::IsCityFontName(c.name), c.city) << c.name;
}

// The pattern must cover the whole name, so Arial does not match Arial-Bold. A star stands for any
// run, even an empty one, and a question mark for one character. An empty pattern does not match
// Arial.
TEST(FontKindChecks, FontNamesMatchWithWildcardsAndWithoutCase) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {{"Arial", "arial", true},
                 {"Arial", "Arial-Bold", false},
                 {"Arial*", "Arial-Bold", true},
                 {"*Bold", "Arial,Bold", true},
                 {"A?ial", "Arial", true},
                 {"", "Arial", false},
                 {"*", "x", true},
                 {"**a", "a", true},
                 {"a*b*c", "axxbyyc", true},
                 {"a*b*c", "axxbyy", false},
                 {"Arial", "", false},
                 {"*", "", true}};
    for (const auto& c : cases)
        EXPECT_EQ(GOVCheckByFontName::NameMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(FontKindChecks, VendorIsTheIdOrANameThatMentionsIt) {
    const struct {
        const char* vendor;
        const char* id;
        const char* names;
        bool of;
    } cases[] = {
        {"PfEd", "PfEd", "", true},
        {" pfed ", "PfEd", "", true},
        {"URW", "", "Copyright (URW)++,Copyright 1999 by (URW)++ Design & Development\n", true},
        {"Adobe", "URW", "(URW)++", false},
        {"", "", "", false},
        {"", "PfEd", "anything", false},
        {"Pf", "PfEd", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(GOVCheckFontVendor::IsOfVendor(c.vendor, c.id, c.names), c.of) << c.vendor;
}

TEST(FontKindChecks, SettingsSurviveTheStoredFormAndClones) {
    GOVCheckFontType type(7, true, true), typeBack;
    SettingsRoundTrip(type, typeBack);
    EXPECT_EQ(typeBack.GetFontType(), 7);
    EXPECT_TRUE(typeBack.GetSkipInvisible());
    EXPECT_TRUE(typeBack.GetSkipEmbedded());

    // The two escaped bytes are an accented e in UTF-8, so text beyond ASCII has to survive the
    // stored form too.
    GOVCheckFontVendor vendor(GString("Linotype \xC3\xA9"), true), vendorBack;
    SettingsRoundTrip(vendor, vendorBack);
    EXPECT_EQ(vendorBack.GetVendor(), GString("Linotype \xC3\xA9"));
    EXPECT_TRUE(vendorBack.GetOtherVendors());

    GOVCheckFontArtificial style(GOVCheckFontArtificial::kOutline), styleBack;
    SettingsRoundTrip(style, styleBack);
    EXPECT_EQ(styleBack.GetArtificialType(), GOVCheckFontArtificial::kOutline);

    GOVCheckMissingCharacters missing(true), missingBack;
    SettingsRoundTrip(missing, missingBack);
    EXPECT_TRUE(missingBack.GetDamagedOnly());

    GOVCheckByFontName name(GString("Arial*"), true), nameBack;
    SettingsRoundTrip(name, nameBack);
    EXPECT_EQ(nameBack.GetName(), GString("Arial*"));
    EXPECT_TRUE(nameBack.GetOtherNames());

    GOVFontSubstitutionTable table;
    table.Set(GBuffer("Arial"), GBuffer("Helvetica"));
    // An empty replacement is still an entry: it counts towards the size of two and must come back
    // as an empty string.
    table.Set(GBuffer("Times"), GBuffer(""));
    GOVChangeSubstituteFont substitute(table), substituteBack;
    table.Clear();  // the visitor keeps its own copy
    SettingsRoundTrip(substitute, substituteBack);
    std::unique_ptr<GOVisitorBase> clone(substitute.CreateClone());
    // The original, the reloaded and the cloned visitor must all hold the same table. The clone
    // arrives as a base pointer, hence the cast.
    for (const GOVChangeSubstituteFont* fix :
         {&substitute, &substituteBack, static_cast<GOVChangeSubstituteFont*>(clone.get())}) {
        // A wrong count ends the test here, before the results of Get are dereferenced.
        ASSERT_EQ(fix->GetTable().GetSize(), 2u);
        EXPECT_EQ(fix->GetTable().Get(GBuffer("Arial"))->Str(), "Helvetica");
        EXPECT_EQ(fix->GetTable().Get(GBuffer("Times"))->Str(), "");
    }
}

}  // namespace
