// Version-1 profiles run over PDFs made here; outside tools confirm what the findings say
// and what the fixes changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "GFResourceFolders.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVAnnotationVisitors.h"
#include "GOVCheckColorType.h"
#include "GOVCheckDiffPageBoxes.h"
#include "GOVCheckfixStrings.h"
#include "GOVSpotColorCount.h"
#include "GPathName.h"
#include "GpetVersion1Builder.h"
#include "GpetVersion1Informs.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"
#include "Version1TestSupport.h"
#include "VisitorTableRun.h"

namespace {
namespace TARVEX_UNITY_ID {

// A PDF 1.6 page with what a strict version-1 profile finds: a font that is not embedded, a
// spot colour, a DeviceRGB rectangle, a 4 x 4 DeviceRGB image drawn 100 points wide (under
// 3 ppi), an art box 30 points inside the trim box and a square annotation.
std::string FlaggedPdf() {
    PdfBuilder b;
    b.SetVersion("1.6");
    const int font = b.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    const int spot = b.AddObject(
        "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 1 0.1] /N 1 >>]");
    const int image = b.AddStream(
        "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8",
        std::string(48, '\x80'));
    const int annot = b.AddObject("<< /Type /Annot /Subtype /Square /Rect [300 300 350 350] /C [1 0 0] >>");
    b.AddPage("/MediaBox [0 0 400 400] /TrimBox [10 10 390 390] /ArtBox [40 40 360 360] /Resources << /Font << /F1 " +
                  std::to_string(font) + " 0 R >> /ColorSpace << /CS0 " + std::to_string(spot) +
                  " 0 R >> /XObject << /Im1 " + std::to_string(image) + " 0 R >> >> /Annots [" + std::to_string(annot) +
                  " 0 R]",
              "BT /F1 12 Tf 50 320 Td (Hello) Tj ET\n/CS0 cs 1 scn 50 50 100 100 re f\n"
              "1 0 0 rg 200 50 100 100 re f\nq 100 0 0 100 200 200 cm /Im1 Do Q\n");
    return b.Build();
}

// A PDF 1.3 page with one DeviceCMYK rectangle: nothing for the same profile to find.
std::string CleanPdf() {
    PdfBuilder b;
    b.SetVersion("1.3");
    b.AddPage("/MediaBox [0 0 400 400]", "0 0 0 1 k 10 10 50 50 re f\n");
    return b.Build();
}

const Version1Keys kStrictProfile = {
    {11000, "3"}, {11001, "3"},      // PDF 1.3 at most
    {13100, "3"},                    // every font embedded
    {14500, "3"}, {14501, "0"},      // no spot colours
    {14503, "1"},                    // no spot-colour fix
    {15000, "3"}, {15001, "150"},    // colour images of at least 150 ppi
    {12013, "2"}, {12014, "10 10"},  // art box within 10 points of the trim box
    {18000, "3"},                    // no annotations
    {14004, "3"}, {14005, "2"},      // no RGB, in the graphic state and in images
};

class Version1Run : public PdfBuilderTestDir {
protected:
    static void SetUpTestSuite() {
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    }
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
    }
    void TearDown() override {
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
        PdfBuilderTestDir::TearDown();
    }

    // The findings of the profile's visitors over the file, counted by message id.
    std::map<int32_t, int> Findings(const Version1Keys& keys, const std::string& path, const std::string& out = "") {
        GmProfile profile;
        FillVersion1Profile(profile, keys);
        GOVTable table;
        BuildVersion1Visitors(table, &profile);
        std::map<int32_t, int> counts;
        for (int32_t id : RunVisitorTable(table, path, out)) ++counts[id];
        return counts;
    }
};

TEST_F(Version1Run, StrictProfileFindsWhatTheToolsSee) {
    RequireTools("pdfinfo", "pdffonts", "pdfimages", "qpdf", "gs");
    const std::string flagged = Path("flagged.pdf"), clean = Path("clean.pdf");
    ASSERT_TRUE(PdfBuilder::WriteFile(flagged, FlaggedPdf()));
    ASSERT_TRUE(PdfBuilder::WriteFile(clean, CleanPdf()));

    // What the outside tools read from the two files.
    EXPECT_EQ(PdfInfoValue(flagged, "PDF version"), "1.6");
    EXPECT_EQ(PdfInfoValue(clean, "PDF version"), "1.3");
    const auto fonts = PdfFontsList(flagged);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_FALSE(fonts[0].embedded);
    const auto images = PdfImagesList(flagged);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].color, "rgb");
    EXPECT_LT(images[0].xPpi, 150);
    PdfInfoBox trim, art;
    ASSERT_TRUE(PdfInfoPageBox(flagged, 1, "TrimBox", trim));
    ASSERT_TRUE(PdfInfoPageBox(flagged, 1, "ArtBox", art));
    EXPECT_GT(art.llx - trim.llx, 10);
    const auto plates = TiffsepPlateNames(flagged, Path("plates"));
    EXPECT_NE(std::find(plates.begin(), plates.end(), "Gold"), plates.end());
    const std::string json = RunTestCommand("qpdf --json --json-key=qpdf " + ShellQuote(flagged)).output;
    EXPECT_NE(json.find("\"/Square\""), std::string::npos) << json.substr(0, 3000);

    // The findings say the same, once each; the RGB rectangle and the RGB image share their
    // message.
    const std::map<int32_t, int> expected = {
        {kStrPDFVersionFails, 1},
        {kStrFontNotEmbedded, 1},
        {kStrTooManySpotColors, 1},
        {kStrImageResolution, 1},
        {kStrPageBoxesDiffer, 1},
        {kStrAnnotationType, 1},
        {int32_t(GOVCheckColorType::MessageID(GOVCheckColorType::kRGB)), 2},
    };
    EXPECT_EQ(Findings(kStrictProfile, flagged), expected);
    EXPECT_EQ(Findings(kStrictProfile, clean), (std::map<int32_t, int>{}));
}

TEST_F(Version1Run, FixesChangeTheDocumentAndItStaysValid) {
    RequireTools("qpdf", "pdffonts", "gs");
    const std::string flagged = Path("flagged.pdf"), fixed = Path("fixed.pdf");
    ASSERT_TRUE(PdfBuilder::WriteFile(flagged, FlaggedPdf()));
    const std::string before = PdfBuilder::Fingerprint(flagged);
    const Version1Keys fixes = {
        {14503, "2"},                                                         // spot colours become process colours
        {18000, "4"},                                                         // annotations removed
        {13000, "2"}, {200000, "Helvetica"}, {200001, "NimbusSans-Regular"},  // Helvetica substituted
    };
    const std::map<int32_t, int> found = Findings(fixes, flagged, fixed);
    EXPECT_EQ(PdfBuilder::Fingerprint(flagged), before) << "the input stays as it was";
    EXPECT_TRUE(QpdfCheck(fixed));
    EXPECT_GE(found.count(kStrColorRemapped), 1u);
    EXPECT_EQ(found.count(kGOVStrObjectRemoved), 1u);

    const auto plates = TiffsepPlateNames(fixed, Path("plates"));
    EXPECT_EQ(std::find(plates.begin(), plates.end(), "Gold"), plates.end());
    EXPECT_NE(std::find(plates.begin(), plates.end(), "Yellow"), plates.end());
    const std::string json = RunTestCommand("qpdf --json --json-key=qpdf " + ShellQuote(fixed)).output;
    EXPECT_EQ(json.find("\"/Square\""), std::string::npos) << json;
    const auto fonts = PdfFontsList(fixed);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].name, "NimbusSans-Regular");
}

// Wrong-type and garbage values build and run without failing, and change nothing they
// should not.
TEST_F(Version1Run, DamagedProfileRunsOverARealFile) {
    RequireTools("qpdf");
    const std::string flagged = Path("flagged.pdf"), out = Path("out.pdf");
    ASSERT_TRUE(PdfBuilder::WriteFile(flagged, FlaggedPdf()));
    Version1Keys keys;
    for (long key = 11000; key <= 18000; ++key) {
        if ((key >= 11016 && key < 12000) || (key >= 12015 && key < 13000) || (key >= 13113 && key < 13500) ||
            (key >= 13507 && key < 14004) || (key >= 14016 && key < 14500) || (key >= 14504 && key < 15000) ||
            (key >= 15014 && key < 16000) || (key >= 16002 && key < 17000) || (key >= 17012 && key < 18000))
            continue;
        static const char* const kValues[] = {"3", "-2147483648", "abc", "1e400", "2147483647", "4 4 4", "", "5"};
        keys.emplace_back(key, kValues[key % 8]);
    }
    EXPECT_NO_THROW(Findings(keys, flagged, out));
    EXPECT_TRUE(QpdfCheck(out));
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
