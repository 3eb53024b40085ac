// Device colour against the output intent under PDF/X-3, PDF/X-4 and PDF/A: what the
// default-colour check of a standard's programme reports (device colour of a colour model
// the output intent does not allow, wherever it is painted, and device blending colour
// spaces of transparency groups), when the output-intent check asks for an output intent,
// and what the device-colour fix writes, judged by qpdf and by the check run again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include <lcms2.h>
#include <qpdf/QPDF.hh>
#include <zlib.h>

#include "GCColorManipulationEnums.h"
#include "GCICCProfile.h"
#include "GOVICCProfileData.h"

#include "FixRunSupport.h"
#include "GhostscriptPDFA.h"
#include "GBuffer.h"
#include "GOColor.h"
#include "GOColorSupport.h"
#include "GOPDFXSupport.h"
#include "GOVCheckfixStrings.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVDeviceNVisitors.h"
#include "GOVInformInventory.h"
#include "GOVOutputIntentIDs.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "SRGBProfileBytes.h"

namespace device_colour_intent {

using Ids = std::vector<int32_t>;
using X = GOPDFXSupport;

std::string IccFile(const char* leaf) {
    return PdfBuilder::ReadFile(std::string(TARVEX_BINARY_DIR "/dat/Resources/ICC/") + leaf);
}

// A one-page file. The page's resources offer every kind of paint the cases draw with (only
// what the content uses is painted): images /ImRGB, /ImCMYK; a form /GroupRGB (a
// transparency group blending in DeviceRGB that paints CMYK) and /FormRGB (painting RGB); a
// shading /ShRGB; a shading pattern /PShRGB; colour spaces /SepRGB (Separation over
// DeviceRGB), /IdxRGB (Indexed over DeviceRGB), /ICC (ICC-based RGB) and the graphic state
// /Half (constant alpha 0.5).
struct Page {
    std::string intent;        // "", "CMYK", "RGB", "Gray"
    std::string subtype;       // "GTS_PDFX", "GTS_PDFA1"
    std::string content;
    std::string colorSpaces;   // more /ColorSpace entries (default spaces)
    std::string pageEntries;   // more page dictionary entries (/Group)
    std::string annotation;    // the content of a printed annotation's appearance ("": none)
};

std::string BuildPage(PdfBuilder& pdf, const Page& page) {
    pdf.SetVersion("1.6");
    const std::string icc = std::to_string(pdf.AddStream("/N 3", SRGBProfileBytes())) + " 0 R";
    const std::string image = "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 ";
    const int imRGB = pdf.AddStream(image + "/ColorSpace /DeviceRGB", std::string("\xff\x00\x00", 3));
    const int imCMYK = pdf.AddStream(image + "/ColorSpace /DeviceCMYK", std::string("\x00\xff\x00\x00", 4));
    const int groupRGB = pdf.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceRGB >>",
        "0 1 0 0 k 0 0 50 50 re f\n");
    // An ICC-based RGB image with a soft mask (the mask's samples in DeviceGray, as soft-mask
    // images are); a graphic state whose luminosity soft mask is the RGB group.
    const int mask = pdf.AddStream(image + "/ColorSpace /DeviceGray", std::string("\x80", 1));
    const int imMasked = pdf.AddStream(image + "/ColorSpace [/ICCBased " + icc + "] /SMask " + std::to_string(mask) +
                                           " 0 R",
                                       std::string("\xff\x00\x00", 3));
    // The same group with a DefaultRGB space of its own (only where the content uses it: the
    // fix cases count the DefaultRGB entries of the file).
    const bool withGroupDefault = page.content.find("/SMDefault") != std::string::npos;
    const int groupRGBDefault = !withGroupDefault ? 0 : pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                                              "/Transparency /CS /DeviceRGB >> /Resources << /ColorSpace << "
                                              "/DefaultRGB [/ICCBased " + icc + "] >> >>",
                                              "0 1 0 0 k 0 0 50 50 re f\n");
    const int formRGB = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << >>",
                                      "0 0 1 rg 0 0 50 50 re f\n");
    const std::string shading = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << "
                                "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
    const int shRGB = pdf.AddObject(shading);
    const int pShRGB = pdf.AddObject("<< /PatternType 2 /Shading " + shading + " >>");
    // Type 3 fonts whose one glyph sets its own colour (d0) or takes the text's (d1).
    auto type3 = [&](const std::string& glyph) {
        const int proc = pdf.AddStream("", glyph);
        return pdf.AddObject("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 "
                             "0] /CharProcs << /a " +
                             std::to_string(proc) +
                             " 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
                             "/Widths [1000] >>");
    };
    const int t3d0 = type3("1000 0 d0 1 0 0 rg 0 0 1000 1000 re f\n");
    const int t3d1 = type3("1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f\n");
    // Glyphs that paint ICC-based colour with constant alpha, and that draw the RGB group (both
    // with the page's resources: the fonts have none of their own).
    const int t3alpha = type3("1000 0 d0 /Half gs /ICC cs 1 0 0 sc 0 0 1000 1000 re f\n");
    const int t3group = type3("1000 0 d0 /GroupRGB Do\n");
    const std::string tint = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>";
    std::string colorSpaces = page.colorSpaces;
    if (const size_t at = colorSpaces.find("ICCREF"); at != std::string::npos) colorSpaces.replace(at, 6, icc);
    std::string resources =
        "/Resources << /XObject << /ImRGB " + std::to_string(imRGB) + " 0 R /ImCMYK " + std::to_string(imCMYK) +
        " 0 R /GroupRGB " + std::to_string(groupRGB) + " 0 R /FormRGB " + std::to_string(formRGB) +
        " 0 R /ImMasked " + std::to_string(imMasked) + " 0 R >> /Shading << /ShRGB " + std::to_string(shRGB) + " 0 R >> /Pattern << /PShRGB " +
        std::to_string(pShRGB) + " 0 R >> /ColorSpace << /SepRGB [/Separation /Spot /DeviceRGB " + tint +
        "] /IdxRGB [/Indexed /DeviceRGB 1 <ff000000ff00>] /ICC [/ICCBased " + icc + "] " + page.colorSpaces +
        " >> /ExtGState << /Half << /ca 0.5 /CA 0.5 >> /SM << /SMask << /S /Luminosity /G " +
        std::to_string(groupRGB) + " 0 R >> >> " +
        (withGroupDefault ? "/SMDefault << /SMask << /S /Luminosity /G " + std::to_string(groupRGBDefault) + " 0 R >> >> "
                          : std::string()) +
        ">> /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> /T3d0 " + std::to_string(t3d0) +
        " 0 R /T3d1 " +
        std::to_string(t3d1) + " 0 R /T3alpha " + std::to_string(t3alpha) + " 0 R /T3group " +
        std::to_string(t3group) + " 0 R >> >>";
    std::string entries = "/MediaBox [0 0 200 200] " + resources + " " + page.pageEntries;
    if (!page.annotation.empty()) {
        const int ap = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", page.annotation);
        const int annot = pdf.AddObject("<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /F 4 /AP << /N " +
                                        std::to_string(ap) + " 0 R >> >>");
        entries += " /Annots [" + std::to_string(annot) + " 0 R]";
    }
    pdf.AddPage(entries, page.content);
    if (!page.intent.empty()) {
        const char* file = page.intent == "CMYK" ? "default_cmyk.icc"
                           : page.intent == "RGB" ? "default_rgb.icc"
                                                  : "default_gray.icc";
        const char* n = page.intent == "CMYK" ? "4" : page.intent == "RGB" ? "3" : "1";
        const int profile = pdf.AddStream(std::string("/N ") + n, IccFile(file));
        const int intent = pdf.AddObject("<< /Type /OutputIntent /S /" + page.subtype +
                                         " /OutputConditionIdentifier (Custom) /DestOutputProfile " +
                                         std::to_string(profile) + " 0 R >>");
        pdf.SetCatalogEntries("/OutputIntents [" + std::to_string(intent) + " 0 R]");
    }
    return "page.pdf";
}

// The kinds of findings these rules give, each once, in a stable order.
Ids Relevant(Ids ids) {
    const int32_t kept[] = {kStrNoOutputIntent, kStrDeviceColorNotOutputIntent, kStrBlendingSpaceNotOutputIntent,
                            kStrDefaultColorsUsed};
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](int32_t id) { return std::find(std::begin(kept), std::end(kept), id) == std::end(kept); }),
              ids.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The first page's dictionary as qpdf shows it.
std::string PageObject(const std::string& path) {
    const std::string pages = RunTestCommand("qpdf --json=2 --json-key=pages " + ShellQuote(path)).output;
    // The page's own entry follows its label (the images before it have objects of their own).
    const size_t label = pages.find("\"label\"");
    const size_t at = label == std::string::npos ? label : pages.find("\"object\": \"", label);
    if (at == std::string::npos) return std::string();
    const std::string number = pages.substr(at + 11, pages.find(' ', at + 11) - (at + 11));
    std::string page = RunTestCommand("qpdf --show-object=" + number + " " + ShellQuote(path)).output;
    // Resources kept as an object of their own are shown with the page.
    const size_t resources = page.find("/Resources ");
    if (resources != std::string::npos && std::isdigit(static_cast<unsigned char>(page[resources + 11]))) {
        const std::string object = page.substr(resources + 11, page.find(' ', resources + 11) - (resources + 11));
        page += RunTestCommand("qpdf --show-object=" + object + " " + ShellQuote(path)).output;
    }
    return page;
}

class DeviceColourIntent : public FolderFixRunTest {
protected:
    DeviceColourIntent() : FolderFixRunTest("device-colour-intent", {"qpdf"}) {}

    // The output-intent and default-colour checks of the standard's programme over the page.
    Ids Check(const std::string& path, long version) {
        return Relevant(IdsAfterSelectingAll(
            path, {new GOVCheckPDFXOutputIntent(version), new GOVCheckDefaultColors(version)}));
    }
};

const char* const kCMYK = "0 0 0 1 k 0 0 10 10 re f\n";
const char* const kRGB = "1 0 0 rg 0 0 10 10 re f\n";
const char* const kGray = "0.5 g 0 0 10 10 re f\n";
const char* const kICC = "/ICC cs 1 0 0 sc 0 0 10 10 re f\n";
const char* const kDefaultRGB = "/DefaultRGB [/ICCBased ICCREF]";  // the page's ICC-based RGB profile

struct Case {
    const char* name;
    long version;
    Page page;
    Ids found;
};

TEST_F(DeviceColourIntent, DeviceColourAgainstTheOutputIntent) {
    if (IsSkipped()) return;
    const Ids none;
    const Ids device = {kStrDeviceColorNotOutputIntent};
    const Ids blending = {kStrBlendingSpaceNotOutputIntent};
    const Ids noIntent = {kStrNoOutputIntent};
    const std::string x = "GTS_PDFX", a = "GTS_PDFA1";
    const Case cases[] = {
        // PDF/X: device colour of the output intent's model, or replaced by a default space.
        {"X-4 CMYK on a CMYK intent", X::kPDFX4, {"CMYK", x, kCMYK}, none},
        {"X-4 RGB image on a CMYK intent", X::kPDFX4, {"CMYK", x, "q 10 0 0 10 0 0 cm /ImRGB Do Q\n"}, device},
        {"X-4 RGB image replaced by DefaultRGB", X::kPDFX4,
         {"CMYK", x, "q 10 0 0 10 0 0 cm /ImRGB Do Q\n", kDefaultRGB}, none},
        {"X-3 RGB image on a CMYK intent", X::kPDFX3_2003, {"CMYK", x, "q 10 0 0 10 0 0 cm /ImRGB Do Q\n"}, device},
        {"X-3 inline RGB image", X::kPDFX3_2002,
         {"CMYK", x, "q 10 0 0 10 0 0 cm BI /W 1 /H 1 /BPC 8 /CS /RGB ID \xff\x10\x10 EI Q\n"}, device},
        {"X-4 gray on a CMYK intent", X::kPDFX4, {"CMYK", x, kGray}, none},
        {"X-4 gray on an RGB intent", X::kPDFX4, {"RGB", x, kGray}, device},
        {"X-4 CMYK on an RGB intent", X::kPDFX4, {"RGB", x, kCMYK}, device},
        {"X-4 RGB on an RGB intent", X::kPDFX4, {"RGB", x, kRGB}, none},
        {"X-4 ICC-based RGB on a CMYK intent", X::kPDFX4, {"CMYK", x, kICC}, none},
        {"X-4 Separation over DeviceRGB", X::kPDFX4, {"CMYK", x, "/SepRGB cs 1 sc 0 0 10 10 re f\n"}, device},
        {"X-4 Indexed over DeviceRGB", X::kPDFX4, {"CMYK", x, "/IdxRGB cs 1 sc 0 0 10 10 re f\n"}, device},
        {"X-4 RGB shading", X::kPDFX4, {"CMYK", x, "/ShRGB sh\n"}, device},
        {"X-4 RGB shading pattern", X::kPDFX4, {"CMYK", x, "/Pattern cs /PShRGB scn 0 0 10 10 re f\n"}, device},
        {"X-4 RGB in a form", X::kPDFX4, {"CMYK", x, "/FormRGB Do\n"}, device},
        {"X-4 RGB in an annotation appearance", X::kPDFX4, {"CMYK", x, kCMYK, "", "", kRGB}, device},
        {"X-4 CMYK in an annotation appearance", X::kPDFX4, {"CMYK", x, kCMYK, "", "", kCMYK}, none},
        {"X-4 Type 3 glyph setting RGB", X::kPDFX4, {"CMYK", x, "0 0 0 1 k BT /T3d0 12 Tf 10 10 Td (a) Tj ET\n"},
         device},
        {"X-4 Type 3 glyph taking the text's CMYK", X::kPDFX4,
         {"CMYK", x, "0 0 0 1 k BT /T3d1 12 Tf 10 10 Td (a) Tj ET\n"}, none},
        {"X-4 group blending in RGB", X::kPDFX4, {"CMYK", x, "/GroupRGB Do\n"}, blending},
        {"X-4 soft mask group blending in RGB", X::kPDFX4, {"CMYK", x, std::string("/SM gs ") + kCMYK}, blending},
        {"X-4 soft mask group blending in RGB replaced by its DefaultRGB", X::kPDFX4,
         {"CMYK", x, std::string("/SMDefault gs ") + kCMYK}, none},
        {"X-4 Type 3 glyph drawing a group blending in RGB", X::kPDFX4,
         {"CMYK", x, "BT /T3group 12 Tf 10 10 Td (a) Tj ET\n"}, blending},
        {"X-4 Type 3 glyph drawing a group blending in RGB, DefaultRGB", X::kPDFX4,
         {"CMYK", x, "BT /T3group 12 Tf 10 10 Td (a) Tj ET\n", kDefaultRGB}, none},
        {"X-4 page group blending in RGB", X::kPDFX4,
         {"CMYK", x, kCMYK, "", "/Group << /S /Transparency /CS /DeviceRGB >>"}, blending},
        {"X-4 page group blending in CMYK", X::kPDFX4,
         {"CMYK", x, kCMYK, "", "/Group << /S /Transparency /CS /DeviceCMYK >>"}, none},
        {"X-4 without an output intent", X::kPDFX4, {"", x, kCMYK}, noIntent},
        {"X-4 ICC colour only, without an output intent", X::kPDFX4, {"", x, kICC}, noIntent},
        // PDF/A: an output intent only where the content needs one.
        {"A-2 ICC colour without an output intent", X::kPDFAPart2Rules, {"", a, kICC}, none},
        {"A-2 device colour without an output intent", X::kPDFAPart2Rules, {"", a, kCMYK}, noIntent},
        {"A-2 gray without an output intent", X::kPDFAPart2Rules, {"", a, kGray}, noIntent},
        {"A-2 RGB replaced by DefaultRGB, no output intent", X::kPDFAPart2Rules, {"", a, kRGB, kDefaultRGB}, none},
        {"A-2 RGB image in a form without an output intent", X::kPDFAPart2Rules, {"", a, "/FormRGB Do\n"}, noIntent},
        {"A-2 RGB on a CMYK intent", X::kPDFAPart2Rules, {"CMYK", a, kRGB}, device},
        {"A-2 RGB replaced by DefaultRGB on a CMYK intent", X::kPDFAPart2Rules, {"CMYK", a, kRGB, kDefaultRGB}, none},
        {"A-2 gray on an RGB intent", X::kPDFAPart2Rules, {"RGB", a, kGray}, none},
        {"A-2 a PDF/X intent is no PDF/A intent", X::kPDFAPart2Rules, {"CMYK", x, kCMYK}, noIntent},
        {"A-2 transparency without a blending space", X::kPDFAPart2Rules, {"", a, std::string("/Half gs ") + kICC},
         noIntent},
        {"A-2 transparency with the page's blending space", X::kPDFAPart2Rules,
         {"", a, std::string("/Half gs ") + kICC, "", "/Group << /S /Transparency /CS /ICC >>"}, none},
        {"A-2 page blending in DeviceRGB, no output intent", X::kPDFAPart2Rules,
         {"", a, kICC, "", "/Group << /S /Transparency /CS /DeviceRGB >>"}, noIntent},
        // A soft-masked image paints with transparency; its mask's gray is no painted colour.
        {"A-2 soft-masked image without a blending space", X::kPDFAPart2Rules,
         {"", a, "q 10 0 0 10 0 0 cm /ImMasked Do Q\n"}, noIntent},
        {"A-2 soft-masked image with the page's blending space", X::kPDFAPart2Rules,
         {"", a, "q 10 0 0 10 0 0 cm /ImMasked Do Q\n", "", "/Group << /S /Transparency /CS /ICC >>"}, none},
        {"A-2 Type 3 glyph with transparency without a blending space", X::kPDFAPart2Rules,
         {"", a, "/ICC cs 1 0 0 sc BT /T3alpha 12 Tf 10 10 Td (a) Tj ET\n"}, noIntent},
        {"A-2 Type 3 glyph with transparency and the page's blending space", X::kPDFAPart2Rules,
         {"", a, "/ICC cs 1 0 0 sc BT /T3alpha 12 Tf 10 10 Td (a) Tj ET\n", "",
          "/Group << /S /Transparency /CS /ICC >>"},
         none},
        {"A-1 device colour without an output intent", X::kPDFAPart1Rules, {"", a, kRGB}, noIntent},
        {"A-1 RGB on an RGB intent", X::kPDFAPart1Rules, {"RGB", a, kRGB}, none},
        {"A-1 CMYK on an RGB intent", X::kPDFAPart1Rules, {"RGB", a, kCMYK}, device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const std::string path = Write(pdf, BuildPage(pdf, c.page));
        EXPECT_EQ(Check(path, c.version), c.found);
    }
}

// Text paints with the colours of the graphic state when it is shown, as its rendering mode
// says: the fill colour in the modes that fill (0, 2, 4, 6), the stroke colour in those that
// stroke (1, 2, 5, 6); invisible text (3) and text that only clips (7) paint nothing. Under
// both parts of PDF/A and PDF/X-4, RGB on a CMYK output intent is device colour the intent
// does not allow.
TEST_F(DeviceColourIntent, TextColourCountsAsTheRenderingModePaints) {
    if (IsSkipped()) return;
    const Ids none;
    const Ids device = {kStrDeviceColorNotOutputIntent};
    auto text = [](const char* colours, int mode) {
        return std::string("0 0 0 1 k 0 0 0 1 K ") + colours + " BT /F1 12 Tf " + std::to_string(mode) +
               " Tr 10 10 Td (a) Tj ET\n";
    };
    const struct {
        long version;
        const char* subtype;
    } standards[] = {{X::kPDFAPart1Rules, "GTS_PDFA1"}, {X::kPDFAPart2Rules, "GTS_PDFA1"}, {X::kPDFX4, "GTS_PDFX"}};
    for (const auto& standard : standards) {
        for (int mode = 0; mode <= 7; ++mode) {
            const bool fills = mode == 0 || mode == 2 || mode == 4 || mode == 6;
            const bool strokes = mode == 1 || mode == 2 || mode == 5 || mode == 6;
            const struct {
                const char* colours;
                bool found;
            } paints[] = {{"1 0 0 rg", fills}, {"1 0 0 RG", strokes}, {"1 0 0 rg 1 0 0 RG", fills || strokes}};
            for (const auto& paint : paints) {
                SCOPED_TRACE("version " + std::to_string(standard.version) + ", mode " + std::to_string(mode) + ", " +
                             paint.colours);
                PdfBuilder pdf;
                const std::string path =
                    Write(pdf, BuildPage(pdf, {"CMYK", standard.subtype, text(paint.colours, mode)}));
                EXPECT_EQ(Check(path, standard.version), paint.found ? device : none);
            }
        }
    }
    // The colour when the text is shown counts, not one set before or after it in the text object.
    const struct {
        const char* name;
        const char* content;
        Ids found;
    } cases[] = {
        {"RGB set after the text", "0 0 0 1 k BT /F1 12 Tf 10 10 Td (a) Tj 1 0 0 rg ET\n", none},
        {"RGB replaced before the text", "BT 1 0 0 rg /F1 12 Tf 0 0 0 1 k 10 10 Td (a) Tj ET\n", none},
        {"RGB for the second string", "0 0 0 1 k BT /F1 12 Tf 10 10 Td (a) Tj 1 0 0 rg (b) Tj ET\n", device},
        {"RGB restored away before the text", "0 0 0 1 k q 1 0 0 rg Q BT /F1 12 Tf 10 10 Td (a) Tj ET\n", none},
        {"RGB of an invisible string beside a visible CMYK one",
         "BT /F1 12 Tf 10 10 Td 1 0 0 rg 3 Tr (a) Tj 0 0 0 1 k 0 Tr (b) Tj ET\n", none},
        // The rendering mode does not change how Type 3 glyphs paint (invisible text aside): a
        // glyph that takes the text's colour fills with its fill colour in any mode.
        {"Type 3 glyph filling with RGB, stroke mode", "1 0 0 rg 0 0 0 1 K BT /T3d1 12 Tf 1 Tr 10 10 Td (a) Tj ET\n",
         device},
        {"Type 3 glyph filling with CMYK beside an RGB stroke colour, stroke mode",
         "0 0 0 1 k 1 0 0 RG BT /T3d1 12 Tf 1 Tr 10 10 Td (a) Tj ET\n", none},
        {"Type 3 glyph filling with RGB, invisible", "1 0 0 rg BT /T3d1 12 Tf 3 Tr 10 10 Td (a) Tj ET\n", none},
        {"Type 3 glyph invisible in RGB, then visible in CMYK",
         "BT /T3d1 12 Tf 10 10 Td 1 0 0 rg 3 Tr (a) Tj 0 0 0 1 k 0 Tr (a) Tj ET\n", none},
        {"Type 3 glyph invisible in CMYK, then visible in RGB",
         "BT /T3d1 12 Tf 10 10 Td 0 0 0 1 k 3 Tr (a) Tj 1 0 0 rg 0 Tr (a) Tj ET\n", device},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const std::string path = Write(pdf, BuildPage(pdf, {"CMYK", "GTS_PDFA1", c.content}));
        EXPECT_EQ(Check(path, X::kPDFAPart2Rules), c.found);
    }
}

// Ghostscript's PDF/A-2 file paints DeviceRGB on its sRGB output intent; copies without the
// output intent, or with a CMYK profile in it, break the rules.
TEST_F(DeviceColourIntent, GhostscriptPDFAAndBrokenCopies) {
    if (IsSkipped()) return;
    RequireTools("gs");
    const std::string good = MakeGhostscriptPDFA(fDir.string(), 2,
                                                 "%!PS\n0.2 0.4 0.6 setrgbcolor 72 72 200 100 rectfill showpage\n");
    ASSERT_FALSE(PdfBuilder::ReadFile(good).empty());
    const std::string noIntent = Path("no-intent.pdf"), cmykIntent = Path("cmyk-intent.pdf");
    WriteEditedPDFACopy(good, noIntent, [](QPDF& pdf) { pdf.getRoot().removeKey("/OutputIntents"); });
    WriteEditedPDFACopy(good, cmykIntent, [](QPDF& pdf) {
        QPDFObjectHandle intent = pdf.getRoot().getKey("/OutputIntents").getArrayItem(0);
        QPDFObjectHandle profile = QPDFObjectHandle::newStream(&pdf, IccFile("default_cmyk.icc"));
        profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(4));
        intent.replaceKey("/DestOutputProfile", profile);
    });
    const struct {
        const char* name;
        std::string path;
        Ids found;
    } cases[] = {
        {"as ghostscript wrote it", good, {}},
        {"without its output intent", noIntent, {kStrNoOutputIntent}},
        {"with a CMYK output intent", cmykIntent, {kStrDeviceColorNotOutputIntent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.path, X::kPDFAPart2Rules), c.found);
    }
}

// Outside the standards' programmes the check reports what default spaces replace, as before.
TEST_F(DeviceColourIntent, PlainCheckReportsDefaultSpaces) {
    if (IsSkipped()) return;
    PdfBuilder pdf;
    const std::string path = Write(pdf, BuildPage(pdf, {"CMYK", "GTS_PDFX", kRGB, kDefaultRGB}));
    EXPECT_EQ(Relevant(IdsAfterSelectingAll(path, {new GOVCheckDefaultColors(0)})), Ids{kStrDefaultColorsUsed});
}

// The device-colour fix adds a default space only to the resources that paint that colour
// and the output intent does not allow; the check of the same standard then accepts the file.
TEST_F(DeviceColourIntent, FixAddsDefaultSpacesWherePaintedAndTheCheckAccepts) {
    if (IsSkipped()) return;
    const std::shared_ptr<GOColorSpaceResource> gray =
        GOColorSupport::CreateGOICCSpace(GBuffer(IccFile("default_gray.icc")), 0);
    const std::shared_ptr<GOColorSpaceResource> rgb = GOColorSupport::CreateGOICCSpace(GBuffer(SRGBProfileBytes()), 0);
    const std::shared_ptr<GOColorSpaceResource> cmyk =
        GOColorSupport::CreateGOICCSpace(GBuffer(IccFile("default_cmyk.icc")), 0);
    ASSERT_TRUE(gray && rgb && cmyk);
    const struct FixCase {
        const char* name;
        Page page;
        size_t changes;            // resource dictionaries given a default space
        int defaultRGB;            // /DefaultRGB entries in the saved file
        bool pageGetsIt;           // the page's own resources hold the entry
    } cases[] = {
        {"CMYK only: nothing added", {"CMYK", "GTS_PDFX", kCMYK}, 0, 0, false},
        {"gray on a CMYK intent: nothing added", {"CMYK", "GTS_PDFX", kGray}, 0, 0, false},
        {"RGB on the page", {"CMYK", "GTS_PDFX", kRGB}, 1, 1, true},
        {"RGB image twice: one entry", {"CMYK", "GTS_PDFX", "/ImRGB Do /ImRGB Do\n"}, 1, 1, true},
        {"RGB in a form only", {"CMYK", "GTS_PDFX", std::string(kCMYK) + "/FormRGB Do\n"}, 1, 1, false},
        {"RGB of a Type 3 glyph", {"CMYK", "GTS_PDFX", "0 0 0 1 k BT /T3d0 12 Tf 10 10 Td (a) Tj ET\n"}, 1, 1, true},
        {"RGB already replaced", {"CMYK", "GTS_PDFX", kRGB, kDefaultRGB}, 0, 1, true},
        {"RGB of an appearance without resources", {"CMYK", "GTS_PDFX", kCMYK, "", "", kRGB}, 1, 1, false},
    };
    for (const FixCase& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const std::string path = Write(pdf, BuildPage(pdf, c.page));
        const std::string out = Path("fixed.pdf");
        const Ids ids = IdsAfterSelectingAll(
            path, {Logging(new GOVChangePDFX3DeviceColors(gray.get(), rgb.get(), cmyk.get(), X::kPDFX4))}, out);
        EXPECT_EQ(size_t(std::count(ids.begin(), ids.end(), kStrDeviceColorsMadeICCBased)), c.changes);
        EXPECT_EQ(RunTestCommand("qpdf --check " + ShellQuote(out) + " >/dev/null 2>&1; echo $?").output, "0\n");
        // qpdf's view of the saved file: the entries and where they are.
        const std::string qdf = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(out) + " -").output;
        size_t count = 0;
        for (size_t at = qdf.find("/DefaultRGB"); at != std::string::npos; at = qdf.find("/DefaultRGB", at + 1))
            ++count;
        EXPECT_EQ(int(count), c.defaultRGB);
        EXPECT_EQ(qdf.find("/DefaultCMYK"), std::string::npos);
        EXPECT_EQ(qdf.find("/DefaultGray"), std::string::npos);
        const std::string page = PageObject(out);
        EXPECT_EQ(page.find("/DefaultRGB") != std::string::npos, c.pageGetsIt) << page;
        EXPECT_EQ(Check(out, X::kPDFX4), Ids{});
        if (c.defaultRGB == 0) EXPECT_EQ(Check(path, X::kPDFX4), Check(out, X::kPDFX4));
    }
}

// Visitors of one page visit that ask for the colour an object paints with share what the first
// one read, until a step may change the document: those after the device-colour fix see the
// default space it gave the RGB object, and each of two objects keeps its own space.
TEST_F(DeviceColourIntent, ReadersAfterTheFixOnTheSamePageSeeTheNewSpace) {
    if (IsSkipped()) return;
    const std::shared_ptr<GOColorSpaceResource> rgb = GOColorSupport::CreateGOICCSpace(GBuffer(SRGBProfileBytes()), 0);
    ASSERT_TRUE(rgb);
    using S = GOVSelectByColorSpace;
    // The steps a case runs after selecting everything, in order.
    enum Step {
        kSelectRGB,       // fill in DeviceRGB (no default space)
        kSelectCMYK,      // fill in DeviceCMYK
        kSelectICC,       // ICC-based fill (also through a default space)
        kSelectAll,       // everything again
        kFix,             // DefaultRGB where device RGB paints
        kJudge,           // device colour against the CMYK intent
        kDefaults,        // default spaces used
        kDeviceN,         // DeviceN spaces (none here): reads the same spaces
    };
    auto make = [&](Step step) -> GOVisitorBase* {
        switch (step) {
            case kSelectRGB:
                return new S(S::kRGB, S::kNone, S::kNone);
            case kSelectCMYK:
                return new S(S::kCMYK, S::kNone, S::kNone);
            case kSelectICC:
                return new S(S::kICCBased, S::kNone, S::kNone);
            case kSelectAll:
                return new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll);
            case kFix:
                return Logging(new GOVChangePDFX3DeviceColors(nullptr, rgb.get(), nullptr, X::kPDFX4));
            case kJudge:
                return Logging(new GOVCheckDefaultColors(X::kPDFX4));
            case kDefaults:
                return Logging(new GOVCheckDefaultColors(0));
            case kDeviceN:
                return Logging(new GOVCheckDeviceNColorants());
        }
        return nullptr;
    };
    const struct StepCase {
        const char* name;
        std::vector<Step> steps;
        int judged;     // device colour the intent does not allow
        int defaults;   // objects painting through a default space
        int fixed;      // default spaces the fix added
    } cases[] = {
        {"RGB object judged", {kSelectRGB, kJudge}, 1, 0, 0},
        {"CMYK object judged", {kSelectCMYK, kJudge}, 0, 0, 0},
        {"both selections, one after the other", {kSelectCMYK, kJudge, kSelectRGB, kJudge}, 1, 0, 0},
        {"nothing ICC-based before the fix", {kSelectICC, kDefaults, kDeviceN}, 0, 0, 0},
        {"defaults before and after the fix", {kDefaults, kFix, kDefaults}, 0, 1, 1},
        {"spaces read first without their default names", {kFix, kDeviceN, kDefaults, kJudge}, 0, 1, 1},
        {"judged before and after the fix", {kJudge, kFix, kJudge}, 1, 0, 1},
        // The judge and the default-space check share one reading of the resources' default
        // spaces before the fix; both read them anew after it.
        {"judge and defaults before and after the fix", {kJudge, kDefaults, kFix, kDefaults, kJudge}, 1, 1, 1},
        {"defaults read first, judged after the fix", {kDefaults, kJudge, kSelectAll, kFix, kJudge}, 1, 0, 1},
        {"RGB selected before the fix, ICC-based after",
         {kSelectRGB, kJudge, kSelectAll, kFix, kSelectICC, kDefaults, kSelectRGB, kJudge},
         1, 1, 1},
        {"selections after the fix see the new space",
         {kSelectICC, kDeviceN, kSelectAll, kFix, kSelectICC, kDefaults, kSelectAll, kSelectRGB, kJudge, kSelectCMYK, kJudge},
         0, 1, 1},
    };
    // An RGB and a CMYK rectangle on one page with a CMYK output intent.
    PdfBuilder pdf;
    const std::string path = Write(pdf, BuildPage(pdf, {"CMYK", "GTS_PDFX", std::string(kRGB) + kCMYK}));
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        for (Step step : c.steps) table.Append(make(step));
        std::vector<int32_t> ids;
        Run(path, table, "", &ids);
        auto count = [&](int32_t id) { return int(std::count(ids.begin(), ids.end(), id)); };
        EXPECT_EQ(count(kStrDeviceColorNotOutputIntent), c.judged);
        EXPECT_EQ(count(kStrDefaultColorsUsed), c.defaults);
        EXPECT_EQ(count(kStrDeviceColorsMadeICCBased), c.fixed);
    }
}

// The colour inventory names each colour space (family and colorants) once per run, at its first
// use: spaces met again on later pages, as the same object or as another object of the same
// space, add nothing, and a space of other colorants is a space of its own.
TEST_F(DeviceColourIntent, ColourInventoryNamesEachSpaceOnce) {
    if (IsSkipped()) return;
    PdfBuilder pdf;
    const int tint = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>");
    const std::string spaces = "/ColorSpace << /A [/Separation /Alpha /DeviceCMYK " + std::to_string(tint) +
                               " 0 R] /B [/Separation /Beta /DeviceCMYK " + std::to_string(tint) + " 0 R] >>";
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << " + spaces + " >>",
                "1 0 0 rg 0 0 10 10 re f /A cs 1 scn 20 0 10 10 re f 0 0 1 rg 40 0 10 10 re f\n");
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << " + spaces + " >>",
                "/B cs 1 scn 0 0 10 10 re f /A cs 0.5 scn 20 0 10 10 re f 0 1 0 rg 40 0 10 10 re f\n");
    const std::string path = Write(pdf, "colour-inventory.pdf");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::vector<std::string> named;
        for (const GrLoggedValues* found : LoggedAfterSelectingAll(path, {Logging(new GOVInformColors)})) {
            const GrValue* name = found ? found->GetValue("ColorSpaceName") : nullptr;
            if (!name) continue;
            std::string text = name->GetString().GetUTF8();
            if (const GrValue* colorants = found->GetValue("Colorants"))
                for (const GrValue& colorant : colorants->GetList()) text += "/" + colorant.GetString().GetUTF8();
            named.push_back(text);
        }
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, (std::vector<std::string>{"DeviceGray", "DeviceRGB", "Separation/Alpha", "Separation/Beta"}));
    }
}

}  // namespace device_colour_intent

// The output intent's profile is read once per content: a stream read again unchanged is
// served from what was kept, and every change of what the reading depends on (the data, the
// filters, the stream object) is seen.
namespace output_intent_reading {

using E = GCColorManipulationEnums;
using S = GOVOutputIntentSupport;

std::string IccFile(const char* leaf) {
    return PdfBuilder::ReadFile(std::string(TARVEX_BINARY_DIR "/dat/Resources/ICC/") + leaf);
}

// The same profile with another data colour space in its header (same length).
std::string WithHeaderSpace(std::string bytes, const char* space) {
    bytes.replace(16, 4, space, 4);
    return bytes;
}

std::string Deflated(const std::string& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              uLong(data.size()), Z_BEST_SPEED);
    out.resize(size);
    return out;
}

// A document whose catalog has one PDF/X output intent with the profile as its destination.
struct IntentDoc {
    QPDF pdf;
    QPDFObjectHandle stream;
    explicit IntentDoc(const std::string& profile) {
        pdf.emptyPDF();
        stream = QPDFObjectHandle::newStream(&pdf, profile);
        stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(4));
        QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
        intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
        intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFX"));
        intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newUnicodeString("Custom"));
        intent.replaceKey("/DestOutputProfile", stream);
        QPDFObjectHandle intents = QPDFObjectHandle::newArray();
        intents.appendItem(pdf.makeIndirectObject(intent));
        pdf.getRoot().replaceKey("/OutputIntents", intents);
    }
    int32_t Type() { return S::GetIntentColorType(pdf, GOPDFXSupport::kPDFX4); }
};

struct ChangeCase {
    const char* name;
    // What is done to the document after its intent was read once.
    std::function<void(IntentDoc&, const std::string& cmyk)> change;
    int32_t typeAfter;  // the intent's colour type read after the change
    bool decodedAgain;  // whether the change needs the stream decoded again
};

class OutputIntentReading : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(OutputIntentReading, SeesEveryChangeOfWhatItRead) {
    const ChangeCase& c = GetParam();
    const std::string cmyk = IccFile("default_cmyk.icc");
    ASSERT_GT(cmyk.size(), 1000u);
    GOVICCReadings::Clear();
    IntentDoc doc(cmyk);
    ASSERT_EQ(doc.Type(), E::kColorCMYK);
    const size_t decodes = GOVICCReadings::GetNumDecodes();
    c.change(doc, cmyk);
    EXPECT_EQ(doc.Type(), c.typeAfter);
    EXPECT_EQ(GOVICCReadings::GetNumDecodes() > decodes, c.decodedAgain);
    // Read again without a change: what was read last is kept.
    const size_t after = GOVICCReadings::GetNumDecodes();
    EXPECT_EQ(doc.Type(), c.typeAfter);
    EXPECT_EQ(GOVICCReadings::GetNumDecodes(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OutputIntentReading,
    ::testing::Values(
        ChangeCase{"Unchanged", [](IntentDoc&, const std::string&) {}, E::kColorCMYK, false},
        // Same length, same (no) filter, same dictionary: only the bytes tell.
        ChangeCase{"DataOfTheSameLengthReplaced",
                   [](IntentDoc& d, const std::string& cmyk) {
                       d.stream.replaceStreamData(WithHeaderSpace(cmyk, "RGB "), QPDFObjectHandle::newNull(),
                                                  QPDFObjectHandle::newNull());
                   },
                   E::kColorRGB, true},
        ChangeCase{"SameProfileCompressed",
                   [](IntentDoc& d, const std::string& cmyk) {
                       d.stream.replaceStreamData(Deflated(cmyk), QPDFObjectHandle::newName("/FlateDecode"),
                                                  QPDFObjectHandle::newNull());
                   },
                   E::kColorCMYK, true},
        ChangeCase{"CompressedDataOfAnotherProfile",
                   [](IntentDoc& d, const std::string& cmyk) {
                       d.stream.replaceStreamData(Deflated(WithHeaderSpace(cmyk, "GRAY")),
                                                  QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
                   },
                   E::kColorGray, true},
        ChangeCase{"FilterAddedToTheSameBytes",
                   [](IntentDoc& d, const std::string& cmyk) {
                       // The bytes stay, but are now taken for Flate data: nothing decodes.
                       d.stream.replaceStreamData(cmyk, QPDFObjectHandle::newName("/FlateDecode"),
                                                  QPDFObjectHandle::newNull());
                   },
                   E::kColorNone, true},
        ChangeCase{"ProfileStreamReplaced",
                   [](IntentDoc& d, const std::string&) {
                       QPDFObjectHandle other = QPDFObjectHandle::newStream(&d.pdf, SRGBProfileBytes());
                       d.pdf.getRoot().getKey("/OutputIntents").getArrayItem(0).replaceKey("/DestOutputProfile",
                                                                                           other);
                   },
                   E::kColorRGB, true},
        ChangeCase{"ProfileRemoved",
                   [](IntentDoc& d, const std::string&) {
                       d.pdf.getRoot().getKey("/OutputIntents").getArrayItem(0).removeKey("/DestOutputProfile");
                   },
                   E::kColorNone, false},
        // Another document with the same profile bytes gets the reading kept.
        ChangeCase{"SameBytesInAnotherDocument",
                   [](IntentDoc&, const std::string& cmyk) {
                       IntentDoc other(cmyk);
                       EXPECT_EQ(other.Type(), E::kColorCMYK);
                   },
                   E::kColorCMYK, false}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Two profile streams of equal size under equal filters, read one after the other (in
// one document or two): each is judged on its own bytes, however alike the two are.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out + ">";
}

struct AlikeCase {
    const char* name;
    std::string first, second;  // the stored bytes
    const char* filter;         // null: none
    int32_t firstType, secondType;
    std::string firstData, secondData;  // the decoded bytes
};

TEST(OutputIntentReading, EachOfTwoAlikeStreamsIsJudgedOnItsOwnBytes) {
    const std::string cmyk = IccFile("default_cmyk.icc");
    ASSERT_GT(cmyk.size(), 70000u);
    const std::string rgb = WithHeaderSpace(cmyk, "RGB ");
    // Differs only near the end, past the first pieces the data are piped in.
    std::string lastByte = cmyk;
    lastByte.back() = char(lastByte.back() ^ 1);
    const std::vector<AlikeCase> cases = {
        {"no filter, other header", cmyk, rgb, nullptr, E::kColorCMYK, E::kColorRGB, cmyk, rgb},
        {"no filter, other last byte", cmyk, lastByte, nullptr, E::kColorCMYK, E::kColorCMYK, cmyk, lastByte},
        {"hex, other header", Hex(cmyk), Hex(rgb), "/ASCIIHexDecode", E::kColorCMYK, E::kColorRGB, cmyk, rgb},
        {"hex, other last byte", Hex(cmyk), Hex(lastByte), "/ASCIIHexDecode", E::kColorCMYK, E::kColorCMYK, cmyk,
         lastByte},
        {"hex, the second undecodable", Hex(cmyk), "<" + Hex(rgb).substr(1), "/ASCIIHexDecode", E::kColorCMYK,
         E::kColorNone, cmyk, ""},
    };
    for (const AlikeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.first.size(), c.second.size());
        ASSERT_NE(c.first, c.second);
        const QPDFObjectHandle filter = c.filter ? QPDFObjectHandle::newName(c.filter) : QPDFObjectHandle::newNull();
        for (const bool sameDocument : {false, true}) {
            GOVICCReadings::Clear();
            IntentDoc one(cmyk), two(cmyk);
            one.stream.replaceStreamData(c.first, filter, QPDFObjectHandle::newNull());
            IntentDoc& other = sameDocument ? one : two;
            for (int round = 0; round < 2; ++round) {
                one.stream.replaceStreamData(c.first, filter, QPDFObjectHandle::newNull());
                GOVICCStreamReading a = GOVReadICCStream(one.stream);
                EXPECT_EQ(one.Type(), c.firstType);
                ASSERT_TRUE(a.data);
                EXPECT_TRUE(*a.data == c.firstData);
                other.stream.replaceStreamData(c.second, filter, QPDFObjectHandle::newNull());
                GOVICCStreamReading b = GOVReadICCStream(other.stream);
                EXPECT_EQ(other.Type(), c.secondType);
                EXPECT_TRUE((b.data ? *b.data : std::string()) == c.secondData);
                if (c.secondType != E::kColorNone) EXPECT_NE(a.profile, b.profile);
            }
        }
    }
    GOVICCReadings::Clear();
}

// Equal bytes give the one profile opened first; bytes that differ in one place give their own.
TEST(ICCProfileFromBytes, SharesOnlyBetweenEqualBytes) {
    GOVICCReadings::Clear();
    const std::string cmyk = IccFile("default_cmyk.icc");
    GCICCProfileRef first = GOVICCProfileFromBytes(GBuffer(cmyk));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetICCColorSpace(), E::kColorCMYK);
    EXPECT_EQ(GOVICCProfileFromBytes(GBuffer(cmyk)), first);
    GCICCProfileRef other = GOVICCProfileFromBytes(GBuffer(WithHeaderSpace(cmyk, "RGB ")));
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->GetICCColorSpace(), E::kColorRGB);
    // Bytes of the same size that differ in their last byte only, and a copy of the first ones.
    std::string lastByte = cmyk;
    lastByte.back() = char(lastByte.back() ^ 1);
    GCICCProfileRef last = GOVICCProfileFromBytes(GBuffer(lastByte));
    ASSERT_TRUE(last);
    EXPECT_NE(last, first);
    EXPECT_EQ(GOVICCProfileFromBytes(std::make_shared<const std::string>(cmyk)), first);
    EXPECT_FALSE(GOVICCProfileFromBytes(GBuffer(std::string(200, 'x'))));
    EXPECT_FALSE(GOVICCProfileFromBytes(GBuffer()));
}

// A profile over shared bytes reads as one opened from a copy of them, and its bytes are the
// shared ones (not a copy, nor the engine's own form of the profile).
TEST(ICCProfileOverSharedBytes, ReadsAsTheEngineAndKeepsItsBytes) {
    struct Row {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const std::vector<Row> rows = {{"CMYK", IccFile("default_cmyk.icc"), true},
                                   {"sRGB", SRGBProfileBytes(), true},
                                   {"CutInTheHeader", IccFile("default_cmyk.icc").substr(0, 100), false},
                                   {"NoProfile", std::string(500, '\0'), false},
                                   {"Empty", std::string(), false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto shared = std::make_shared<const std::string>(row.bytes);
        GCICCProfile profile(shared);
        cmsHPROFILE copy = row.bytes.empty() ? nullptr
                                             : cmsOpenProfileFromMem(row.bytes.data(), cmsUInt32Number(row.bytes.size()));
        EXPECT_EQ(profile.IsValid(), copy != nullptr);
        EXPECT_EQ(profile.IsValid(), row.valid);
        if (copy && profile.IsValid()) {
            GCICCProfile engine(copy, GString());
            EXPECT_EQ(profile.GetICCColorSpace(), engine.GetICCColorSpace());
            EXPECT_EQ(profile.GetDescription(), engine.GetDescription());
            ASSERT_TRUE(profile.GetBytes());
            EXPECT_EQ(profile.GetBytes(), shared);
        } else if (copy) {
            cmsCloseProfile(copy);
        }
    }
}

}  // namespace output_intent_reading
