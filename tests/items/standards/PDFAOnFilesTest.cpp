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
#include "ItemStandardsOnFiles.h"
#include "StandardsItemsTestSupport.h"
#include "FilterData.h"

namespace {
namespace TARVEX_UNITY_ID {
using Ids = std::vector<int32_t>;
using A = GpetPDFACompliancy;

class PDFAOnFiles : public PDFAFilesTest {
protected:
    Ids Check(long version, const std::string& path) { return ItemCheck(version, path); }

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
    struct Case {
        const char* name;
        long version;
        PDFAEdit edit;
        std::function<GOVisitorBase*()> named;
    };
    const std::vector<Case> cases = {
        {"NoMetadata", GOPDFXSupport::kPDFA2b, RemovePDFAMetadata, [] { return new GOVCheckMetadataPresent; }},
        {"NoOutputIntent", GOPDFXSupport::kPDFA2b, RemovePDFAOutputIntents,
         [] { return new GOVCheckPDFXOutputIntent(GOPDFXSupport::kPDFAPart2Rules); }},
        {"JavaScript", GOPDFXSupport::kPDFA2b, AddPDFAJavaScriptAction, [] { return new GOVCheckJavascript; }},
        {"LaunchAction", GOPDFXSupport::kPDFA1b, AddPDFALaunchAction,
         [] {
             GTable<GOActionTypes::Type> allowed;
             for (long t : {12, 1, 2, 4, 5, 8, 9, 14, 15, 16, 17}) allowed.Add(GOActionTypes::Type(t));
             return new GOVCheckActions(allowed);
         }},
        {"TransparencyInPDFA1", GOPDFXSupport::kPDFA1b, AddPDFATransparency,
         [] { return new GOVCheckTransparency(false, false, false); }},
        {"Encrypted", GOPDFXSupport::kPDFA2b, nullptr, [] { return new GOVCheckDocEncryption(0, GBuffer(), true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& good = Good(c.version == GOPDFXSupport::kPDFA1b ? 1 : 2);
        const std::string broken = c.edit ? Broken(good, c.name, c.edit) : EncryptedPDFACopy(fDir, good, c.name);
        const Ids found = Check(c.version, broken);
        EXPECT_FALSE(found.empty());
        const Ids named = Alone(c.named(), broken);
        EXPECT_FALSE(named.empty());
        // The finding of the named check is among the programme's (others may follow from
        // the same fault, as the version key of a file that lost its metadata).
        for (int32_t id : named)
            EXPECT_NE(std::find(found.begin(), found.end(), id), found.end()) << id << " in" << DescribeIds(found);
    }
}

// Repairable faults: after the fix the same check finds nothing, qpdf accepts the file and
// page 1 renders as before.
TEST_F(PDFAOnFiles, FixMakesRepairableFilesPass) {
    RequireTools("gs", "qpdf", "pdftoppm");
    struct Case {
        const char* name;
        long version;
        PDFAEdit edit;
        std::vector<long> extraFixes = {};
    };
    const std::vector<Case> cases = {
        {"FixFontNotEmbedded", GOPDFXSupport::kPDFA2b, AddPDFAUnembeddedFont},
        {"FixTransparencyInPDFA1", GOPDFXSupport::kPDFA1b, AddPDFATransparency, {9}},
        {"FixLZW", GOPDFXSupport::kPDFA2b, AddPDFALzwContent},
        {"FixNoMetadata", GOPDFXSupport::kPDFA2b, RemovePDFAMetadata},
        {"FixNoOutputIntent", GOPDFXSupport::kPDFA2b, RemovePDFAOutputIntents},
        {"FixJavaScript", GOPDFXSupport::kPDFA2b, AddPDFAJavaScriptAction},
        {"FixLaunch", GOPDFXSupport::kPDFA1b, AddPDFALaunchAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& good = Good(c.version == GOPDFXSupport::kPDFA1b ? 1 : 2);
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
        if (name == "FixFontNotEmbedded") ExpectTwoFontsEmbedded(fixed);
        if (name == "FixLZW") ExpectNoLzwLeft(fixed);
        if (name == "FixTransparencyInPDFA1") {
            EXPECT_EQ(PdfBuilder::ReadFile(fixed).find("/ca 0.5"), std::string::npos);
        }
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
