// The text builders of version-2 profiles. The black and white selections are the shared
// ones; here they stand in the expected lists as the visitors those selections append.
#include <gtest/gtest.h>

#include <functional>

#include "GmProfile.h"
#include "GpetLegacySelections.h"
#include "GpetTextBuilders.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"
#include "LegacyBuilderDump.h"
#include "ParamCaseName.h"

namespace {
namespace TARVEX_UNITY_ID {

// Tests the text builders against expected check and fix lists that are partly computed. Long
// shared selections are not written out: helpers run the same selection functions on a scratch
// list and dump it, and Join strings the pieces together with literal labels. RunTextBuilders then
// fills both lists from a row's keys and the test compares the dumps. Since the shared selections
// appear on both sides, these rows pin where a selection stands and with which mode, not what it
// contains.
LegacyDump Black(long mode) {
    GpetVisitorList list;
    AddBlackSelection(list, mode);
    return DumpLegacyVisitors(list);
}

LegacyDump White(long mode) {
    GpetVisitorList list;
    AddWhiteTextSelection(list, mode);
    return DumpLegacyVisitors(list);
}

// Takes the arguments of the overprint check as they are, so a row states purpose, type, level,
// sign-off and context directly. In the rows, type 0 follows mode 2 of the selection and type 1
// follows mode 1.
LegacyDump Overprint(long purpose, long type, long level, bool signOff, long context) {
    GpetVisitorList list;
    AddOverprintCheck(list, purpose, type, level, signOff, context);
    return DumpLegacyVisitors(list);
}

// Joins parts into one expected list.
LegacyDump Join(std::initializer_list<LegacyDump> parts) {
    LegacyDump all;
    for (const LegacyDump& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The expected lists are functions, not values, so the selection code they call runs inside the
// test and not while the static table is being initialised.
struct TextCase {
    const char* name;
    std::vector<std::pair<long, const char*>> keys;
    std::function<LegacyDump()> checks;
    std::function<LegacyDump()> fixes;
};

// Invisible text is fixed first and checked last, but the two go to different lists, so only the
// order within each list reaches the comparison.
void RunTextBuilders(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    AddInvisibleTextFixes(fixes, profile);
    AddSmallTextChecks(checks, profile);
    AddSmallMultiPlateTextChecks(checks, profile);
    AddBlackTextOverprintVisitors(checks, fixes, profile);
    AddWhiteTextOverprintVisitors(checks, fixes, profile);
    AddInvisibleTextChecks(checks, profile);
}

const std::string kText = "GOVSelectType(Text)";
const std::string kSize = "GOVSelectTextPointSize Operator=2 Size=9";

// For black and white text the fix replaces the check: with 22200=1 the black row expects fixes
// and no checks, and adding 2000=1 brings the checks back and drops the fixes. Invisible text
// differs, as 22009 with 22202 yields both. The halves also run in opposite order: checks take
// mode 2 and then 1, fixes mode 1 for the fill and then 2 for the stroke. With 2001=1 the fixes
// read log1, without it log0.
const TextCase kTextCases[] = {
    {"NothingOn",
     {{22001, "5"}, {22200, "1"}, {22201, "1"}, {22202, "1"}},
     [] { return LegacyDump{}; },
     [] { return LegacyDump{}; }},
    {"SmallTextWithoutSize",
     {{22000, "1"}},
     [] {
         return LegacyDump{"Op1", "GOVCheckTextPointSize Mode=1 Plates=-1 Size=0 L2 S0"};
     },
     [] { return LegacyDump{}; }},
    {"SmallTextOnPlates",
     {{22002, "1"}, {22003, "6.5"}, {22004, "2"}, {22101, "1"}, {100095, "1"}},
     [] {
         // The plate selection takes the place of Op1. 22003=6.5 becomes Size and 22004=2 becomes
         // Plates, and the mode is 3; the row without these keys has mode 1, Plates=-1 and Size=0.
         // 22101 and 100095 supply L3 and S1.
         return LegacyDump{"Op1", "GOVSelectNumOfColorPlates Operator=5 Plates=2 {11=5 12=2 13=true 14=true}",
                           "GOVCheckTextPointSize Mode=3 Plates=2 Size=6.5 L3 S1"};
     },
     [] { return LegacyDump{}; }},
    {"BlackTextCheckWithoutSizeLimit",
     {{22005, "1"}, {22102, "1"}},
     [] {
         return Join({{"Op1", kText},
                      Black(2),
                      Overprint(667, 0, 3, false, 4310501),
                      {kText},
                      Black(1),
                      Overprint(667, 1, 3, false, 4310501)});
     },
     [] { return LegacyDump{}; }},
    {"BlackTextCheckWithSizeLimitFixesOff",
     {{2000, "1"}, {22005, "1"}, {22006, "1"}, {22007, "9"}, {22200, "1"}},
     [] {
         return Join({{"Op1", kSize},
                      Black(2),
                      Overprint(667, 0, 2, false, 4310501),
                      {kSize},
                      Black(1),
                      Overprint(667, 1, 2, false, 4310501)});
     },
     [] { return LegacyDump{}; }},
    {"BlackTextFixedNotChecked",
     {{2001, "1"}, {22005, "1"}, {22006, "1"}, {22007, "9"}, {22200, "1"}},
     [] { return LegacyDump{}; },
     [] {
         return Join({{"Op1", kSize},
                      Black(1),
                      {"GOVSelectByOverprint Fill=0 Stroke=999", "Op4",
                       "GOVChangeOverprint Fill=2 Stroke=999 {1=2 2=999 3=2} log1",
                       "GOVChangeOptOnAllSeps {1=true 2=false} log1", kSize},
                      Black(2),
                      {"GOVSelectByOverprint Fill=999 Stroke=0", "Op4",
                       "GOVChangeOverprint Fill=999 Stroke=2 {1=999 2=2 3=2} log1",
                       "GOVChangeOptOnAllSeps {1=false 2=true} log1"}});
     }},
    {"WhiteTextFixOffChecked",
     {{22008, "1"}, {100097, "1"}},
     [] {
         return Join(
             {{"Op1"}, White(2), Overprint(666, 0, 2, true, 4310500), White(1), Overprint(666, 1, 2, true, 4310500)});
     },
     [] { return LegacyDump{}; }},
    {"WhiteTextFixed",
     {{22008, "1"}, {22201, "1"}},
     [] { return LegacyDump{}; },
     [] {
         return Join({{"Op1"},
                      White(1),
                      {"GOVChangeOverprint Fill=0 Stroke=999 {1=0 2=999 3=1} log0"},
                      White(2),
                      {"GOVChangeOverprint Fill=999 Stroke=0 {1=999 2=0 3=1} log0"}});
     }},
    {"InvisibleRemovedAndReported",
     {{22009, "1"}, {22202, "1"}},
     [] {
         return LegacyDump{kText, "GOVCheckInvisible L2 S0"};
     },
     [] {
         return LegacyDump{kText, "GOVRemoveInvisible log0"};
     }},
    {"InvisibleFixesOffOnlyReported",
     {{2000, "1"}, {22009, "1"}, {22202, "1"}},
     [] {
         return LegacyDump{kText, "GOVCheckInvisible L2 S0"};
     },
     [] { return LegacyDump{}; }},
};

class TextBuilders : public ::testing::TestWithParam<TextCase> {};

// Validity is expected for all rows, so a row with a value the builders reject does not fit this
// table.
TEST_P(TextBuilders, AppendTheirVisitors) {
    const TextCase& c = GetParam();
    const LegacyBuilderResult result = RunLegacyBuilders(c.keys, RunTextBuilders);
    EXPECT_EQ(result.checks, c.checks());
    EXPECT_EQ(result.fixes, c.fixes());
    EXPECT_TRUE(result.valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextBuilders, ::testing::ValuesIn(kTextCases), ParamCaseName());

// The black selection is 20 visitors and the white 21: the fix of each group is where the
// Part puts it.
TEST(TextBuildersShape, BlackFixGroupsAreCopiesOfTheSizeSelection) {
    GmProfile profile;
    // The builder is called directly here, without RunLegacyBuilders, so the test sets the version
    // itself and can look at the visitor objects instead of their dumps.
    profile.SetVersion(2, 15);
    PutLegacyKeys(profile, {{22005, "1"}, {22006, "1"}, {22007, "9"}, {22200, "1"}});
    GpetVisitorList checks, fixes;
    AddBlackTextOverprintVisitors(checks, fixes, profile);
    // The sum is Op1 and the size selection (2), black selection (20), overprint selection with
    // Op4 and two changes (4), then the second size selection (1), black (20) and four again: 51.
    // An assertion is needed because the indexes below rely on it.
    ASSERT_EQ(VisitorListGetCount(fixes), 2 + 20 + 4 + 1 + 20 + 4);
    // Index 0 is Op1, so the first size selection is at 1. The second group starts after 2 + 20 +
    // 4 visitors, at 26. Both must dump alike yet be two objects, so neither group refers to a
    // visitor of the other.
    GOVisitorBase* first = VisitorListGetVisitors(fixes)[1];
    GOVisitorBase* second = VisitorListGetVisitors(fixes)[26];
    EXPECT_NE(first, second);
    EXPECT_EQ(DumpLegacyVisitor(*first), DumpLegacyVisitor(*second));
    EXPECT_EQ(VisitorListGetCount(checks), 0);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
