// The font builders of version-2 profiles: the visitors each key setting gives, written out
// from the builders' tables.
#include <gtest/gtest.h>

#include "GpetFontBuilders.h"
#include "LegacyBuilderFixture.h"

namespace version2_font_builders_test {

using FontBuilders = LegacyBuilderTest;

// Types 5, 1, 2, 4 and 6 come from 18000 to 18004, in key order behind one SelectType. The pairs
// 34004/34005 (1, 0) and 34006/34007 (0, 1) show up as "true false" on type 5 and "false true" on
// type 1. 18006 is no check of its own, as NoCheckKeyAppendsNoSelection shows, so it adds no line
// here.
TEST_F(FontBuilders, FontTypeChecksBehindOneTextSelection) {
    Set({{18000, 1}, {34004, 1}, {34005, 0}, {18001, 1}, {34006, 0}, {34007, 1}, {18002, 1}, {18003, 1}});
    Set({{18004, 1}, {34008, 1}, {18005, 1}, {18006, 1}, {18008, 1}});
    Set(18007, "Acme Type");
    // Sign-off keys are 100000 plus the row of the check in the key table, so 100000 + 79 belongs
    // to row 79, the row of 18008.
    Set({{18100, 1}, {18106, 1}, {100000 + 79, 1}});  // 18000 and 18008 are errors; 18008 may be signed off
    AddFontTypeChecks(checks, profile);
    EXPECT_EQ(Checks(), (Lines{"SelectType(TextBase)", "GOVCheckFontType(5 true false) w3",
                               "GOVCheckFontType(1 false true) w2", "GOVCheckFontType(2 true false) w2",
                               "GOVCheckFontType(4 true false) w2", "GOVCheckFontType(6 true false) w2",
                               "GOVCheckFontVendor((Acme Type) true) w2", "GOVCheckCityFonts() w3 signoff"}));
}

// Code 0 gives type 7 and code 1 type 6; every other code tried, negative ones included, falls
// back to type 3.
TEST_F(FontBuilders, CompositeFontTypeByKey34008) {
    struct Case {
        long code;
        long type;
    } cases[] = {{0, 7}, {1, 6}, {2, 3}, {9, 3}, {-1, 3}};
    for (const Case& c : cases) {
        Set({{18004, 1}, {34008, c.code}});
        // A fresh list for each case keeps the visitors of earlier cases out of the comparison,
        // while the profile itself is shared and overwritten.
        GpetVisitorList list;
        AddFontTypeChecks(list, profile);
        EXPECT_EQ(DescribeLegacyVisitors(list),
                  (Lines{"SelectType(TextBase)", "GOVCheckFontType(" + std::to_string(c.type) + " true false) w2"}))
            << c.code;
    }
    // An unknown code here is not an error: 9 and -1 take the fallback and leave the profile
    // valid, unlike the unknown region box in the last test.
    EXPECT_TRUE(LegacyProfileValid);
}

// These keys only refine a check or depend on one. The builders must add their leading selection
// only once a check is really on, or a selection with nothing behind it would end up in the table.
TEST_F(FontBuilders, NoCheckKeyAppendsNoSelection) {
    Set({{34004, 1}, {34008, 1}, {18006, 1}});
    AddFontTypeChecks(checks, profile);
    AddArtificialFontStyleChecks(checks, profile);
    AddFontNameVisitors(checks, fixes, profile);
    AddFontEmbeddingVisitors(checks, fixes, profile);
    EXPECT_TRUE(Checks().empty());
    EXPECT_TRUE(Fixes().empty());
}

// 20102 raises only the check of 20002 to w3, while the one of 20000 stays at w2. The selection is
// Text here, not the TextBase of the other font builders.
TEST_F(FontBuilders, ArtificialStylesOpenWithTheTextClass) {
    Set({{20000, 1}, {20002, 1}, {20102, 1}});
    AddArtificialFontStyleChecks(checks, profile);
    EXPECT_EQ(Checks(), (Lines{"SelectType(Text)", "GOVCheckFontArtificial(1) w2", "GOVCheckFontArtificial(3) w3"}));
}

TEST_F(FontBuilders, FontNameSlotWithSubstitution) {
    // Slot 3: check 19006 with its name in 19007, fix 19206 with the substitute in 19207.
    Set({{19006, 1}, {19206, 1}, {2001, 1}, {19103, 1}});
    Set(19007, "Helvetica");
    Set(19207, "Nimbus Sans");
    AddFontNameVisitors(checks, fixes, profile);
    // The trailing log comes from 2001, which marks the fix and leaves the check line alone.
    EXPECT_EQ(Fixes(), (Lines{"SelectType(TextBase)", "GOVChangeSubstituteFont(Helvetica->Nimbus Sans) log"}));
    // Error keys count by slot, 19100 plus the slot number, so 19103 makes slot 3 an error
    // although its check key is 19006.
    EXPECT_EQ(Checks(), (Lines{"SelectType(TextBase)", "GOVCheckByFontName((Helvetica) false) w3"}));
}

// Substitutions are gathered by font name, checks by slot. Slots 0 and 1 both name Arial, so one
// fix is left and the later "Second" wins, yet both checks stay. Slot 2 has its fix key at 0, so
// "Unused" appears nowhere, but Times is still checked.
TEST_F(FontBuilders, SameFontNameInTwoSlotsKeepsTheLaterSubstitute) {
    Set({{19000, 1}, {19200, 1}, {19002, 1}, {19202, 1}, {19004, 1}, {19204, 0}});
    Set(19001, "Arial");
    Set(19201, "First");
    Set(19003, "Arial");
    Set(19203, "Second");
    Set(19005, "Times");
    Set(19205, "Unused");
    AddFontNameVisitors(checks, fixes, profile);
    EXPECT_EQ(Fixes(), (Lines{"SelectType(TextBase)", "GOVChangeSubstituteFont(Arial->Second)"}));
    EXPECT_EQ(Checks(), (Lines{"SelectType(TextBase)", "GOVCheckByFontName((Arial) false) w2",
                               "GOVCheckByFontName((Arial) false) w2", "GOVCheckByFontName((Times) false) w2"}));
}

// 2000 set to 1 suppresses the fixes even though the fix keys 19200, 34203, 21200, 21201 and 21203
// are all on. The checks must not depend on that switch.
TEST_F(FontBuilders, FixesOffKeepsEveryCheck) {
    Set({{2000, 1}, {19000, 1}, {19200, 1}, {34009, 1}, {34203, 1}, {21000, 1}, {21200, 1}, {21001, 1}, {21201, 1}});
    Set({{21006, 1}, {21203, 1}, {32000, 1}});
    Set(19001, "Arial");
    Set(19201, "Other");
    AddFontNameVisitors(checks, fixes, profile);
    AddFontEmbeddingVisitors(checks, fixes, profile);
    EXPECT_TRUE(Fixes().empty());
    // Both builders append to the same list, so the name check comes first and the embedding
    // checks follow. Each embedding check brings its own selection, and 32000 adds the last group,
    // which narrows embedded fonts to type 3.
    EXPECT_EQ(Checks(), (Lines{"SelectType(TextBase)", "GOVCheckByFontName((Arial) false) w2", "Op1",
                               "GOVCheckOpenTypeEmbedded(false) w2", "GOVSelectFontCanBeEmulated()",
                               "GOVCheckFontEmbedded(false false false) w2", "GOVSelectFontEmbedded(false)",
                               "GOVCheckFontEmbedded(true false false) w2", "GOVSelectFontEmbedded(true)",
                               "GOVCheckFontComplSubset(true false) w2", "GOVSelectFontEmbedded(true)",
                               "GOVSelectFontType(3)", "Op4", "GOVCheckFontComplSubset(true true) w2"}));
}

// 21002 to 21004 narrow the selection for fonts that are not embedded, and the fix and the check
// must be narrowed alike, so that the fix changes just what the check reports.
TEST_F(FontBuilders, EmbeddingFixesAndChecksWithEveryScope) {
    Set({{34009, 1}, {34203, 1}, {21000, 1}, {21200, 1}, {21001, 1}, {21201, 1}, {21202, 1}});
    Set({{21002, 1}, {21003, 1}, {21004, 1}, {21005, 2}, {21006, 1}, {21203, 1}, {21007, 1}, {2001, 1}});
    AddFontEmbeddingVisitors(checks, fixes, profile);
    // Box code 2 in 21005 becomes the first number, 4. The string is shared because the region
    // term has to be identical in both lists.
    const std::string region = "GOVSelectInRegion(4 true true false true false 4)";
    // Operators follow the selections they work on, so the order of these lines is part of the
    // result: moving an Op line changes which objects the fix behind it gets.
    EXPECT_EQ(Fixes(), (Lines{"GOVSelectOpenTypeEmbedded(true)",
                              "GOVUnEmbedFont(false) log",
                              "GOVSelectFontCanBeEmulated()",
                              "GOVUnEmbedFont(true) log",
                              "GOVSelectFontEmbedded(false)",
                              "GOVSelectFontStandard14()",
                              "Op5",
                              "Op4",
                              "GOVSelectFontCanBeEmulated()",
                              "Op5",
                              "Op4",
                              region,
                              "Op4",
                              "GOVSelectParentContentObject()",
                              "Op3",
                              "GOVChangeEmbedFont(3 true false false) log",
                              "GOVSelectFontEmbedded(true)",
                              "GOVSelectFontSubsetted()",
                              "Op4",
                              "GOVSelectFontType(3)",
                              "Op5",
                              "Op4",
                              "GOVSelectParentContentObject()",
                              "Op3",
                              "GOVChangeEmbedFont(2 true false false) log"}));
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckOpenTypeEmbedded(false) w2", "GOVSelectFontCanBeEmulated()",
                               "GOVCheckFontEmbedded(false false false) w2", "GOVSelectFontEmbedded(false)",
                               "GOVSelectFontStandard14()", "Op5", "Op4", "GOVSelectFontCanBeEmulated()", "Op5", "Op4",
                               region, "Op4", "GOVCheckFontEmbedded(true false false) w2", "GOVSelectFontEmbedded(true)",
                               "GOVCheckFontComplSubset(false false) w2"}));
    EXPECT_TRUE(LegacyProfileValid);
}

// With 21007 at 0 the subset term is followed by Op5 before Op4, and the embedding fix gets mode
// 4. With 21007 at 1, in the test above, there is no Op5 directly behind the subset term and the
// mode is 2. No scope key is set, so the first group has no extra terms.
TEST_F(FontBuilders, CompleteFontsToSubsetsAndPlainEmbedding) {
    Set({{21001, 1}, {21201, 1}, {21006, 1}, {21203, 1}, {21007, 0}});
    AddFontEmbeddingVisitors(checks, fixes, profile);
    EXPECT_EQ(Fixes(),
              (Lines{"GOVSelectFontEmbedded(false)", "GOVSelectParentContentObject()", "Op3",
                     "GOVChangeEmbedFont(0 true false false)", "GOVSelectFontEmbedded(true)", "GOVSelectFontSubsetted()",
                     "Op5", "Op4", "GOVSelectParentContentObject()", "Op3", "GOVChangeEmbedFont(4 true false false)"}));
}

// Box code 7 is unknown. The builder does not drop the region but uses 1 as its first number and
// records the problem in LegacyProfileValid.
TEST_F(FontBuilders, BadRegionBoxMarksTheProfileInvalidAndGivesTheMediaBox) {
    Set({{21001, 1}, {21201, 1}, {21004, 1}, {21005, 7}});
    AddFontEmbeddingVisitors(checks, fixes, profile);
    const std::string region = "GOVSelectInRegion(1 true true false true false 4)";
    // Index 0 holds the selection of fonts that are not embedded, so the region is the second line
    // in both lists.
    EXPECT_EQ(Fixes()[1], region);
    EXPECT_EQ(Checks()[1], region);
    EXPECT_FALSE(LegacyProfileValid);
}

}  // namespace version2_font_builders_test
