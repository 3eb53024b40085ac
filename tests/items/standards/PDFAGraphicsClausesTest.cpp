// The graphics, colour, transparency and font clauses of ISO 19005-1 (6.2, 6.3, 6.4) and
// ISO 19005-2 (6.2) judged by the PDF/A item's whole check programme, as the check profiles
// run it: ghostscript's PDF/A file of the part (an sRGB output intent) changed in one point,
// once so that it still conforms and once so that it breaks the clause; the conforming copy
// gives no finding, the breaking one the clause's finding.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GOPDFXSupport.h"
#include "GOVCheckfixStrings.h"
#include "GOVArchiveFontIDs.h"
#include "GOVColorStandardsIDs.h"
#include "GOVExternalContentIDs.h"
#include "GOVFontStandardsIDs.h"
#include "GOVOutputIntentIDs.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVRenderingStandardsIDs.h"
#include "GOVStandardsAuxIDs.h"
#include "GOVStandardsIDs.h"
#include "GOVTransparencyVisitors.h"
#include "ItemStandardsOnFiles.h"
#include "PdfBuilder.h"
#include "SRGBProfileBytes.h"
#include "StandardsItemsTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
using Ids = std::vector<int32_t>;

std::string BuildIcc(const char* leaf) {
    return PdfBuilder::ReadFile(std::string(TARVEX_BINARY_DIR "/dat/Resources/ICC/") + leaf);
}

// A stream of the document with the dictionary entries given as PDF syntax.
QPDFObjectHandle Stream(QPDF& q, const std::string& entries, const std::string& data) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, data);
    QPDFObjectHandle dict = QPDFObjectHandle::parse("<< " + entries + " >>");
    for (const std::string& key : dict.getKeys()) stream.getDict().replaceKey(key, dict.getKey(key));
    return stream;
}
QPDFObjectHandle Object(QPDF& q, const std::string& text) {
    return q.makeIndirectObject(QPDFObjectHandle::parse(text));
}

QPDFObjectHandle CmykProfile(QPDF& q) {
    return Stream(q, "/N 4", BuildIcc("default_cmyk.icc"));
}
QPDFObjectHandle Form(QPDF& q, const std::string& entries, const std::string& content) {
    return Stream(q, "/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + entries, content);
}
QPDFObjectHandle Image(QPDF& q, const std::string& space, const std::string& more = "") {
    const size_t n = space == "/DeviceCMYK" ? 4 : space == "/DeviceGray" ? 1 : 3;
    return Stream(q, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace " + space +
                         " " + more,
                  std::string(n, '\x80'));
}
QPDFObjectHandle Shading(const std::string& space) {
    const std::string c0 = space == "/DeviceCMYK" ? "[0 0 0 0]" : "[0 0 0]";
    const std::string c1 = space == "/DeviceCMYK" ? "[0 1 0 0]" : "[1 0 0]";
    return QPDFObjectHandle::parse("<< /ShadingType 2 /ColorSpace " + space +
                                   " /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 " + c0 +
                                   " /C1 " + c1 + " /N 1 >> >>");
}

// A Type 3 font whose glyph "a" is the procedure, with the resources its glyphs use.
QPDFObjectHandle Type3(QPDF& q, const std::string& glyph, QPDFObjectHandle resources) {
    QPDFObjectHandle font = Object(
        q, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
           "/Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1000] >>");
    QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
    procs.replaceKey("/a", QPDFObjectHandle::newStream(&q, glyph));
    font.replaceKey("/CharProcs", procs);
    if (resources.isDictionary()) font.replaceKey("/Resources", resources);
    return font;
}
const char* const kShowType3 = "q 0 0 1 rg BT /T3 24 Tf 300 600 Td (a) Tj ET Q\n";

// Adds a resource of the kind to page 1 and content that uses it.
void Paint(QPDF& q, const std::string& kind, const std::string& name, QPDFObjectHandle resource,
           const std::string& content) {
    AddPDFAPageContent(q, kind, name, resource, content);
}
// Adds an entry to page 1's colour space resources.
void AddColorSpace(QPDF& q, const std::string& name, QPDFObjectHandle space) {
    QPDFObjectHandle resources = PDFAFirstPage(q).getKey("/Resources");
    if (!resources.getKey("/ColorSpace").isDictionary())
        resources.replaceKey("/ColorSpace", QPDFObjectHandle::newDictionary());
    resources.getKey("/ColorSpace").replaceKey(name, space);
}

// One clause, one conforming and one breaking change, for the parts named.
struct Clause {
    const char* name;
    std::vector<int> parts;
    PDFAEdit conforming;
    PDFAEdit breaking;
    int32_t finding;
};

class PDFAGraphicsClauses : public PDFAFilesTest {
protected:
    void RunClauses(const std::vector<Clause>& clauses) {
        RequireTools("gs", "qpdf");
        for (const Clause& c : clauses)
            for (int part : c.parts) {
                SCOPED_TRACE(std::string(c.name) + ", part " + std::to_string(part));
                const long version = part == 1 ? GOPDFXSupport::kPDFA1b : GOPDFXSupport::kPDFA2b;
                const std::string stem = std::string(c.name) + "-" + std::to_string(part);
                const Ids good = ItemCheck(version, Broken(Good(part), stem + "-good", c.conforming));
                EXPECT_EQ(good, Ids()) << DescribeIds(good);
                const Ids bad = ItemCheck(version, Broken(Good(part), stem + "-bad", c.breaking));
                EXPECT_NE(std::find(bad.begin(), bad.end(), c.finding), bad.end())
                    << c.finding << " not in" << DescribeIds(bad);
            }
    }
};

// Device colour against the output intent (ISO 19005-1 6.2.3.3, ISO 19005-2 6.2.4.3): the
// good files' sRGB output intent allows DeviceRGB and DeviceGray, not DeviceCMYK, wherever it
// is painted, unless a default colour space of the resources that paint it replaces it.
TEST_F(PDFAGraphicsClauses, DeviceColourAgainstTheOutputIntent) {
    const int32_t device = kStrDeviceColorNotOutputIntent;
    auto content = [](const std::string& text) {
        return [text](QPDF& q) { PDFAFirstPage(q).addPageContents(QPDFObjectHandle::newStream(&q, text), false); };
    };
    auto type3 = [](const std::string& glyph, std::function<QPDFObjectHandle(QPDF&)> resources = nullptr) {
        return [glyph, resources](QPDF& q) {
            Paint(q, "/Font", "/T3", Type3(q, glyph, resources ? resources(q) : QPDFObjectHandle()), kShowType3);
        };
    };
    auto glyphForm = [](const std::string& formContent, const std::string& formEntries = "/Resources << >>") {
        return [formContent, formEntries](QPDF& q) {
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
            resources.getKey("/XObject").replaceKey("/G", Form(q, formEntries, formContent));
            return resources;
        };
    };
    auto glyphShadingPattern = [](const std::string& space) {
        return [space](QPDF& q) {
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            QPDFObjectHandle pattern = Object(q, "<< /PatternType 2 >>");
            pattern.replaceKey("/Shading", Shading(space));
            resources.replaceKey("/Pattern", QPDFObjectHandle::parse("<< >>"));
            resources.getKey("/Pattern").replaceKey("/P", pattern);
            return resources;
        };
    };
    const char* const glyphPattern = "1000 0 d0 /Pattern cs /P scn 0 0 1000 1000 re f\n";
    auto defaultCMYK = [](QPDF& q) {
        QPDFObjectHandle icc = QPDFObjectHandle::newArray();
        icc.appendItem(QPDFObjectHandle::newName("/ICCBased"));
        icc.appendItem(CmykProfile(q));
        return icc;
    };
    auto tilingPattern = [defaultCMYK](bool cellDefault) {
        return [defaultCMYK, cellDefault](QPDF& q) {
            QPDFObjectHandle cell = Stream(q, "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                                              "/YStep 10 /Resources << >>",
                                           "0 0 0 1 k 0 0 5 5 re f\n");
            AddColorSpace(q, "/DefaultCMYK", defaultCMYK(q));
            if (cellDefault) {
                QPDFObjectHandle spaces = QPDFObjectHandle::newDictionary();
                spaces.replaceKey("/DefaultCMYK", defaultCMYK(q));
                cell.getDict().getKey("/Resources").replaceKey("/ColorSpace", spaces);
            }
            Paint(q, "/Pattern", "/Tile", cell, "q /Pattern cs /Tile scn 300 300 50 50 re f Q\n");
        };
    };
    RunClauses({
        {"fill", {1, 2}, content("q 0 0 1 rg 300 300 50 50 re f Q\n"), content("q 0 0 0 1 k 300 300 50 50 re f Q\n"),
         device},
        {"gray-fill", {1, 2}, content("q 0.5 g 300 300 50 50 re f Q\n"), content("q 0.5 0 0 0 k 300 300 50 50 re f Q\n"),
         device},
        {"default-cmyk",
         {1, 2},
         [defaultCMYK](QPDF& q) {
             AddColorSpace(q, "/DefaultCMYK", defaultCMYK(q));
             PDFAFirstPage(q).addPageContents(QPDFObjectHandle::newStream(&q, "q 0 0 0 1 k 300 300 50 50 re f Q\n"),
                                              false);
         },
         content("q 0 0 0 1 k 300 300 50 50 re f Q\n"), device},
        {"inline-image", {1, 2}, content("q 10 0 0 10 300 300 cm BI /W 1 /H 1 /BPC 8 /CS /RGB ID \x80\x80\x80 EI Q\n"),
         content("q 10 0 0 10 300 300 cm BI /W 1 /H 1 /BPC 8 /CS /CMYK ID \x80\x80\x80\x80 EI Q\n"), device},
        {"separation-alternate",
         {1, 2},
         [](QPDF& q) {
             AddColorSpace(q, "/Spot", QPDFObjectHandle::parse("[/Separation /Spot /DeviceRGB << /FunctionType 2 "
                                                               "/Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>]"));
             PDFAFirstPage(q).addPageContents(
                 QPDFObjectHandle::newStream(&q, "q /Spot cs 1 sc 300 300 50 50 re f Q\n"), false);
         },
         [](QPDF& q) {
             AddColorSpace(q, "/Spot", QPDFObjectHandle::parse("[/Separation /Spot /DeviceCMYK << /FunctionType 2 "
                                                               "/Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>]"));
             PDFAFirstPage(q).addPageContents(
                 QPDFObjectHandle::newStream(&q, "q /Spot cs 1 sc 300 300 50 50 re f Q\n"), false);
         },
         device},
        {"image",
         {1, 2},
         [](QPDF& q) { Paint(q, "/XObject", "/Im", Image(q, "/DeviceRGB"), "q 10 0 0 10 300 300 cm /Im Do Q\n"); },
         [](QPDF& q) { Paint(q, "/XObject", "/Im", Image(q, "/DeviceCMYK"), "q 10 0 0 10 300 300 cm /Im Do Q\n"); },
         device},
        {"shading",
         {1, 2},
         [](QPDF& q) { Paint(q, "/Shading", "/Sh", Shading("/DeviceRGB"), "q 300 300 50 50 re W n /Sh sh Q\n"); },
         [](QPDF& q) { Paint(q, "/Shading", "/Sh", Shading("/DeviceCMYK"), "q 300 300 50 50 re W n /Sh sh Q\n"); },
         device},
        // A tiling pattern's cell paints with its own resources: a default space of the page
        // does not reach it.
        {"tiling-pattern-cell", {1, 2}, tilingPattern(true), tilingPattern(false), device},
        // Type 3 glyphs that set their own colour (d0), directly or by what they draw.
        {"type3-glyph-colour", {1, 2}, type3("1000 0 d0 1 0 0 rg 0 0 1000 1000 re f\n"),
         type3("1000 0 d0 0 0 0 1 k 0 0 1000 1000 re f\n"), device},
        {"type3-glyph-form", {1, 2}, type3("1000 0 d0 /G Do\n", glyphForm("1 0 0 rg 0 0 50 50 re f\n")),
         type3("1000 0 d0 /G Do\n", glyphForm("0 0 0 1 k 0 0 50 50 re f\n")), device},
        {"type3-glyph-shading-pattern", {1, 2}, type3(glyphPattern, glyphShadingPattern("/DeviceRGB")),
         type3(glyphPattern, glyphShadingPattern("/DeviceCMYK")), device},
        {"type3-glyph-image",
         {1, 2},
         type3("1000 0 d0 /Im Do\n",
               [](QPDF& q) {
                   QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
                   resources.getKey("/XObject").replaceKey("/Im", Image(q, "/DeviceRGB"));
                   return resources;
               }),
         type3("1000 0 d0 /Im Do\n",
               [](QPDF& q) {
                   QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
                   resources.getKey("/XObject").replaceKey("/Im", Image(q, "/DeviceCMYK"));
                   return resources;
               }),
         device},
        // A glyph that takes the text's colour (d1) paints with the text's colour.
        {"type3-uncoloured-glyph", {1, 2}, type3("1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f\n"),
         [](QPDF& q) {
             Paint(q, "/Font", "/T3", Type3(q, "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f\n", QPDFObjectHandle()),
                   "q 0 0 0 1 k BT /T3 24 Tf 300 600 Td (a) Tj ET Q\n");
         },
         device},
    });
}

// Graphic states, images, XObjects, rendering intents, output intents and ICC profiles
// (ISO 19005-1 6.2.2 to 6.2.9 and 6.4, ISO 19005-2 6.2.3 to 6.2.10).
TEST_F(PDFAGraphicsClauses, GraphicStatesImagesXObjectsAndTransparency) {
    // Page 1 paints a rectangle with the graphic state given.
    auto withState = [](const std::string& state) {
        return [state](QPDF& q) {
            Paint(q, "/ExtGState", "/GX", q.makeIndirectObject(QPDFObjectHandle::parse(state)),
                  "q /GX gs 0 0 1 rg 300 300 50 50 re f Q\n");
        };
    };
    auto withImage = [](const std::string& entries) {
        return [entries](QPDF& q) {
            Paint(q, "/XObject", "/Im", Image(q, "/DeviceRGB", entries), "q 10 0 0 10 300 300 cm /Im Do Q\n");
        };
    };
    auto withForm = [](const std::string& entries) {
        return [entries](QPDF& q) {
            Paint(q, "/XObject", "/Fm", Form(q, "/Resources << >> " + entries, "0 0 1 rg 0 0 50 50 re f\n"),
                  "q /Fm Do Q\n");
        };
    };
    auto content = [](const std::string& text) {
        return [text](QPDF& q) { PDFAFirstPage(q).addPageContents(QPDFObjectHandle::newStream(&q, text), false); };
    };
    const std::string function = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
    const std::string halftone1 = "<< /Type /Halftone /HalftoneType 1 /Frequency 60 /Angle 45 /SpotFunction /Round >>";
    RunClauses({
        // ISO 19005-1 6.2.8, ISO 19005-2 6.2.5: transfer functions and halftones.
        {"transfer-function", {1, 2}, withState("<< /TR2 /Default >>"), withState("<< /TR " + function + " >>"), kStrTransferFunction},
        {"transfer-function-2", {1, 2}, withState("<< /LW 2 >>"), withState("<< /TR2 " + function + " >>"), kStrTransferFunction},
        {"halftone-type", {2}, withState("<< /HT " + halftone1 + " >>"),
         withState("<< /HT << /Type /Halftone /HalftoneType 6 /Width 1 /Height 1 >> >>"), kStrHalftoneType},
        {"halftone-name", {2}, withState("<< /HT " + halftone1 + " >>"),
         withState("<< /HT << /Type /Halftone /HalftoneType 1 /Frequency 60 /Angle 45 /SpotFunction /Round "
                   "/HalftoneName (Screen) >> >>"),
         kStrHalftoneName},
        {"halftone-phase", {2}, withState("<< /LW 2 >>"), withState("<< /HTP [1 1] >>"), kStrHalftonePhase},
        // ISO 19005-1 6.2.9, ISO 19005-2 6.2.6: rendering intents.
        {"rendering-intent", {1, 2}, content("q /Perceptual ri 0 0 1 rg 300 300 50 50 re f Q\n"),
         content("q /Vivid ri 0 0 1 rg 300 300 50 50 re f Q\n"), kStrIntentInvalid},
        {"rendering-intent-in-state", {1, 2}, withState("<< /RI /Saturation >>"), withState("<< /RI /Vivid >>"),
         kStrIntentInvalid},
        // ISO 19005-1 6.2.4, ISO 19005-2 6.2.8: images.
        {"image-interpolate", {1, 2}, withImage("/Interpolate false"), withImage("/Interpolate true"), kStrImageInterpolate},
        {"image-alternates",
         {1, 2},
         withImage(""),
         [](QPDF& q) {
             QPDFObjectHandle image = Image(q, "/DeviceRGB");
             QPDFObjectHandle alternate = QPDFObjectHandle::parse("<< /DefaultForPrinting true >>");
             alternate.replaceKey("/Image", Image(q, "/DeviceRGB"));
             image.getDict().replaceKey("/Alternates", QPDFObjectHandle::newArray({alternate}));
             Paint(q, "/XObject", "/Im", image, "q 10 0 0 10 300 300 cm /Im Do Q\n");
         },
         kStrImageAlternates},
        {"image-opi", {1, 2}, withImage(""), withImage("/OPI << /2.0 << /Type /OPI /Version 2.0 /F (a.tif) >> >>"), kStrOPIType},
        // ISO 19005-1 6.2.5 to 6.2.7, ISO 19005-2 6.2.9: XObjects.
        {"form-postscript",
         {1, 2},
         withForm(""),
         [](QPDF& q) {
             QPDFObjectHandle form = Form(q, "/Resources << >>", "0 0 1 rg 0 0 50 50 re f\n");
             form.getDict().replaceKey("/PS", QPDFObjectHandle::newStream(&q, "0 0 moveto\n"));
             Paint(q, "/XObject", "/Fm", form, "q /Fm Do Q\n");
         },
         kStrPostScriptFound},
        {"form-subtype2-postscript", {1, 2}, withForm(""), withForm("/Subtype2 /PS"), kStrPostScriptFound},
        {"reference-xobject", {1, 2}, withForm(""),
         withForm("/Ref << /F (other.pdf) /Page 0 >>"), kStrReferenceXObject},
        {"postscript-xobject",
         {1, 2},
         withForm(""),
         [](QPDF& q) {
             Paint(q, "/XObject", "/PS", Stream(q, "/Type /XObject /Subtype /PS", "0 0 moveto\n"), "q /PS Do Q\n");
         },
         kStrPostScriptFound},
        // ISO 19005-1 6.4: no transparency.
        {"fill-alpha", {1}, withState("<< /ca 1.0 /CA 1.0 >>"), withState("<< /ca 0.5 >>"), kStrTransparency},
        {"stroke-alpha", {1}, withState("<< /CA 1 >>"), withState("<< /CA 0.4 >>"), kStrTransparency},
        {"blend-mode", {1}, withState("<< /BM /Compatible >>"), withState("<< /BM /Multiply >>"), kStrTransparency},
        {"soft-mask", {1}, withState("<< /SMask /None >>"),
         [](QPDF& q) {
             QPDFObjectHandle group = Form(q, "/Group << /S /Transparency /CS /DeviceGray >> /Resources << >>",
                                           "0.5 g 0 0 100 100 re f\n");
             QPDFObjectHandle state = QPDFObjectHandle::parse("<< /SMask << /S /Luminosity >> >>");
             state.getKey("/SMask").replaceKey("/G", group);
             Paint(q, "/ExtGState", "/GX", q.makeIndirectObject(state), "q /GX gs 0 0 1 rg 300 300 50 50 re f Q\n");
         },
         kStrTransparency},
        {"image-soft-mask",
         {1},
         withImage(""),
         [](QPDF& q) {
             QPDFObjectHandle image = Image(q, "/DeviceRGB");
             image.getDict().replaceKey("/SMask", Image(q, "/DeviceGray"));
             Paint(q, "/XObject", "/Im", image, "q 10 0 0 10 300 300 cm /Im Do Q\n");
         },
         kStrTransparency},
        {"form-group", {1}, withForm(""), withForm("/Group << /S /Transparency >>"), kStrPDFA1TransparencyGroup},
        {"page-group",
         {1},
         [](QPDF&) {},
         [](QPDF& q) { PDFAFirstPage(q).replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency >>")); },
         kStrPDFA1TransparencyGroup},
        // ISO 19005-2 6.2.10: the blend modes of ISO 32000-1.
        {"blend-mode-defined", {2}, withState("<< /BM /Multiply >>"), withState("<< /BM /Vivid >>"), kStrBlendMode},
    });
}

// Output intents and ICC-based colour (ISO 19005-1 6.2.2, 6.2.3; ISO 19005-2 6.2.3, 6.2.4.2).
TEST_F(PDFAGraphicsClauses, OutputIntentsAndICCProfiles) {
    // A PDF/X output intent next to the PDF/A one, with the PDF/A profile object or a copy of
    // its bytes in an object of its own, and more entries given.
    auto secondIntent = [](bool sameProfile, const std::string& more = "") {
        return [sameProfile, more](QPDF& q) {
            QPDFObjectHandle intents = q.getRoot().getKey("/OutputIntents");
            QPDFObjectHandle first = intents.getArrayItem(0);
            QPDFObjectHandle second = QPDFObjectHandle::parse(
                "<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (sRGB) " + more + " >>");
            QPDFObjectHandle profile = first.getKey("/DestOutputProfile");
            if (!sameProfile) {
                const std::shared_ptr<Buffer> bytes = profile.getStreamData(qpdf_dl_all);
                profile = Stream(q, "/N 3", std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize()));
            }
            second.replaceKey("/DestOutputProfile", profile);
            intents.appendItem(q.makeIndirectObject(second));
        };
    };
    auto iccFill = [](const std::string& bytes, int n) {
        return [bytes, n](QPDF& q) {
            QPDFObjectHandle icc = QPDFObjectHandle::newArray();
            icc.appendItem(QPDFObjectHandle::newName("/ICCBased"));
            icc.appendItem(Stream(q, "/N " + std::to_string(n), bytes));
            AddColorSpace(q, "/CSI", icc);
            PDFAFirstPage(q).addPageContents(
                QPDFObjectHandle::newStream(&q, n == 4 ? "q /CSI cs 0 0 0 1 sc 300 300 50 50 re f Q\n"
                                                       : "q /CSI cs 0 0 1 sc 300 300 50 50 re f Q\n"),
                false);
        };
    };
    auto overprintedCMYK = [](const std::string& state) {
        return [state](QPDF& q) {
            QPDFObjectHandle icc = QPDFObjectHandle::newArray();
            icc.appendItem(QPDFObjectHandle::newName("/ICCBased"));
            icc.appendItem(CmykProfile(q));
            AddColorSpace(q, "/CSI", icc);
            Paint(q, "/ExtGState", "/GX", q.makeIndirectObject(QPDFObjectHandle::parse(state)),
                  "q /GX gs /CSI cs 0 0 0 1 sc 300 300 50 50 re f Q\n");
        };
    };
    // The colour engine writes version 4 profiles unless asked for version 2.
    const std::string version2 = SRGBVersion2ProfileBytes(), version4 = SRGBProfileBytes();
    ASSERT_EQ(version2.at(8), 2);
    ASSERT_EQ(version4.at(8), 4);
    RunClauses({
        {"output-intents-share-a-profile", {1, 2}, secondIntent(true), secondIntent(false), kStrDestOutputProfileDiffers},
        {"pdfx-intent-profile-ref", {2}, secondIntent(true),
         secondIntent(true, "/DestOutputProfileRef << /URLs [(http://example.org/p.icc)] >>"),
         kStrDestOutputProfileDiffers},
        {"icc-components", {1, 2}, iccFill(version2, 3), iccFill(version2, 4), kStrICCProfileComponents},
        {"icc-version-of-part-1", {1}, iccFill(version2, 3), iccFill(version4, 3), kStrICCProfileVersionTooHigh},
        {"icc-version-of-part-2", {2}, iccFill(version4, 3), iccFill(version4, 4), kStrICCProfileComponents},
        // ISO 19005-2 6.2.4.2: no overprint mode 1 where ICC-based CMYK is painted with
        // overprinting on, whatever the output intent.
        {"overprint-mode-of-icc-cmyk", {2}, overprintedCMYK("<< /OP true /op true /OPM 0 >>"),
         overprintedCMYK("<< /OP true /op true /OPM 1 >>"), kStrOverprintModeFill},
    });
}

// Font dictionaries (ISO 19005-1 6.3.2, ISO 19005-2 6.2.11.2): /Type /Font, a font type PDF
// defines, a /BaseFont name; a simple font other than the standard 14 gives /FirstChar,
// /LastChar and one width per code of that range.
TEST_F(PDFAGraphicsClauses, FontDictionaries) {
    // Changes each simple font of page 1 that has widths.
    auto eachFont = [](std::function<void(QPDFObjectHandle)> change) {
        return [change](QPDF& q) {
            QPDFObjectHandle fonts = PDFAFirstPage(q).getKey("/Resources").getKey("/Font");
            ASSERT_TRUE(fonts.isDictionary());
            for (const std::string& key : fonts.getKeys())
                if (fonts.getKey(key).getKey("/Widths").isArray()) change(fonts.getKey(key));
        };
    };
    RunClauses({
        {"widths-one-per-code", {1, 2}, eachFont([](QPDFObjectHandle) {}),
         eachFont([](QPDFObjectHandle font) { font.getKey("/Widths").appendItem(QPDFObjectHandle::newInteger(0)); }),
         kStrFontWidthsMissing},
        {"last-char", {1, 2}, eachFont([](QPDFObjectHandle) {}),
         eachFont([](QPDFObjectHandle font) { font.removeKey("/LastChar"); }), kStrFontWidthsMissing},
        // The font dictionary's own entries: /Type /Font, a font type, /BaseFont.
        {"font-type", {1, 2}, eachFont([](QPDFObjectHandle font) { font.replaceKey("/Type", QPDFObjectHandle::newName("/Font")); }),
         eachFont([](QPDFObjectHandle font) { font.removeKey("/Type"); }), kStrFontDictionaryForm},
        {"font-subtype", {1, 2}, eachFont([](QPDFObjectHandle) {}),
         eachFont([](QPDFObjectHandle font) { font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type2")); }),
         kStrFontDictionaryForm},
        {"base-font", {1, 2}, eachFont([](QPDFObjectHandle) {}),
         eachFont([](QPDFObjectHandle font) { font.removeKey("/BaseFont"); }), kStrFontDictionaryForm},
    });
}

// Text that is not drawn (rendering mode 3), as OCR layers of scans have it, needs neither an
// embedded program nor the glyphs it shows (ISO 19005-1 6.3.4, 6.3.5; ISO 19005-2 6.2.11.4.1);
// the same text drawn needs both.
TEST_F(PDFAGraphicsClauses, InvisibleTextNeedsNoProgramAndNoGlyphs) {
    // Page 1 shows the text in the mode given, in a font not embedded.
    auto unembedded = [](int mode) {
        return [mode](QPDF& q) {
            Paint(q, "/Font", "/FH",
                  Object(q, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"),
                  "BT /FH 12 Tf " + std::to_string(mode) + " Tr 72 72 Td (Scanned words) Tj ET\n");
        };
    };
    // Page 1 shows a code the embedded subset of the page's font lacks (ghostscript keeps the
    // glyphs of "Hello PDF/A" only), in the mode given.
    auto missingGlyph = [](int mode) {
        return [mode](QPDF& q) {
            QPDFObjectHandle fonts = PDFAFirstPage(q).getKey("/Resources").getKey("/Font");
            ASSERT_TRUE(fonts.isDictionary());
            const std::string name = fonts.getKeys().begin()->substr(1);
            PDFAFirstPage(q).addPageContents(
                QPDFObjectHandle::newStream(&q, "BT /" + name + " 12 Tf " + std::to_string(mode) +
                                                    " Tr 72 72 Td (ZQ) Tj ET\n"),
                false);
        };
    };
    RunClauses({
        {"invisible-text-font-not-embedded", {1, 2}, unembedded(3), unembedded(0), kStrFontNotEmbedded},
        // ISO 19005-2 6.2.11.8 forbids a reference to .notdef in any rendering mode, so
        // invisible text of a missing glyph breaks a PDF/A-2 file all the same.
        {"invisible-text-glyph-missing", {1}, missingGlyph(3), missingGlyph(0), kStrFontMissingCharacters},
        {"invisible-text-notdef", {2}, unembedded(3), missingGlyph(3), kStrInvalidCharacters},
    });
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
