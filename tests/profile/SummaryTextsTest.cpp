/*
 * Checks the functions that turn item settings into text ids, those that build summary lines from
 * them, and the one that picks an ICC key from a profile's colour management item. The first two
 * groups need no profile, while the last reads its switches from item 140.
 */
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"
#include "GpetItemSummaryTexts.h"

namespace {

// Values without a text give id 0, such as scope 3 or page box 5. Region relations do not run in
// step with their ids: 3, 4 and 5 give 200517, 200515 and 200516.
TEST(SummaryTexts, SettingValuesGiveTheirTextIds) {
    struct Case {
        GLngString (*text)(long);
        long value;
        int32_t id;
    };
    const Case cases[] = {
        {GetObjectScopeText, 0, 201601},     {GetObjectScopeText, 2, 201603},    {GetObjectScopeText, 3, 0},
        {GetRenderingIntentText, 3, 201673}, {GetRenderingIntentText, -1, 0},    {GetComparisonOperatorText, 5, 200506},
        {GetComparisonOperatorText, 6, 0},   {GetRegionRelationText, 0, 0},      {GetRegionRelationText, 3, 200517},
        {GetRegionRelationText, 4, 200515},  {GetRegionRelationText, 5, 200516}, {GetSpotSuffixText, 8, 201584},
        {GetSpotSuffixText, 9, 0},           {GetPageBoxText, 4, 200665},        {GetPageBoxText, 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text(c.value).GetID(), c.id) << c.value;
    // The flag selects the base 11020250 or 11020300 and the version is added to it, so 3 gives
    // 11020253. Version 7 has no text of its own here and gives the bare base.
    EXPECT_EQ(GetPDFVersionText(3, false).GetID(), 11020253);
    EXPECT_EQ(GetPDFVersionText(5, true).GetID(), 11020305);
    EXPECT_EQ(GetPDFVersionText(7, false).GetID(), 11020250);
    EXPECT_EQ(GetPDFVersionText(7, true).GetID(), 11020300);
}

TEST(SummaryTexts, BuildersAppendTheirLines) {
    GpetItemSummary summary;
    DescribeRenderingIntentRule(204000, 1, 2, true, 0, 3, summary);
    // Asserted rather than expected because the lines are indexed next.
    ASSERT_EQ(summary.checkLines.GetCount(), 3u);
    EXPECT_EQ(summary.checkLines[1].GetID(), 201620);
    EXPECT_EQ(summary.checkLines[2].GetID(), 201672);
    ASSERT_EQ(summary.fixLines.GetCount(), 1u);
    EXPECT_EQ(summary.fixLines[0].GetID(), 201660);

    GpetItemSummary permission;
    DescribePermissionItem(204001, 2, permission);
    EXPECT_EQ(permission.checkLines.GetCount(), 1u);
    GpetItemSummary fonts;
    DescribeFontTypeItem(204002, true, true, fonts);
    EXPECT_EQ(fonts.checkLines.GetCount(), 3u);
    GpetItemSummary info;
    DescribeDocumentInfoItem(204003, 1, GString("Title"), true, 204004, GString("New"), info);
    EXPECT_EQ(info.checkLines.GetCount(), 3u);
    EXPECT_EQ(info.fixLines.GetCount(), 2u);
}

TEST(SummaryTexts, ICCKeysFollowTheColourManagementItem) {
    CompilerTestEnvironment env({140});
    struct Case {
        bool p9295, p9399, p9299;
        long key;
        long expected;
    };
    // With 9295 set, 9403 drops by 100 to 9303. With 9399 set, 9405 drops by 1 to 9404, and adding
    // 9299 causes no second step: 9407 gives 9406.
    const Case cases[] = {
        {true, false, true, 9401, 9300},                                    // 9401 -> 9301 -> 9300
        {true, false, false, 9399, 9399}, {true, true, false, 9403, 9303},  // 9295 wins over 9399
        {false, true, false, 9405, 9404}, {false, true, true, 9407, 9406},
        {false, false, true, 9303, 9302}, {false, false, false, 9401, 9401},
    };
    for (const Case& c : cases) {
        TestProfile profile;
        profile.AddItem(140, -1, {{9295, GValue(c.p9295)}, {9399, GValue(c.p9399)}, {9299, GValue(c.p9299)}});
        EXPECT_EQ(ResolveColorManagementICCKey(&profile.Get(), c.key), c.expected) << c.key;
    }
    // With two such items there is no single answer, so 9401 stays as it is, although one item
    // with 9295 would lead to 9301.
    TestProfile two;
    two.AddItem(140, -1, {{9295, GValue(true)}});
    two.AddItem(140, -1, {{9295, GValue(true)}});
    EXPECT_EQ(ResolveColorManagementICCKey(&two.Get(), 9401), 9401);
}

}  // namespace
