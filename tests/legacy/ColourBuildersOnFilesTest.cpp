// Version-2 profiles with colour, transparency and rendering settings run over PDFs built
// here; ghostscript (separations, ink coverage) and qpdf (colour spaces, graphic states,
// transparency groups) judge the documents and what the fixes wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ItemPdfFiles.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVCheckColorType.h"
#include "GOVTable.h"
#include "GmProfile.h"
#include "GpetVersion2Driver.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"
#include "SRGBProfileBytes.h"
#include "VisitorTableRun.h"

namespace {
namespace TARVEX_UNITY_ID {

using Keys = std::vector<std::pair<long, const char*>>;

// Ids under which findings are reported. A check and its fix use different ids, so one run can be
// asked for both, for example 2301001 for a transfer function found and 2302001 for one removed.
constexpr int32_t kICMPresent = 1538001;
constexpr int32_t kSeparationsFail = 1551001;
constexpr int32_t kInkCoverageExceeded = 1839001;
constexpr int32_t kTransparencyFound = 2401001;
constexpr int32_t kTransparencyRemoved = 2403001;
constexpr int32_t kBlendingSpaceChanged = 2406001;
constexpr int32_t kTransferFound = 2301001;
constexpr int32_t kTransferRemoved = 2302001;

// Keeps no state of its own: each call of Run builds a new profile and table, so the runs within
// one test share nothing but the files they name.
class ColourBuildersOnFiles : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        GOVActionsLayer::Initialize();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, so the actions layer is gone before the base class
        // cleans up.
        GOVActionsLayer::Finalize();
        PdfBuilderTestDir::TearDown();
    }

    // The findings of a version-2.15 profile with the keys over the file (the document saved
    // to output when given).
    static std::vector<int32_t> Run(const Keys& keys, const std::string& path, const std::string& output = "") {
        GmProfile profile;
        profile.SetVersion(2, 15);
        for (const auto& [key, value] : keys) profile.Put(key, GString(value));
        GOVTable table;
        // The ASSERT macros of googletest cannot be used in a function that returns a value, so a
        // failed build is recorded here and the run still goes on.
        EXPECT_EQ(BuildVersion2Visitors(table, profile), 0);
        return RunVisitorTable(table, path, output);
    }
    // Counts repeated ids, so a test can ask for exactly one finding and notice a doubled one.
    static long Count(const std::vector<int32_t>& ids, int32_t id) { return std::count(ids.begin(), ids.end(), id); }

    // The document as qpdf --json shows its objects.
    static std::string Json(const std::string& path) {
        // Error output is folded into the text and the exit code is not looked at; if qpdf fails,
        // the searches in the result miss what they look for.
        return RunTestCommand("qpdf --json=2 --json-key=qpdf " + ShellQuote(path) + " 2>&1").output;
    }
};

// CMYK and two spot colours: six plates.
std::string WriteSpotPage(const std::string& path) {
    PdfBuilder pdf;
    // The colour spaces are added before the page because its resources refer to them by object
    // number.
    const int gold = pdf.AddObject(
        "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>]");
    const int silver = pdf.AddObject(
        "[/Separation /Silver /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 0.4] /N 1 >>]");
    // All four components of the k operator are above zero, so every process plate gets ink; the
    // two spot colours are painted at full and at half tint.
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << /CS1 " + std::to_string(gold) + " 0 R /CS2 " +
                    std::to_string(silver) + " 0 R >> >>",
                "0.1 0.2 0.3 0.4 k 10 10 50 50 re f /CS1 cs 1 scn 70 10 50 50 re f /CS2 cs 0.5 scn 130 10 50 50 re f");
    return WrittenPdf(pdf, path);
}

TEST_F(ColourBuildersOnFiles, SeparationCountAgreesWithGhostscriptPlates) {
    RequireTools("gs");
    const std::string pdf = WriteSpotPage(Path("spots.pdf"));
    const auto plates = TiffsepPlateNames(pdf, Path("plates"));
    // Fixes the plate count at six before the cases derive their numbers from it.
    ASSERT_EQ(plates, (std::vector<std::string>{"Black", "Cyan", "Gold", "Magenta", "Silver", "Yellow"}));
    const long plateCount = static_cast<long>(plates.size());

    // Reported when the count is above the number (comparison 4 reports "more than").
    struct Case {
        std::string number;
        const char* leftOut;
        long findings;
    } cases[] = {
        {std::to_string(plateCount - 1), "", 1},
        {std::to_string(plateCount), "", 0},
        {std::to_string(plateCount - 2), "Gold, Silver", 0},
        {std::to_string(plateCount - 2), "Gold", 1},
    };
    // With six plates, 6 > 5 is reported and 6 > 6 is not. Leaving out Gold and Silver gives 4 >
    // 4, no finding; leaving out only Gold gives 5 > 4, one finding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number + " without " + c.leftOut);
        // The keys hold bare character pointers. They point into the case table, which outlives
        // the call of Run.
        Keys keys = {{1009, "1"}, {12007, "1"}, {12008, "4"}, {12009, c.number.c_str()}, {38015, "1"}};
        if (*c.leftOut) {
            keys.push_back({12012, "1"});
            keys.push_back({12013, c.leftOut});
        }
        EXPECT_EQ(Count(Run(keys, pdf), kSeparationsFail), c.findings);
    }
}

TEST_F(ColourBuildersOnFiles, InkCoverageAgreesWithGhostscriptInkAmounts) {
    RequireTools("gs");
    PdfBuilder builder;
    // The inks add up to 0.9 + 0.8 + 0.9 + 0.6 = 3.2 over the full page, which is 320 per cent.
    builder.AddPage("/MediaBox [0 0 100 100]", "0.9 0.8 0.9 0.6 k 0 0 100 100 re f");
    const std::string pdf = WrittenPdf(builder, Path("ink.pdf"));

    // ghostscript's ink amounts of the four inks (per cent of full ink over the page), summed.
    const auto inkcov = RunTestCommand("gs -q -dNOPAUSE -dBATCH -sDEVICE=ink_cov -o - " + ShellQuote(pdf));
    ASSERT_EQ(inkcov.exitCode, 0) << inkcov.output;
    std::istringstream in(inkcov.output);
    double c = 0, m = 0, y = 0, k = 0;
    ASSERT_TRUE(in >> c >> m >> y >> k) << inkcov.output;
    const double total = c + m + y + k;
    // The limits below lie at least 10 away from 320, so a rounding difference of up to 2 cannot
    // change on which side of a limit the total falls.
    ASSERT_NEAR(total, 320, 2);

    for (long limit : {300L, 310L, 330L, 340L}) {
        SCOPED_TRACE(limit);
        // Needs a name of its own, because the keys keep only a pointer to its characters while
        // Run reads them.
        const std::string text = std::to_string(limit);
        const auto ids = Run({{1008, "1"}, {11004, "1"}, {40101, "1"}, {11005, text.c_str()}}, pdf);
        // The expectation comes from ghostscript's total: one finding at 300 and 310, none at 330
        // and 340.
        EXPECT_EQ(Count(ids, kInkCoverageExceeded), total > limit ? 1 : 0);
    }
}

// A page painted through a graphic state with a constant alpha, in a transparency group
// whose blending space is RGB.
std::string WriteTransparentPage(const std::string& path) {
    PdfBuilder pdf;
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceRGB >> "
        "/Resources << /ExtGState << /GS1 << /Type /ExtGState /ca 0.5 >> >> >>",
        "q /GS1 gs 0 0 1 0 k 10 10 50 50 re f Q");
    return WrittenPdf(pdf, path);
}

TEST_F(ColourBuildersOnFiles, TransparencyFoundAndRemoved) {
    RequireTools("qpdf");
    const std::string pdf = WriteTransparentPage(Path("trans.pdf"));
    // Makes sure the alpha is really in the file; without it, finding no transparency after the
    // fix would prove nothing.
    ASSERT_NE(Json(pdf).find("\"/ca\": 0.5"), std::string::npos);

    EXPECT_EQ(Count(Run({{1014, "1"}, {17000, "1"}}, pdf), kTransparencyFound), 1);

    const std::string fixed = Path("opaque.pdf");
    // Key 17200 asks for the fix on top of the check, and 2001 makes fixes log. The result goes to
    // a second file, so the source stays unchanged.
    const auto ids = Run({{1014, "1"}, {17000, "1"}, {17200, "1"}, {2001, "1"}}, pdf, fixed);
    EXPECT_EQ(Count(ids, kTransparencyRemoved), 1);
    EXPECT_TRUE(QpdfCheck(fixed));
    // The saved document holds no transparency any more.
    EXPECT_EQ(Count(Run({{1014, "1"}, {17000, "1"}}, fixed), kTransparencyFound), 0);
}

TEST_F(ColourBuildersOnFiles, BlendingSpaceOfTransparentPagesChanged) {
    RequireTools("qpdf");
    const std::string pdf = WriteTransparentPage(Path("trans.pdf"));
    const std::string fixed = Path("cmyk.pdf");
    const auto ids = Run({{1014, "1"}, {17003, "1"}, {17205, "1"}, {17206, "0"}, {2001, "1"}}, pdf, fixed);
    EXPECT_EQ(Count(ids, kBlendingSpaceChanged), 1);
    EXPECT_TRUE(QpdfCheck(fixed));
    const std::string json = Json(fixed);
    EXPECT_NE(json.find("\"/CS\": \"/DeviceCMYK\""), std::string::npos) << json;
    // The page paints with k and names no colour space elsewhere, so the group holds the only /CS;
    // this shows that RGB was replaced and not kept beside CMYK.
    EXPECT_EQ(json.find("\"/CS\": \"/DeviceRGB\""), std::string::npos);
}

TEST_F(ColourBuildersOnFiles, TransferFunctionFoundAndRemoved) {
    RequireTools("qpdf");
    PdfBuilder builder;
    // With N at 0.5 the function returns the square root, so 0.5 becomes about 0.71 and it is not
    // an identity. The second rectangle is painted after Q, without the graphic state.
    builder.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /ExtGState << /GS1 << /Type /ExtGState "
        "/TR << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 0.5 >> >> >> >>",
        "q /GS1 gs 0.5 g 10 10 50 50 re f Q 0.5 g 60 60 30 30 re f");
    const std::string pdf = WrittenPdf(builder, Path("tr.pdf"));
    ASSERT_NE(Json(pdf).find("\"/TR\""), std::string::npos);

    // Only the first of the two rectangles is painted under the transfer function, hence one
    // finding.
    EXPECT_EQ(Count(Run({{1013, "1"}, {16000, "1"}, {16001, "5"}}, pdf), kTransferFound), 1);

    const std::string fixed = Path("notr.pdf");
    const auto ids = Run({{1013, "1"}, {16000, "1"}, {16001, "5"}, {16200, "1"}, {2001, "1"}}, pdf, fixed);
    EXPECT_EQ(Count(ids, kTransferRemoved), 1);
    // The check runs after the fix and finds nothing left.
    EXPECT_EQ(Count(ids, kTransferFound), 0);
    EXPECT_TRUE(QpdfCheck(fixed));
}

TEST_F(ColourBuildersOnFiles, EmbeddedProfilesFoundAndRGBConvertedToCMYK) {
    RequireTools("qpdf");
    PdfBuilder builder;
    const int icc = builder.AddStream("/N 3", SRGBProfileBytes());
    // One rectangle uses the ICC-based space and the other device RGB, so both kinds of colour
    // finding have something to report.
    builder.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS0 [/ICCBased " + std::to_string(icc) + " 0 R] >> >>",
        "/CS0 cs 1 0 0 scn 10 10 30 30 re f 0 1 0 rg 50 50 30 30 re f");
    const std::string pdf = WrittenPdf(builder, Path("rgb.pdf"));
    ASSERT_NE(Json(pdf).find("\"/ICCBased\""), std::string::npos);

    // Colour management on: the document's own profile is reported.
    EXPECT_EQ(Count(Run({{9298, "1"}}, pdf), kICMPresent), 1);
    // The control run: the same document without the key gives no finding.
    EXPECT_EQ(Count(Run({}, pdf), kICMPresent), 0);

    // RGB and ICC-based colour become CMYK; the colour-type checks run after the fixes.
    const Keys convert = {{1008, "1"}, {11000, "1"}, {11200, "1"}, {11003, "1"}, {11203, "1"}};
    // The same checks without the fix keys 11200 and 11203, so that the source and the saved file
    // are measured alike.
    const Keys checkOnly = {{1008, "1"}, {11000, "1"}, {11003, "1"}};
    auto colourFindings = [&](const std::string& file) {
        const auto ids = Run(checkOnly, file);
        return Count(ids, GOVCheckColorType::MessageID(GOVCheckColorType::kRGB)) +
               Count(ids, GOVCheckColorType::MessageID(GOVCheckColorType::kICCBased));
    };
    EXPECT_GE(colourFindings(pdf), 2);
    const std::string fixed = Path("cmyk.pdf");
    // The findings of this run are not used; the saved file is checked by a run of its own.
    Run(convert, pdf, fixed);
    EXPECT_TRUE(QpdfCheck(fixed));
    EXPECT_EQ(colourFindings(fixed), 0);
    // The page content, as qpdf decodes it, paints with CMYK only.
    const std::string pages = RunTestCommand("qpdf --show-pages " + ShellQuote(fixed)).output;
    // The match refers into the string it was found in, so pages must stay alive and unchanged
    // while content is used.
    std::smatch content;
    ASSERT_TRUE(std::regex_search(pages, content, std::regex("content:\\s+(\\d+) 0 R"))) << pages;
    const std::string text =
        RunTestCommand("qpdf --show-object=" + content[1].str() + " --filtered-stream-data " + ShellQuote(fixed))
            .output;
    EXPECT_TRUE(std::regex_search(text, std::regex("\\bk\\b"))) << text;
    // Only the lower-case fill operators are searched for, as the page has no strokes. The word
    // boundaries keep them from matching inside longer words.
    EXPECT_FALSE(std::regex_search(text, std::regex("\\b(rg|scn|sc|cs)\\b"))) << text;
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
