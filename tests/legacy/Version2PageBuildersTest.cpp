// The page-box, safe-zone, page and page-geometry builders of version-2 profiles: the
// visitors each key setting gives, written out from the builders' tables.
#include <gtest/gtest.h>

#include "GOVPageBoxLayoutVisitors.h"
#include "GpetPageBoxBuilders.h"
#include "GpetPageBuilders.h"
#include "GpetPageGeometryBuilders.h"
#include "LegacyBuilderFixture.h"

namespace version2_page_builders_test {

using PageBoxBuilders = LegacyBuilderTest;

// Runs the builder once per legacy code in key 8010. Codes 0 to 4 give boxes 1, 2, 4, 5 and 3, so
// the mapping is no simple offset: code 2 gives 4 and code 4 gives 3. A code on either side of
// that range still yields a check, for box 1, and clears LegacyProfileValid.
TEST_F(PageBoxBuilders, ObjectsOutsideBoxMapsTheLegacyPageBoxCode) {
    struct Case {
        long code;
        long box;
        bool valid;
    } cases[] = {{0, 1, true}, {1, 2, true}, {2, 4, true}, {3, 5, true}, {4, 3, true}, {5, 1, false}, {-1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Put back before each case: the flag left false by code 5 would otherwise let the case
        // for -1 pass without proving anything.
        LegacyProfileValid = true;
        GpetVisitorList list;
        GpetVisitorList fixList;
        Set({{8009, 1}, {8010, c.code}});
        AddObjectsOutsideBoxVisitors(list, fixList, profile);
        EXPECT_EQ(DescribeLegacyVisitors(list),
                  (Lines{"Op1", "GOVCheckObjectOutsideBox(" + std::to_string(c.box) + ") w2"}));
        // The removal key 8205 is not set, so the fix list stays empty.
        EXPECT_EQ(VisitorListGetCount(fixList), 0);
        EXPECT_EQ(LegacyProfileValid, c.valid);
    }
}

TEST_F(PageBoxBuilders, ObjectsOutsideBoxRemovalHasNoOpeningSelectionAndKeepsTheCheck) {
    Set({{8009, 1}, {8010, 2}, {8205, 1}, {2001, 1}});
    Set(8102, 1);  // the check's error key: findings are errors
    AddObjectsOutsideBoxVisitors(checks, fixes, profile);
    // The removal starts straight with its region selection, with no Op1 before it. Box 4 comes
    // from code 2, and key 2001 adds the log mark to the fix.
    EXPECT_EQ(Fixes(), (Lines{"GOVSelectInRegion(4 false false false false false 4)", "GOVDefaultRemove(false) log"}));
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckObjectOutsideBox(4) w3"}));
}

TEST_F(PageBoxBuilders, FixesOffOrNoCheckKey) {
    // The check key 8009 is missing, so 8205 alone builds neither the removal nor the check.
    Set({{8010, 2}, {8205, 1}});
    AddObjectsOutsideBoxVisitors(checks, fixes, profile);
    EXPECT_TRUE(Checks().empty());
    EXPECT_TRUE(Fixes().empty());
    // Set adds to the keys already stored: 8010 = 2 from the first call still gives box 4 here.
    // Key 2000 switches fixes off, so 8205 builds no removal while the check is kept.
    Set({{8009, 1}, {2000, 1}});
    AddObjectsOutsideBoxVisitors(checks, fixes, profile);
    EXPECT_TRUE(Fixes().empty());
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckObjectOutsideBox(4) w2"}));
}

TEST_F(PageBoxBuilders, SafeTypeZonePassesTheMarginsInKeyOrder) {
    // 8012 uses the same box codes as 8010, so 4 gives box 3. The four margins all differ, so a
    // swapped pair would show in the expected line. Key 100033 brings the signoff mark; the next
    // test leaves it out and gets none.
    Set({{8011, 1}, {8012, 4}, {8013, 1}, {8018, 1}, {8019, 0}, {100000 + 33, 1}});
    Set(8014, "10.5");
    Set(8015, "20");
    Set(8016, "30");
    Set(8017, "40");
    AddSafeTypeZoneCheck(checks, profile);
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckSafeTypeZone(3 10.5 20 30 40 true false) w2 signoff"}));
    EXPECT_TRUE(LegacyProfileValid);
}

TEST_F(PageBoxBuilders, SafeTypeZoneWithoutMarginFlagAndBadBox) {
    // With 8013 at 0 the margins go in as zeros although 8014 to 8017 hold 10 to 40. Box code 7 is
    // outside the table, which gives box 1 and marks the profile invalid, but the check is still
    // added.
    Set({{8011, 1}, {8012, 7}, {8013, 0}, {8014, 10}, {8015, 20}, {8016, 30}, {8017, 40}});
    AddSafeTypeZoneCheck(checks, profile);
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckSafeTypeZone(1 0 0 0 0 false false) w2"}));
    EXPECT_FALSE(LegacyProfileValid);
}

using PageBuilders = LegacyBuilderTest;

// Check and fix keys are on here, but the category keys 1003, 1004 and 1005 are not.
// AddPageVisitors then leaves both lists empty, without even an opening Op1.
TEST_F(PageBuilders, NoPageCategoryAppendsNothing) {
    Set({{8000, 1}, {8003, 1}, {6000, 1}, {7002, 1}, {38050, 1}, {7003, 1}, {7309, 1}});
    AddPageVisitors(checks, fixes, profile);
    EXPECT_TRUE(Checks().empty());
    EXPECT_TRUE(Fixes().empty());
}

// The builder fixes the order, not the keys: category 1005 comes first, then 1004, then 1003, in
// both lists. The first two open with their own Op1; the media box origin visitors have none and
// follow directly.
TEST_F(PageBuilders, CategoriesInOrderFixesThenChecks) {
    Set({{1003, 1}, {1004, 1}, {1005, 1}, {2001, 1}});
    Set({{8000, 1}, {8200, 1}, {7002, 1}, {7306, 1}, {38050, 1}, {38052, 1}});
    AddPageVisitors(checks, fixes, profile);
    EXPECT_EQ(Fixes(),
              (Lines{"Op1", "GOVRemoveEmptyPages(false 1) log",                                              // 1005
                     "Op1", "GOVChangePageOrientation(569 4 true) log", "GOVChangeApplyPageRotation() log",  // 1004
                     "GOVChangeMoveBoxToOrigin() log"}));                                                    // 1003
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckEmptyPages(false 1) w2",                                      // 1005
                               "Op1", "GOVCheckPageOrientation(971 4) w2",                                   // 1004
                               "GOVCheckMediaBoxOrigin() w2"}));                                             // 1003
}

// The page size fix (7003 with 7309) takes the place of the column, row and same-size fixes,
// though their keys 7311, 7312 and 7300 are on. The orientation fix is not affected and stays
// ahead of it. In the size fix 7000 = 2 gives box 4, and 7310 = 4 gives the 1 after it.
TEST_F(PageBuilders, PageSizeFixOverridesTheColumnRowAndSameSizeFixes) {
    Set({{1004, 1}, {7000, 2}});
    Set({{7002, 1}, {7306, 1}, {7307, 0}, {7006, 1}, {7311, 1}, {7009, 1}, {7312, 1}, {7001, 1}, {7300, 1}});
    Set({{7003, 1}, {7309, 1}, {7004, 100}, {7005, 200}, {7310, 4}});
    AddPageVisitors(checks, fixes, profile);
    EXPECT_EQ(Fixes(), (Lines{"Op1", "GOVChangePageOrientation(569 4 true)", "GOVChangeApplyPageRotation()", "Op1",
                              "GOVChangePageBox(0 4 1 0.25 100 200 false false true false true false)"}));
    // The five checks do not depend on the override.
    EXPECT_EQ(Checks(),
              (Lines{"Op1", "GOVCheckPageOrientation(971 4) w2", "Op1", "GOVCheckPageFormat(0 0 0 0 true false 4) w2",
                     "Op1", "GOVCheckPageFormat(0 0 0 0 false true 4) w2", "Op1", "GOVCheckPagesSameSize(4) w2", "Op1",
                     "GOVCheckPageBox(4 0 0 100 200 true 0.01) w2"}));
    // With fixes off the override does not hold, and no fix is built either.
    GpetVisitorList offChecks, offFixes;
    Set(2000, 1);
    AddPageVisitors(offChecks, offFixes, profile);
    EXPECT_EQ(VisitorListGetCount(offFixes), 0);
    // Five checks, each with an Op1 in front, make ten entries.
    EXPECT_EQ(VisitorListGetCount(offChecks), 10);
}

TEST_F(PageBuilders, EmptyPagesUseTheBoxOnlyWithKey8001) {
    // 8002 = 9 is outside the box codes, so a builder that read it would clear the flag tested
    // below. Ignored, it leaves the box argument at 1.
    Set({{8000, 1}, {8200, 1}, {8001, 0}, {8002, 9}});
    AddEmptyPageFix(fixes, profile);
    AddEmptyPageCheck(checks, profile);
    EXPECT_EQ(Fixes(), (Lines{"Op1", "GOVRemoveEmptyPages(false 1)"}));
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckEmptyPages(false 1) w2"}));
    EXPECT_TRUE(LegacyProfileValid);  // key 8002 is not read

    GpetVisitorList boxChecks;
    // This Set overwrites 8001, and now 8002 counts: code 3 gives box 5.
    Set({{8001, 1}, {8002, 3}});
    AddEmptyPageCheck(boxChecks, profile);
    EXPECT_EQ(DescribeLegacyVisitors(boxChecks), (Lines{"Op1", "GOVCheckEmptyPages(true 5) w2"}));
}

// Key 8004 picks the form of the condition. Mode 0 takes its relation from 8005 and the number 12
// from 8006; mode 1 takes the relation from 8007 with number 0; mode 2 uses relation 9 with the 4
// of 8008. One code can become different numbers in the two visitors: 8005 = 0 is 5 for the check
// and 1 for the selection. An unknown mode or code falls back to relation 3 in both and marks the
// profile invalid.
TEST_F(PageBuilders, PageCountCodesDifferBetweenCheckAndSelection) {
    struct Case {
        long mode, code8005, code8007;
        long checkRelation, selectRelation, number;
        bool valid;
    } cases[] = {
        {0, 0, 0, 5, 1, 12, true}, {0, 1, 0, 6, 2, 12, true}, {0, 2, 0, 4, 3, 12, true},  {0, 3, 0, 3, 4, 12, true},
        {0, 4, 0, 2, 5, 12, true}, {0, 5, 0, 1, 6, 12, true}, {0, 6, 0, 3, 3, 12, false}, {1, 0, 0, 8, 7, 0, true},
        {1, 0, 1, 7, 8, 0, true},  {1, 0, 2, 3, 3, 0, false}, {2, 0, 0, 9, 9, 4, true},   {3, 0, 0, 3, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.code8005) + "/" + std::to_string(c.code8007));
        LegacyProfileValid = true;
        // The cases share one profile, so each writes all the condition keys again and nothing
        // carries over from the one before.
        Set({{8003, 1}, {8201, 1}, {8004, c.mode}, {8005, c.code8005}, {8006, 12}, {8007, c.code8007}, {8008, 4}});
        Set({{8202, 1}, {8204, 16}});
        GpetVisitorList checkList, fixList;
        AddPageCountCheck(checkList, profile);
        AddPageCountFix(fixList, profile);
        const std::string n = std::to_string(c.number);
        EXPECT_EQ(DescribeLegacyVisitors(checkList),
                  (Lines{"Op1", "GOVCheckNumPages(" + std::to_string(c.checkRelation) + " " + n + ") w2"}));
        EXPECT_EQ(DescribeLegacyVisitors(fixList),
                  (Lines{"Op1", "GOVSelectPages(" + std::to_string(c.selectRelation) + " " + n + " 0)", "Op4",
                         "GOVAddPages(2 16)"}));
        EXPECT_EQ(LegacyProfileValid, c.valid);
    }
}

// 8202 selects which of two keys is read, and their values 8 and 16 differ so that the output
// shows it. Mode 0 passes 1 with the 8 of 8203, mode 1 passes 2 with the 16 of 8204. Mode 3 is
// unknown: it passes 1 with 0 and marks the profile invalid.
TEST_F(PageBuilders, AddPagesModes) {
    struct Case {
        long mode;
        std::string add;
        bool valid;
    } cases[] = {{0, "GOVAddPages(1 8)", true}, {1, "GOVAddPages(2 16)", true}, {3, "GOVAddPages(1 0)", false}};
    for (const Case& c : cases) {
        LegacyProfileValid = true;
        Set({{8003, 1}, {8201, 1}, {8004, 2}, {8008, 4}, {8202, c.mode}, {8203, 8}, {8204, 16}});
        GpetVisitorList fixList;
        AddPageCountFix(fixList, profile);
        EXPECT_EQ(DescribeLegacyVisitors(fixList), (Lines{"Op1", "GOVSelectPages(9 4 0)", "Op4", c.add})) << c.mode;
        EXPECT_EQ(LegacyProfileValid, c.valid) << c.mode;
    }
}

TEST_F(PageBuilders, PageBoxLayoutPurposeZeroReadsNoLengths) {
    // Purpose 0 gives 777 with the fixed values 0 0 7778. The 5, 6 and 9 in 6002 to 6004 leave no
    // trace, and the 9 does not mark the profile invalid.
    Set({{1003, 1}, {6000, 1}, {6001, 0}, {6002, 5}, {6003, 6}, {6004, 9}});
    AddPageVisitors(checks, fixes, profile);
    // The fix list's opening selection stands even without the fix.
    EXPECT_EQ(Fixes(), (Lines{"Op1"}));
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckPageBoxLayout(777 0 0 7778 0) w2"}));
    EXPECT_TRUE(LegacyProfileValid);
}

TEST_F(PageBuilders, PageBoxLayoutFixWithBleedAndBoxOrder) {
    Set({{1003, 1}, {6000, 1}, {6001, 1}, {6004, 0}, {6200, 1}, {2001, 1}});
    Set(6002, "8.5");  // the margin
    Set(6003, "3");    // the bleed, passed first
    Set({{6201, 2}, {6202, 9}, {6203, 1}, {6204, 4}, {6205, -1}});
    // Filled by the fix builder and later passed on by move, so the check is built once. It is at
    // level 3 when handed back and at level 2 once AddPageBoxLayoutCheck has listed it.
    std::unique_ptr<GOVCheckPageBoxLayout> check;
    AddPageBoxLayoutVisitors(fixes, profile, check);
    // Stops the test if no check came back, since the next line dereferences it.
    ASSERT_TRUE(check);
    EXPECT_EQ(DescribeLegacyVisitor(*check), "GOVCheckPageBoxLayout(778 3 8.5 7777 0) w3");
    // Purpose, lengths, crop action and version, the fixed bleed and its four sides, then the
    // box order 4 1 2 3 1 (codes outside the table give the media box and leave the profile
    // valid).
    EXPECT_EQ(Fixes(), (Lines{"Op1", "Op1", "GOVChangePageBoxLayout(778 3 8.5 7777 0 false 0 0 0 0 4 1 2 3 1) log"}));
    EXPECT_TRUE(LegacyProfileValid);
    AddPageBoxLayoutCheck(checks, profile, std::move(check));
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckPageBoxLayout(778 3 8.5 7777 0) w2"}));
}

TEST_F(PageBuilders, PageBoxLayoutBadCodes) {
    // 6001 = 2 gives 778 just as purpose 1 does, and 6004 = 5 gives 7777 just as code 0 does. A
    // check is still returned; the flag tells that the codes were bad.
    Set({{6000, 1}, {6001, 2}, {6004, 5}});
    std::unique_ptr<GOVCheckPageBoxLayout> check;
    AddPageBoxLayoutVisitors(fixes, profile, check);
    ASSERT_TRUE(check);
    EXPECT_EQ(DescribeLegacyVisitor(*check), "GOVCheckPageBoxLayout(778 0 0 7777 0) w3");
    EXPECT_FALSE(LegacyProfileValid);
}

TEST_F(PageBuilders, MediaBoxOriginNeedsTheCheckKeyForTheFix) {
    // The fix key 38052 does nothing until the check key 38050 is on too. After the second Set
    // both are there, and 38051 raises the check to level 3. Neither visitor gets an opening Op1.
    Set({{38052, 1}});
    AddMediaBoxOriginFix(fixes, profile);
    EXPECT_TRUE(Fixes().empty());
    Set({{38050, 1}, {38051, 1}});
    AddMediaBoxOriginFix(fixes, profile);
    AddMediaBoxOriginCheck(checks, profile);
    EXPECT_EQ(Fixes(), (Lines{"GOVChangeMoveBoxToOrigin()"}));
    EXPECT_EQ(Checks(), (Lines{"GOVCheckMediaBoxOrigin() w3"}));
}

using PageGeometryBuilders = LegacyBuilderTest;

// Mode 0 in 7307 gives action 569. Mode 1 looks at 7308, where 0 gives 568 and 1 gives 567. The
// other modes tried, 2 and -4, also give 567 and do not mark the profile invalid. Code 3 stands
// for box 5 in the box table, yet the orientation fix keeps box 4 with 7000 = 3.
TEST_F(PageGeometryBuilders, OrientationActions) {
    struct Case {
        long mode, second;
        long action;
    } cases[] = {{0, 1, 569}, {1, 0, 568}, {1, 1, 567}, {2, 0, 567}, {-4, 0, 567}};
    for (const Case& c : cases) {
        Set({{7002, 1}, {7306, 1}, {7307, c.mode}, {7308, c.second}, {7000, 3}});
        GpetVisitorList fixList;
        AddPageOrientationFix(fixList, profile);
        EXPECT_EQ(DescribeLegacyVisitors(fixList),
                  (Lines{"Op1", "GOVChangePageOrientation(" + std::to_string(c.action) + " 4 true)",
                         "GOVChangeApplyPageRotation()"}))
            << c.mode << "/" << c.second;
    }
    EXPECT_TRUE(LegacyProfileValid);
}

TEST_F(PageGeometryBuilders, FitToRowsAndColumnsPlaceTheMeasuresAlike) {
    // Four different measures show where each one lands: 7007 and 7008 fill the first two places
    // for columns, 7010 and 7011 the last two for rows, and the other pair stays 0. 7000 = 1 gives
    // box 2.
    Set({{7006, 1}, {7311, 1}, {7009, 1}, {7312, 1}, {7000, 1}, {7007, 1}, {7008, 2}, {7010, 3}, {7011, 4}});
    AddFitToColumnsFix(fixes, profile);
    AddFitToRowsFix(fixes, profile);
    AddFitToColumnsCheck(checks, profile);
    AddFitToRowsCheck(checks, profile);
    // The fit fix stores its four measures before its two flags.
    EXPECT_EQ(Fixes(), (Lines{"Op1", "GOVChangeFitPageToRowsCols(1 2 0 0 true false 2)", "Op1",
                              "GOVChangeFitPageToRowsCols(0 0 3 4 false true 2)"}));
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckPageFormat(1 2 0 0 true false 2) w2", "Op1",
                               "GOVCheckPageFormat(0 0 3 4 false true 2) w2"}));
}

// 7301 = 1 passes the size from 7303 and 7304 (50 60). 7301 = 0 passes 0 0 instead and takes its
// first argument from 7302, so action 0 gives 1 and action 1 gives 2. An unknown transform in 7305
// still builds the fix, with 0 in that place, while an unknown mode or action builds nothing. Both
// mark the profile invalid.
TEST_F(PageGeometryBuilders, SamePageSizeForms) {
    struct Case {
        long mode, action, transform;
        std::string fix;
        bool valid;
    } cases[] = {
        {1, 0, 0, "GOVChangePageBox(0 1 4 0.25 50 60 false false true false true true)", true},
        {0, 0, 2, "GOVChangePageBox(1 1 2 0.25 0 0 false false true false false false)", true},
        {0, 1, 5, "GOVChangePageBox(2 1 6 0.25 0 0 false false true false false false)", true},
        {0, 1, 6, "GOVChangePageBox(2 1 0 0.25 0 0 false false true false false false)", false},
        {0, 2, 0, "", false},
        {2, 0, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.action) + "/" + std::to_string(c.transform));
        LegacyProfileValid = true;
        Set({{7001, 1}, {7300, 1}, {7301, c.mode}, {7302, c.action}, {7303, 50}, {7304, 60}, {7305, c.transform}});
        GpetVisitorList fixList;
        AddSamePageSizeFix(fixList, profile);
        // An empty expected text means an empty list, without even the opening Op1.
        EXPECT_EQ(DescribeLegacyVisitors(fixList), c.fix.empty() ? Lines{} : (Lines{"Op1", c.fix}));
        EXPECT_EQ(LegacyProfileValid, c.valid);
    }
}

TEST_F(PageGeometryBuilders, PageSizeFixAndCheck) {
    // 7000 = 4 gives box 3 for both visitors, and 7310 = 0 gives the 4 after it in the fix. 7202
    // raises the check to level 3.
    Set({{7003, 1}, {7309, 1}, {7000, 4}, {7004, 100}, {7005, 200}, {7310, 0}, {7202, 1}, {2001, 1}});
    AddPageSizeFix(fixes, profile);
    AddPageSizeCheck(checks, profile);
    EXPECT_EQ(Fixes(), (Lines{"Op1", "GOVChangePageBox(0 3 4 0.25 100 200 false false true false true false) log"}));
    EXPECT_EQ(Checks(), (Lines{"Op1", "GOVCheckPageBox(3 0 0 100 200 true 0.01) w3"}));
}

}  // namespace version2_page_builders_test
