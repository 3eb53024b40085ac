// The page size consistency item: the page box it takes from the general item, its visitors
// (and their absence when a page size item fixes), stored parameters, older profiles and
// summaries, and its check and fix over PDFs judged by pdfinfo, pdftotext and qpdf.
#include <functional>
#include <memory>
#include <regex>

#include "../document/ScopedLegacyKeys.h"
#include "GOVCheckfixStrings.h"
#include "GOVPageSizeVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetItemSummaryTexts.h"
#include "GpetPageConsistencyItems.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"
#include "SavedPdfCheck.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

// A general item that also carries the page box kind (6011) the page items read.
class GeneralWithPageBox : public FixingSwitchItem {
public:
    // The base defaults are set first and the page box kind is added to them, so an item fresh
    // from here carries a complete set.
    void SetDefaults() override {
        FixingSwitchItem::SetDefaults();
        SetParameter(6011, GValue(0L));
    }
    void WriteParameters(GOPDFDict& dict) override {
        FixingSwitchItem::WriteParameters(dict);
        // Without this entry the kind would be lost when the item passes through its stored form,
        // since ReadParameters looks for the same key.
        dict.PutInteger(GAKey(6011L), GetLongParameter(6011));
    }
    void ReadParameters(const GOPDFDict& dict) override {
        FixingSwitchItem::ReadParameters(dict);
        // Starts at 0, the same value SetDefaults gives, so the parameter is defined even if the
        // dictionary has no such key.
        long kind = 0;
        dict.GetInteger(GAKey(6011L), kind);
        SetParameter(6011, GValue(kind));
    }
};

// Stands for the page size item (type 38): only its fix flag 6018 matters here.
class PageSizeFixFlagItem : public GpetProfileItem {
public:
    // The first argument is the type number and has to agree with the 38 used for registration in
    // SetUp, because the item under test is meant to find this one by its type.
    PageSizeFixFlagItem() : GpetProfileItem(38, 204637, 203702, true, true) {}
    long GetCheckSelectionGroup() const override { return kGpetGroupNone; }
    // Adds no visitors, as the item is in the profile merely to carry its flag.
    void CreateCheckVisitors(GmProfile*, GpetVisitorList&) override {}
    // Off by default, so the item's presence alone must not hold back the consistency fix. The key
    // number 6018 is also the fix switch of GpetDifferentPageSize, but the two values live in
    // separate items.
    void SetDefaults() override { SetParameter(6018, GValue(false)); }
    void WriteParameters(GOPDFDict& dict) override { dict.PutBoolean(GAKey(6018L), GetBoolParameter(6018)); }
    void ReadParameters(const GOPDFDict& dict) override {
        bool on = false;
        dict.GetBoolean(GAKey(6018L), on);
        SetParameter(6018, GValue(on));
    }
    void DescribeSettings(GpetItemSummary&) override {}
};

class PageSizeConsistencyItem : public PageItemsTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, and the two classes are registered after it. From then
        // on the manager creates items of these types with the parameters the page size tests
        // need, in particular 6011 on the general item.
        PageItemsTest::SetUp();
        GetProfileItemManager()->RegisterItemClass(kGpetItemGeneral,
                                                   []() -> GpetProfileItem* { return new GeneralWithPageBox; });
        GetProfileItemManager()->RegisterItemClass(38, []() -> GpetProfileItem* { return new PageSizeFixFlagItem; });
    }

    // Each call adds one more general item, which lets a test build a profile with two of them.
    static void AddGeneral(ItemTestProfile& profile, long pageBoxKind) {
        GeneralWithPageBox general;
        general.SetDefaults();
        general.SetParameter(6011, GValue(pageBoxKind));
        profile.Add(general);
    }
};

TEST_F(PageSizeConsistencyItem, VisitorsFollowTheFixModeTheTransformAndTheGeneralItem) {
    // Box kind 2 from a single general item gives BoxType=4, while no general item, or two, give
    // BoxType=1. Fix mode 6020 turns into the action: 0 gives Action=1, 1 gives 2, 2 gives 0, and
    // 3 gives no fix visitors at all. Width and height stay 0 unless the mode asks for an explicit
    // size. An unlisted transform kind, 9, ends as Transform=0.
    struct Case {
        const char* name;
        std::vector<long> generalKinds;  // one general item per entry
        bool pageSizeFix;
        std::function<std::unique_ptr<GpetDifferentPageSize>()> make;
        Strings check, fix;
    } cases[] = {
        {"no general item",
         {},
         false,
         PageItemMaker<GpetDifferentPageSize>({}),
         {"Check pages have the same size BoxType=1"},
         {}},
        {"general trim box, first page",
         {2},
         false,
         PageItemMaker<GpetDifferentPageSize>({{6018, GValue(true)}}),
         {"Check pages have the same size BoxType=4"},
         {" Operation=1",
          "Change page box size Action=1 BoxType=4 Transform=1 Tolerance=0.250000 Width=0.000000 Height=0.000000"}},
        {"two general items: media box",
         {2, 3},
         false,
         PageItemMaker<GpetDifferentPageSize>({{6018, GValue(true)}, {6020, GValue(1L)}, {6023, GValue(0L)}}),
         {"Check pages have the same size BoxType=1"},
         {" Operation=1",
          "Change page box size Action=2 BoxType=1 Transform=4 Tolerance=0.250000 Width=0.000000 Height=0.000000"}},
        {"explicit size without scaling",
         {},
         false,
         PageItemMaker<GpetDifferentPageSize>({{6018, GValue(true)},
                                               {6020, GValue(2L)},
                                               {6021, GValue(595.0)},
                                               {6022, GValue(842.0)},
                                               {6023, GValue(2L)},
                                               {6024, GValue(0L)}}),
         {"Check pages have the same size BoxType=1"},
         {" Operation=1",
          "Change page box size Action=0 BoxType=1 Transform=6 Tolerance=0.250000 Width=595.000000 Height=842.000000"}},
        {"unknown transform kind",
         {},
         false,
         PageItemMaker<GpetDifferentPageSize>({{6018, GValue(true)}, {6023, GValue(9L)}}),
         {"Check pages have the same size BoxType=1"},
         {" Operation=1",
          "Change page box size Action=1 BoxType=1 Transform=0 Tolerance=0.250000 Width=0.000000 Height=0.000000"}},
        {"fix mode 3: nothing at all",
         {},
         false,
         PageItemMaker<GpetDifferentPageSize>({{6018, GValue(true)}, {6020, GValue(3L)}}),
         {"Check pages have the same size BoxType=1"},
         {}},
        {"page size item fixes instead",
         {},
         true,
         PageItemMaker<GpetDifferentPageSize>({{6018, GValue(true)}, {6024, GValue(0L)}}),
         {"Check pages have the same size BoxType=1"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because general items left from an earlier case would change
        // the box type.
        ItemTestProfile profile;
        for (long kind : c.generalKinds) AddGeneral(profile, kind);
        PageSizeFixFlagItem pageSize;
        pageSize.SetDefaults();
        // The page size item is present in every case and only the flag varies. In the last case
        // it is on, and the fix list must be empty even though the tested item has its own fix
        // switched on.
        pageSize.SetParameter(6018, GValue(c.pageSizeFix));
        profile.Add(pageSize);
        auto item = c.make();
        // The profile is handed over so that the item can look up the general and the page size
        // item in it.
        ExpectItemVisitors(*item, c.check, c.fix, &profile.Get());
    }
    auto item = NewPageItem<GpetDifferentPageSize>(
        {{6018, GValue(true)}, {6020, GValue(2L)}, {6021, GValue(100.0)}, {6022, GValue(200.0)}});
    GpetVisitorList fix;
    // No profile is passed here, so this also covers an item that has no other items to consult.
    item->CreateFixVisitors(nullptr, false, fix);
    // The " Operation=1" visitor stands at 0 and the resizing one at 1, so the size must be
    // certain before indexing.
    ASSERT_EQ(VisitorListGetVisitors(fix).GetSize(), 2u);
    auto* change = dynamic_cast<GOVChangePageBox*>(VisitorListGetVisitors(fix)[1]);
    ASSERT_TRUE(change);
    // Centring does not appear in the described text, so it is read from the visitor. 6024 was
    // left at its default here.
    EXPECT_TRUE(change->fCenter);
    GpetDifferentPageSize plain;
    EXPECT_EQ(plain.GetCheckSelectionGroup(), 0);
    // Unlike the page orientation item, whose fix reports group 0, this fix reports -1.
    EXPECT_EQ(plain.GetFixSelectionGroup(), -1);
}

TEST_F(PageSizeConsistencyItem, StoredImportedAndDescribed) {
    GmProfile store;
    // Six values that can be told apart from a mix-up of keys, with sizes that are exact in
    // binary, so that no rounding enters the comparison.
    auto item = NewPageItem<GpetDifferentPageSize>({{6018, GValue(true)},
                                                    {6020, GValue(2L)},
                                                    {6021, GValue(595.5)},
                                                    {6022, GValue(842.25)},
                                                    {6023, GValue(1L)},
                                                    {6024, GValue(0L)}});
    EXPECT_TRUE(StoredFormComesBack(*item, store));

    // Read in the order 6018, 6024, 6020, 6021, 6022, 6023: a missing 6020 takes 6024's value.
    GOPDFDict partial(store.GetDoc());
    partial.PutInteger(GAKey(6024L), 2);
    partial.PutReal(GAKey(6021L), 10.5);
    auto read = ItemReadFrom<GpetDifferentPageSize>(partial);
    EXPECT_EQ(read.GetLongParameter(6020), 2);
    // A missing entry takes the value read just before it of the same kind: 2 passes from 6024 to
    // 6020 and on to 6023, past the two real numbers.
    EXPECT_EQ(read.GetLongParameter(6023), 2);
    // In the same way the missing height repeats the 10.5 read for 6021.
    EXPECT_EQ(read.GetParameter(6022)->GetDouble(), 10.5);

    ScopedLegacyKeys legacyKeys;
    // An explicitSize of "1" gives mode 2. With "0" the second key chooses between the first page
    // (0) and the largest (1), and "2" leaves mode 0. A fit of "1", "3" or "4" becomes the kind of
    // the same number with selector 1; "5" means no scaling, kind 0 and selector 0; the unlisted
    // "7" gives kind 0 but keeps selector 1.
    struct Case {
        const char* name;
        const char *explicitSize, *which, *fit;
        long mode, kind, selector;
    } cases[] = {
        {"first page, kind 3", "0", "0", "3", 0, 3, 1},         {"largest page", "0", "1", "1", 1, 1, 1},
        {"explicit size, no scaling", "1", "0", "5", 2, 0, 0},  {"unknown fit", "0", "0", "7", 0, 0, 1},
        {"unknown way keeps the mode", "2", "0", "4", 0, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LegacyTextsProfile legacy({{1004, "1"}, {7001, "1"}, {7300, "1"}, {7303, "595.5"}, {7304, "842"}});
        legacy.Put(7301, GString(c.explicitSize));
        legacy.Put(7302, GString(c.which));
        legacy.Put(7305, GString(c.fit));
        auto imported = ImportedItem<GpetDifferentPageSize>(legacy, 1);
        EXPECT_TRUE(imported.GetBoolParameter(6018));
        // Width and height are taken over in every case, even where the mode does not use them.
        EXPECT_EQ(imported.GetParameter(6021)->GetDouble(), 595.5);
        EXPECT_EQ(imported.GetParameter(6022)->GetDouble(), 842.0);
        EXPECT_EQ(imported.GetLongParameter(6020), c.mode);
        EXPECT_EQ(imported.GetLongParameter(6023), c.kind);
        EXPECT_EQ(imported.GetLongParameter(6024), c.selector);
        // The keys are removed whether or not their values were understood, as with fit "7" and
        // explicitSize "2".
        ExpectLegacyKeysRemoved(legacy, {7001L, 7300L, 7303L, 7304L, 7301L, 7302L, 7305L});
    }
    GmProfile off;
    // With the section off the import gives 0, yet the item's own key still has to disappear.
    off.Put(1004, GString("0"));
    off.Put(7001, GString("1"));
    auto notTaken = ImportedItem<GpetDifferentPageSize>(off, 0);
    EXPECT_FALSE(off.Has(7001));

    auto fixIds = [](GpetDifferentPageSize& i) {
        GpetItemSummary summary;
        i.DescribeSettings(summary);
        std::vector<int32_t> out;
        for (const auto& line : summary.fixLines) out.push_back(line.GetID());
        return out;
    };
    // The item stored above has mode 2 and 6024 at 0. The mode line is 200699, the lines with ID 0
    // stand on both sides of 200633, and 200734 closes the list where scaling is off.
    EXPECT_EQ(fixIds(*item), (std::vector<int32_t>{200701, 200699, 0, 200633, 0, 200660, 200734}));
    auto firstPage = NewPageItem<GpetDifferentPageSize>({{6018, GValue(true)}, {6023, GValue(2L)}});
    // With 6024 at its default the list ends in 200733 and a page box text, and the number passed
    // for that text is the value of 6023.
    EXPECT_EQ(fixIds(*firstPage), (std::vector<int32_t>{200701, 200697, 200660, 200733, GetPageBoxText(2).GetID()}));
    // Mode 5 is unlisted, so the mode line is missing and 200660 follows directly on 200701. Text
    // 4 is what the default of 6023 leads to.
    EXPECT_EQ(fixIds(*NewPageItem<GpetDifferentPageSize>({{6018, GValue(true)}, {6020, GValue(5L)}})),
              (std::vector<int32_t>{200701, 200660, 200733, GetPageBoxText(4).GetID()}));
    // With the fix off there are no fix lines.
    EXPECT_EQ(fixIds(*NewPageItem<GpetDifferentPageSize>({})), (std::vector<int32_t>{}));
}

class PageSizeConsistencyOnFiles : public WithPageTools<PageSizeConsistencyItem> {
protected:
    // Gives the size as pdfinfo prints it, which is that of the box before any rotation. Without a
    // match the full output comes back, so a failing comparison shows it.
    static std::string Size(const std::string& path, int page) {
        const std::string p = std::to_string(page);
        const std::string out = ToolOutput("pdfinfo -f " + p + " -l " + p, path);
        std::smatch m;
        if (std::regex_search(out, m, std::regex("Page +" + p + " size: +([0-9.]+ x [0-9.]+)"))) return m[1];
        return out;
    }
};

TEST_F(PageSizeConsistencyOnFiles, PagesOfAnotherSizeAreReportedAndBroughtToOneSize) {
    PdfBuilder pdf;
    const std::string res = " " + HelveticaResources(pdf);
    pdf.AddPage("/MediaBox [0 0 300 400]" + res, "BT /F1 18 Tf 40 60 Td (Alpha) Tj ET");
    // Measures 400 by 500 from a corner at (50, 50). The word at (90, 110) is thus 40 right of the
    // corner and 60 above it, as on the other two pages.
    pdf.AddPage("/MediaBox [50 50 450 550]" + res, "BT /F1 18 Tf 90 110 Td (Bravo) Tj ET");
    pdf.AddPage("/MediaBox [0 0 300 400]" + res, "BT /F1 18 Tf 40 60 Td (Charlie) Tj ET");
    const std::string input = TempPath("sizes.pdf");
    ASSERT_TRUE(pdf.WriteTo(input));

    ItemTestProfile checkOnly(*NewPageItem<GpetDifferentPageSize>({}));
    // The first page is the reference and page 3 equals it, so page 2 is the one finding.
    EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, input), kStrPageSizeDiffers), 1u);

    // The number of changed pages follows from the target: matching the first page touches page 2,
    // matching the largest touches pages 1 and 3, and A4 touches all three. Pages that already
    // have the size must not be reported as resized.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<GpetDifferentPageSize>()> make;
        std::vector<std::string> sizes;
        size_t changed;
    } cases[] = {
        {"to the first page, unscaled",
         PageItemMaker<GpetDifferentPageSize>({{6018, GValue(true)}, {6024, GValue(0L)}}),
         {"300 x 400", "300 x 400", "300 x 400"},
         1},
        {"to the largest page, scaled",
         PageItemMaker<GpetDifferentPageSize>({{6018, GValue(true)}, {6020, GValue(1L)}}),
         {"400 x 500", "400 x 500", "400 x 500"},
         2},
        {"to A4, scaled and centred",
         [] {
             return NewPageItem<GpetDifferentPageSize>(
                 {{6018, GValue(true)}, {6020, GValue(2L)}, {6021, GValue(595.0)}, {6022, GValue(842.0)}});
         },
         {"595 x 842", "595 x 842", "595 x 842"},
         3},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile profile(true, *c.make());
        // n goes up after it is used, so the second run of the same case, further down, carries
        // the next number. That run writes under another prefix and so does not overwrite its own
        // input.
        const std::string output = TempPath("sizes-fixed-" + std::to_string(n++) + ".pdf");
        const std::vector<int32_t> ids = RunItemProfile(profile, input, output);
        EXPECT_EQ(CountFindings(ids, kStrPageBoxResized), c.changed);
        EXPECT_TRUE(QpdfCheck(output));
        for (int page = 1; page <= 3; ++page) EXPECT_EQ(Size(output, page), c.sizes[page - 1]) << page;
        const std::string text = RunTestCommand("pdftotext " + ShellQuote(output) + " - 2>&1").output;
        // Finding the words shows that the content survived; their positions are not compared
        // here.
        for (const char* word : {"Alpha", "Bravo", "Charlie"}) EXPECT_NE(text.find(word), std::string::npos) << word;
        // The check alone is run on the saved file, so it judges what was written and not the
        // state inside the fixing run.
        EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, output), kStrPageSizeDiffers), 0u);
        // The fix run again over what it wrote finds nothing to resize.
        EXPECT_EQ(CountFindings(RunItemProfile(profile, output, TempPath("sizes-again-" + std::to_string(n) + ".pdf")),
                                kStrPageBoxResized),
                  0u);
    }
}

// A page turned by a quarter shows in the other orientation: the check reports it, and the
// fix to the first or largest page gives it a turned box, so that it shows in that size
// and a check of the output reports nothing.
TEST_F(PageSizeConsistencyOnFiles, ATurnedPageIsBroughtToTheSizeAsShown) {
    PdfBuilder pdf;
    const std::string res = " " + HelveticaResources(pdf);
    pdf.AddPage("/MediaBox [0 0 612 792]" + res, "BT /F1 18 Tf 40 60 Td (Alpha) Tj ET");
    // The box equals that of page 1, so the quarter turn alone makes this page show as 792 by 612.
    pdf.AddPage("/MediaBox [0 0 612 792] /Rotate 90" + res, "BT /F1 18 Tf 90 110 Td (Bravo) Tj ET");
    const std::string input = TempPath("turned.pdf");
    ASSERT_TRUE(pdf.WriteTo(input));
    ItemTestProfile checkOnly(*NewPageItem<GpetDifferentPageSize>({}));
    // Asserted, since the counts below mean nothing unless the turned page is reported in the
    // first place.
    ASSERT_EQ(CountFindings(RunItemProfile(checkOnly, input), kStrPageSizeDiffers), 1u);
    int n = 0;
    // Mode 0 takes the first page as the target and mode 1 the largest. Both pages cover the same
    // area, and the same result is expected either way.
    for (long mode : {0L, 1L}) {
        SCOPED_TRACE(mode);
        ItemTestProfile profile(true,
                                *NewPageItem<GpetDifferentPageSize>({{6018, GValue(true)}, {6020, GValue(mode)}}));
        const std::string output = TempPath("turned-fixed-" + std::to_string(n++) + ".pdf");
        // Page 1 already has the target size, so the single change is the turned page.
        EXPECT_EQ(CountFindings(RunItemProfile(profile, input, output), kStrPageBoxResized), 1u);
        EXPECT_TRUE(QpdfCheck(output));
        EXPECT_EQ(Size(output, 1), "612 x 792");
        EXPECT_EQ(Size(output, 2), "792 x 612");  // its box, shown turned: 612 x 792
        const std::string text = RunTestCommand("pdftotext " + ShellQuote(output) + " - 2>&1").output;
        for (const char* word : {"Alpha", "Bravo"}) EXPECT_NE(text.find(word), std::string::npos) << word;
        // The check has to compare sizes as shown: by their boxes alone, 612 by 792 and 792 by
        // 612, the repaired pages would still differ.
        EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, output), kStrPageSizeDiffers), 0u);
        // A second fix must leave the swapped box alone; if it compared boxes without the
        // rotation, it would swap the sides back.
        EXPECT_EQ(CountFindings(RunItemProfile(profile, output, TempPath("turned-again-" + std::to_string(n) + ".pdf")),
                                kStrPageBoxResized),
                  0u);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
