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
#include "PDFXProfileFile.h"
#include "ProcessSupport.h"
#include "StandardsItemsTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
namespace fs = std::filesystem;
using Ids = std::multiset<int32_t>;

// Changes a copy of the file with qpdf's object model.
template <class Edit>
void EditCopy(const fs::path& in, const fs::path& out, Edit edit) {
    QPDF pdf;
    pdf.processFile(in.string().c_str());
    QPDFObjectHandle page = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getObjectHandle();
    edit(pdf, page);
    QPDFWriter writer(pdf, out.string().c_str());
    writer.write();
}

// Adds a content stream to the page, with resources of the given kind and name.
void AddContent(QPDF& pdf, QPDFObjectHandle page, const std::string& kind, const std::string& name,
                QPDFObjectHandle resource, const std::string& content) {
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.getKey(kind).isDictionary()) resources.replaceKey(kind, QPDFObjectHandle::newDictionary());
    resources.getKey(kind).replaceKey(name, resource);
    QPDFPageObjectHelper(page).addPageContents(QPDFObjectHandle::newStream(&pdf, content), false);
}

class PDFXCompliancyOnFiles : public StandardsItemsTest {
protected:
    void SetUp() override {
        // The resources of this build, as a job has them (the default ICC profiles).
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder,
                                        GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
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
    // The checks' findings alone (the fix category's records left out).
    static Ids Checks(const Ids& ids, const Ids& fixes) {
        Ids out;
        for (int32_t id : ids)
            if (!fixes.count(id)) out.insert(id);
        return out;
    }
};

// A fault made in a copy of a PDF/X file.
struct Fault {
    const char* name;
    std::function<void(QPDF&, QPDFObjectHandle)> edit;
};

const Fault kFaults[] = {
    {"RGB image",
     [](QPDF& pdf, QPDFObjectHandle page) {
         QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string(4 * 4 * 3, '\x80'));
         image.replaceDict(QPDFObjectHandle::parse(
             "<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
         AddContent(pdf, page, "/XObject", "/ImRGB", image, "q 50 0 0 50 250 40 cm /ImRGB Do Q\n");
     }},
    {"font not embedded",
     [](QPDF& pdf, QPDFObjectHandle page) {
         QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
         AddContent(pdf, page, "/Font", "/FHelv", font, "BT 0 0 0 1 k /FHelv 12 Tf 40 160 Td (Not embedded) Tj ET\n");
     }},
    {"output intent missing", [](QPDF& pdf, QPDFObjectHandle) { pdf.getRoot().removeKey("/OutputIntents"); }},
    {"trim box missing", [](QPDF&, QPDFObjectHandle page) { page.removeKey("/TrimBox"); }},
    {"transparency",
     [](QPDF& pdf, QPDFObjectHandle page) {
         AddContent(pdf, page, "/ExtGState", "/GSHalf", QPDFObjectHandle::parse("<< /Type /ExtGState /ca 0.5 >>"),
                    "q /GSHalf gs 0 0.5 0.5 0 k 200 150 80 80 re f Q\n");
     }},
};

// PDF/X files as ghostscript writes them pass the check of their version.
TEST_F(PDFXCompliancyOnFiles, GhostscriptPDFXFilesPass) {
    RequireTools("gs", "qpdf");
    for (long version : {0L, 1L}) {
        SCOPED_TRACE(version);
        const fs::path base = Path("base-" + std::to_string(version) + ".pdf");
        ASSERT_TRUE(WriteGhostscriptPDFX(fDir, version, base));
        EXPECT_EQ(Run(version, base), Ids());
        // The same file claiming the other version fails only its version key.
        EXPECT_EQ(Run(1 - version, base), Ids({kStrPDFXVersionKeyWrong}));
    }
}

// Each fault gives the findings of the checks that look for it; the fixes mend the
// repairable ones (the fix items tuned where the default leaves the repair off), and the
// same check then finds nothing; qpdf accepts every file the fixes saved.
TEST_F(PDFXCompliancyOnFiles, EachFaultGivesItsFindingsAndTheFixesMendTheRepairableOnes) {
    RequireTools("gs", "qpdf", "pdffonts", "pdfinfo", "pdfimages");
    const struct Case {
        const char* fault;
        long version;
        Ids findings;
        bool repairable;
        std::function<void(GpetPDFXCompliancy&)> tune;
        // What an outside tool says about the fixed file.
        std::function<void(const fs::path&)> judge;
    } cases[] = {
        {"RGB image",
         0,
         {kStrColorTypeUsed},
         true,
         [](GpetPDFXCompliancy& item) { item.FindFix(8)->SetParameter(30026, GValue(true)); },
         [](const fs::path& fixed) {
             for (const PdfImagesListEntry& image : PdfImagesList(fixed)) EXPECT_EQ(image.color, "cmyk");
         }},
        {"font not embedded",
         0,
         {kStrFontNotEmbedded},
         true,
         nullptr,
         [](const fs::path& fixed) {
             for (const PdfFontsEntry& font : PdfFontsList(fixed)) EXPECT_TRUE(font.embedded) << font.name;
         }},
        {"font not embedded", 1, {kStrFontNotEmbedded}, true, nullptr, nullptr},
        {"output intent missing",
         0,
         {kStrNoOutputIntent},
         true,
         nullptr,
         [](const fs::path& fixed) {
             const std::string json = RunTestCommand("qpdf --json " + ShellQuote(fixed.string())).output;
             EXPECT_NE(json.find("\"/S\": \"/GTS_PDFX\""), std::string::npos);
             // A registered printing condition: PDF/X-1a needs no destination profile.
             EXPECT_NE(json.find("\"/OutputConditionIdentifier\": \"u:CGATS TR 001\""), std::string::npos);
         }},
        {"output intent missing", 1, {kStrNoOutputIntent}, true, nullptr, nullptr},
        {"trim box missing",
         0,
         {kStrPageBoxLayoutBroken},
         true,
         nullptr,
         [](const fs::path& fixed) {
             PdfInfoBox trim;
             EXPECT_TRUE(PdfInfoPageBox(fixed, 1, "TrimBox", trim));
         }},
        {"trim box missing", 1, {kStrPageBoxLayoutBroken}, true, nullptr, nullptr},
        // No default fix removes transparency: it stays, and so does the finding.
        {"transparency", 0, {kStrTransparency}, false, nullptr, nullptr},
        {"transparency", 1, {kStrTransparency}, false, nullptr, nullptr},
    };
    for (long version : {0L, 1L}) {
        const fs::path base = Path("base-" + std::to_string(version) + ".pdf");
        ASSERT_TRUE(WriteGhostscriptPDFX(fDir, version, base));
        for (const Case& c : cases) {
            if (c.version != version) continue;
            SCOPED_TRACE(std::string(c.fault) + ", version " + std::to_string(version));
            const Fault* fault = nullptr;
            for (const Fault& f : kFaults)
                if (std::string(f.name) == c.fault) fault = &f;
            ASSERT_TRUE(fault);
            const fs::path broken = Path("broken.pdf"), fixed = Path("fixed.pdf");
            EditCopy(base, broken, fault->edit);
            EXPECT_EQ(Run(version, broken), c.findings);
            const Ids fixRun = Run(version, broken, fixed, c.tune);
            EXPECT_TRUE(QpdfCheck(fixed));
            const Ids again = Run(version, fixed);
            EXPECT_EQ(again, c.repairable ? Ids() : c.findings);
            if (c.judge) c.judge(fixed);
        }
    }
}

// A PDF/X-3 file from ghostscript made a PDF/X-4 file by the fixes: what it lacks (XMP
// metadata with its identifiers and dates, the version key, the trapped flag in XMP) is
// found, written by the fixes, and the same check then finds nothing.
TEST_F(PDFXCompliancyOnFiles, FixesMakeAPDFX3FileAPDFX4File) {
    RequireTools("gs", "qpdf", "pdfinfo");
    const fs::path base = Path("base-1.pdf");
    ASSERT_TRUE(WriteGhostscriptPDFX(fDir, 1, base));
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
        const fs::path base = Path("base-" + std::to_string(version) + ".pdf");
        ASSERT_TRUE(WriteGhostscriptPDFX(fDir, version, base));
        const fs::path encrypted = Path("encrypted.pdf");
        ASSERT_EQ(RunTestCommand("qpdf --encrypt '' owner 256 -- " + ShellQuote(base.string()) + " " +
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

}  // namespace TARVEX_UNITY_ID
}  // namespace
