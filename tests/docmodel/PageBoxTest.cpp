/*
 * Writes small PDFs, opens them as GODocument and checks page boxes, rotation, page matrices and
 * resources. Expected values come from PdfInfoBoxes run on the same file, from literals, or from a
 * second way of asking the same page. BoxPages supplies the shared input for three of the tests,
 * which rely on its page order. Tests that change a page save to a new file and judge that file
 * with outside tools, so the written PDF is checked and not just the objects in memory.
 */
#include <map>

#include "DocumentTestSupport.h"
#include "OutsideJudges.h"

namespace {
const char* const kBoxNames[] = {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};
// Runs parallel to kBoxNames: index k must mean the same box in both, because the loops fetch the
// actual box by type and the expected one by name.
const long kBoxTypes[] = {GOPage::kMediaBox, GOPage::kCropBox, GOPage::kBleedBox, GOPage::kTrimBox, GOPage::kArtBox};

// Pages that exercise inheritance, defaults, clipping and rotation.
PdfBuilder BoxPages() {
    // Callers address these pages by index: 0 has the inherited crop box with its own trim and
    // bleed boxes, 4 has the empty media box. Further pages belong at the end, or those checks
    // look at the wrong page.
    PdfBuilder b;
    b.SetRootPagesEntries("/MediaBox [0 0 612 792] /Rotate 90");
    // Only the first page hangs below this node, so it alone inherits this crop box; the others
    // take just the root's entries where they state none.
    const int node = b.AddPagesNode(PdfBuilder::kRootPages, "/CropBox [10 10 600 700]");
    b.AddPage("/TrimBox [20 20 500 600] /BleedBox [-5 -5 900 900]", "", node);      // inherited media, crop, rotation
    b.AddPage("/Rotate 180 /MediaBox [200 100 0 0]");                               // reversed corners
    b.AddPage("/Rotate -90 /CropBox [-50 -50 300 300] /ArtBox [100 100 200 200]");  // crop clipped to media
    b.AddPage("/Rotate 450 /MediaBox [0 0 100 50] /UserUnit 2");                    // 450 = 90
    b.AddPage("/MediaBox [0 0 0 0] /Rotate 0");                                     // unusable media box
    return b;
}
}  // namespace

TEST_F(DocumentTest, PageBoxesAgreeWithPdfinfo) {
    ASSERT_TRUE(BoxPages().WriteTo(Path("boxes.pdf")));
    int count = 0;
    const auto info = PdfInfoBoxes(Path("boxes.pdf"), &count);
    GODocument doc{GPathName(Path("boxes.pdf"))};
    ASSERT_EQ(doc.GetNumPages(), count);
    for (long i = 0; i < count; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        auto page = doc.GetPage(i);
        // The map is keyed by page number from 1, while GetPage counts from 0.
        const auto& expected = info.at(static_cast<int>(i + 1));
        // Brings the reported angle into 0 to 359, since % keeps the sign in C++: -90 gives -90 +
        // 360 = 270, and 450 gives 90.
        EXPECT_EQ(page->GetRotation(), ((expected.rotation % 360) + 360) % 360);
        if (i == 4) continue;  // poppler and we choose different stand-ins for an empty media box
        for (size_t k = 0; k < 5; ++k) {
            SCOPED_TRACE(kBoxNames[k]);
            ExpectNear(page->GetPageBox(kBoxTypes[k]), expected.boxes.at(kBoxNames[k]));
        }
    }
}

// All boxes at once are each box as it is asked for alone, on every page (the unusable media
// box and broken box entries too).
TEST_F(DocumentTest, AllPageBoxesAtOnceAreEachBoxAlone) {
    PdfBuilder b = BoxPages();
    // Each box but the media box is broken in its own way: a string among the numbers, a plain
    // number for an array, a number too large for a double, three elements for four. Only
    // agreement of the two ways of reading is required, not a particular result.
    b.AddPage("/MediaBox [0 0 300 300] /TrimBox [0 0 (x) 10] /BleedBox 5 /ArtBox [0 0 1e999 1] /CropBox [1 2 3]");
    b.AddPage("/MediaBox [0 0 300 300] /TrimBox [400 400 500 500]");  // outside the media box
    ASSERT_TRUE(b.WriteTo(Path("boxes.pdf")));
    GODocument doc{GPathName(Path("boxes.pdf"))};
    for (long i = 0; i < doc.GetNumPages(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        auto page = doc.GetPage(i);
        GRect boxes[5];
        page->GetPageBoxes(boxes);
        // The slot in the array is the type's distance from kMediaBox, so the five type constants
        // must stay within 0 to 4 of it. The comparison is exact, without a tolerance.
        for (size_t k = 0; k < 5; ++k) EXPECT_EQ(boxes[kBoxTypes[k] - GOPage::kMediaBox], page->GetPageBox(kBoxTypes[k])) << kBoxNames[k];
    }
}

TEST_F(DocumentTest, PageBoxesStatedAndChanged) {
    ASSERT_TRUE(BoxPages().WriteTo(Path("boxes.pdf")));
    GODocument doc{GPathName(Path("boxes.pdf"))};
    auto first = doc.GetPage(0);
    EXPECT_TRUE(first->HasPageBox(GOPage::kCropBox));  // inherited
    EXPECT_TRUE(first->HasPageBox(GOPage::kTrimBox));
    EXPECT_FALSE(first->HasPageBox(GOPage::kArtBox));
    // With true as second argument a box the page lacks comes back empty instead of falling back
    // to a default.
    EXPECT_TRUE(first->GetPageBox(GOPage::kArtBox, true).IsEmpty());
    ExpectNear(first->GetPageBox(GOPage::kBleedBox, true), GRect(-5, -5, 900, 900));  // as stated, unclipped
    EXPECT_EQ(doc.GetPage(4)->GetPageBox(GOPage::kMediaBox), GRect(0, 0, 612, 792));  // Letter stands in
    ExpectGException([&] { first->GetPageBox(9); }, kGOErrPageBoxType);
    ExpectGException([&] { first->RemovePageBox(GOPage::kMediaBox); }, kGOErrPageBoxType);

    first->SetPageBox(GOPage::kTrimBox, GRect(30, 30, 400, 500));
    first->RemovePageBox(GOPage::kBleedBox);
    first->SetRotation(-90);
    EXPECT_TRUE(doc.GetGADoc().IsDirty());
    doc.Save(GADocSaveParams(1, GPathName(Path("changed.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("changed.pdf")));
    // Reads the saved file back, so the three changes above must have reached the page's
    // dictionary on disk.
    const auto info = PdfInfoBoxes(Path("changed.pdf"));
    ExpectNear(info.at(1).boxes.at("TrimBox"), GRect(30, 30, 400, 500));
    ExpectNear(info.at(1).boxes.at("BleedBox"), GRect(10, 10, 600, 700));  // back to the crop box
    // Not normalised here as in the first test: the rotation set as -90 must be reported as 270.
    EXPECT_EQ(info.at(1).rotation, 270);
}

// The page matrix maps default user space onto the page as shown: the crop box becomes
// [0 0 w h] with w and h swapped for quarter turns.
TEST_F(DocumentTest, PageMatrixAndUserUnit) {
    PdfBuilder b;
    // The crop box is 100 wide and 50 high and does not start at the origin, so a missed swap or a
    // missed shift both show up.
    for (int rot : {0, 90, 180, 270})
        b.AddPage("/MediaBox [0 0 300 200] /CropBox [10 20 110 70] /Rotate " + std::to_string(rot));
    b.AddPage("/MediaBox [0 0 100 50] /UserUnit 2.5");
    ASSERT_TRUE(b.WriteTo(Path("rot.pdf")));
    GODocument doc{GPathName(Path("rot.pdf"))};
    for (long i = 0; i < 4; ++i) {
        auto page = doc.GetPage(i);
        const bool quarter = page->GetRotation() % 180 != 0;
        const GRect shown = page->GetPageBox(GOPage::kCropBox, false, GOPage::kRotatedPageSpace);
        ExpectNear(shown, quarter ? GRect(0, 0, 50, 100) : GRect(0, 0, 100, 50));
        // The crop box's lower left corner is where the rotation puts it on screen.
        const GPoint p = page->GetPageMatrix().Transform(GPoint(10, 20));
        // Where the crop box's lower left corner lands for each clockwise turn, within the page as
        // shown. At 180 it is the top right of a 100 by 50 page, (100, 50); at 270 the page is 50
        // by 100 and the corner is at the bottom right, (50, 0).
        const std::map<int, GPoint> corners = {
            {0, GPoint(0, 0)}, {90, GPoint(0, 100)}, {180, GPoint(100, 50)}, {270, GPoint(50, 0)}};
        const GPoint corner = corners.at(page->GetRotation());  // 90: turned clockwise, top left
        EXPECT_NEAR(p.x, corner.x, 1e-9) << page->GetRotation();
        EXPECT_NEAR(p.y, corner.y, 1e-9) << page->GetRotation();
    }
    auto scaled = doc.GetPage(4);
    EXPECT_DOUBLE_EQ(scaled->GetUserUnit(), 2.5);
    // User units scale the box: 100 * 2.5 = 250 and 50 * 2.5 = 125.
    ExpectNear(scaled->GetPageBox(GOPage::kMediaBox, false, GOPage::kUserUnitSpace), GRect(0, 0, 250, 125));
}

TEST_F(DocumentTest, BoxesOfGhostscriptOutput) {
    // Two pages of different sizes, so boxes taken from the wrong page would not match.
    const std::string ps =
        "%!PS\n<< /PageSize [400 300] >> setpagedevice 0 0 1 setrgbcolor 10 10 100 100 rectfill showpage\n"
        "<< /PageSize [200 500] >> setpagedevice 1 0 0 setrgbcolor 20 20 50 50 rectfill showpage\n";
    RequireTools("gs");
    ASSERT_TRUE(PdfBuilder::PostScriptToPDF(ps, Path("gs.pdf"))) << "ghostscript failed";
    int count = 0;
    const auto info = PdfInfoBoxes(Path("gs.pdf"), &count);
    GODocument doc{GPathName(Path("gs.pdf"))};
    ASSERT_EQ(doc.GetNumPages(), 2);
    for (long i = 0; i < 2; ++i)
        for (size_t k = 0; k < 5; ++k)
            ExpectNear(doc.GetPage(i)->GetPageBox(kBoxTypes[k]), info.at(i + 1).boxes.at(kBoxNames[k]));
}

TEST_F(DocumentTest, ResourcesAreInheritedAndMadeOwn) {
    PdfBuilder b;
    const int font = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.SetRootPagesEntries("/MediaBox [0 0 100 100] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>");
    b.AddPage("", "BT /F1 12 Tf 10 10 Td (A) Tj ET");
    b.AddPage("", "BT /F1 12 Tf 10 10 Td (B) Tj ET");
    // An own, empty dictionary hides the inherited one completely, hence the size of 0 expected
    // below.
    b.AddPage("/Resources << >>");
    ASSERT_TRUE(b.WriteTo(Path("res.pdf")));
    GODocument doc{GPathName(Path("res.pdf"))};
    auto p0 = doc.GetPage(0), p1 = doc.GetPage(1);
    EXPECT_TRUE(p0->GetResources().IsValid());
    EXPECT_TRUE(p0->GetResources().IsEqual(p1->GetResources()));  // shared through the page tree
    // After this the first page no longer shares its dictionary with the second: the added key
    // must not show up there, while the inherited font must still be found in the own one.
    GADict own = p0->MakeResourcesOwn();
    own.PutName("Extra", GName("X"));
    EXPECT_FALSE(p1->GetResources().Has("Extra"));
    EXPECT_TRUE(GADict(own.Get("Font")).Has("F1"));
    EXPECT_EQ(doc.GetPage(2)->GetResources().GetSize(), 0u);
    EXPECT_EQ(p0->GetContentData().Str(), "BT /F1 12 Tf 10 10 Td (A) Tj ET\n");
    // The new content still names /F1, which this page gets from the page tree.
    p1->SetContentData(GBuffer("BT /F1 20 Tf 10 50 Td (Changed) Tj ET"));
    doc.Save(GADocSaveParams(1, GPathName(Path("res-out.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("res-out.pdf")));
    // Limited to page 2, the page whose content was replaced, as p1 has index 1.
    const auto text = RunTestCommand("pdftotext -f 2 -l 2 " + ShellQuote(Path("res-out.pdf")) + " -");
    EXPECT_NE(text.output.find("Changed"), std::string::npos) << text.output;
}
