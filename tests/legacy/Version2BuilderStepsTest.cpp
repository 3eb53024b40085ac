// A version-2 profile with page, font, OPI, image and annotation settings, compiled by the
// driver: the fixes of the builders come first in step order, then their checks.
#include <gtest/gtest.h>

#include "GOVTable.h"
#include "GpetLegacyProfiles.h"
#include "LegacyBuilderFixture.h"

namespace version2_builder_steps_test {

// Whether the lines hold the expected ones in this order (other builders may put visitors
// of their own in between).
::testing::AssertionResult InOrder(const Lines& lines, const Lines& expected, size_t& from) {
    // Each expected line takes the first match at or after from, which then moves one past it, so
    // a line listed twice, like the two Op3 entries, needs two separate lines in the table. On
    // success from stands behind the last match, ready for a following call; on failure it stays
    // behind the last line that was found.
    for (const std::string& line : expected) {
        size_t at = from;
        while (at < lines.size() && lines[at] != line) ++at;
        if (at == lines.size()) return ::testing::AssertionFailure() << "missing after line " << from << ": " << line;
        from = at + 1;
    }
    return ::testing::AssertionSuccess();
}

using BuilderSteps = LegacyBuilderTest;

TEST_F(BuilderSteps, FixesInStepOrderThenChecks) {
    // 2001 puts the log mark on the fixes. The box code 8010 is left out, which gives box 1 in
    // both the region selection of the removal and the check for objects outside the box.
    Set({{2001, 1}, {1005, 1}, {8000, 1}, {8200, 1}, {8009, 1}, {8205, 1}});
    Set({{1016, 1}, {19000, 1}, {19200, 1}, {1024, 1}, {27000, 1}, {27200, 1}});
    Set({{1022, 1}, {25008, 1}, {25206, 1}, {1025, 1}, {28015, 1}, {28205, 1}, {1026, 1}, {31012, 1}, {31207, 1}});
    Set({{1023, 1}, {26006, 1}, {26007, 1}, {26203, 1}, {1021, 1}, {24004, 1}});
    Set(19001, "Arial");
    Set(19201, "Courier");
    GOVTable table;
    ASSERT_EQ(BuildLegacyVisitorTable(table, &profile), 0);
    const Lines lines = DescribeLegacyVisitors(table);
    size_t from = 0;
    EXPECT_TRUE(InOrder(lines,
                        {
                            "Op1",
                            "GOVRemoveEmptyPages(false 1) log",  // pages
                            "GOVSelectInRegion(1 false false false false false 4)",
                            "GOVDefaultRemove(false) log",
                            "SelectType(TextBase)",
                            "GOVChangeSubstituteFont(Arial->Courier) log",  // fonts
                            "GOVSelectObjectsWithOPI()",
                            "GOVChangeRemoveOPI() log",  // OPI
                            "GOVSelectImageAlternates(false)",
                            "GOVChangeRemoveAlternates(0) log",  // alternates
                            "GOVSelectExtLinkAnnot(7)",
                            "GOVSetReportContext(4308230)",
                            "GOVRemoveAnnot() log",
                            "GOVResetReportContext()",  // annotations
                            "Op1",
                            "GOVChangeRemoveJavascript() log",  // actions
                            "GOVSelectImageType(1)",
                            "GOVSelectImageByFilterType(128 false)",
                            "Op4",
                            "SelectType(Text)",
                            "SelectType(Path|SubPath)",
                            "Op3",
                            "Op3",
                            "GOVChangeImageCompression(- - Flate(1 1 1 8) - - false false true false) log",
                        },
                        from));
    // The search goes on from behind the last fix, so a check that stood only among the fixes
    // would be reported as missing. The two halves do not share one order: the image alternates
    // come before the annotations in the fixes, but after the actions in the checks.
    EXPECT_TRUE(InOrder(lines,
                        {
                            "Op1",
                            "GOVCheckEmptyPages(false 1) w2",
                            "Op1",
                            "GOVCheckObjectOutsideBox(1) w2",
                            "SelectType(TextBase)",
                            "GOVCheckByFontName((Arial) false) w2",  // no OPI check
                            "Op1",
                            "GOVCheckExternalLink(7) w2",
                            "Op1",
                            "GOVCheckJavascript() w2",
                            "GOVCheckImageAlternates(false) w2",
                            "SelectType(Image)",
                            "GOVSetReportContext(4301120)",
                            "GOVCheckFlipped() w2",
                            "GOVResetReportContext()",
                            "GOVSelectImageType(1)",
                            "GOVCheckImageFilters(128 false) w2",
                        },
                        from));
    // InOrder skips lines it does not expect, so it cannot prove that something is absent. That
    // takes this pass over the whole table: 27000 and 27200 are both on, and the removal stands
    // without a check.
    for (const std::string& line : lines) EXPECT_EQ(line.find("GOVCheckOPIType"), std::string::npos);
}

TEST_F(BuilderSteps, InvalidKeyValueGivesResultTwoWithEverythingBuilt) {
    // The 9 in 8012 is not accepted, and the safe zone check is built with 1 as its first value.
    // 28015 belongs to a later step, so finding its check as well shows that the build runs on to
    // the end and reports the bad value just through its result.
    Set({{1005, 1}, {8011, 1}, {8012, 9}, {1025, 1}, {28015, 1}});
    GOVTable table;
    EXPECT_EQ(BuildLegacyVisitorTable(table, &profile), 2);
    const Lines lines = DescribeLegacyVisitors(table);
    size_t from = 0;
    EXPECT_TRUE(InOrder(lines, {"GOVCheckSafeTypeZone(1 0 0 0 0 false false) w2", "GOVCheckExternalLink(7) w2"}, from));
    EXPECT_FALSE(CheckLegacyProfileSyntax(&profile, false));
}

}  // namespace version2_builder_steps_test
