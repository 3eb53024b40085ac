// The PDF/X compliance item over real files: PDF/X files that ghostscript writes and copies
// of them broken on purpose (an RGB image, a font not embedded, no output intent, no trim
// box, transparency, encryption). Each fault gives the findings of the checks that look
// for it, beside those of the unbroken file; the fixes mend the repairable ones, so that
// the same check finds no more than on the unbroken file, and qpdf accepts what they saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "../document/DocumentItemRun.h"
#include "GpetDocumentItems.h"
#include "OutsideJudges.h"
#include "PDFXProfileFile.h"
#include "ProcessSupport.h"
#include "StandardsItemsTestSupport.h"

namespace {
namespace fs = std::filesystem;
using Ids = std::multiset<int32_t>;

const char* const kCMYKProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// A page of CMYK art and text in Helvetica (ghostscript embeds a subset of it).
const char* const kPage =
    "%!PS\n<< /PageSize [400 300] >> setpagedevice\n"
    "/Helvetica findfont 24 scalefont setfont\n"
    "0.1 0.2 0.3 0.4 setcmykcolor 40 40 150 100 rectfill\n"
    "0 0 0 1 setcmykcolor 40 200 moveto (PDF/X sample) show\nshowpage\n";

// The PDF/X version marks and the output intent (with ghostscript's default CMYK profile)
// that ghostscript writes into the file with -dPDFX.
std::string PDFXDefinitions(long version) {
    const std::string key = version == 0 ? "PDF/X-1a:2001" : "PDF/X-3:2002";
    std::string marks = "/GTS_PDFXVersion (" + key + ") ";
    if (version == 0) marks += "/GTS_PDFXConformance (PDF/X-1a:2001) ";
    return "[ " + marks +
           "/Title (Sample) /Trapped /False /DOCINFO pdfmark\n"
           "[/_objdef {icc_PDFX} /type /stream /OBJ pdfmark\n"
           "[{icc_PDFX} << /N 4 >> /PUT pdfmark\n"
           "[{icc_PDFX} (" +
           std::string(kCMYKProfile) +
           ") (r) file /PUT pdfmark\n"
           "[/_objdef {OutputIntent_PDFX} /type /dict /OBJ pdfmark\n"
           "[{OutputIntent_PDFX} << /Type /OutputIntent /S /GTS_PDFX /OutputCondition (Commercial printing) "
           "/Info (none) /OutputConditionIdentifier (CGATS TR 001) /RegistryName (http://www.color.org) "
           "/DestOutputProfile {icc_PDFX} >> /PUT pdfmark\n"
           "[{Catalog} << /OutputIntents [ {OutputIntent_PDFX} ] >> /PUT pdfmark\n";
}

bool WriteGhostscriptPDFX(const fs::path& folder, long version, const fs::path& out) {
    const fs::path defs = folder / "pdfx-defs.ps", page = folder / "pdfx-page.ps";
    std::ofstream(defs) << PDFXDefinitions(version);
    std::ofstream(page) << kPage;
    const ProcessResult gs =
        RunProgram("/usr/bin/gs", {"-q", "-dSAFER", "--permit-file-read=" + std::string(kCMYKProfile), "-dPDFX",
                                   "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sColorConversionStrategy=CMYK",
                                   "-sOutputFile=" + out.string(), defs.string(), page.string()});
    return gs.exitCode == 0 && fs::exists(out);
}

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
        StandardsItemsTest::SetUp();
        GpetRegisterDocumentItems();
    }

    // The findings of the item of the version over the file (fix and fixing on when
    // output is given, which is then saved).
    Ids Run(long version, const fs::path& in, const fs::path& out = fs::path()) {
        ItemTestProfile profile;
        const bool fix = !out.empty();
        profile.AddFixingSwitch(fix);
        auto item = MakePDFXItem(version, fix);
        profile.Add(*item);
        const std::vector<int32_t> ids = RunItemProfile(profile, in.string(), out.string());
        return Ids(ids.begin(), ids.end());
    }
};

std::string Show(const Ids& ids) {
    std::string s;
    for (int32_t id : ids) s += std::to_string(id) + " ";
    return s;
}

TEST_F(PDFXCompliancyOnFiles, Explore) {
    RequireTools("gs", "qpdf");
    for (long version : {0L, 1L}) {
        const fs::path base = Path("base-" + std::to_string(version) + ".pdf");
        ASSERT_TRUE(WriteGhostscriptPDFX(fDir, version, base));
        std::cout << "version " << version << " base: " << Show(Run(version, base)) << "\n";
        const fs::path rgb = Path("rgb.pdf");
        EditCopy(base, rgb, [](QPDF& pdf, QPDFObjectHandle page) {
            QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, std::string(4 * 4 * 3, '\x80'));
            image.replaceDict(
                QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 4 /Height 4 "
                                        "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
            AddContent(pdf, page, "/XObject", "/ImRGB", image, "q 50 0 0 50 250 40 cm /ImRGB Do Q\n");
        });
        std::cout << "  rgb: " << Show(Run(version, rgb)) << "\n";
        std::cout << "  rgb fixed: " << Show(Run(version, rgb, Path("rgb-fixed.pdf"))) << "\n";
        std::cout << "  rgb again: " << Show(Run(version, Path("rgb-fixed.pdf"))) << "\n";
    }
}

}  // namespace
