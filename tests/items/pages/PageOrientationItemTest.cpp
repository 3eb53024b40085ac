// The page orientation item: its visitors, stored parameters, older profiles and summaries,
// and its check and fix over PDFs judged by pdfinfo, pdftotext and qpdf.
#include <cmath>
#include <functional>
#include <memory>
#include <regex>

#include "../document/ScopedLegacyKeys.h"
#include "GOVActor.h"
#include "GOVCheckfixStrings.h"
#include "GOVDocModelAccess.h"
#include "GOVPageOrientationVisitors.h"
#include "GOVTable.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetPageConsistencyItems.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"
#include "SavedPdfCheck.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

// Exercises GpetDifferentPageOrientations twice over: in memory, through the visitors it creates,
// its stored and imported parameters and its summary lines, and then on PDFs built by the tests.
// The file tests write a small document, run either the bare rotation visitor or a profile holding
// the item, save, and question the result with outside tools. The tools' answers on the input
// serve as the reference for the output, so no drawing coordinates are worked out by hand.
// Parameter 6025 switches the fix on and 6027 picks the wanted orientation throughout.
class PageOrientationItem : public PageItemsTest {};

TEST_F(PageOrientationItem, VisitorsByFixMode) {
    struct Case {
        // Mode 0 maps to Action 568, 1 to 567 and 2 to 569, and an unlisted value such as 5 falls
        // to the landscape action 567. A second visitor follows the turn whenever the fix is on,
        // and it has to stay behind it.
        const char* name;
        bool fix;
        long mode;
        Strings fixVisitors;
    } cases[] = {
        {"fix off", false, 0, {}},
        {"portrait", true, 0, {"Change page orientation Action=568 BoxType=4", "Apply page rotation"}},
        {"landscape", true, 1, {"Change page orientation Action=567 BoxType=4", "Apply page rotation"}},
        {"like the first page", true, 2, {"Change page orientation Action=569 BoxType=4", "Apply page rotation"}},
        {"unknown mode as landscape", true, 5, {"Change page orientation Action=567 BoxType=4", "Apply page rotation"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = NewPageItem<GpetDifferentPageOrientations>({{6025, GValue(c.fix)}, {6027, GValue(c.mode)}});
        GpetVisitorList check, fix;
        item->CreateCheckVisitors(nullptr, check);
        item->CreateFixVisitors(nullptr, false, fix);
        // The check list is expected to be the same in all five cases, so neither the fix switch
        // nor the mode may leak into the check.
        EXPECT_EQ(Describe(check), Strings{"Check page orientation Action=971 BoxType=4"});
        EXPECT_EQ(Describe(fix), c.fixVisitors);
        // With the fix off the list is empty, and taking element 0 below would be out of range.
        if (!c.fix) continue;
        // The described text shows the action and the box but not the turning direction, so the
        // visitor itself is fetched to read fClockwise.
        auto* turn = dynamic_cast<GOVChangePageOrientation*>(VisitorListGetVisitors(fix)[0]);
        ASSERT_TRUE(turn);
        EXPECT_TRUE(turn->fClockwise);
    }
    GpetDifferentPageOrientations item;
    EXPECT_EQ(item.GetCheckSelectionGroup(), 0);
    EXPECT_EQ(item.GetFixSelectionGroup(), 0);
}

TEST_F(PageOrientationItem, StoredImportedAndDescribed) {
    GmProfile store;
    auto item = NewPageItem<GpetDifferentPageOrientations>({{6025, GValue(true)}, {6027, GValue(0L)}});
    EXPECT_TRUE(StoredFormComesBack(*item, store));

    ScopedLegacyKeys legacyKeys;
    // Key 7307 decides first: "0" means like the first page (mode 2) whatever 7308 says, and "1"
    // lets 7308 choose 0 or 1. Values outside these leave the default mode 2. With the section
    // off, 7307 "1" and 7308 "0" would have given mode 0, yet 2 is expected, so the mode keys must
    // not be applied then.
    struct Case {
        const char* name;
        const char *section, *check, *how, *mode;
        long result, fixMode;
    } cases[] = {
        {"section off", "0", "1", "1", "0", 0, 2},
        {"first page", "1", "1", "0", "1", 1, 2},
        {"portrait", "1", "1", "1", "0", 1, 0},
        {"landscape", "1", "1", "1", "1", 1, 1},
        {"unknown mode keeps the default", "1", "1", "1", "3", 1, 2},
        {"unknown way keeps the default", "1", "1", "4", "0", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GmProfile legacy;
        legacy.Put(1004, GString(c.section));
        legacy.Put(7002, GString(c.check));
        legacy.Put(7306, GString("1"));
        legacy.Put(7307, GString(c.how));
        legacy.Put(7308, GString(c.mode));
        auto imported = ImportedItem<GpetDifferentPageOrientations>(legacy, c.result);
        EXPECT_EQ(imported.GetLongParameter(6027), c.fixMode);
        // The fix switch comes on exactly in the cases where the import result is 1.
        EXPECT_EQ(imported.GetBoolParameter(6025), c.result == 1);
        // These four keys have to go even when the section is off and nothing was imported.
        ExpectLegacyKeysRemoved(legacy, {7002L, 7306L, 7307L, 7308L});
        // The section switch 1004 must survive, because the import of the page size consistency
        // item depends on the same key.
        EXPECT_TRUE(legacy.Has(1004));
    }

    struct SummaryCase {
        long mode;
        std::vector<int32_t> fix;
    } summaries[] = {{0, {200731, 200692}}, {1, {200731, 200693}}, {2, {200731, 200732}}, {5, {200731, 0}}};
    for (const auto& c : summaries) {
        GpetItemSummary summary;
        NewPageItem<GpetDifferentPageOrientations>({{6025, GValue(true)}, {6027, GValue(c.mode)}})
            ->DescribeSettings(summary);
        std::vector<int32_t> fix;
        for (const auto& line : summary.fixLines) fix.push_back(line.GetID());
        EXPECT_EQ(fix, c.fix) << c.mode;
        // An assertion and not an expectation, since the next line reads element 0.
        ASSERT_EQ(summary.checkLines.GetSize(), 1u);
        EXPECT_EQ(summary.checkLines[0].GetID(), 200730);
    }
}

class PageOrientationOnFiles : public WithPageTools<PageOrientationItem> {
protected:
    // One page per entry: the media box size, the rotation and a word on it.
    static std::string MakePages(const std::string& name,
                                 const std::vector<std::tuple<int, int, int, std::string>>& pages) {
        PdfBuilder pdf;
        const int font = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // The box begins at (10, 20) and not at the origin, so the size is added to that corner:
        // 300 by 400 becomes [10 20 310 420]. A rotation that forgot the corner would shift the
        // word, which lands 30 units right of it and 40 above.
        for (const auto& p : pages)
            pdf.AddPage("/MediaBox [10 20 " + std::to_string(10 + std::get<0>(p)) + " " +
                            std::to_string(20 + std::get<1>(p)) + "] /Rotate " + std::to_string(std::get<2>(p)) +
                            " /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                        "BT /F1 18 Tf 40 60 Td (" + std::get<3>(p) + ") Tj ET");
        return WrittenPdf(pdf, TempPath(name));
    }

    // pdfinfo's "size" and "rot" of a page: "300 x 400 0".
    static std::string Shape(const std::string& path, int page) {
        const std::string p = std::to_string(page);
        // The first and last page options are both set to the page, so the report covers that page
        // alone.
        const std::string out = ToolOutput("pdfinfo -f " + p + " -l " + p, path);
        std::smatch size, rot;
        // When either pattern fails the whole tool output is returned. The comparison in the test
        // then fails and prints what pdfinfo really said.
        if (!std::regex_search(out, size, std::regex("Page +" + p + " size: +([0-9.]+) x ([0-9.]+)")) ||
            !std::regex_search(out, rot, std::regex("Page +" + p + " rot: +([0-9]+)")))
            return out;
        return std::string(size[1]) + " x " + std::string(size[2]) + " " + std::string(rot[1]);
    }

    // Where pdftotext puts a word on the page as shown.
    static std::string WordPlace(const std::string& path, const std::string& word) {
        // The coordinates are kept as the printed text, so comparing two places is exact to the
        // digits pdftotext writes. The word must be a single one, as the pattern expects it
        // straight after the box attributes and before the next tag.
        const std::string out = RunTestCommand("pdftotext -bbox " + ShellQuote(path) + " - 2>&1").output;
        std::smatch m;
        if (std::regex_search(
                out, m,
                std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" + word +
                           "<")))
            return std::string(m[1]) + " " + std::string(m[2]) + " " + std::string(m[3]) + " " + std::string(m[4]);
        return "not found";
    }

    // Runs the apply-rotation fix over the input and saves the result under the name.
    std::string ApplyRotation(const std::string& input, const std::string& name) {
        GODocument document{GPathName(input)};
        GOVTable table;
        table.Append(new GOVChangeApplyPageRotation);
        GrReportDatabase database;
        {
            GOVDocModelAccess access(document);
            GOVRun run(table, access, GOVScope(), &database);
            run.Execute();
        }
        const std::string output = TempPath(name);
        document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(output)));
        return output;
    }
};

// Covers the three quarter turns other than zero, each on a page of its own so that one wrong case
// does not hide another.
TEST_F(PageOrientationOnFiles, ApplyingTheRotationKeepsThePageAsShown) {
    const std::string input =
        MakePages("rotations.pdf", {{300, 400, 90, "Ninety"}, {300, 400, 180, "Half"}, {300, 400, 270, "Three"}});
    const std::string output = ApplyRotation(input, "rotations-applied.pdf");
    EXPECT_TRUE(QpdfCheck(output));
    // pdfinfo reports the box before rotation, so a 300 by 400 page turned by 90 or 270 must come
    // out with its sides swapped and rotation 0. A half turn leaves the sides as they were.
    EXPECT_EQ(Shape(output, 1), "400 x 300 0");
    EXPECT_EQ(Shape(output, 2), "300 x 400 0");
    EXPECT_EQ(Shape(output, 3), "400 x 300 0");
    for (const char* word : {"Ninety", "Half", "Three"}) {
        // Needed next to the equality below, because a word missing from both files would give
        // "not found" twice and pass.
        EXPECT_NE(WordPlace(output, word), "not found") << word;
        EXPECT_EQ(WordPlace(output, word), WordPlace(input, word)) << word;
    }
}

TEST_F(PageOrientationOnFiles, PagesOfTheOtherOrientationAreReportedAndTurned) {
    // Portrait, landscape, portrait shown landscape by its rotation, square.
    const std::string input =
        MakePages("orientations.pdf",
                  {{300, 400, 0, "First"}, {400, 300, 0, "Wide"}, {300, 400, 90, "Turned"}, {300, 300, 0, "Square"}});
    ItemTestProfile checkOnly(*NewPageItem<GpetDifferentPageOrientations>({}));
    // The first page, a portrait one, sets the reference. "Wide" differs by its box and "Turned"
    // by its rotation, which makes two; the square page fits either orientation and is not
    // counted.
    EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, input), kStrPageOrientationDiffers), 2u);

    struct Case {
        const char* name;
        long mode;
        std::vector<std::string> shapes;
        // Counts pages reported as turned, not pages whose box changed. For landscape just "First"
        // is turned: "Turned" already shows as landscape, so its 300 by 400 box becomes 400 by 300
        // merely because its rotation is written into it.
        size_t turned;
    } cases[] = {
        {"like the first page", 2, {"300 x 400 0", "300 x 400 0", "300 x 400 0", "300 x 300 0"}, 2},
        {"landscape", 1, {"400 x 300 0", "400 x 300 0", "400 x 300 0", "300 x 300 0"}, 1},
        {"portrait", 0, {"300 x 400 0", "300 x 400 0", "300 x 400 0", "300 x 300 0"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemTestProfile profile(
            true, *NewPageItem<GpetDifferentPageOrientations>({{6025, GValue(true)}, {6027, GValue(c.mode)}}));
        // The mode is part of the name, so the cases do not overwrite each other's output.
        const std::string output = TempPath("orientations-fixed-" + std::to_string(c.mode) + ".pdf");
        const std::vector<int32_t> ids = RunItemProfile(profile, input, output);
        EXPECT_EQ(CountFindings(ids, kStrPageOrientationChanged), c.turned);
        EXPECT_TRUE(QpdfCheck(output));
        // Pages count from 1 and the expected shapes from 0. Rotation 0 is expected on every page,
        // including those that needed no turn.
        for (int page = 1; page <= 4; ++page) EXPECT_EQ(Shape(output, page), c.shapes[page - 1]) << page;
        const std::string text = RunTestCommand("pdftotext " + ShellQuote(output) + " - 2>&1").output;
        for (const char* word : {"First", "Wide", "Turned", "Square"})
            EXPECT_NE(text.find(word), std::string::npos) << word;
        // The plain check compares with the first page, so it also has to pass for landscape,
        // where the first page itself was turned.
        EXPECT_EQ(CountFindings(RunItemProfile(checkOnly, output), kStrPageOrientationDiffers), 0u);
    }
}

TEST_F(PageOrientationOnFiles, ApplyingTheRotationTurnsAnnotationAppearancesWithTheirRectangles) {
    // A stamp and a filled text field on a page shown turned by 90 degrees; their appearances
    // have no /Matrix and boxes the size of their rectangles.
    PdfBuilder pdf;
    const std::string fontRes = HelveticaResources(pdf);
    // The appearance stream is added before its annotation because the annotation needs the object
    // number. Box 200 by 40 matches the rectangle, as 250 - 50 = 200 and 140 - 100 = 40.
    const int stampAp = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 200 40] " + fontRes,
                                      "0 0 1 RG 2 w 1 1 198 38 re S BT /F1 20 Tf 10 12 Td (STAMP TEXT) Tj ET");
    const int stamp = pdf.AddObject("<< /Type /Annot /Subtype /Stamp /F 4 /Rect [50 100 250 140] /AP << /N " +
                                    std::to_string(stampAp) + " 0 R >> >>");
    const int fieldAp = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 150 24] " + fontRes,
                                      "/Tx BMC BT /F1 12 Tf 2 7 Td (FIELD VALUE) Tj ET EMC");
    // Field and widget share one dictionary, so this object is referenced twice: from the form's
    // field list and from the page's annotations.
    const int field = pdf.AddObject(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /V (FIELD VALUE) /F 4 /Rect [50 300 200 324] /AP << /N " +
        std::to_string(fieldAp) + " 0 R >> >>");
    pdf.SetCatalogEntries("/AcroForm << /Fields [" + std::to_string(field) + " 0 R] >>");
    pdf.AddPage("/MediaBox [0 0 300 400] /Rotate 90 " + fontRes + " /Annots [" + std::to_string(stamp) + " 0 R " +
                    std::to_string(field) + " 0 R]",
                "BT /F1 18 Tf 40 60 Td (Ninety) Tj ET");
    const std::string input = TempPath("rotated-annotations.pdf");
    ASSERT_TRUE(pdf.WriteTo(input));

    const std::string output = ApplyRotation(input, "rotated-annotations-applied.pdf");
    EXPECT_TRUE(QpdfCheck(output));
    EXPECT_EQ(Shape(output, 1), "400 x 300 0");
    // Text taken in layout order shows that the phrases still read as lines; a wrongly turned
    // appearance would break them up. The full text is printed on failure.
    const std::string text = RunTestCommand("pdftotext -layout " + ShellQuote(output) + " - 2>&1").output;
    for (const char* words : {"STAMP TEXT", "FIELD VALUE", "Ninety"})
        EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
    // The phrases are split here because the box output of pdftotext lists single words.
    for (const char* word : {"STAMP", "TEXT", "FIELD", "VALUE", "Ninety"}) {
        EXPECT_NE(WordPlace(output, word), "not found") << word;
        EXPECT_EQ(WordPlace(output, word), WordPlace(input, word)) << word;
    }
    // The page looks as it did (rendered at 50 dpi, grey levels compared pixel by pixel).
    auto render = [&](const std::string& pdfPath) {
        // The picture name is derived from the PDF path, so the renderings of input and output get
        // different files. pdftoppm adds the .pgm ending itself.
        const std::string base = pdfPath + ".r";
        RunTestCommand("pdftoppm -r 50 -gray -singlefile " + ShellQuote(pdfPath) + " " + ShellQuote(base));
        return PdfBuilder::ReadFile(base + ".pgm");
    };
    const std::string a = render(input), b = render(output);
    ASSERT_EQ(a.size(), b.size());
    // Two empty pictures would pass the size comparison, and the mean below would divide by zero.
    ASSERT_FALSE(a.empty());
    double difference = 0;
    // Going through uint8_t matters where char is signed: white, 255, would read as -1 and differ
    // from black by 1 instead of 255.
    for (size_t i = 0; i < a.size(); ++i) difference += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
    // A mean is used to allow for small smoothing differences. At 50 dpi the page has about 58,000
    // pixels, so some 228 of them switching between black and white would already reach the limit.
    EXPECT_LT(difference / double(a.size()), 1.0);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
