// The annotation and action builders of version-2 profiles: the visitors each key setting
// gives, written out from the builders' tables.
#include <gtest/gtest.h>

#include "GpetAnnotationBuilders.h"
#include "LegacyBuilderFixture.h"

namespace version2_annotation_builders_test {

using AnnotationBuilders = LegacyBuilderTest;

TEST_F(AnnotationBuilders, FirstGroupWithoutBoxGoesWithTheSecondGroupRemoval) {
    // Key 2001 adds the log mark; tests that leave it out get their fixes without it. With no box
    // key 28004, the first group is a plain selection followed by the removal.
    Set({{28000, 1}, {28001, 1}, {28200, 1}, {2001, 1}});
    AddAnnotationFixes(fixes, profile);
    EXPECT_EQ(Fixes(), (Lines{"GOVSelectAnnotation(1)", "GOVRemoveAnnot() log"}));

    GpetVisitorList both;
    // Set adds to the profile, so the keys above are still on. The first group's bit joins the
    // second group's mask and gets no removal of its own: 1 + 32768 + 4194304 = 4227073.
    Set({{28007, 1}, {28202, 1}, {28009, 1}, {34011, 1}});
    AddAnnotationFixes(both, profile);
    EXPECT_EQ(DescribeLegacyVisitors(both), (Lines{"GOVSelectAnnotation(4227073)", "GOVRemoveAnnot() log"}));
}

TEST_F(AnnotationBuilders, MoveIntoTheBox) {
    // 28004 turns the box on and 28006 picks it: code 2 becomes box 4, used by both the region
    // selection and the move. A 0 in 28005 gives true as the flag right after the box; a 1 gives
    // false.
    Set({{28000, 1}, {28002, 1}, {28004, 1}, {28201, 1}, {28006, 2}, {28005, 0}});
    AddAnnotationFixes(fixes, profile);
    EXPECT_EQ(Fixes(), (Lines{"GOVSelectInRegion(4 true true true false false 4)", "GOVSelectAnnotation(3760112)",
                              "Op4", "GOVMoveObjectsInOutBox(4 false true false)"}));
    EXPECT_TRUE(LegacyProfileValid);
}

TEST_F(AnnotationBuilders, RemoveOutsideTheBoxWithBadBoxCode) {
    // Code 8 in 28006 is not accepted. The builder falls back to box 1 and clears
    // LegacyProfileValid but still adds the removal, so the failure shows in the flag and not in
    // the list.
    Set({{28000, 1}, {28003, 1}, {28004, 1}, {28200, 1}, {28006, 8}, {28005, 1}});
    AddAnnotationFixes(fixes, profile);
    EXPECT_EQ(Fixes(), (Lines{"GOVSelectInRegion(1 false true true false false 4)", "GOVSelectAnnotation(2)", "Op4",
                              "GOVRemoveAnnot()"}));
    EXPECT_FALSE(LegacyProfileValid);
}

TEST_F(AnnotationBuilders, NoFixForTheFirstGroupWithoutRemovalOrBox) {
    // 28201 asks for a move, which needs the box of 28004. Without it no selection is added
    // either, so none is left standing without a fix.
    Set({{28000, 1}, {28001, 1}, {28201, 1}});
    AddAnnotationFixes(fixes, profile);
    EXPECT_TRUE(Fixes().empty());
}

TEST_F(AnnotationBuilders, PrintFlagAndExternalLinks) {
    Set({{28013, 1}, {28014, 0}, {28204, 1}, {28015, 1}, {28205, 1}});
    AddAnnotationFixes(fixes, profile);
    AddAnnotationChecks(checks, profile);
    EXPECT_EQ(Fixes(), (Lines{"GOVSelectAnnotationByPrint(true)", "GOVChangeAnnotPrintSetting(false)",
                              "GOVSelectExtLinkAnnot(7)", "GOVSetReportContext(4308230)", "GOVRemoveAnnot()",
                              "GOVResetReportContext()"}));
    EXPECT_EQ(Checks(), (Lines{"GOVSelectAnnotationByPrint(true)", "GOVCheckAnnotPrintSetting(true) w2", "Op1",
                               "GOVCheckExternalLink(7) w2"}));
    // The removal wins over the change.
    GpetVisitorList removal;
    // 28204 is still on, so both fixes are asked for. The external link removal also stays in the
    // list, hence the comparison of just the first two entries.
    Set({{28203, 1}, {28014, 1}});
    AddAnnotationFixes(removal, profile);
    EXPECT_EQ(DescribeLegacyVisitors(removal)[0], "GOVSelectAnnotationByPrint(false)");
    EXPECT_EQ(DescribeLegacyVisitors(removal)[1], "GOVRemoveAnnot()");
}

TEST_F(AnnotationBuilders, ChecksJoinBothGroupsAtTheSameLevel) {
    Set({{28000, 1}, {28001, 1}, {28007, 1}, {28008, 1}, {100120 + 1, 1}});
    AddAnnotationChecks(checks, profile);
    // One check with the bits of both groups, with the level and sign-off of key 28007.
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckAnnotationType(16777229) w2 signoff"}));

    GpetVisitorList apart;
    // 28100 raises the first group to level 3 while the second stays at 2, and one check has one
    // level. The mask splits again: 16777229 = 1 + 16777228.
    Set(28100, 1);
    AddAnnotationChecks(apart, profile);
    EXPECT_EQ(DescribeLegacyVisitors(apart),
              (Lines{"Op1", "GOVCheckAnnotationType(1) w3", "Op1", "GOVCheckAnnotationType(16777228) w2 signoff"}));
}

TEST_F(AnnotationBuilders, FirstGroupCarriedIntoTheSecondGroupsCheckWhenItIsOff) {
    Set({{28000, 1}, {28002, 1}});
    AddAnnotationChecks(checks, profile);
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckAnnotationType(3760112) w2"}));

    GpetVisitorList region;
    // With the box on, the region selection takes the place of Op1. The annotation mask stays
    // inside the check, where a fix would use a separate GOVSelectAnnotation.
    Set({{28004, 1}, {28006, 3}, {28005, 1}});
    AddAnnotationChecks(region, profile);
    EXPECT_EQ(DescribeLegacyVisitors(region),
              (Lines{"GOVSelectInRegion(5 false true true false false 4)", "GOVCheckAnnotationType(3760112) w2"}));
}

TEST_F(AnnotationBuilders, FixesOffLeavesTheChecks) {
    // Key 2000 suppresses the fixes although their own keys are on. The builders append, so one
    // list gathers the annotation results and then the action results.
    Set({{2000, 1}, {28000, 1}, {28001, 1}, {28200, 1}, {28013, 1}, {28203, 1}, {1026, 1}, {29000, 1}, {29200, 1}});
    AddAnnotationFixes(fixes, profile);
    AddActionFixes(fixes, profile);
    AddAnnotationChecks(checks, profile);
    AddActionChecks(checks, profile);
    EXPECT_TRUE(Fixes().empty());
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckAnnotationType(1) w2", "GOVSelectAnnotationByPrint(true)",
                               "GOVCheckAnnotPrintSetting(true) w2", "Op1", "GOVCheckMetaData(0) w2"}));
}

using ActionBuilders = LegacyBuilderTest;

TEST_F(ActionBuilders, EveryKeyOn) {
    Set({{1026, 1}, {2001, 1}});
    for (long key : {29000, 29001, 29002, 29003, 29004, 29005, 31012, 31017, 29200, 29201, 29202, 29203, 29204, 29205,
                     31207, 31210})
        Set(key, 1);
    Set({{31101, 1}});
    AddActionFixes(fixes, profile);
    AddActionChecks(checks, profile);
    // Eight fix keys give six fixes, because three of them share one GOVChangeRemoveMetaInfo: 2 +
    // 4 + 32 = 38.
    EXPECT_EQ(Fixes(), (Lines{"Op1", "GOVRemoveFormFields() log", "GOVChangeRemoveMetaInfo(38) log",
                              "GOVChangeRemoveUnusedDests() log", "GOVRemoveMarkedContent() log",
                              "GOVChangeRemoveJavascript() log", "GOVChangeRemoveActions([ ]) log"}));
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckMetaData(0) w2", "GOVCheckMetaData(1) w2", "GOVCheckMetaData(2) w2",
                               "GOVCheckMetaData(3) w2", "GOVCheckUnusedDests() w2", "GOVCheckMetaData(4) w2",
                               "GOVCheckJavascript() w3", "GOVCheckActions([ ]) w2"}));
}

TEST_F(ActionBuilders, MetaInfoMaskAndCategoryKey) {
    // 29201 and 29203 supply the bits 2 and 4, so the mask is 6. 29002 is on without a fix key and
    // adds no bit.
    Set({{29001, 1}, {29201, 1}, {29003, 1}, {29203, 1}, {29002, 1}});
    AddActionFixes(fixes, profile);
    AddActionChecks(checks, profile);
    EXPECT_TRUE(Fixes().empty());  // key 1026 is off
    EXPECT_TRUE(Checks().empty());
    Set(1026, 1);
    AddActionFixes(fixes, profile);
    EXPECT_EQ(Fixes(), (Lines{"Op1", "GOVChangeRemoveMetaInfo(6)"}));
}

}  // namespace version2_annotation_builders_test
