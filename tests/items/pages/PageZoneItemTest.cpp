// The safe-zone item: its visitor, stored parameters, older profiles, comparisons and summary,
// and its check over a PDF whose objects lie inside the zone, in its margin and in the bleed.
#include <cmath>
#include <memory>

#include "../document/ScopedLegacyKeys.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetPageZoneItems.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"

namespace {
namespace TARVEX_UNITY_ID {

// Checks the safe-zone item, which insets a chosen page box by four lengths and reports objects
// that reach into the margin. The tests follow its parameters into the check visitor, through
// storage and legacy import, and into comparisons and summary lines, and then run the check on a
// generated page. One rule ties them together: unless 6045 is on, the four lengths count as zero,
// whatever values they hold. The item only checks, so fix lists and fix summaries stay empty.
class PageZoneItem : public PageItemsTest {};

// The lengths 1 to 4 are all different, so a swapped pair among Left, Right, Top and Bottom would
// show. Kind 2 becomes BoxType=4 and kind 3 becomes BoxType=5, while the unknown kind 9 falls back
// to BoxType=1.
TEST_F(PageZoneItem, VisitorGetsTheBoxAndTheLengthsInUse) {
    struct Case {
        const char* name;
        std::unique_ptr<GpetPageSafeTypeZone> item;
        std::string check;
    } cases[] = {
        {"lengths off",
         NewPageItem<GpetPageSafeTypeZone>({{6044, GValue(2L)}, {6046, GValue(9.0)}, {6047, GValue(8.0)}}),
         "Check safe zone BoxType=4 Left=0.000000 Right=0.000000 Top=0.000000 Bottom=0.000000"},
        {"lengths on",
         NewPageItem<GpetPageSafeTypeZone>({{6044, GValue(3L)},
                                            {6045, GValue(true)},
                                            {6046, GValue(1.0)},
                                            {6047, GValue(2.0)},
                                            {6048, GValue(3.0)},
                                            {6049, GValue(4.0)}}),
         "Check safe zone BoxType=5 Left=1.000000 Right=2.000000 Top=3.000000 Bottom=4.000000"},
        {"unknown kind", NewPageItem<GpetPageSafeTypeZone>({{6044, GValue(9L)}}),
         "Check safe zone BoxType=1 Left=0.000000 Right=0.000000 Top=0.000000 Bottom=0.000000"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VisitorSequences lists = ItemSequences(*c.item);
        EXPECT_EQ(lists.check, Strings{c.check});
        EXPECT_TRUE(lists.fix.empty());
        EXPECT_EQ(c.item->GetCheckSelectionGroup(), 0);
        // A fix group of -1 goes with having no fix, in contrast to the check group of 0.
        EXPECT_EQ(c.item->GetFixSelectionGroup(), -1);
        EXPECT_FALSE(c.item->GetHasFix());
    }
}

// The two flags at the end of each case say whether the items are equal and whether the first is
// at least as strict as the second. Lengths of 7 with 6045 off equal lengths of 0 with it on, so
// the comparison uses the effective lengths and not the switch itself.
TEST_F(PageZoneItem, ComparisonsCountUnusedLengthsAsZero) {
    // One value goes into all four lengths, so no case mixes a larger margin on one side with a
    // smaller one on another. The defaults let a case name only what it varies.
    auto zone = [](bool use, double length, bool flag = false, bool last = false, long kind = 0) {
        return NewPageItem<GpetPageSafeTypeZone>({{6044, GValue(kind)},
                                                  {6045, GValue(use)},
                                                  {6046, GValue(length)},
                                                  {6047, GValue(length)},
                                                  {6048, GValue(length)},
                                                  {6049, GValue(length)},
                                                  {6050, GValue(flag)},
                                                  {6051, GValue(last)}});
    };
    // Larger margins are stricter: 10 against 5 passes and 5 against 10 does not. A different box
    // or a different 6050 rules out a ranking in either direction tested here. The two 6051 cases
    // keep margins of 10 against 5, so only the flag can turn the result. A NaN length makes both
    // answers false.
    ItemComparisonCase<GpetPageSafeTypeZone> cases[] = {
        {"off with lengths vs on with zeros", zone(false, 7), zone(true, 0), true, true},
        {"both off", zone(false, 7), zone(false, 3), true, true},
        {"larger margins", zone(true, 10), zone(true, 5), false, true},
        {"smaller margins", zone(true, 5), zone(true, 10), false, false},
        {"length flags differ", zone(true, 5, true), zone(true, 5, false), false, false},
        {"box differs", zone(true, 5, false, false, 1), zone(true, 5), false, false},
        {"last flag off vs on", zone(true, 10), zone(true, 5, false, true), false, false},
        {"last flag on vs off", zone(true, 10, false, true), zone(true, 5), false, true},
        {"NaN length", zone(true, std::nan("")), zone(true, 5), false, false},
    };
    ExpectItemComparisons(cases);
}

// The stored item leaves 6047 and 6048 unset, so the round trip has to bring back untouched
// parameters as well as the given ones.
TEST_F(PageZoneItem, StoredImportedAndDescribed) {
    GmProfile store;
    auto item = NewPageItem<GpetPageSafeTypeZone>({{6044, GValue(2L)},
                                                   {6045, GValue(true)},
                                                   {6046, GValue(1.5)},
                                                   {6049, GValue(4.0)},
                                                   {6050, GValue(true)},
                                                   {6037, GValue(false)},
                                                   {6051, GValue(true)}});
    EXPECT_TRUE(StoredFormComesBack(*item, store));

    ScopedLegacyKeys legacyKeys;
    // The legacy lengths are texts and may hold fractions, as 4.25 for 6049 shows. Unlike the
    // visitor, the import keeps the kind as given: 3 stays 3 in 6044.
    LegacyTextsProfile legacy({{1005, "1"},
                               {8011, "1"},
                               {8012, "3"},
                               {8013, "1"},
                               {8014, "1.5"},
                               {8015, "2"},
                               {8016, "3"},
                               {8017, "4.25"},
                               {8018, "0"},
                               {8019, "1"}});
    auto imported = ImportedItem<GpetPageSafeTypeZone>(legacy, 1);
    EXPECT_EQ(imported.GetLongParameter(6044), 3);
    EXPECT_TRUE(imported.GetBoolParameter(6045));
    EXPECT_EQ(imported.GetParameter(6046)->GetDouble(), 1.5);
    EXPECT_EQ(imported.GetParameter(6049)->GetDouble(), 4.25);
    EXPECT_FALSE(imported.GetBoolParameter(6050));
    EXPECT_TRUE(imported.GetBoolParameter(6051));
    EXPECT_TRUE(imported.GetBoolParameter(6037));
    // The loop also covers 8015 and 8016, whose imported values are not compared above.
    for (long key = 8011; key <= 8019; ++key) EXPECT_FALSE(legacy.Has(key)) << key;

    // Returns the ids of the check lines and makes sure there are no fix lines. That test has to
    // be an EXPECT, because GoogleTest's ASSERT macros only work in functions returning void.
    auto ids = [](GpetPageSafeTypeZone& i) {
        GpetItemSummary summary;
        i.DescribeSettings(summary);
        std::vector<int32_t> out;
        for (const auto& line : summary.checkLines) out.push_back(line.GetID());
        EXPECT_TRUE(summary.fixLines.GetSize() == 0);
        return out;
    };
    // The length of 5.0 is set but 6045 is off, so no length lines appear. With 6045, 6050 and
    // 6051 on, the second list grows by 200586, four pairs for the four lengths, and two closing
    // lines. The box line follows the kind: 200515 for 2 and 200513 for 0.
    EXPECT_EQ(ids(*NewPageItem<GpetPageSafeTypeZone>({{6044, GValue(2L)}, {6046, GValue(5.0)}})),
              (std::vector<int32_t>{200584, 200585, 200515}));
    EXPECT_EQ(ids(*NewPageItem<GpetPageSafeTypeZone>(
                  {{6044, GValue(0L)}, {6045, GValue(true)}, {6050, GValue(true)}, {6051, GValue(true)}})),
              (std::vector<int32_t>{200584, 200585, 200513, 200586, 200592, 0, 200591, 0, 200589, 0, 200590, 0, 200551,
                                    200552}));
}

// The trim box runs from 20 to 380, and lengths of 20 shrink the zone to 40 to 360. The red square
// at x 25 to 35 lies in the margin and the text starts there at x = 30. The green square ends at
// 12, wholly outside the trim box, and is not reported.
TEST_F(PageZoneItem, ObjectsInTheMarginAreReportedNotThoseInTheBleed) {
    PdfBuilder pdf;
    const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.AddPage("/MediaBox [0 0 400 400] /TrimBox [20 20 380 380] /Resources << /Font << /F1 " + std::to_string(font) +
                    " 0 R >> >>",
                "0 0 1 rg 100 100 50 50 re f\n"          // inside the zone
                "1 0 0 rg 25 200 10 10 re f\n"           // in the margin
                "0 1 0 rg 2 2 10 10 re f\n"              // in the bleed
                "BT /F1 12 Tf 30 300 Td (Edge) Tj ET");  // text in the margin
    const std::string input = TempPath("safe-zone.pdf");
    ASSERT_TRUE(pdf.WriteTo(input));
    // With 6051 off both the red square and the text are found, which gives 2. With it on only the
    // text counts, which gives 1.
    struct Case {
        bool textOnly;
        size_t found;
    } cases[] = {{false, 2}, {true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textOnly);
        ItemTestProfile profile;
        profile.Add(*NewPageItem<GpetPageSafeTypeZone>({{6044, GValue(2L)},
                                                        {6045, GValue(true)},
                                                        {6046, GValue(20.0)},
                                                        {6047, GValue(20.0)},
                                                        {6048, GValue(20.0)},
                                                        {6049, GValue(20.0)},
                                                        {6051, GValue(c.textOnly)}}));
        EXPECT_EQ(CountFindings(RunItemProfile(profile, input), kStrOutsideSafeZone), c.found);
    }
    // Without lengths the zone is the trim box itself: nothing lies partly inside it.
    ItemTestProfile plain(*NewPageItem<GpetPageSafeTypeZone>({{6044, GValue(2L)}}));
    EXPECT_EQ(CountFindings(RunItemProfile(plain, input), kStrOutsideSafeZone), 0u);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
