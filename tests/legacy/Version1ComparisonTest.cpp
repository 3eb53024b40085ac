// Equality (and strictness) of version-1 profiles by the comparison's rules.
#include <gtest/gtest.h>

#include "GpetLegacyProfiles.h"
#include "GpetLegacyServices.h"
#include "GpetVersion1Comparison.h"
#include "GpetVersion1Support.h"
#include "Version1TestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {

// Checks that version-1 profiles are compared by what their settings do, so different key texts
// can still count as equal. Each row of the parameterised suite gives two key lists and the
// expected answer; the test body fills two profiles from them and calls AreVersion1ProfilesEqual
// once. A separate test calls the helpers for a single key directly, with small made-up keys. The
// last test reaches the same equality through the installed services, which outlive a test, so
// they are saved before the install and put back at the end.
struct ComparisonCase {
    // Becomes the end of the test's name through the lambda that closes the suite, so GoogleTest
    // needs it non-empty, unique among the rows and free of spaces and punctuation.
    const char* name;
    // A key left out is a case of its own: one row sets 11000 to "1" on one side, omits it on the
    // other and expects the two to be equal.
    Version1Keys first, second;
    bool equal;
};

class Version1ComparisonCases : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(Version1ComparisonCases, CompareByTheRules) {
    GmProfile first, second;
    FillVersion1Profile(first, GetParam().first);
    FillVersion1Profile(second, GetParam().second);
    // The row's order is kept, so the answer holds for first against second: SecondHasAnExtraPair
    // passes the shorter list of font pairs first.
    EXPECT_EQ(AreVersion1ProfilesEqual(first, second), GetParam().equal);
}

// A parameter counts only while its check is on. With 11000 off or missing, 11001 may be "2"
// against "3"; with 11000 at "2" on both sides, even "2" against "02" differs, because the stored
// text is compared.
INSTANTIATE_TEST_SUITE_P(
    Rules, Version1ComparisonCases,
    ::testing::Values(
        ComparisonCase{"NoKeys", {}, {}, true},
        ComparisonCase{"WarningAgainstError", {{11000, "2"}}, {{11000, "3"}}, false},
        ComparisonCase{"OffAgainstMissingIgnoresTheParameter", {{11000, "1"}, {11001, "2"}}, {{11001, "3"}}, true},
        ComparisonCase{"ParameterOfACheckThatIsOn", {{11000, "2"}, {11001, "2"}}, {{11000, "2"}, {11001, "3"}}, false},
        ComparisonCase{"ParameterAsStoredText", {{11000, "2"}, {11001, "2"}}, {{11000, "2"}, {11001, "02"}}, false},
        ComparisonCase{"WarningCheckAgainstLoggedFix", {{12000, "2"}}, {{12000, "4"}}, true},
        ComparisonCase{"ErrorCheckAgainstSilentFix", {{12000, "3"}}, {{12000, "5"}}, false},
        ComparisonCase{"FixLoggedOrNot",
                       {{13000, "2"}, {200000, "A"}, {200001, "B"}},
                       {{13000, "3"}, {200000, "A"}, {200001, "B"}},
                       true},
        ComparisonCase{"FixOffBothWays", {{13000, "0"}}, {{13000, "1"}}, true},
        ComparisonCase{"SecondHasAnExtraPair",
                       {{13000, "2"}, {200000, "A"}, {200001, "B"}},
                       {{13000, "2"}, {200000, "A"}, {200001, "B"}, {200002, "C"}, {200003, "D"}},
                       true},
        ComparisonCase{"DifferentReplacement",
                       {{13000, "2"}, {200000, "A"}, {200001, "B"}},
                       {{13000, "2"}, {200000, "A"}, {200001, "X"}},
                       false},
        ComparisonCase{
            "RenderingIntentCodeNotCompared", {{14014, "2"}, {14015, "1"}}, {{14014, "2"}, {14015, "3"}}, true},
        ComparisonCase{"PageSizesFreeWhileSameSizeIsOff",
                       {{12004, "1"}, {12005, "2"}, {12006, "1 1"}, {12007, "2"}},
                       {{12004, "1"}, {12005, "3"}, {12008, "5 5"}},
                       true},
        ComparisonCase{"PageSizeComparedWhileSameSizeIsOn",
                       {{12004, "2"}, {12005, "2"}, {12006, "1 1"}},
                       {{12004, "2"}, {12005, "2"}, {12006, "2 2"}},
                       false},
        ComparisonCase{"AnnotationsWarningAgainstLoggedRemoval", {{18000, "2"}}, {{18000, "4"}}, true},
        ComparisonCase{"AnnotationsErrorAgainstOff", {{18000, "3"}}, {{18000, "1"}}, false},
        ComparisonCase{
            "EmbeddingKindsOnlyWhileAllFontsIsOff", {{13100, "4"}, {13101, "2"}}, {{13100, "4"}, {13101, "3"}}, false},
        ComparisonCase{
            "EmbeddingKindsIgnoredWhileAllFontsIsOn", {{13100, "2"}, {13101, "2"}}, {{13100, "2"}, {13101, "3"}}, true},
        ComparisonCase{"TransferModes", {{17004, "2"}}, {{17004, "4"}}, true},
        ComparisonCase{"InkCoverageValue", {{17000, "3"}, {17001, "300"}}, {{17000, "3"}, {17001, "320"}}, false},
        ComparisonCase{"KeysOutsideTheRules", {{17002, "1"}, {17003, "9"}}, {}, true}),
    [](const ::testing::TestParamInfo<ComparisonCase>& info) { return std::string(info.param.name); });

TEST(Version1Comparison, SingleRules) {
    GmProfile a, b;
    FillVersion1Profile(a, {{1, "2"}, {2, "5"}, {3, "x"}, {4, "3"}});
    FillVersion1Profile(b, {{1, "4"}, {2, "3"}, {3, "7"}, {4, "2"}});
    EXPECT_TRUE(AreVersion1ModesEqual(a, b, 1));
    // The silent fix 5 against the error check 3 differs here as it does in the row
    // ErrorCheckAgainstSilentFix, with the sides swapped.
    EXPECT_FALSE(AreVersion1ModesEqual(a, b, 2));
    EXPECT_TRUE(AreVersion1LevelsEqual(a, b, 3));  // both off
    // The same two values that were equal as levels differ here, since "x" and "7" are compared as
    // text.
    EXPECT_FALSE(AreVersion1StringsEqual(a, b, 3));
    EXPECT_TRUE(AreVersion1FixesEqual(a, b, 4));     // 3 and 2 are both on
    EXPECT_FALSE(AreVersion1FixesEqual(a, b, 2));    // 5 counts as off
    EXPECT_TRUE(AreVersion1StringsEqual(a, b, 99));  // both missing
}

// The profile comparison reaches it through the installed services, one answer for both.
TEST(Version1Comparison, InstalledForTheProfileComparison) {
    // The comparison of older profiles belongs to certification; this support hands it the
    // version-1 equality.
    const GpetLegacyServices saved = GpetGetLegacyServices();
    InstallLegacyProfileSupport();
    ASSERT_NE(GpetGetLegacyServices().areVersion1ProfilesEqual, nullptr);
    GmProfile a, b;
    FillVersion1Profile(a, {{12000, "2"}});
    FillVersion1Profile(b, {{12000, "4"}});
    EXPECT_TRUE(GpetAreVersion1ProfilesEqual(a, b));
    // Turns b from a logged fix into an error check while a stays at the warning "2", so the
    // answer must flip.
    b.Put(12000, GString("3"));
    EXPECT_FALSE(GpetAreVersion1ProfilesEqual(a, b));
    // Has to follow the last comparison, which goes through the installed services.
    GpetSetLegacyServices(saved);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
