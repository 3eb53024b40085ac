// The PDF/A item's check and fix programmes over real files: ghostscript's PDF/A-1b and
// PDF/A-2b files pass; copies of them broken in one point each give that point's finding; the
// fix turns the repairable ones into files that pass the same check, pass qpdf and render
// like the original.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "GFResourceFolders.h"
#include "GFileSystemBase.h"
#include "GOPDFXSupport.h"
#include "GOVCheckPS.h"
#include "GOVDocEncryption.h"
#include "GOVFileStructureVisitors.h"
#include "GOVFontVisitors.h"
#include "GOVMetadataVisitors.h"
#include "GOVOtherObjectVisitors.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVTransparencyVisitors.h"
#include "GOVXMPSchemaVisitors.h"
#include "GpetPDFACompliancy.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "GhostscriptPDFA.h"
#include "StandardsItemsTestSupport.h"
#include "FilterData.h"

namespace {
namespace TARVEX_UNITY_ID {
using Ids = std::vector<int32_t>;
using A = GpetPDFACompliancy;

// A page of text in a standard font and coloured shapes, as PostScript for ghostscript.
const char* const kPostScript =
    "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Hello PDF/A) show\n"
    "0 0 1 setrgbcolor 72 72 200 100 rectfill 1 0 0 setrgbcolor 300 300 100 100 rectfill showpage\n";

class PDFAOnFiles : public StandardsItemsTest {
protected:
    void SetUp() override {
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder,
                                        GPathName(TARVEX_BINARY_DIR "/dat/Resources"));
        StandardsItemsTest::SetUp();
        if (!std::getenv("QX_PROG_ZELKOR_V161"))
            GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    }

    // Ghostscript's PDF/A file of the part (1 or 2) with an sRGB output intent written by a
    // definition file of the test's own.
    std::string Ghostscript(int part) {
        const std::string pdf = MakeGhostscriptPDFA(fDir.string(), part, kPostScript);
        EXPECT_FALSE(PdfBuilder::ReadFile(pdf).empty());
        return pdf;
    }

    // A copy of the file changed by the edit (through qpdf's library), written uncompressed
    // where the edit asks.
    std::string Broken(const std::string& good, const std::string& name, const std::function<void(QPDF&)>& edit) {
        const std::string out = Path(name + ".pdf");
        WriteEditedPDFACopy(good, out, edit);
        return out;
    }

    // The findings of the item's check programme over the file.
    Ids Check(long version, const std::string& path) {
        A item;
        item.SetDefaults();
        item.SetParameter(A::kVersion, GValue(version));
        GpetVisitorList list;
        item.CreateCheckVisitors(nullptr, list);
        return RunList(list, path);
    }

    // The findings of one check alone over the file.
    Ids Alone(GOVisitorBase* check, const std::string& path) {
        GpetVisitorList list;
        VisitorListAppend(list, check);
        return RunList(list, path);
    }

    // Runs the fix programme (with the default fix items and the extra kinds) and the final
    // version-key change over the file.
    void Fix(long version, const std::string& in, const std::string& out, const std::vector<long>& extra = {}) {
        A item;
        item.SetDefaults();
        item.SetParameter(A::kVersion, GValue(version));
        item.SetParameter(A::kFixOn, GValue(true));
        for (long kind : extra) item.AddFix(kind);
        GpetVisitorList list;
        item.CreateFixVisitors(nullptr, true, list);
        item.CreateFinalFixVisitors(nullptr, true, list);
        RunList(list, in, out);
    }
};

std::string Describe(const Ids& ids) {
    std::string text;
    for (int32_t id : ids) text += " " + std::to_string(id);
    return text.empty() ? " (none)" : text;
}

// The share of pixels of two gray renders of page 1 that differ by more than a quarter.
double RenderDifference(const std::string& a, const std::string& b, const std::string& stem) {
    auto render = [&](const std::string& pdf, const std::string& out) {
        RunTestCommand("pdftoppm -r 36 -gray -f 1 -l 1 -singlefile " + ShellQuote(pdf) + " " + ShellQuote(out) +
                       " >/dev/null 2>&1");
        return PdfBuilder::ReadFile(out + ".pgm");
    };
    const std::string ra = render(a, stem + "-a"), rb = render(b, stem + "-b");
    if (ra.empty() || ra.size() != rb.size()) return 1.0;
    size_t differ = 0;
    for (size_t i = 0; i < ra.size(); ++i)
        if (std::abs(int(uint8_t(ra[i])) - int(uint8_t(rb[i]))) > 64) ++differ;
    return double(differ) / double(ra.size());
}

TEST_F(PDFAOnFiles, GhostscriptFilesPass) {
    RequireTools("gs", "qpdf");
    const struct {
        int part;
        long version;
    } cases[] = {{1, GOPDFXSupport::kPDFA1b}, {2, GOPDFXSupport::kPDFA2b}};
    for (const auto& c : cases) {
        SCOPED_TRACE("part " + std::to_string(c.part));
        const std::string pdf = Ghostscript(c.part);
        // Ghostscript declares the media-management schema with its older prefix "xapMM":
        // PDF/A-2 allows any prefix for a predefined schema's namespace (PDF/X-4 would not).
        EXPECT_EQ(Check(c.version, pdf), Ids());
        if (c.version == GOPDFXSupport::kPDFA2b) {
            EXPECT_FALSE(Alone(new GOVCheckPDFX4XMPPrefixes, pdf).empty());
        }
    }
}

// One fault per copy of a good file: the programme finds that fault.
TEST_F(PDFAOnFiles, BrokenCopiesGiveTheirFindings) {
    RequireTools("gs", "qpdf");
    const std::string good1 = Ghostscript(1), good2 = Ghostscript(2);
    struct Case {
        const char* name;
        long version;
        std::function<void(QPDF&)> edit;
        std::function<GOVisitorBase*()> named;
    };
    const std::vector<Case> cases = {
        {"NoMetadata", GOPDFXSupport::kPDFA2b, [](QPDF& q) { q.getRoot().removeKey("/Metadata"); },
         [] { return new GOVCheckMetadataPresent; }},
        {"NoOutputIntent", GOPDFXSupport::kPDFA2b, [](QPDF& q) { q.getRoot().removeKey("/OutputIntents"); },
         [] { return new GOVCheckPDFXOutputIntent(GOPDFXSupport::kPDFAPart2Rules); }},
        {"JavaScript", GOPDFXSupport::kPDFA2b,
         [](QPDF& q) {
             q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /JavaScript /JS (app.alert(1)) >>"));
         },
         [] { return new GOVCheckJavascript; }},
        {"LaunchAction", GOPDFXSupport::kPDFA1b,
         [](QPDF& q) { q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /Launch /F (a) >>")); },
         [] {
             GTable<GOActionTypes::Type> allowed;
             for (long t : {12, 1, 2, 4, 5, 8, 9, 14, 15, 16, 17}) allowed.Add(GOActionTypes::Type(t));
             return new GOVCheckActions(allowed);
         }},
        {"TransparencyInPDFA1", GOPDFXSupport::kPDFA1b,
         [](QPDF& q) {
             QPDFObjectHandle page = QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle();
             QPDFObjectHandle resources = page.getKey("/Resources");
             if (!resources.getKey("/ExtGState").isDictionary())
                 resources.replaceKey("/ExtGState", QPDFObjectHandle::newDictionary());
             resources.getKey("/ExtGState").replaceKey("/GSA", QPDFObjectHandle::parse("<< /ca 0.5 /CA 0.5 >>"));
             page.addPageContents(QPDFObjectHandle::newStream(&q, "q /GSA gs 1 0 0 rg 400 600 50 50 re f Q\n"), false);
         },
         [] { return new GOVCheckTransparency(false, false, false); }},
        {"Encrypted", GOPDFXSupport::kPDFA2b, nullptr, [] { return new GOVCheckDocEncryption(0, GBuffer(), true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& good = c.version == GOPDFXSupport::kPDFA1b ? good1 : good2;
        std::string broken;
        if (c.edit) {
            broken = Broken(good, c.name, c.edit);
        } else {
            broken = Path(std::string(c.name) + ".pdf");
            RunTestCommand("qpdf --encrypt '' owner 128 --use-aes=y -- " + ShellQuote(good) + " " + ShellQuote(broken));
        }
        const Ids found = Check(c.version, broken);
        EXPECT_FALSE(found.empty());
        const Ids named = Alone(c.named(), broken);
        EXPECT_FALSE(named.empty());
        // The finding of the named check is among the programme's (others may follow from
        // the same fault, as the version key of a file that lost its metadata).
        for (int32_t id : named)
            EXPECT_NE(std::find(found.begin(), found.end(), id), found.end()) << id << " in" << Describe(found);
    }
}

// Repairable faults: after the fix the same check finds nothing, qpdf accepts the file and
// page 1 renders as before.
TEST_F(PDFAOnFiles, FixMakesRepairableFilesPass) {
    RequireTools("gs", "qpdf", "pdftoppm");
    const std::string good1 = Ghostscript(1), good2 = Ghostscript(2);
    struct Case {
        const char* name;
        long version;
        std::function<void(QPDF&)> edit;
        std::vector<long> extraFixes = {};
    };
    auto addContent = [](QPDF& q, const std::string& resourceKind, const std::string& name, QPDFObjectHandle resource,
                         QPDFObjectHandle stream) {
        QPDFObjectHandle page = QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle();
        QPDFObjectHandle resources = page.getKey("/Resources");
        if (!resourceKind.empty()) {
            if (!resources.getKey(resourceKind).isDictionary())
                resources.replaceKey(resourceKind, QPDFObjectHandle::newDictionary());
            resources.getKey(resourceKind).replaceKey(name, resource);
        }
        page.addPageContents(stream, false);
    };
    const std::vector<Case> cases = {
        {"FixFontNotEmbedded", GOPDFXSupport::kPDFA2b,
         [&](QPDF& q) {
             addContent(q, "/Font", "/FH",
                        q.makeIndirectObject(QPDFObjectHandle::parse(
                            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")),
                        QPDFObjectHandle::newStream(&q, "BT /FH 18 Tf 0 g 72 500 Td (Not embedded) Tj ET\n"));
         }},
        {"FixTransparencyInPDFA1",
         GOPDFXSupport::kPDFA1b,
         [&](QPDF& q) {
             addContent(q, "/ExtGState", "/GSA", QPDFObjectHandle::parse("<< /ca 0.5 /CA 0.5 >>"),
                        QPDFObjectHandle::newStream(&q, "q /GSA gs 1 0 0 rg 400 600 50 50 re f Q\n"));
         },
         {9}},
        {"FixLZW", GOPDFXSupport::kPDFA2b,
         [&](QPDF& q) {
             QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q);
             stream.replaceStreamData(Lzw("q 0 0 1 rg 300 500 40 40 re f Q\n"), QPDFObjectHandle::newName("/LZWDecode"),
                                      QPDFObjectHandle::newNull());
             addContent(q, "", "", QPDFObjectHandle(), stream);
         }},
        {"FixNoMetadata", GOPDFXSupport::kPDFA2b, [](QPDF& q) { q.getRoot().removeKey("/Metadata"); }},
        {"FixNoOutputIntent", GOPDFXSupport::kPDFA2b, [](QPDF& q) { q.getRoot().removeKey("/OutputIntents"); }},
        {"FixJavaScript", GOPDFXSupport::kPDFA2b,
         [](QPDF& q) {
             q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /JavaScript /JS (app.alert(1)) >>"));
         }},
        {"FixLaunch", GOPDFXSupport::kPDFA1b,
         [](QPDF& q) { q.getRoot().replaceKey("/OpenAction", QPDFObjectHandle::parse("<< /S /Launch /F (a) >>")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& good = c.version == GOPDFXSupport::kPDFA1b ? good1 : good2;
        const std::string broken = Broken(good, c.name, c.edit);
        ASSERT_FALSE(Check(c.version, broken).empty());
        const std::string fixed = Path(std::string(c.name) + "-fixed.pdf");
        Fix(c.version, broken, fixed, c.extraFixes);
        EXPECT_TRUE(QpdfCheck(fixed));
        // At least as clean as the good file.
        const Ids after = Check(c.version, fixed), before = Check(c.version, good);
        for (int32_t id : after)
            EXPECT_NE(std::find(before.begin(), before.end(), id), before.end()) << id << " after the fix";
        EXPECT_LT(RenderDifference(broken, fixed, Path(c.name)), 0.01);
        // What the outside tools see of the repaired point.
        const std::string name = c.name;
        if (name == "FixFontNotEmbedded") {
            const auto fonts = PdfFontsList(fixed);
            EXPECT_EQ(fonts.size(), 2u);
            for (const PdfFontsEntry& font : fonts) EXPECT_TRUE(font.embedded) << font.name;
        }
        if (name == "FixLZW") {
            EXPECT_EQ(
                RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(fixed) + " - | grep -c LZW").output,
                "0\n");
        }
        if (name == "FixTransparencyInPDFA1") {
            EXPECT_EQ(PdfBuilder::ReadFile(fixed).find("/ca 0.5"), std::string::npos);
        }
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
