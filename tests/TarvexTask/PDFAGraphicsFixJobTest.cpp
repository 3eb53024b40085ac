// The graphics fixes of the shipped PDF/A fix profiles as a user meets them: ghostscript's
// PDF/A file of the part, copied with one graphics clause broken, goes to the Error output
// under the part's check profile; the part's fix profile routes it OK, what it wrote passes
// the check profile again, and qpdf reads in it the entry the fix was to mend.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "GhostscriptPDFA.h"
#include "GpetDocumentItems.h"
#include "GpetStandardsItems.h"
#include "ItemsJobSupport.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "SRGBProfileBytes.h"
#include "TaskTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
namespace fs = std::filesystem;

fs::path ShippedProfile(int part, const char* kind) {
    return fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" /
           ("PDFA-" + std::to_string(part) + "b-" + kind + ".kfp");
}

QPDFObjectHandle PageOne(QPDF& q) {
    return QPDFPageDocumentHelper(q).getAllPages().at(0).getObjectHandle();
}

// A form XObject with the entries given, drawn on page 1.
void DrawForm(QPDF& q, const std::string& entries) {
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, "0 0 1 rg 0 0 50 50 re f\n");
    form.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << >> " +
                                             entries + " >>"));
    QPDFObjectHandle page = PageOne(q);
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.getKey("/XObject").isDictionary())
        resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    resources.getKey("/XObject").replaceKey("/FmX", form);
    page.addPageContents(QPDFObjectHandle::newStream(&q, "q 1 0 0 1 300 300 cm /FmX Do Q\n"), false);
}

// The content of page 1, its streams joined.
std::string PageText(QPDF& q) {
    Pl_Buffer buffer("page");
    QPDFPageObjectHelper(PageOne(q)).pipeContents(&buffer);
    std::unique_ptr<Buffer> data(buffer.getBuffer());
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The form drawn by DrawForm in a written file.
QPDFObjectHandle DrawnForm(QPDF& q) {
    return PageOne(q).getKey("/Resources").getKey("/XObject").getKey("/FmX");
}

// A second output intent (PDF/X) with the profile stream given (the PDF/A one when null).
void AddPDFXIntent(QPDF& q, bool ownProfile, const std::string& more = "") {
    QPDFObjectHandle intents = q.getRoot().getKey("/OutputIntents");
    QPDFObjectHandle pdfa = intents.getArrayItem(0);
    QPDFObjectHandle pdfx =
        QPDFObjectHandle::parse("<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (sRGB) " + more + " >>");
    QPDFObjectHandle profile = pdfa.getKey("/DestOutputProfile");
    if (ownProfile) {
        // The same bytes in an object of its own: equal data is not the same object.
        profile = QPDFObjectHandle::newStream(&q, profile.getStreamData(qpdf_dl_all));
        profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    }
    pdfx.replaceKey("/DestOutputProfile", profile);
    intents.appendItem(q.makeIndirectObject(pdfx));
}

// Every output intent that has a destination profile has the same profile object.
bool IntentsShareOneProfile(QPDF& q) {
    QPDFObjectHandle shared;
    size_t withProfile = 0;
    for (QPDFObjectHandle intent : q.getRoot().getKey("/OutputIntents").aitems()) {
        QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
        if (profile.isNull()) continue;
        ++withProfile;
        if (!shared.isInitialized()) shared = profile;
        if (!profile.isIndirect() || profile.getObjGen() != shared.getObjGen()) return false;
    }
    return withProfile >= 2;
}

struct GraphicsFix {
    const char* name;
    int part;
    std::function<void(QPDF&)> breakIt;
    std::function<bool(QPDF&)> mended;  // read by qpdf in the file the fix wrote
};

class PDFAGraphicsFixJob : public ::testing::Test {
protected:
    void SetUp() override {
        GpetRegisterDocumentItems();
        GpetRegisterStandardsItems();
    }
    TestFolder folder;
};

TEST_F(PDFAGraphicsFixJob, FixProfilesMendWhatTheCheckProfilesReport) {
    RequireTools("gs", "qpdf");
    const std::string page =
        "%!PS\n/Helvetica findfont 18 scalefont setfont 0 0 1 setrgbcolor 72 500 moveto (Archive) show\n"
        "1 0 0 setrgbcolor 72 300 200 100 rectfill showpage\n";
    std::string good[3];
    for (int part : {1, 2}) {
        const fs::path dir = folder / ("gs" + std::to_string(part));
        fs::create_directories(dir);
        good[part] = MakeGhostscriptPDFA(dir.string(), part, page);
        ASSERT_FALSE(PdfBuilder::ReadFile(good[part]).empty());
    }
    auto noKey = [](const char* key) {
        return [key](QPDF& q) { return DrawnForm(q).isStream() && !DrawnForm(q).getDict().hasKey(key); };
    };
    const std::vector<GraphicsFix> cases = {
        // ISO 19005-1 6.2.2, ISO 19005-2 6.2.3: several output intents share one profile.
        {"pdfx-intent-own-profile-1", 1, [](QPDF& q) { AddPDFXIntent(q, true); }, IntentsShareOneProfile},
        {"pdfx-intent-own-profile-2", 2, [](QPDF& q) { AddPDFXIntent(q, true); }, IntentsShareOneProfile},
        // ISO 19005-2 6.2.3: a PDF/X output intent refers to no profile outside the file.
        {"pdfx-intent-profile-ref-2", 2,
         [](QPDF& q) { AddPDFXIntent(q, false, "/DestOutputProfileRef << /URLs [(http://example.org/p.icc)] >>"); },
         [](QPDF& q) {
             for (QPDFObjectHandle intent : q.getRoot().getKey("/OutputIntents").aitems())
                 if (intent.hasKey("/DestOutputProfileRef")) return false;
             return IntentsShareOneProfile(q);
         }},
        // ISO 19005-1 6.2.5, ISO 19005-2 6.2.9.1: no PostScript in forms.
        {"form-ps-1", 1,
         [](QPDF& q) {
             DrawForm(q, "");
             DrawnForm(q).getDict().replaceKey("/PS", QPDFObjectHandle::newStream(&q, "0 0 moveto\n"));
         },
         noKey("/PS")},
        {"form-ps-2", 2,
         [](QPDF& q) {
             DrawForm(q, "");
             DrawnForm(q).getDict().replaceKey("/PS", QPDFObjectHandle::newStream(&q, "0 0 moveto\n"));
         },
         noKey("/PS")},
        // A form of /Subtype2 /PS is PostScript itself: the page no longer draws it.
        {"form-subtype2-ps-2", 2, [](QPDF& q) { DrawForm(q, "/Subtype2 /PS"); },
         [](QPDF& q) { return PageText(q).find("/FmX Do") == std::string::npos; }},
        // ISO 19005-1 6.4: no transparency group on a page or a form.
        {"page-group-1", 1,
         [](QPDF& q) {
             PageOne(q).replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceRGB >>"));
         },
         [](QPDF& q) { return !PageOne(q).hasKey("/Group"); }},
        {"form-group-1", 1, [](QPDF& q) { DrawForm(q, "/Group << /S /Transparency >>"); }, noKey("/Group")},
    };
    for (const GraphicsFix& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = std::string(c.name) + ".pdf";
        WriteEditedPDFACopy(good[c.part], (folder / input).string(), c.breakIt);
        // The check profile reports the broken copy, the fix profile mends it, and what the fix
        // wrote passes the check profile again.
        Job fixed;
        ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectCheckFixRecheck(folder, input, ShippedProfile(c.part, "check"),
                                                                ShippedProfile(c.part, "fix"), c.name, fixed));
        QPDF written;
        written.processFile(fixed.saved.string().c_str());
        EXPECT_TRUE(c.mended(written));
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
