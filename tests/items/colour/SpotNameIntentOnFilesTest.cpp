// The spot-colour naming and alternate-space items and the rendering-intent items run over
// small documents: what the checks find, and what the fixes write, judged by qpdf,
// ghostscript's separation device and pdftoppm.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <qpdf/QPDF.hh>

#include "../document/DocumentItemRun.h"
#include "ColourItemRunTest.h"
#include "ContentBuilder.h"
#include "GODocument.h"
#include "GOImage.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVSpotNameVisitors.h"
#include "GpetRenderingIntentItems.h"
#include "GpetSpotColorItems.h"
#include "SpotNameIntentItemNames.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace {
namespace TARVEX_UNITY_ID {

using namespace spot_intent_items;

// The ids of the findings of one item run (fixing on or off), saved to output when given.
std::vector<int32_t> RunOne(GpetProfileItem& item, bool fixing, const std::string& path,
                            const std::string& output = "") {
    // This switch is separate from the item's own fix flag; the fix tests below set both.
    ItemTestProfile profile(fixing, item);
    return RunItemProfile(profile, path, output);
}

// The plates ghostscript's separation device makes of a document, sorted.
std::vector<std::string> Plates(const std::string& pdf, const std::string& folder) {
    return TiffsepPlateNames(pdf, folder);
}

// The share of pixels of page 1 that differ between two documents (gray, 36 dpi).
double RenderDifference(const std::string& a, const std::string& b, int tolerance) {
    ContentBuilder::GrayImage x, y;
    // A failed rendering counts as a complete difference. Callers expect a small share, so a page
    // that cannot be rendered fails the test instead of passing as two equal empty images.
    if (!ContentBuilder::Render(a, 1, 36, x) || !ContentBuilder::Render(b, 1, 36, y)) return 1.0;
    return ContentBuilder::Difference(x, y, tolerance);
}

// Returns what qpdf prints and drops its exit status. A failed run could look like a file without
// the searched name, so the tests run QpdfCheck on a fixed file before they count in its JSON.
std::string QpdfJson(const std::string& pdf) {
    return RunTestCommand("qpdf --json " + ShellQuote(pdf)).output;
}

// Counts matches that do not overlap, since the search goes on after the end of each match: "aa"
// occurs twice in "aaaa". The part must not be empty, or the position would stop advancing and the
// loop would not end.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Linear from no ink to 60% magenta, 90% yellow and 10% black; tint 0.5 gives 0 0.3 0.45 0.05.
// Spaces that share this text have the same look, which the rename and ambiguity tests depend on.
const std::string kCMYKTint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.6 0.9 0.1] /N 1 >>";

// A page using "PANTONE 185 CVC" in a Separation (page content, a form with its own direct
// space, an image, an annotation's appearance) and in a DeviceN with Cyan, and
// "PANTONE 185 C" in a Separation of the same look.
std::string WriteSuffixPage(const std::string& path) {
    PdfBuilder pdf;
    // An indirect object shared by the page and the image, so one change reaches two uses. In a
    // PDF name #20 stands for a space.
    const int cvc = pdf.AddObject("[/Separation /PANTONE#20185#20CVC /DeviceCMYK " + kCMYKTint + "]");
    const std::string cvcRef = std::to_string(cvc) + " 0 R";
    // The form carries a direct copy of the space in its own resources, which a fix that changes
    // just the shared object would miss.
    const int form = pdf.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /ColorSpace << /X [/Separation "
        "/PANTONE#20185#20CVC /DeviceCMYK " +
            kCMYKTint + "] >> >>",
        "/X cs 0.5 scn 10 130 50 50 re f\n");
    // Four samples of one byte each, used as tints of the spot colour; 0x80 is about 0.5.
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
        "/ColorSpace " +
            cvcRef,
        std::string("\x40\xff\x80\x20", 4));
    // The inputs are the PANTONE tint p and the cyan tint c, and the result is c, 0.6p, 0.9p, 0.
    // The 0.5 0.5 painted below becomes 0.5 0.3 0.45 0.
    const int mix = pdf.AddStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
                                  "{ exch dup 0.6 mul exch 0.9 mul 0 }");
    // An annotation whose appearance paints with a space of the same name of its own.
    const int appearance = pdf.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 40 40] /Resources << /ColorSpace << /S [/Separation "
        "/PANTONE#20185#20CVC /DeviceCMYK " +
            kCMYKTint + "] >> >>",
        "/S cs 0.3 scn 0 0 40 40 re f\n");
    // Flag 4 on the annotation is the PDF print flag. The page also holds "PANTONE 185 C" as space
    // B, so the name the fix produces is already in use here.
    pdf.AddPage(
        "/MediaBox [0 0 200 200] /Annots [<< /Type /Annot /Subtype /Square /Rect [150 150 190 190] /F 4 "
        "/AP << /N " +
            std::to_string(appearance) + " 0 R >> >>] /Resources << /ColorSpace << /A " + cvcRef +
            " /B [/Separation /PANTONE#20185#20C /DeviceCMYK " + kCMYKTint +
            "] /N [/DeviceN [/PANTONE#20185#20CVC /Cyan] /DeviceCMYK " + std::to_string(mix) +
            " 0 R] >> /XObject << /Fm " + std::to_string(form) + " 0 R /Im " + std::to_string(image) + " 0 R >> >>",
        "/A cs 1 scn 10 10 50 50 re f\n/B cs 1 scn 70 10 50 50 re f\n/N cs 0.5 0.5 scn 130 10 50 50 re f\n"
        "/Fm Do\nq 50 0 0 50 70 130 cm /Im Do Q\n");
    return WrittenPdf(pdf, path);
}

// Fixture for tests that write a PDF, run one item over it and reopen the saved result with
// outside tools. Each test builds its input from scratch, checks it, fixes it into a second file
// and then checks that file again.
class SpotIntentOnFiles : public ColourItemRunTest {
protected:
    // The tests share one temporary folder, so each leaf name has to be unique among them or one
    // test would overwrite the file of another.
    std::string Temp(const std::string& leaf) { return ::testing::TempDir() + "spot-intent-" + leaf; }
};

TEST_F(SpotIntentOnFiles, SuffixFixRenamesEveryUseAndKeepsTheInkCount) {
    RequireTools("qpdf", "gs", "pdftoppm");
    const std::string in = WriteSuffixPage(Temp("suffix.pdf"));
    // Has no fix flag and is used again at the end, so input and output are judged by the same
    // check.
    auto check = ItemWithValues<Suffix>({{Suffix::kSuffix, GValue(long(GOVSelectSpotSuffix::kCVC))}});
    // The page's square, the DeviceN square, the form's square, the image and the square of
    // the annotation's appearance.
    EXPECT_EQ(CountFindings(RunOne(check, false, in), kStrSpotSuffixFound), 5u);
    // Another kind finds nothing here.
    auto other = ItemWithValues<Suffix>({{Suffix::kSuffix, GValue(long(GOVSelectSpotSuffix::kCVU))}});
    EXPECT_EQ(CountFindings(RunOne(other, false, in), kStrSpotSuffixFound), 0u);
    // Kind 8 (any screen-simulation suffix) finds them too.
    auto any = ItemWithValues<Suffix>({{Suffix::kSuffix, GValue(8L)}});
    EXPECT_EQ(CountFindings(RunOne(any, false, in), kStrSpotSuffixFound), 5u);

    // Both spot names have a plate of their own before the fix; after it there must be one plate
    // for the two.
    const std::vector<std::string> before = Plates(in, Temp("suffix-plates-in"));
    EXPECT_EQ(before,
              (std::vector<std::string>{"Black", "Cyan", "Magenta", "PANTONE 185 C", "PANTONE 185 CVC", "Yellow"}));

    auto fix = ItemWithValues<Suffix>(
        {{Suffix::kSuffix, GValue(long(GOVSelectSpotSuffix::kCVC))}, {Suffix::kFixOn, GValue(true)}});
    const std::string out = Temp("suffix-fixed.pdf");
    const auto ids = RunOne(fix, true, in, out);
    // Five uses were found above, but the finding is logged per name and not per use.
    EXPECT_EQ(CountFindings(ids, kStrSpotRenamed), 1u) << "one name renamed once";
    EXPECT_EQ(CountFindings(ids, kStrSpotNotRenamed), 0u);
    // Stops here if the file is invalid, since the counts and plates that follow would mean
    // nothing.
    ASSERT_TRUE(QpdfCheck(out));
    // Searches the whole file, so the shared space, the two forms, the image and the DeviceN must
    // all have lost the old name.
    EXPECT_EQ(Occurrences(QpdfJson(out), "CVC"), 0u);
    // Six plates become five: the renamed ink falls on the existing "PANTONE 185 C" plate, and
    // Cyan from the DeviceN stays.
    EXPECT_EQ(Plates(out, Temp("suffix-plates-out")),
              (std::vector<std::string>{"Black", "Cyan", "Magenta", "PANTONE 185 C", "Yellow"}));
    // Both names use the same tint function, so merging them may change less than 0.1% of the
    // pixels.
    EXPECT_LT(RenderDifference(in, out, 8), 0.001);
    EXPECT_EQ(CountFindings(RunOne(check, false, out), kStrSpotSuffixFound), 0u);
}

TEST_F(SpotIntentOnFiles, SuffixFixLogsADeviceNItCannotRename) {
    RequireTools("qpdf");
    PdfBuilder pdf;
    // Adds the two tints and puts half of the sum into magenta: 1 and 0 give 0 0.5 0 0.
    const int mix =
        pdf.AddStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", "{ add 0.5 mul 0 exch 0 0 }");
    // Renaming "Gold CVC" to "Gold C" would list the same colorant twice in one DeviceN, which PDF
    // does not allow; that is why this space has to stay as it is.
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /ColorSpace << /N [/DeviceN [/Gold#20CVC /Gold#20C] "
        "/DeviceCMYK " +
            std::to_string(mix) + " 0 R] >> >>",
        "/N cs 1 0 scn 10 10 50 50 re f\n");
    const std::string in = Temp("suffix-clash.pdf");
    ASSERT_TRUE(pdf.WriteTo(in));
    auto fix = ItemWithValues<Suffix>(
        {{Suffix::kSuffix, GValue(long(GOVSelectSpotSuffix::kCVC))}, {Suffix::kFixOn, GValue(true)}});
    const std::string out = Temp("suffix-clash-fixed.pdf");
    const auto ids = RunOne(fix, true, in, out);
    // The failure is logged and no rename is claimed, so the log agrees with the file.
    ExpectFindingCounts(ids, {{kStrSpotNotRenamed, 1}, {kStrSpotRenamed, 0}});
    ASSERT_TRUE(QpdfCheck(out));
    // Adds up the escaped and the plain spelling, so the test does not depend on how qpdf prints a
    // space in a name; a sum of 1 means that the old name is still there.
    EXPECT_EQ(Occurrences(QpdfJson(out), "Gold#20CVC") + Occurrences(QpdfJson(out), "Gold CVC"), 1u);
}

TEST_F(SpotIntentOnFiles, AmbiguityFindsOneNameWithTwoLooksAndNamesThatDifferInCase) {
    struct Case {
        const char* name;
        // Name and full-tint CMYK value of the second space; the first one stays "Gold" with 0 0.6
        // 0.9 0.1.
        const char* secondName;
        const char* secondTint;
        // Expected counts of the two kinds of finding. They do not overlap: the same name with
        // another tint counts as a look, while a name that differs in case or spaces counts as a
        // name. "Silver" with another tint is a different ink and gives neither.
        size_t looks, names;
    } cases[] = {
        {"SameNameSameLook", "Gold", "[0 0.6 0.9 0.1]", 0, 0},
        {"SameNameOtherLook", "Gold", "[1 0 0 0]", 1, 0},
        {"OtherCase", "gold", "[0 0.6 0.9 0.1]", 0, 1},
        {"OtherSpaces", "Go#20ld", "[0 0.6 0.9 0.1]", 0, 1},
        {"OtherName", "Silver", "[1 0 0 0]", 0, 0},
    };
    for (const Case& c : cases) {
        PdfBuilder pdf;
        pdf.AddPage(std::string("/MediaBox [0 0 100 100] /Resources << /ColorSpace << /A [/Separation /Gold "
                                "/DeviceCMYK ") +
                        kCMYKTint + "] /B [/Separation /" + c.secondName +
                        " /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 " + c.secondTint +
                        " /N 1 >>] >> >>",
                    "/A cs 1 scn 10 10 30 30 re f\n/B cs 1 scn 50 10 30 30 re f\n");
        // The case name goes into the file name, so the cases do not overwrite each other.
        const std::string in = Temp(std::string("ambiguity-") + c.name + ".pdf");
        ASSERT_TRUE(pdf.WriteTo(in));
        auto item = ItemWithValues<GpetSpotColorAmbiguous>();
        const auto ids = RunOne(item, false, in);
        EXPECT_EQ(CountFindings(ids, kStrSpotAmbiguousAlternates), c.looks) << c.name;
        EXPECT_EQ(CountFindings(ids, kStrSpotAmbiguousNames), c.names) << c.name;
    }
    // The standards' form compares looks only.
    std::unique_ptr<GOVCheckSpotAmbiguity> equivalence(GOVCheckSpotAmbiguity::GetSpotEquivalenceCheck());
    // The item's own check reports names as well, as the OtherCase row shows, so this form is
    // checked through its flag.
    EXPECT_TRUE(equivalence->GetEquivalenceOnly());
}

// Spot colours with RGB, Lab and gray alternates, one with CMYK, and one whose tint transform
// cannot be evaluated.
std::string WriteAlternatePage(const std::string& path, bool broken) {
    PdfBuilder pdf;
    // All four are Separation spaces that differ in their alternate. The keys R, L, G and C match
    // the cs operators in the content below, one square each.
    std::string spaces =
        "/R [/Separation /Gold /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.9 0.7 0.1] /N 1 >>] "
        "/L [/Separation /Blue [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>] "
        "<< /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [35 10 -50] /N 1 >>] "
        "/G [/Separation /Ash /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0.4] /N 1 >>] "
        "/C [/Separation /Rust /DeviceCMYK " +
        kCMYKTint + "]";
    std::string content =
        "/R cs 1 scn 10 10 40 40 re f\n/L cs 0.8 scn 60 10 40 40 re f\n/G cs 1 scn 110 10 40 40 re f\n"
        "/C cs 1 scn 160 10 30 40 re f\n";
    // Function type 9 does not exist in PDF, so the alternate colour of Moss cannot be computed.
    // Its square is drawn too, so the space is in use.
    if (broken) {
        spaces += " /X [/Separation /Moss /DeviceRGB << /FunctionType 9 /Domain [0 1] >>]";
        content += "/X cs 1 scn 10 60 40 40 re f\n";
    }
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << " + spaces + " >> >>", content);
    return WrittenPdf(pdf, path);
}

TEST_F(SpotIntentOnFiles, AlternateFixGivesCMYKAlternatesOfTheSameLook) {
    RequireTools("qpdf", "pdftoppm");
    const std::string in = WriteAlternatePage(Temp("alternate.pdf"), false);
    // The check passes the gray alternate, but the fix below converts it too: two findings here
    // and three conversions there are both right.
    auto check = ItemWithValues<Alternate>();
    // Gold (RGB) and Blue (Lab); gray and CMYK alternates are fine.
    EXPECT_EQ(CountFindings(RunOne(check, false, in), kStrSpotAltSpaceNotCMYK), 2u);

    auto fix = ItemWithValues<Alternate>({{Alternate::kFixOn, GValue(true)}});
    const std::string out = Temp("alternate-fixed.pdf");
    const auto ids = RunOne(fix, true, in, out);
    EXPECT_EQ(CountFindings(ids, kStrSpotAltConverted), 3u) << "RGB, Lab and gray alternates";
    EXPECT_EQ(CountFindings(ids, kStrSpotAltNotConverted), 0u);
    ASSERT_TRUE(QpdfCheck(out));
    const std::string json = QpdfJson(out);
    // The page content uses no device colour operators and no other resources, so a remaining name
    // could come just from an alternate space.
    EXPECT_EQ(Occurrences(json, "/DeviceRGB"), 0u);
    EXPECT_EQ(Occurrences(json, "/Lab"), 0u);
    EXPECT_EQ(Occurrences(json, "/DeviceGray"), 0u);
    // One for each of Gold, Blue, Ash and Rust, where Rust had it from the start.
    EXPECT_EQ(Occurrences(json, "/DeviceCMYK"), 4u);
    // Wider limits than in the suffix test, because colours converted from RGB, Lab and gray to
    // CMYK come close to the old ones but do not match exactly.
    EXPECT_LT(RenderDifference(in, out, 40), 0.02);
    EXPECT_EQ(CountFindings(RunOne(check, false, out), kStrSpotAltSpaceNotCMYK), 0u);
    // The colorants keep their names.
    EXPECT_EQ(Occurrences(json, "/Gold"), 1u);
    EXPECT_EQ(Occurrences(json, "/Blue"), 1u);
}

TEST_F(SpotIntentOnFiles, AlternateFixLogsASpaceItCannotConvert) {
    RequireTools("qpdf");
    const std::string in = WriteAlternatePage(Temp("alternate-broken.pdf"), true);
    auto fix = ItemWithValues<Alternate>({{Alternate::kFixOn, GValue(true)}});
    const std::string out = Temp("alternate-broken-fixed.pdf");
    const auto ids = RunOne(fix, true, in, out);
    // The same three conversions as without Moss: one space that fails does not stop the others.
    EXPECT_EQ(CountFindings(ids, kStrSpotAltConverted), 3u);
    EXPECT_EQ(CountFindings(ids, kStrSpotAltNotConverted), 1u) << "the space of Moss stays, as a failure";
    ASSERT_TRUE(QpdfCheck(out));
    // The one left belongs to Moss; Gold's RGB alternate has been replaced.
    EXPECT_EQ(Occurrences(QpdfJson(out), "/DeviceRGB"), 1u);
}

// Rendering intents ---------------------------------------------------------------------------

// A path drawn under "/Perceptual ri", text under an ExtGState with /RI /Saturation, an image
// with /Intent /AbsoluteColorimetric and a path with the default intent.
std::string WriteIntentPage(const std::string& path) {
    PdfBuilder pdf;
    // Four RGB pixels of three bytes. The length 12 is given because the data contains zero bytes,
    // at which a plain C string would end.
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
        "/ColorSpace /DeviceRGB /Intent /AbsoluteColorimetric",
        std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\x80\x80\x80", 12));
    // Each intent is set between q and Q, so it ends with its object and the last path is drawn
    // with the default.
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /Font << /F1 " + ContentBuilder::StandardFont("Helvetica") +
                    " >> /ExtGState << /GS1 << /Type /ExtGState /RI /Saturation >> >> /XObject << /Im " +
                    std::to_string(image) + " 0 R >> >>",
                "q /Perceptual ri 0 0 1 rg 10 10 50 50 re f Q\n"
                "q /GS1 gs 1 0 0 rg BT /F1 24 Tf 10 100 Td (Intent) Tj ET Q\n"
                "q 50 0 0 50 120 120 cm /Im Do Q\n"
                "0 1 0 rg 70 10 50 50 re f\n");
    return WrittenPdf(pdf, path);
}

// The intents of the page's paths, texts and images in content order.
std::vector<std::string> Intents(const std::string& path) {
    std::vector<std::string> out;
    GODocument doc{GPathName(path)};
    doc.GetPage(0)->Accept([&](GOContentObject& object) {
        // Asks for all object types. Objects that yield an empty string are left out, so a
        // position in the result counts the objects that have an intent and not everything on the
        // page.
        const std::string intent = GOVObjectRenderingIntent(object, kGOVIntentAllObjects);
        if (!intent.empty()) out.push_back(intent);
        return true;
    });
    return out;
}

TEST_F(SpotIntentOnFiles, IntentItemFindsSetIntentsAndItsFixClearsThem) {
    RequireTools("qpdf", "pdftoppm");
    const std::string in = WriteIntentPage(Temp("intent.pdf"));
    // The last path sets no intent and is still reported as RelativeColorimetric, the PDF default.
    EXPECT_EQ(Intents(in),
              (std::vector<std::string>{"Perceptual", "Saturation", "AbsoluteColorimetric", "RelativeColorimetric"}));
    auto check = ItemWithValues<Intent>();
    // Three of the four objects; the path with the default intent is not reported.
    EXPECT_EQ(CountFindings(RunOne(check, false, in), kStrIntentNotDefault), 3u);
    // The quotes and the slash limit the count to the dictionary key, so the page's text
    // "(Intent)" does not add to it.
    EXPECT_EQ(Occurrences(QpdfJson(in), "\"/Intent\""), 1u);

    auto fix = ItemWithValues<Intent>({{Intent::kFixOn, GValue(true)}});
    const std::string out = Temp("intent-fixed.pdf");
    const auto ids = RunOne(fix, true, in, out);
    EXPECT_EQ(CountFindings(ids, kStrIntentChanged), 3u);
    ASSERT_TRUE(QpdfCheck(out));
    EXPECT_EQ(Occurrences(QpdfJson(out), "\"/Intent\""), 0u) << "the image's own intent is gone";
    // All four objects are still there and in order; the three that had an intent now fall back to
    // the default.
    EXPECT_EQ(Intents(out), std::vector<std::string>(4, "RelativeColorimetric"));
    // No tolerance at all: changing intents must not alter a single rendered pixel.
    EXPECT_EQ(RenderDifference(in, out, 0), 0.0);
    EXPECT_EQ(CountFindings(RunOne(check, false, out), kStrIntentNotDefault), 0u);
}

TEST_F(SpotIntentOnFiles, RuleItemsSetTheIntentOfTheirObjects) {
    RequireTools("qpdf", "pdftoppm");
    const std::string in = WriteIntentPage(Temp("intent-rules.pdf"));
    struct Case {
        const char* name;
        bool images;
        // Kind 0 forbids the intent and replaces it with the target; kind 1 requires the intent
        // and writes it. The target is 0 in the kind 1 rows, yet TextMustBePerceptual ends with
        // Perceptual and not AbsoluteColorimetric, so the target is ignored there.
        long kind, intent, target;
        // Used for both the findings of the check and the changes made by the fix, which have to
        // agree.
        size_t found;
        // Intents after the fix in page order: path, text, image, path. Objects outside the rule's
        // type keep theirs, so the text rows leave the image at AbsoluteColorimetric.
        std::vector<std::string> after;
    } cases[] = {
        // Text and paths with Saturation are wrong: they become Perceptual.
        {"TextSaturationToPerceptual",
         false,
         0,
         3,
         2,
         1,
         {"Perceptual", "Perceptual", "AbsoluteColorimetric", "RelativeColorimetric"}},
        // Text and paths must be Perceptual: the two others get it.
        {"TextMustBePerceptual", false, 1, 2, 0, 2, {"Perceptual", "Perceptual", "AbsoluteColorimetric", "Perceptual"}},
        // Images must be RelativeColorimetric.
        {"ImagesMustBeRelative",
         true,
         1,
         1,
         0,
         1,
         {"Perceptual", "Saturation", "RelativeColorimetric", "RelativeColorimetric"}},
        // Images with AbsoluteColorimetric become Saturation.
        {"ImagesAbsoluteToSaturation",
         true,
         0,
         0,
         3,
         1,
         {"Perceptual", "Saturation", "Saturation", "RelativeColorimetric"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GpetProfileItem> item;
        // The two rules are separate classes with their own parameter keys, so the same three
        // numbers are set through different constants.
        if (c.images)
            item.reset(new ImageRule(ItemWithValues<ImageRule>({{ImageRule::kKind, GValue(c.kind)},
                                                                {ImageRule::kIntent, GValue(c.intent)},
                                                                {ImageRule::kTarget, GValue(c.target)}})));
        else
            item.reset(new TextRule(ItemWithValues<TextRule>({{TextRule::kKind, GValue(c.kind)},
                                                              {TextRule::kIntent, GValue(c.intent)},
                                                              {TextRule::kTarget, GValue(c.target)}})));
        // The two kinds report under different ids: one for objects that have the forbidden
        // intent, one for objects that lack the required one.
        const int32_t found = c.kind == 0 ? kStrIntentIsNamed : kStrIntentIsNotNamed;
        EXPECT_EQ(CountFindings(RunOne(*item, false, in), found), c.found) << c.name;
        // The fix flag has a different key in each class; the casts give both branches one type.
        const long fixKey = c.images ? long(ImageRule::kFixOn) : long(TextRule::kFixOn);
        // Set after the check run, so the same item serves first as a plain check and then as a
        // fix.
        item->SetParameter(fixKey, GValue(true));
        const std::string out = Temp(std::string("intent-rule-") + c.name + ".pdf");
        const auto ids = RunOne(*item, true, in, out);
        EXPECT_EQ(CountFindings(ids, kStrIntentChanged), c.found) << c.name;
        ASSERT_TRUE(QpdfCheck(out)) << c.name;
        EXPECT_EQ(Intents(out), c.after) << c.name;
        EXPECT_EQ(RenderDifference(in, out, 0), 0.0) << c.name;
        // Switched off again, so that the last run judges the fixed file by the check alone.
        item->SetParameter(fixKey, GValue(false));
        EXPECT_EQ(CountFindings(RunOne(*item, false, out), found), 0u) << c.name;
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
