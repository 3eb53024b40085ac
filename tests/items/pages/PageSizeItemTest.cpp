// The page size item: its visitors and their tolerances, its two storage formats, older
// profiles, equality and summaries, and its check and fix over a PDF judged by pdfinfo and
// qpdf.
#include <cmath>
#include <functional>
#include <memory>
#include <regex>

#include "../document/ScopedLegacyKeys.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetItemSummaryTexts.h"
#include "GpetPageSizeItems.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"
#include "SavedPdfCheck.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

// Builds page size and grid-fit items from numbered parameters and compares what they turn into:
// visitor lists, stored dictionaries, imported legacy settings, comparison results and summaries.
// Two tests go on to put the same kind of items into a profile, run it over a small generated PDF,
// count the findings and let pdfinfo and qpdf judge the written file. The expected counts depend
// on which side is running: the check uses the tolerance as set, while the page size fix uses at
// most 0.25. One input can therefore give fewer check findings than resized pages.
class PageSizeItem : public PageItemsTest {};

// The check visitor gets 6072 unchanged, while both fix visitors get the smaller of 6072 and 0.25.
// A setting of 0.5 becomes 0.25 in the fix, and 0.1 stays 0.1. The selecting and the changing
// visitor must carry the same tolerance, or pages would be picked by one measure and changed by
// another.
TEST_F(PageSizeItem, FixToleranceIsCappedWhileTheCheckKeepsItsOwn) {
    // The last case leaves 6018 unset, so its fix list is empty even though 6029 is given. It also
    // pins the defaults a check falls back on: width and height 0 and a tolerance of 5. In the
    // second case 6029 = 3 and 6032 = 0 change the fix to Transform=6, but the boxes in both
    // selecting visitors remain BoxType=1.
    const ItemVisitorsCase cases[] = {
        {"tolerance 0.5",
         [] {
             return NewPageItem<GpetPageSize>(
                 {{6012, GValue(595.0)}, {6013, GValue(842.0)}, {6072, GValue(0.5)}, {6018, GValue(true)}});
         },
         {"Check page box size BoxType=1 Width=595.000000 Height=842.000000 Tolerance=0.500000"},
         {"Select pages by page box size BoxType=1 Width=595.000000 Height=842.000000 Tolerance=0.250000",
          "Change page box size Action=0 BoxType=1 Transform=4 Tolerance=0.250000 Width=595.000000 Height=842.000000"}},
        {"tolerance 0.1, no scaling",
         PageItemMaker<GpetPageSize>({{6012, GValue(100.0)},
                                      {6013, GValue(200.0)},
                                      {6072, GValue(0.1)},
                                      {6018, GValue(true)},
                                      {6029, GValue(3L)},
                                      {6032, GValue(0L)}}),
         {"Check page box size BoxType=1 Width=100.000000 Height=200.000000 Tolerance=0.100000"},
         {"Select pages by page box size BoxType=1 Width=100.000000 Height=200.000000 Tolerance=0.100000",
          "Change page box size Action=0 BoxType=1 Transform=6 Tolerance=0.100000 Width=100.000000 Height=200.000000"}},
        {"fix off",
         PageItemMaker<GpetPageSize>({{6029, GValue(4L)}}),
         {"Check page box size BoxType=1 Width=0.000000 Height=0.000000 Tolerance=5.000000"},
         {}},
    };
    // The lists are built only when make() runs, so a failure inside an item is reported under its
    // case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Attribute order is the visitors'; compare as written.
        ExpectItemVisitors(*c.make(), c.check, c.fix);
    }
    // A NaN tolerance passes through the 0.25 limit and reaches the visitor as NaN. This case
    // stands outside the table because the test reads the attribute as a number: NaN compares
    // unequal to itself, so std::isnan is needed.
    auto nan = NewPageItem<GpetPageSize>({{6072, GValue(std::nan(""))}, {6018, GValue(true)}});
    GpetVisitorList fix;
    nan->CreateFixVisitors(nullptr, false, fix);
    // This has to be an ASSERT, since the next line indexes element 1, the changing visitor that
    // follows the selecting one.
    ASSERT_EQ(VisitorListGetVisitors(fix).GetSize(), 2u);
    EXPECT_TRUE(std::isnan(VisitorListGetVisitors(fix)[1]->GetAttribute(GName("Tolerance")).GetDouble()));
    GpetPageSize plain;
    // The item itself always reports version 2, whatever format it is later saved in; Save may
    // still write 1, as the next test shows.
    EXPECT_EQ(plain.GetVersion(), 2);
    EXPECT_EQ(plain.GetCheckSelectionGroup(), 0);
    EXPECT_EQ(plain.GetFixSelectionGroup(), 0);
}

// Save picks the format from the tolerance. The default of 5.0 is written as format 1 without key
// 6072, while 5.5 and 0.0 are written as format 2 with it. Zero is a real setting here and must
// not be mistaken for a missing value.
TEST_F(PageSizeItem, DefaultToleranceIsStoredAsFormatOne) {
    GmProfile store;
    struct Case {
        double tolerance;
        long version;
        bool hasKey;
    } cases[] = {{5.0, 1, false}, {5.5, 2, true}, {0.0, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tolerance);
        auto item = NewPageItem<GpetPageSize>(
            {{6012, GValue(210.0)}, {6013, GValue(297.0)}, {6072, GValue(c.tolerance)}, {6018, GValue(true)}});
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        item->Save(settings);
        // Starting from 0, which matches neither format, makes the comparison fail if Save wrote
        // no version key.
        long version = 0;
        settings.GetDict().GetInteger(GAKey(100005L), version);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(settings.GetDict().Has(GAKey(6072L)), c.hasKey);
        // The item is rebuilt from the dictionary alone and the caller owns the result. For the
        // 5.0 case this shows that a reader restores the default for the key that was left out, so
        // changing that default would alter the meaning of format 1 data already stored.
        std::unique_ptr<GpetProfileItem> back(GetProfileItemManager()->CreateFromDict(settings));
        ASSERT_TRUE(back);
        EXPECT_TRUE(SameItemParameters(*back, *item));
    }
    // A format-1 dictionary's 6072 is not read.
    GOPDFDict old(store.GetDoc());
    // The version number decides whether 6072 counts, not the presence of the key. The dictionary
    // holds 3.0, yet the item must come back with 5.0.
    old.PutInteger(GAKey(100005L), 1);
    old.PutReal(GAKey(6072L), 3.0);
    old.PutReal(GAKey(6012L), 100.0);
    auto read = ItemReadFrom<GpetPageSize>(old);
    EXPECT_EQ(read.GetReal(6072), 5.0);
    EXPECT_EQ(read.GetReal(6013), 100.0);  // the double read before it
}

// Import turns the legacy texts into typed parameters, equality looks only at what the check uses,
// and the summary lists check and fix lines separately.
TEST_F(PageSizeItem, LegacyImportEqualityAndSummary) {
    ScopedLegacyKeys legacyKeys;
    // One legacy number in 7310 is split into two parameters, 6029 (kind) and 6032 (selector). A
    // text of 2 gives kind 2 with selector 1, and 5 gives kind 0 with selector 0. The values 9 and
    // -1 fall back to kind 0 with selector 1, so input out of range does not fail the import.
    struct Case {
        const char* fit;
        long kind, selector;
    } cases[] = {{"2", 2, 1}, {"5", 0, 0}, {"9", 0, 1}, {"-1", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fit);
        LegacyTextsProfile legacy({{1004, "1"}, {7003, "1"}, {7004, "595.5"}, {7005, "842"}, {7309, "1"}});
        legacy.Put(7310, GString(c.fit));
        // The tolerance is set to 2.0 beforehand because none of the legacy keys supplies one; the
        // import has to leave it alone.
        auto item = NewPageItem<GpetPageSize>({{6072, GValue(2.0)}});
        EXPECT_EQ(item->ImportFromLegacyProfile(legacy), 1);
        EXPECT_EQ(item->GetReal(6012), 595.5);
        EXPECT_EQ(item->GetReal(6013), 842.0);
        EXPECT_EQ(item->GetReal(6072), 2.0);
        EXPECT_TRUE(item->GetBoolParameter(6018));
        EXPECT_EQ(item->GetLongParameter(6029), c.kind);
        EXPECT_EQ(item->GetLongParameter(6032), c.selector);
        // The import consumes the five keys it reads, while 1004 stays in the profile.
        ExpectLegacyKeysRemoved(legacy, {7003L, 7004L, 7005L, 7309L, 7310L});
        EXPECT_TRUE(legacy.Has(1004));
    }

    GmProfile a, b;
    // Fix settings do not take part in equality: switching on 6018 and setting 6029 leaves the
    // items equal. A height of 841 instead of 842 makes them differ, and so does a tolerance of
    // 1.0 against the default of 5.0.
    auto base = NewPageItem<GpetPageSize>({{6012, GValue(595.0)}, {6013, GValue(842.0)}});
    EXPECT_TRUE(
        base->IsEqualTo(*NewPageItem<GpetPageSize>(
                            {{6012, GValue(595.0)}, {6013, GValue(842.0)}, {6018, GValue(true)}, {6029, GValue(3L)}}),
                        a, b));
    EXPECT_FALSE(base->IsEqualTo(*NewPageItem<GpetPageSize>({{6012, GValue(595.0)}, {6013, GValue(841.0)}}), a, b));
    EXPECT_FALSE(base->IsEqualTo(
        *NewPageItem<GpetPageSize>({{6012, GValue(595.0)}, {6013, GValue(842.0)}, {6072, GValue(1.0)}}), a, b));
    // Items with different target sizes cannot be ranked, so neither a wider nor a taller target
    // counts as stricter here.
    EXPECT_FALSE(base->IsAtLeastAsStrictAs(*NewPageItem<GpetPageSize>({{6012, GValue(100.0)}}), a, b));
    // Both items hold the same NaN width and still compare as different, so an item with NaN is
    // not equal even to one set up alike.
    auto nan = NewPageItem<GpetPageSize>({{6012, GValue(std::nan(""))}});
    EXPECT_FALSE(nan->IsEqualTo(*NewPageItem<GpetPageSize>({{6012, GValue(std::nan(""))}}), a, b));

    auto item = NewPageItem<GpetPageSize>(
        {{6012, GValue(595.0)}, {6013, GValue(842.0)}, {6018, GValue(true)}, {6029, GValue(3L)}});
    GpetItemSummary summary;
    item->DescribeSettings(summary);
    std::vector<int32_t> check, fix;
    for (const auto& line : summary.checkLines) check.push_back(line.GetID());
    for (const auto& line : summary.fixLines) fix.push_back(line.GetID());
    EXPECT_EQ(check, (std::vector<int32_t>{200611, 0, 200633, 0, 200742, 0}));
    // The last entry comes from 6029 = 3, whose box text is looked up with GetPageBoxText instead
    // of being written as a number.
    EXPECT_EQ(fix, (std::vector<int32_t>{200669, 200660, 200733, GetPageBoxText(3).GetID()}));
    EXPECT_EQ(summary.fixLines[0].GetParams().size(), 3u);
    GpetItemSummary unscaled;
    NewPageItem<GpetPageSize>({{6018, GValue(true)}, {6032, GValue(0L)}})->DescribeSettings(unscaled);
    EXPECT_EQ(unscaled.fixLines[unscaled.fixLines.GetSize() - 1].GetID(), 200734);
}

// The page sizes are chosen around a 595 x 842 target. Page 1 matches, page 2 is off by 17 and 50
// points, and page 3 is off by 1 in both directions.
TEST_F(PageSizeItem, WrongSizedPagesAreReportedAndResizedAsPdfinfoShows) {
    RequireTools("pdfinfo", "qpdf", "pdftotext");
    PdfBuilder pdf;
    const std::string res = " " + HelveticaResources(pdf);
    pdf.AddPage("/MediaBox [0 0 595 842]" + res, "BT /F1 18 Tf 40 60 Td (Right) Tj ET");
    pdf.AddPage("/MediaBox [0 0 612 792]" + res, "BT /F1 18 Tf 40 60 Td (Letter) Tj ET");
    pdf.AddPage("/MediaBox [0 0 596 843]" + res, "BT /F1 18 Tf 40 60 Td (Close) Tj ET");
    const std::string input = TempPath("page-size.pdf"), output = TempPath("page-size-fixed.pdf");
    ASSERT_TRUE(pdf.WriteTo(input));

    // With a tolerance of 2.0 the check accepts page 3, whose sides are off by 1, and reports only
    // page 2.
    ItemTestProfile checkOnly(
        *NewPageItem<GpetPageSize>({{6012, GValue(595.0)}, {6013, GValue(842.0)}, {6072, GValue(2.0)}}));
    EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, input), kStrPageBoxWrongSize), 1u);

    ItemTestProfile profile(true);
    profile.Add(*NewPageItem<GpetPageSize>(
        {{6012, GValue(595.0)}, {6013, GValue(842.0)}, {6072, GValue(2.0)}, {6018, GValue(true)}}));
    const std::vector<int32_t> ids = RunItemProfile(profile, input, output);
    // The fix works with at most 0.25: the page a point off is resized too.
    EXPECT_EQ(CountFindings(ids, kStrPageBoxResized), 2u);
    EXPECT_TRUE(QpdfCheck(output));
    // Given a page range, pdfinfo prints one size line per page, which lets the loop below test
    // all three pages separately.
    const std::string info = ToolOutput("pdfinfo -f 1 -l 3", output);
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(std::regex_search(info, std::regex("Page +" + std::to_string(page) + " size: +595 x 842"))) << info;
    // Resizing must not lose page content, so the word drawn on each page has to be extractable
    // from the result. The dash sends the text to standard output.
    const std::string text = RunTestCommand("pdftotext " + ShellQuote(output) + " - 2>&1").output;
    for (const char* word : {"Right", "Letter", "Close"}) EXPECT_NE(text.find(word), std::string::npos) << word;
    // The fix run again over what it wrote finds nothing to resize.
    EXPECT_EQ(CountFindings(RunItemProfile(profile, output, TempPath("page-size-again.pdf")), kStrPageBoxResized), 0u);
}

// Sets up either grid item through the same call: a is the cell length, b the gap and fix the fix
// switch. Type 39 uses 6014, 6015 and 6030, and a different type gets 6016, 6017 and 6031.
// NewFit<GpetPageSizeFitToColumns>(100, 10, true) thus sets 6014 = 100, 6015 = 10 and 6030 = true.
// A further item type would silently take the row keys.
template <class Item>
std::unique_ptr<Item> NewFit(double a, double b, bool fix) {
    auto item = std::make_unique<Item>();
    item->SetDefaults();
    const long first = Item::kTypeID == 39 ? 6014 : 6016;
    item->SetParameter(first, GValue(a));
    item->SetParameter(first + 1, GValue(b));
    item->SetParameter(Item::kTypeID == 39 ? 6030 : 6031, GValue(fix));
    return item;
}

// Both grid items feed the same kinds of visitor, which take four lengths. The columns item fills
// the first two and leaves the row pair at zero; the rows item does the reverse.
TEST_F(PageSizeItem, GridItemsFillTheirHalfOfTheArgumentsAndGiveWayToThePageSizeFix) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<GpetProfileItem>()> make;
        bool pageSizeFix;
        Strings check, fix;
    } cases[] = {
        {"columns",
         [] { return NewFit<GpetPageSizeFitToColumns>(100, 10, true); },
         false,
         {"Check page format against a grid ColumnCell=100.000000 ColumnGap=10.000000 RowCell=0.000000 RowGap=0.000000 BoxType=1"},
         {"Fit page format to rows or columns ColumnCell=100.000000 ColumnGap=10.000000 RowCell=0.000000 RowGap=0.000000 BoxType=1"}},
        {"rows",
         [] { return NewFit<GpetPageSizeFitToRows>(50, 5, true); },
         false,
         {"Check page format against a grid ColumnCell=0.000000 ColumnGap=0.000000 RowCell=50.000000 RowGap=5.000000 BoxType=1"},
         {"Fit page format to rows or columns ColumnCell=0.000000 ColumnGap=0.000000 RowCell=50.000000 RowGap=5.000000 BoxType=1"}},
        {"rows, page size fixes",
         [] { return NewFit<GpetPageSizeFitToRows>(50, 5, true); },
         true,
         {"Check page format against a grid ColumnCell=0.000000 ColumnGap=0.000000 RowCell=50.000000 RowGap=5.000000 BoxType=1"},
         {}},
        {"columns, fix off",
         [] { return NewFit<GpetPageSizeFitToColumns>(100, 10, false); },
         false,
         {"Check page format against a grid ColumnCell=100.000000 ColumnGap=10.000000 RowCell=0.000000 RowGap=0.000000 BoxType=1"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid item sees the page size item through the profile passed in below. When that
        // item has 6018 on, the grid item adds no fix visitor, so two fixes do not both set the
        // page size; its check is still created.
        ItemTestProfile profile(*NewPageItem<GpetPageSize>({{6018, GValue(c.pageSizeFix)}}));
        auto item = c.make();
        ExpectItemVisitors(*item, c.check, c.fix, &profile.Get());
    }
}

TEST_F(PageSizeItem, GridItemsStoreImportCompareAndDescribe) {
    GmProfile store;
    // The pointers are released because elements of an initializer list are const and a unique_ptr
    // cannot be moved out of one. Ownership is taken back at the top of the loop body. Keep the
    // checks inside as EXPECT: an ASSERT returning early would leak the second item.
    for (GpetProfileItem* item :
         {static_cast<GpetProfileItem*>(NewFit<GpetPageSizeFitToColumns>(100, 10, true).release()),
          static_cast<GpetProfileItem*>(NewFit<GpetPageSizeFitToRows>(50.5, 0, false).release())}) {
        std::unique_ptr<GpetProfileItem> owned(item);
        EXPECT_TRUE(StoredFormComesBack(*item, store)) << item->GetID();
    }

    ScopedLegacyKeys legacyKeys;
    const long allKeys[] = {7006, 7007, 7008, 7311, 7009, 7010, 7011, 7312};
    // Both items import from one profile, so the first must leave the other's keys in place.
    // Running both orders proves that neither item depends on going first.
    for (bool columnsFirst : {true, false}) {
        SCOPED_TRACE(columnsFirst ? "columns first" : "rows first");
        GmProfile legacy;
        legacy.Put(1004, GString("1"));
        PutLegacyTexts(legacy, {{7006, "1"},
                                {7007, "120"},
                                {7008, "12.5"},
                                {7311, "1"},
                                {7009, "1"},
                                {7010, "80"},
                                {7011, "4"},
                                {7312, "0"}});
        GpetPageSizeFitToColumns columns;
        GpetPageSizeFitToRows rows;
        columns.SetDefaults();
        rows.SetDefaults();
        if (columnsFirst) {
            EXPECT_EQ(columns.ImportFromLegacyProfile(legacy), 1);
            EXPECT_EQ(rows.ImportFromLegacyProfile(legacy), 1);
        } else {
            EXPECT_EQ(rows.ImportFromLegacyProfile(legacy), 1);
            EXPECT_EQ(columns.ImportFromLegacyProfile(legacy), 1);
        }
        EXPECT_EQ(columns.GetParameter(6014)->GetDouble(), 120.0);
        EXPECT_EQ(columns.GetParameter(6015)->GetDouble(), 12.5);
        EXPECT_TRUE(columns.GetBoolParameter(6030));
        EXPECT_EQ(rows.GetParameter(6016)->GetDouble(), 80.0);
        EXPECT_FALSE(rows.GetBoolParameter(6031));
        // After both imports all eight keys are gone, including 7009 and 7011, whose results are
        // not read back above.
        for (long key : allKeys) EXPECT_FALSE(legacy.Has(key)) << key;
    }

    GmProfile a, b;
    // As with the page size item, the fix switch is ignored by equality, while a gap of 11 instead
    // of 10 counts.
    EXPECT_TRUE(NewFit<GpetPageSizeFitToColumns>(100, 10, true)
                    ->IsEqualTo(*NewFit<GpetPageSizeFitToColumns>(100, 10, false), a, b));
    EXPECT_FALSE(NewFit<GpetPageSizeFitToColumns>(100, 10, true)
                     ->IsEqualTo(*NewFit<GpetPageSizeFitToColumns>(100, 11, true), a, b));

    GpetItemSummary summary;
    NewFit<GpetPageSizeFitToRows>(50, 5, true)->DescribeSettings(summary);
    std::vector<int32_t> check;
    for (const auto& line : summary.checkLines) check.push_back(line.GetID());
    EXPECT_EQ(check, (std::vector<int32_t>{200739, 200740, 0, 200737, 0}));
    ASSERT_EQ(summary.fixLines.GetSize(), 1u);
    EXPECT_EQ(summary.fixLines[0].GetID(), 200741);
}

// A width fits when it equals n columns plus the gaps between them: 100, 210, 320 and so on for a
// cell of 100 and a gap of 10. Page 2 at 300 misses, and pages 1 and 3 fit with three columns and
// one.
TEST_F(PageSizeItem, PagesOffTheColumnGridAreReportedAndFitted) {
    RequireTools("pdfinfo", "qpdf");
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 320 400]", "0 0 1 rg 10 10 50 50 re f");  // three columns of 100, gaps of 10
    pdf.AddPage("/MediaBox [0 0 300 400]", "0 0 1 rg 10 10 50 50 re f");
    pdf.AddPage("/MediaBox [0 0 100 400]", "0 0 1 rg 10 10 50 50 re f");
    const std::string input = TempPath("grid.pdf"), output = TempPath("grid-fixed.pdf");
    ASSERT_TRUE(pdf.WriteTo(input));

    ItemTestProfile checkOnly(*NewFit<GpetPageSizeFitToColumns>(100, 10, false));
    EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, input), kStrPageFormatOffGrid), 1u);

    ItemTestProfile profile(true, *NewFit<GpetPageSizeFitToColumns>(100, 10, true));
    const std::vector<int32_t> ids = RunItemProfile(profile, input, output);
    EXPECT_EQ(CountFindings(ids, kStrPageFittedToGrid), 1u);
    EXPECT_TRUE(QpdfCheck(output));
    const std::string info = ToolOutput("pdfinfo -f 1 -l 3", output);
    // Page 2 grows to 320, which is 20 points away, where 210 would be 90 away. Heights stay at
    // 400, since the columns item leaves the row lengths at zero.
    for (const char* size : {"Page +1 size: +320 x 400", "Page +2 size: +320 x 400", "Page +3 size: +100 x 400"})
        EXPECT_TRUE(std::regex_search(info, std::regex(size))) << size << "\n" << info;
    EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, output), kStrPageFormatOffGrid), 0u);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
