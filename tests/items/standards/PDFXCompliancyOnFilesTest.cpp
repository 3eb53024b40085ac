// The PDF/X compliance item over real files: PDF/X files that ghostscript writes and copies
// of them broken on purpose (an RGB image, a font not embedded, no output intent, no trim
// box, transparency, encryption). Each fault gives the findings of the checks that look
// for it, beside those of the unbroken file; the fixes mend the repairable ones, so that
// the same check finds no more than on the unbroken file, and qpdf accepts what they saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "../document/DocumentItemRun.h"
#include "GOVCheckfixStrings.h"
#include "GOVDocumentLevelIDs.h"
#include "GOVStandardsAuxIDs.h"
#include "GOVOutputIntentIDs.h"
#include "GOVTransparencyVisitors.h"
#include "GFileSystemBase.h"
#include "GpetDocumentItems.h"
#include "OutsideJudges.h"
#include "GhostscriptPDFX.h"
#include "CrossReferenceStreamFile.h"
#include "GOPDFXSupport.h"
#include "PdfBuilder.h"
#include "PDFXProfileFile.h"
#include "ProcessSupport.h"
#include "SRGBProfileBytes.h"
#include "ItemStandardsOnFiles.h"
#include "StandardsItemsTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
namespace fs = std::filesystem;
using Ids = std::multiset<int32_t>;

class PDFXCompliancyOnFiles : public StandardsItemsTest {
protected:
    void SetUp() override {
        UseBuildResources();
        StandardsItemsTest::SetUp();
        GpetRegisterDocumentItems();
        GpetRegisterPDFXCompliancy();  // other tests of this program put stand-ins under its type
    }

    // The findings of the item of the version over the file (fix and fixing on when
    // output is given, which is then saved).
    // The findings of the check (informs of the general item left out).
    Ids Run(long version, const fs::path& in, const fs::path& out = fs::path(),
            const std::function<void(GpetPDFXCompliancy&)>& tune = nullptr) {
        ItemTestProfile profile;
        const bool fix = !out.empty();
        profile.AddFixingSwitch(fix);
        auto item = MakePDFXItem(version, fix);
        if (tune) tune(*item);
        profile.Add(*item);
        Ids found;
        for (int32_t id : RunItemProfile(profile, in.string(), out.string()))
            if (id / 100000 != 11) found.insert(id);  // the general item's inventories
        return found;
    }
    // Ghostscript's PDF/X file of the version, as "base-<version>.pdf" (empty when ghostscript
    // failed).
    fs::path Base(long version) {
        const fs::path base = Path("base-" + std::to_string(version) + ".pdf");
        return WriteGhostscriptPDFX(fDir, version, base) ? base : fs::path();
    }
    // The checks' findings alone (the fix category's records left out).
    static Ids Checks(const Ids& ids, const Ids& fixes) {
        Ids out;
        for (int32_t id : ids)
            if (!fixes.count(id)) out.insert(id);
        return out;
    }
};

// PDF/X files as ghostscript writes them pass the check of their version.
TEST_F(PDFXCompliancyOnFiles, GhostscriptPDFXFilesPass) {
    RequireTools("gs", "qpdf");
    for (long version : {0L, 1L}) {
        SCOPED_TRACE(version);
        const fs::path base = Base(version);
        ASSERT_FALSE(base.empty());
        EXPECT_EQ(Run(version, base), Ids());
        // The same file claiming the other version fails only its version key.
        EXPECT_EQ(Run(1 - version, base), Ids({kStrPDFXVersionKeyWrong}));
    }
}

// Annotations in the printed area, by their type: a TrapNet annotation is allowed anywhere;
// under the 2003 versions and PDF/X-4 (which know PrinterMark annotations) a PrinterMark
// annotation only outside the TrimBox, and every other annotation outside the printing area
// (the TrimBox less an eighth of an inch); PDF/X-1a:2001 and PDF/X-3:2002 judge a
// PrinterMark annotation as any other.
TEST_F(PDFXCompliancyOnFiles, AnnotationsInThePrintedAreaByTheirType) {
    const struct Case {
        const char* name;
        const char* subtype;
        const char* rect;
        size_t v0, v2, v4;  // findings of PDF/X-1a:2001, PDF/X-1a:2003 and PDF/X-4
    } cases[] = {
        {"trapnet-inside", "TrapNet", "[50 50 100 100]", 0, 0, 0},
        {"printermark-inside", "PrinterMark", "[50 50 100 100]", 1, 1, 1},
        {"printermark-inside-trim-margin", "PrinterMark", "[172 100 178 110]", 0, 1, 1},
        {"printermark-outside-trim", "PrinterMark", "[182 100 190 110]", 0, 0, 0},
        {"square-inside", "Square", "[50 50 100 100]", 1, 1, 1},
        {"square-inside-trim-margin", "Square", "[172 100 178 110]", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        const int annot =
            pdf.AddObject(std::string("<< /Type /Annot /Subtype /") + c.subtype + " /F 4 /Rect " + c.rect + " >>");
        pdf.AddPage("/MediaBox [0 0 200 200] /BleedBox [10 10 190 190] /TrimBox [20 20 180 180] /Annots [ " +
                        std::to_string(annot) + " 0 R ]",
                    "0 0 0 1 k 30 30 10 10 re f");
        const std::string in = Path(std::string(c.name) + ".pdf");
        ASSERT_TRUE(pdf.WriteTo(in));
        for (const auto& [version, expected] : {std::pair<long, size_t>{0, c.v0}, {2, c.v2}, {4, c.v4}}) {
            const Ids found = Run(version, in);
            EXPECT_EQ(found.count(kStrAnnotationInArea), expected) << "version " << version << DescribeIds(found);
        }
    }
}

// Each fault gives the findings of the checks that look for it; the fixes mend the
// repairable ones (the fix items tuned where the default leaves the repair off), and the
// same check then finds nothing; qpdf accepts every file the fixes saved.
TEST_F(PDFXCompliancyOnFiles, EachFaultGivesItsFindingsAndTheFixesMendTheRepairableOnes) {
    RequireTools("gs", "qpdf", "pdffonts", "pdfinfo", "pdfimages");
    const struct Case {
        const char* fault;
        std::vector<long> versions;
        Ids findings;
        bool repairable;
        std::function<void(GpetPDFXCompliancy&)> tune;
        // What an outside tool says about the fixed file of the first version.
        std::function<void(const fs::path&)> judge;
    } cases[] = {
        {"RGB image",
         {0},
         {kStrColorTypeUsed},
         true,
         [](GpetPDFXCompliancy& item) { item.FindFix(8)->SetParameter(30026, GValue(true)); },
         [](const fs::path& fixed) {
             for (const PdfImagesListEntry& image : PdfImagesList(fixed)) EXPECT_EQ(image.color, "cmyk");
         }},
        {"font not embedded",
         {0, 1},
         {kStrFontNotEmbedded},
         true,
         nullptr,
         [](const fs::path& fixed) {
             for (const PdfFontsEntry& font : PdfFontsList(fixed)) EXPECT_TRUE(font.embedded) << font.name;
         }},
        {"output intent missing",
         {0, 1},
         {kStrNoOutputIntent},
         true,
         nullptr,
         [](const fs::path& fixed) {
             const std::string json = RunTestCommand("qpdf --json " + ShellQuote(fixed.string())).output;
             EXPECT_NE(json.find("\"/S\": \"/GTS_PDFX\""), std::string::npos);
             // A registered printing condition: PDF/X-1a needs no destination profile.
             EXPECT_NE(json.find("\"/OutputConditionIdentifier\": \"u:CGATS TR 001\""), std::string::npos);
         }},
        {"trim box missing",
         {0, 1},
         {kStrPageBoxLayoutBroken},
         true,
         nullptr,
         [](const fs::path& fixed) {
             PdfInfoBox trim;
             EXPECT_TRUE(PdfInfoPageBox(fixed, 1, "TrimBox", trim));
         }},
        // No default fix removes transparency: it stays, and so does the finding.
        {"transparency", {0, 1}, {kStrTransparency}, false, nullptr, nullptr},
    };
    for (long version : {0L, 1L}) {
        const fs::path base = Base(version);
        ASSERT_FALSE(base.empty());
        for (const Case& c : cases) {
            if (std::find(c.versions.begin(), c.versions.end(), version) == c.versions.end()) continue;
            SCOPED_TRACE(std::string(c.fault) + ", version " + std::to_string(version));
            const fs::path broken = Path("broken.pdf"), fixed = Path("fixed.pdf");
            WritePDFXFaultCopy(c.fault, base, broken);
            EXPECT_EQ(Run(version, broken), c.findings);
            const Ids fixRun = Run(version, broken, fixed, c.tune);
            EXPECT_TRUE(QpdfCheck(fixed));
            const Ids again = Run(version, fixed);
            EXPECT_EQ(again, c.repairable ? Ids() : c.findings);
            if (c.judge && version == c.versions.front()) c.judge(fixed);
        }
    }
}

// A PDF/X-3 file from ghostscript made a PDF/X-4 file by the fixes: what it lacks (XMP
// metadata with its identifiers and dates, the version key, the trapped flag in XMP) is
// found, written by the fixes, and the same check then finds nothing.
TEST_F(PDFXCompliancyOnFiles, FixesMakeAPDFX3FileAPDFX4File) {
    RequireTools("gs", "qpdf", "pdfinfo");
    const fs::path base = Base(1);
    ASSERT_FALSE(base.empty());
    const Ids before = Run(4, base);
    std::string all;
    for (int32_t id : before) all += std::to_string(id) + " ";
    EXPECT_TRUE(before.count(kStrPDFXVersionKeyWrong)) << all;
    const fs::path fixed = Path("x4.pdf");
    Run(4, base, fixed);
    EXPECT_TRUE(QpdfCheck(fixed));
    std::string left;
    for (int32_t id : Run(4, fixed)) left += std::to_string(id) + " ";
    EXPECT_EQ(left, "");
    EXPECT_EQ(PdfInfoValue(fixed, "GTS_PDFXVersion", "-custom"), "PDF/X-4");
    // The XMP packet, as poppler reads it, carries the version and the dates.
    const std::string xmp = RunTestCommand("pdfinfo -meta " + ShellQuote(fixed.string())).output;
    for (const char* property : {"GTS_PDFXVersion", "xmp:CreateDate", "xmp:ModifyDate", "xmp:MetadataDate"})
        EXPECT_NE(xmp.find(property), std::string::npos) << property << "\n" << xmp;
}

// An encrypted file: the encryption is found (and, for PDF/X-1a:2001, the PDF version that
// its encryption needs); no fix removes it.
TEST_F(PDFXCompliancyOnFiles, EncryptedFilesAreReported) {
    RequireTools("gs", "qpdf");
    for (long version : {0L, 1L}) {
        SCOPED_TRACE(version);
        // Ghostscript's file of the version (qpdf fails where ghostscript wrote none).
        const fs::path encrypted = Path("encrypted.pdf");
        ASSERT_EQ(RunTestCommand("qpdf --encrypt '' owner 256 -- " + ShellQuote(Base(version).string()) + " " +
                                 ShellQuote(encrypted.string()))
                      .exitCode,
                  0);
        const Ids expected = version == 0 ? Ids({kStrDocEncryption, kStrPDFVersionFails}) : Ids({kStrDocEncryption});
        EXPECT_EQ(Run(version, encrypted), expected);
        const fs::path fixed = Path("encrypted-fixed.pdf");
        Run(version, encrypted, fixed);
        EXPECT_TRUE(QpdfCheck(fixed));
        EXPECT_EQ(Run(version, fixed), expected);
    }
}

// A one-page file of the builder with one more object.
std::string OnePageWith(const std::string& body) {
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 200 200]", "0 0 1 rg 10 10 50 50 re f");
    b.SetCatalogEntries("/Extra " + std::to_string(b.AddObject(body)) + " 0 R");
    return b.Build();
}

// The damaged property of the PDF/X check follows what the file holds, not whether the PDF
// library remarked on it: a cross-reference stream outside its own /Index and stream data
// ending in a CR before LF endstream are sound; a wrong offset or a wrong /Length are damage.
TEST_F(PDFXCompliancyOnFiles, DamageIsJudgedOnWhatTheFileHolds) {
    PdfBuilder plain;
    plain.AddPage("/MediaBox [0 0 200 200]", "0 0 1 rg 10 10 50 50 re f");
    const struct {
        const char* name;
        std::string bytes;
        bool damaged;
    } cases[] = {
        {"xrefstm not in its own Index", WithCrossReferenceStream(plain.Build(), false, false), false},
        {"xrefstm with a wrong offset", WithCrossReferenceStream(plain.Build(), false, true), true},
        {"data ending in CR before LF endstream", OnePageWith("<< /Length 5 >>\nstream\nabcd\r\nendstream"), false},
        {"wrong stream length", OnePageWith("<< /Length 5 >>\nstream\nabcdefgh\nendstream"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path in = Path("damage.pdf");
        ASSERT_TRUE(PdfBuilder::WriteFile(in.string(), c.bytes));
        for (long version : {GOPDFXSupport::kPDFX3_2003, GOPDFXSupport::kPDFX4}) {
            const Ids found = Run(version, in);
            EXPECT_EQ(found.count(kStrDocumentFlag), c.damaged ? 1u : 0u) << "version " << version;
        }
    }
}


// The findings one file has that its twin has not (each as often as it has it more).
Ids Extra(const Ids& file, const Ids& twin) {
    Ids out;
    std::set_difference(file.begin(), file.end(), twin.begin(), twin.end(), std::inserter(out, out.end()));
    return out;
}

// An image whose /ColorSpace is an ICC profile stream itself (not [/ICCBased stream]) is
// judged as the ICC-based space it is: under PDF/X-1a it gives the findings the array form
// gives, beside a CMYK image that gives none.
TEST_F(PDFXCompliancyOnFiles, AnImageWithAnICCStreamForItsSpaceIsJudgedAsICCBased) {
    const std::string icc = SRGBProfileBytes();
    const struct {
        const char* name;
        const char* space;  // "stream": the profile stream itself; "array": [/ICCBased stream]
    } cases[] = {{"cmyk", "cmyk"}, {"iccbased-array", "array"}, {"icc-stream", "stream"}};
    std::map<std::string, Ids> found;
    for (const auto& c : cases) {
        PdfBuilder pdf;
        const int profile = pdf.AddStream("/N 3 /Alternate /DeviceRGB", icc);
        const std::string reference = std::to_string(profile) + " 0 R";
        const std::string space = std::string(c.space) == "cmyk"    ? "/DeviceCMYK"
                                  : std::string(c.space) == "array" ? "[/ICCBased " + reference + "]"
                                                                    : reference;
        const bool cmyk = std::string(c.space) == "cmyk";
        const int image = pdf.AddStream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                        "/ColorSpace " + space,
                                        cmyk ? std::string("\x00\xff\x00\x00\xff\x00\x00\x00", 8)
                                             : std::string("\xff\x00\x00\x00\x00\xff", 6));
        pdf.AddPage("/MediaBox [0 0 200 200] /TrimBox [0 0 200 200] /Resources << /XObject << /Im1 " +
                        std::to_string(image) + " 0 R >> >>",
                    "q 100 0 0 50 50 50 cm /Im1 Do Q");
        const std::string in = Path(std::string(c.name) + ".pdf");
        ASSERT_TRUE(pdf.WriteTo(in));
        found[c.name] = Run(0, in);
    }
    const Ids array = Extra(found["iccbased-array"], found["cmyk"]);
    EXPECT_FALSE(array.empty()) << DescribeIds(found["iccbased-array"]);
    EXPECT_EQ(Extra(found["icc-stream"], found["cmyk"]), array) << DescribeIds(found["icc-stream"]);
}

// RGB in an annotation's appearance counts where the annotation prints, once: not in hidden
// or non-printing annotations (they never reach the press), and a printing annotation's RGB
// is one finding, as it is on the page, also when the annotation has appearance states (only
// the one of its state prints) and when it lies in the trim box (which the annotation checks
// report besides). An annotation kept off the screen (NoView) still prints. Each file is
// judged against its twin with a CMYK appearance.
TEST_F(PDFXCompliancyOnFiles, RGBInAnnotationAppearancesCountsOnceAndOnlyWherePrinted) {
    const struct {
        const char* name;
        int flags;         // the annotation's /F
        bool states;       // /AP /N of two states, /AS naming one
        bool inTrimBox;    // the annotation's rectangle in the trim box
        size_t rgbExtra;   // findings beside the CMYK twin's
    } cases[] = {
        {"printing", 4, false, false, 1},
        {"hidden", 4 | 2, false, false, 0},
        {"not-printing", 0, false, false, 0},
        {"no-view-printing", 4 | 32, false, false, 1},
        {"printing-states", 4, true, false, 1},
        {"hidden-states", 4 | 2, true, false, 0},
        {"printing-in-trim-box", 4, false, true, 1},
        {"hidden-in-trim-box", 4 | 2, false, true, 0},
        {"not-printing-in-trim-box", 0, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<bool, Ids> found;
        for (bool rgb : {false, true}) {
            PdfBuilder pdf;
            const std::string paint = rgb ? "1 0 0 rg 0 0 40 20 re f" : "0 1 1 0 k 0 0 40 20 re f";
            const int on = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 40 20]", paint);
            const int off = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 40 20]", paint);
            const std::string appearance =
                c.states ? "/AS /On /AP << /N << /On " + std::to_string(on) + " 0 R /Off " + std::to_string(off) +
                               " 0 R >> >>"
                         : "/AP << /N " + std::to_string(on) + " 0 R >>";
            const int annot = pdf.AddObject("<< /Type /Annot /Subtype /Square /F " + std::to_string(c.flags) +
                                            " /Rect " + (c.inTrimBox ? "[50 50 90 70] " : "[250 250 290 270] ") +
                                            appearance + " >>");
            pdf.AddPage("/MediaBox [0 0 300 300] /TrimBox [10 10 200 200] /Annots [" + std::to_string(annot) +
                            " 0 R]",
                        "0 0 0 1 k 30 30 10 10 re f");
            const std::string in = Path(std::string(c.name) + (rgb ? "-rgb" : "-cmyk") + ".pdf");
            ASSERT_TRUE(pdf.WriteTo(in));
            found[rgb] = Run(0, in);
        }
        const Ids extra = Extra(found[true], found[false]);
        EXPECT_EQ(extra.size(), c.rgbExtra) << DescribeIds(found[true]) << " beside" << DescribeIds(found[false]);
        if (c.rgbExtra) EXPECT_EQ(extra, Ids{kStrColorTypeUsed}) << DescribeIds(extra);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
