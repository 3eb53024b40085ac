// The media box position and page scaling items: their visitors, stored parameters, older
// profiles and summaries, and their checks and fixes over PDFs judged by pdfinfo,
// pdftotext and qpdf.
#include <functional>
#include <memory>
#include <regex>

#include "../document/ScopedLegacyKeys.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetPagePositionItems.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"
#include "SavedPdfCheck.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

// Tests two items, GpetPositionMediaBox and GpetScaledPage, first by the visitors, parameters and
// summaries they produce and then by running them over a three-page PDF. One sample document
// serves both file tests: each item finds its fault on a single page, and the other pages show
// that it leaves alone what it should not touch. The fix runs rely on fixes being compiled ahead
// of checks, so that a check in the same run sees the repaired page. Parameters 6071 and 6033
// switch the two fixes on, and 6034 selects how a scaling factor is removed.
class PagePositionItems : public PageItemsTest {};

TEST_F(PagePositionItems, ItemsAppendTheirVisitorsInOrder) {
    // Mode 0, the default of 6034, keeps the page size, while 1 and the unlisted 2 both give
    // KeepSize=false. The fix-off scaling case sets mode 1 on purpose: a mode without the switch
    // 6033 must not create a fix visitor.
    const ItemVisitorsCase cases[] = {
        {"media box, fix off", PageItemMaker<GpetPositionMediaBox>({}), {"Check media box origin"}, {}},
        {"media box, fix on",
         PageItemMaker<GpetPositionMediaBox>({{6071, GValue(true)}}),
         {"Check media box origin"},
         {"Move media box to the origin"}},
        {"scaling, fix off", PageItemMaker<GpetScaledPage>({{6034, GValue(1L)}}), {"Check page scaling factor"}, {}},
        {"scaling, keep size",
         PageItemMaker<GpetScaledPage>({{6033, GValue(true)}}),
         {"Check page scaling factor"},
         {"Remove page scaling factor KeepSize=true"}},
        {"scaling, mode 1",
         PageItemMaker<GpetScaledPage>({{6033, GValue(true)}, {6034, GValue(1L)}}),
         {"Check page scaling factor"},
         {"Remove page scaling factor KeepSize=false"}},
        {"scaling, mode 2 as 1",
         PageItemMaker<GpetScaledPage>({{6033, GValue(true)}, {6034, GValue(2L)}}),
         {"Check page scaling factor"},
         {"Remove page scaling factor KeepSize=false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The maker builds a fresh item for the case, so no parameters carry over from the one
        // before.
        auto item = c.make();
        ExpectItemVisitors(*item, c.check, c.fix);
        EXPECT_EQ(item->GetCheckSelectionGroup(), 0);
    }
    // The two items differ here: the media box fix reports group -1, the scaling fix group 0,
    // though their checks both report 0.
    EXPECT_EQ(GpetPositionMediaBox().GetFixSelectionGroup(), -1);
    EXPECT_EQ(GpetScaledPage().GetFixSelectionGroup(), 0);
    EXPECT_EQ(GpetPositionMediaBox().GetDescriptionStringID(), 0);
    EXPECT_EQ(GpetScaledPage().GetDescriptionStringID(), 203950);
}

// Both fixes come first, in the order the items were added, and the checks follow in the same
// order. Compiling also puts an " Operation=1" entry behind each fix, which the items' own lists
// do not contain.
TEST_F(PagePositionItems, ProfileCompilesToTheFixesThenTheChecks) {
    ItemTestProfile profile(true, *NewPageItem<GpetPositionMediaBox>({{6071, GValue(true)}}));
    profile.Add(*NewPageItem<GpetScaledPage>({{6033, GValue(true)}}));
    Strings compiled = CompiledSequence(profile);
    const Strings expected = {"Move media box to the origin",
                              " Operation=1",
                              "Remove page scaling factor KeepSize=true",
                              " Operation=1",
                              "Check media box origin",
                              "Check page scaling factor"};
    // Entries the profile adds after the six expected ones are cut off and not compared. A shorter
    // list is left as it is, so that the failure shows what was really compiled.
    if (compiled.size() > expected.size()) compiled.resize(expected.size());
    EXPECT_EQ(compiled, expected);
}

TEST_F(PagePositionItems, DictionaryRoundTripImportAndSummaries) {
    GmProfile store;
    auto media = NewPageItem<GpetPositionMediaBox>({{6071, GValue(true)}, {100004, GValue(1L)}});
    auto scaled = NewPageItem<GpetScaledPage>({{6033, GValue(true)}, {6034, GValue(1L)}});
    // The casts give both pointers the common base type, which the braced list needs.
    for (GpetProfileItem* item :
         {static_cast<GpetProfileItem*>(media.get()), static_cast<GpetProfileItem*>(scaled.get())}) {
        EXPECT_TRUE(StoredFormComesBack(*item, store)) << item->GetID();
    }
    // Keys of another type do not carry over: a missing mode reads as 0.
    GOPDFDict dict(store.GetDoc());
    dict.PutBoolean(GAKey(6033L), true);
    // Mode starts at 1 here, so a 0 afterwards can only come from the reading and not from a value
    // left untouched.
    auto read = ItemWithValues<GpetScaledPage>({{6034, GValue(1L)}});
    read.ReadParameters(dict);
    EXPECT_EQ(read.GetLongParameter(6034), 0);

    ScopedLegacyKeys legacyKeys;
    GmProfile legacy;
    // The section switch 1033 is off, so the import takes nothing and gives 0, but the item's
    // three keys must still be removed.
    for (long key : {34003L, 34201L, 34202L}) legacy.Put(key, GString("1"));
    legacy.Put(1033, GString("0"));
    auto notTaken = ImportedItem<GpetScaledPage>(legacy, 0);
    ExpectLegacyKeysRemoved(legacy, {34003L, 34201L, 34202L});
    // The first import emptied the profile of these keys, so they are put back before the second
    // one, this time with the section on.
    PutLegacyTexts(legacy, {{1033, "1"}, {34003, "1"}, {34201, "1"}, {34202, "1"}});
    auto taken = ImportedItem<GpetScaledPage>(legacy, 1);
    EXPECT_TRUE(taken.GetBoolParameter(6033));
    EXPECT_EQ(taken.GetLongParameter(6034), 1);

    LegacyTextsProfile mediaLegacy({{1003, "1"}, {38050, "1"}, {38052, "1"}});
    // The entry at the offset key is what is expected to turn parameter 100004 to 1; the plain
    // keys above it switch the check and the fix.
    mediaLegacy.Put(38050 + ScopedLegacyKeys::kErrorOffset, GString("1"));
    auto mediaTaken = ImportedItem<GpetPositionMediaBox>(mediaLegacy, 1);
    EXPECT_TRUE(mediaTaken.GetBoolParameter(6071));
    EXPECT_EQ(mediaTaken.GetLongParameter(100004), 1);
    ExpectLegacyKeysRemoved(mediaLegacy, {38050, 38052});
    // The section switch itself stays, unlike the item's own keys.
    EXPECT_TRUE(mediaLegacy.Has(1003));

    // Collects text IDs in order from either the fix or the check lines, so the comparisons below
    // also pin down the order of the lines.
    auto ids = [](GpetProfileItem& item, bool fix) {
        GpetItemSummary summary;
        item.DescribeSettings(summary);
        std::vector<int32_t> out;
        for (const auto& line : fix ? summary.fixLines : summary.checkLines) out.push_back(line.GetID());
        return out;
    };
    EXPECT_EQ(ids(*media, false), (std::vector<int32_t>{203082}));
    EXPECT_EQ(ids(*media, true), (std::vector<int32_t>{203083}));
    EXPECT_EQ(ids(*NewPageItem<GpetScaledPage>({{6033, GValue(true)}}), true), (std::vector<int32_t>{204223, 204225}));
    EXPECT_EQ(ids(*NewPageItem<GpetScaledPage>({{6033, GValue(true)}, {6034, GValue(1L)}}), true),
              (std::vector<int32_t>{204224, 204225}));
    // Mode 2 has no line of its own, although its visitor is the same as for mode 1.
    EXPECT_EQ(ids(*NewPageItem<GpetScaledPage>({{6033, GValue(true)}, {6034, GValue(2L)}}), true),
              (std::vector<int32_t>{204225}));
    // Without the switch 6033 the mode adds no fix lines.
    EXPECT_EQ(ids(*NewPageItem<GpetScaledPage>({{6034, GValue(1L)}}), true), (std::vector<int32_t>{}));
}

// Runs ------------------------------------------------------------------------------------

class PagePositionItemsOnFiles : public WithPageTools<PagePositionItems> {
protected:
    // Page 1: media box off the origin with a trim box, a word and a link; page 2 at the
    // origin; page 3 with a scaling factor of 2.
    static std::string MakePages(const std::string& name) {
        PdfBuilder pdf;
        const std::string res = " " + HelveticaResources(pdf);
        const int link = pdf.AddObject("<< /Type /Annot /Subtype /Link /Rect [150 100 250 150] /Border [0 0 0] >>");
        // The box measures 400 by 400 with its corner at (100, 50), so moving it to the origin has
        // to subtract 100 from x and 50 from y in the boxes, the link and the content.
        pdf.AddPage(
            "/MediaBox [100 50 500 450] /TrimBox [110 60 490 440] /Annots [" + std::to_string(link) + " 0 R]" + res,
            "BT /F1 20 Tf 150 120 Td (Shifted) Tj ET");
        pdf.AddPage("/MediaBox [0 0 300 300]" + res, "BT /F1 20 Tf 50 50 Td (Plain) Tj ET");
        // With a unit of 2 the 200 by 100 box stands for a page of 400 by 200 points.
        pdf.AddPage("/MediaBox [0 0 200 100] /UserUnit 2" + res, "BT /F1 20 Tf 20 40 Td (Scaled) Tj ET");
        return WrittenPdf(pdf, TempPath(name));
    }

    // pdfinfo's box line of a page ("MediaBox", "TrimBox").
    static std::string Box(const std::string& path, int page, const std::string& box) {
        const std::string p = std::to_string(page);
        const std::string out = ToolOutput("pdfinfo -box -f " + p + " -l " + p, path);
        std::smatch m;
        // Takes the rest of the line as printed, so the expected strings in the tests carry
        // pdfinfo's column spacing. If the line is missing, the whole output is returned and shows
        // up in the failure.
        if (std::regex_search(out, m, std::regex("Page +" + p + " " + box + ": +([^\n]*)"))) return m[1];
        return out;
    }

    // Where pdftotext puts a word, relative to the page as shown ("xMin yMin").
    static std::string WordPlace(const std::string& path, const std::string& word) {
        const std::string out = RunTestCommand("pdftotext -bbox " + ShellQuote(path) + " - 2>&1").output;
        std::smatch m;
        // Just the upper left corner is captured, and the rest of the tag is skipped up to the
        // word.
        if (std::regex_search(out, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + word + "<")))
            return std::string(m[1]) + " " + std::string(m[2]);
        return "not found";
    }
};

TEST_F(PagePositionItemsOnFiles, MediaBoxOffTheOriginIsReportedAndMovedWithItsContent) {
    const std::string input = MakePages("media-origin.pdf"), output = TempPath("media-origin-fixed.pdf");
    ItemTestProfile checkOnly(*NewPageItem<GpetPositionMediaBox>({}));
    // Pages 2 and 3 start at the origin, which leaves page 1 as the single finding.
    EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, input), kStrMediaBoxOffOrigin), 1u);

    ItemTestProfile profile(true, *NewPageItem<GpetPositionMediaBox>({{6071, GValue(true)}}));
    const std::vector<int32_t> ids = RunItemProfile(profile, input, output);
    EXPECT_EQ(CountFindings(ids, kStrMediaBoxMoved), 1u);
    // The check belongs to the same profile but runs after the fix, so it has nothing left to
    // report.
    EXPECT_EQ(CountFindings(ids, kStrMediaBoxOffOrigin), 0u);
    EXPECT_TRUE(QpdfCheck(output));
    // From [100 50 500 450]: 500 - 100 = 400 and 450 - 50 = 400.
    EXPECT_EQ(Box(output, 1, "MediaBox"), "0.00     0.00   400.00   400.00");
    // The trim box moves by the same amount and keeps its margin of 10: 110 - 100 = 10, 60 - 50 =
    // 10, 490 - 100 = 390 and 440 - 50 = 390.
    EXPECT_EQ(Box(output, 1, "TrimBox"), "10.00    10.00   390.00   390.00");
    EXPECT_EQ(Box(output, 2, "MediaBox"), Box(input, 2, "MediaBox"));
    // The word stays where it was on the page as shown.
    EXPECT_EQ(WordPlace(output, "Shifted"), WordPlace(input, "Shifted"));
    EXPECT_NE(WordPlace(output, "Shifted"), "not found");
    // The link moved with the page.
    const std::string qdf =
        RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(output) + " - 2>&1").output;
    // The link was [150 100 250 150]; less (100, 50) it is [50 50 150 100]. The pattern accepts
    // the numbers with or without a decimal part of zeros.
    EXPECT_TRUE(std::regex_search(
        qdf, std::regex("/Rect \\[\\s*50(\\.0*)?\\s+50(\\.0*)?\\s+150(\\.0*)?\\s+100(\\.0*)?\\s*\\]")))
        << "link rectangle not moved";
    // A second check finds nothing.
    EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, output), kStrMediaBoxOffOrigin), 0u);
}

TEST_F(PagePositionItemsOnFiles, ScalingFactorIsReportedAndRemoved) {
    const std::string input = MakePages("user-unit.pdf");
    ItemTestProfile checkOnly(*NewPageItem<GpetScaledPage>({}));
    EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, input), kStrPageScaled), 1u);

    // Keeping the size multiplies the box by the factor, 200 x 2 = 400 and 100 x 2 = 200. Dropping
    // the factor leaves the box at 200 by 100, so the page then shows at half its former size.
    struct Case {
        const char* name;
        long mode;
        const char* mediaBox;
    } cases[] = {{"keeping the size", 0, "0.00     0.00   400.00   200.00"},
                 {"dropping the factor", 1, "0.00     0.00   200.00   100.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = TempPath("user-unit-fixed-" + std::to_string(c.mode) + ".pdf");
        ItemTestProfile profile(true, *NewPageItem<GpetScaledPage>({{6033, GValue(true)}, {6034, GValue(c.mode)}}));
        const std::vector<int32_t> ids = RunItemProfile(profile, input, output);
        EXPECT_EQ(CountFindings(ids, kStrScalingRemoved), 1u);
        EXPECT_TRUE(QpdfCheck(output));
        EXPECT_EQ(Box(output, 3, "MediaBox"), c.mediaBox);
        const std::string qdf =
            RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(output) + " - 2>&1").output;
        // The key has to be gone altogether; writing a factor of 1 would fail here.
        EXPECT_EQ(qdf.find("/UserUnit"), std::string::npos);
        EXPECT_NE(RunTestCommand("pdftotext " + ShellQuote(output) + " - 2>&1").output.find("Scaled"),
                  std::string::npos);
        EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, output), kStrPageScaled), 0u);
    }
    // Kept size: the word is where it was, scaled with the page.
    const std::string kept = TempPath("user-unit-fixed-0.pdf");
    const std::string before = WordPlace(input, "Scaled"), after = WordPlace(kept, "Scaled");
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Two numbers must be read, which also stops the test when the word was "not found".
    ASSERT_EQ(std::sscanf(before.c_str(), "%lf %lf", &x0, &y0), 2) << before;
    ASSERT_EQ(std::sscanf(after.c_str(), "%lf %lf", &x1, &y1), 2) << after;
    // The input's place is expected in unscaled units, so the word drawn at x = 20 should now be
    // found near 40. The half point allows for rounding.
    EXPECT_NEAR(x1, 2 * x0, 0.5);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
