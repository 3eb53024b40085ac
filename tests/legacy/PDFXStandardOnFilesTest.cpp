// The PDF/X section of version-2 profiles over real files: PDF/X files that ghostscript
// writes and copies of them broken on purpose. The section and the current-format PDF/X item
// of the same version reach the same verdict on every file; with fixes on, the section mends
// what it can and outside tools confirm the saved file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "GFileSystemBase.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVCheckfixStrings.h"
#include "GOVOutputIntentIDs.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GValue.h"
#include "GhostscriptPDFX.h"
#include "GmProfile.h"
#include "GpetItemIdentities.h"
#include "GpetPDFXCompliancy.h"
#include "GpetPDFXStandard.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "IccTestSupport.h"
#include "ItemStandardsOnFiles.h"
#include "OutsideJudges.h"
#include "ProcessSupport.h"
#include "VisitorTableRun.h"

namespace {
namespace TARVEX_UNITY_ID {
namespace fs = std::filesystem;
using Ids = std::multiset<int32_t>;

// What a run found: the message ids of the findings and how many are errors.
struct Findings {
    Ids ids;
    size_t errors = 0;
    bool Passes() const { return errors == 0; }
};

Findings RunTable(GOVTable& table, const fs::path& in, const fs::path& out = fs::path()) {
    Findings found;
    VisitVisitorTableFindings(table, in.string(), out.string(), [&](const GrReportDatabase::LogEntry& log) {
        const GrRecordConfiguration& c = *log.configuration;
        found.ids.insert(c.GetContext().GetStringID());
        if (c.GetWarningLevel().GetType() == GrWarningLevel::eError) ++found.errors;
    });
    return found;
}

class PDFXStandardOnFiles : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuildResources();
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
    }
    void TearDown() override {
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
    }
    fs::path Path(const std::string& leaf) const { return fFolder.Path() / leaf; }

    // The section of a version-2 profile reporting as errors, fixes off unless asked.
    static void MakeSectionProfile(GmProfile& profile, long version, bool fixesOn) {
        profile.SetVersion(2, 15);
        for (long key : {1028L, 37000L, 37100L, 2001L}) profile.Put(key, GString("1"));
        profile.Put(39000, GString(std::to_string(version)));
        profile.Put(2000, GString(fixesOn ? "0" : "1"));
        profile.Put(37200, GString("1"));
    }
    // The findings of the section over the file (its fixes on and the result saved when out
    // is given).
    static Findings RunSection(GmProfile& profile, const fs::path& in, const fs::path& out = fs::path()) {
        GpetVisitorList checks, fixes, finalFixes, finalChecks;
        BuildPDFXVisitors(checks, fixes, finalFixes, finalChecks, profile);
        GOVTable table;
        table.Append(VisitorListRelease(fixes));
        table.Append(VisitorListRelease(checks));
        table.Append(VisitorListRelease(finalFixes));
        table.Append(VisitorListRelease(finalChecks));
        {
            GString message;
            long index = -1;
            EXPECT_EQ(table.CheckSyntax(message, index, true), GOVTable::kSyntaxOK) << message.GetUTF8();
        }
        return RunTable(table, in, out);
    }
    static Findings RunSection(long version, const fs::path& in) {
        GmProfile profile;
        MakeSectionProfile(profile, version, false);
        return RunSection(profile, in);
    }
    // The findings of the current-format item of the version, reporting as errors, its fix off.
    static Findings RunItem(long version, const fs::path& in) {
        GpetPDFXCompliancy item;
        item.SetParameter(kGpetKeySeverity, GValue(1L));
        item.SetParameter(GpetPDFXCompliancy::kVersion, GValue(version));
        item.SetParameter(GpetPDFXCompliancy::kFixOn, GValue(false));
        GpetVisitorList list;
        item.CreateCheckVisitors(nullptr, list);
        GOVTable table;
        table.Append(VisitorListRelease(list));
        return RunTable(table, in);
    }

    ScratchFolder fFolder{"pdfx-legacy"};
};

std::string Text(const Ids& ids) {
    std::string out;
    for (int32_t id : ids) out += std::to_string(id) + " ";
    return out;
}

// On every file, broken or not, the section and the current-format item of the same version
// find the same, and so reach the same verdict. Neither reports the Flate-compressed image
// (qpdf compresses the one the RGB fault adds): the standards allow Flate data. A file
// claiming the other version fails both for its version key; the other versions are
// compared as well.
TEST_F(PDFXStandardOnFiles, SameVerdictAsTheCurrentFormatItem) {
    RequireTools("gs");
    for (long version : {0L, 1L}) {
        const fs::path base = Path("base-" + std::to_string(version) + ".pdf");
        ASSERT_TRUE(WriteGhostscriptPDFX(fFolder.Path(), version, base));
        for (const PDFXFault& fault : PDFXFaults()) {
            const fs::path file = Path("fault.pdf");
            EditPDFXCopy(base, file, fault.edit);
            for (long claimed = 0; claimed <= 5; ++claimed) {
                SCOPED_TRACE(std::string(fault.name) + ", file of version " + std::to_string(version) + " checked as " +
                             std::to_string(claimed));
                const Findings section = RunSection(claimed, file);
                const Findings item = RunItem(claimed, file);
                EXPECT_EQ(section.ids.count(kStrImageFilters), 0u);
                EXPECT_EQ(item.ids.count(kStrImageFilters), 0u);
                EXPECT_EQ(Text(section.ids), Text(item.ids));
                EXPECT_EQ(section.Passes(), item.Passes());
                if (std::string(fault.name) == "none") {
                    EXPECT_EQ(item.Passes(), claimed == version);
                }
            }
        }
    }
}

// With fixes on, the section mends the faults it has fixes for: the saved file passes the
// section's checks, qpdf accepts it, and poppler and qpdf see the repair.
TEST_F(PDFXStandardOnFiles, FixesMendWhatTheyCan) {
    RequireTools("gs", "qpdf", "pdffonts", "pdfinfo");
    const struct Case {
        const char* fault;
        std::function<void(const fs::path&)> judge;
    } cases[] = {
        {"none", nullptr},
        {"font not embedded",
         [](const fs::path& fixed) {
             for (const PdfFontsEntry& font : PdfFontsList(fixed)) EXPECT_TRUE(font.embedded) << font.name;
         }},
        {"output intent missing",
         [](const fs::path& fixed) {
             const std::string json = RunTestCommand("qpdf --json " + ShellQuote(fixed.string())).output;
             EXPECT_NE(json.find("\"/S\": \"/GTS_PDFX\""), std::string::npos);
             EXPECT_NE(json.find("CGATS TR 001"), std::string::npos);
         }},
        {"trim box missing",
         [](const fs::path& fixed) {
             PdfInfoBox trim;
             EXPECT_TRUE(PdfInfoPageBox(fixed, 1, "TrimBox", trim));
         }},
        {"version key missing",
         [](const fs::path& fixed) { EXPECT_EQ(PdfInfoValue(fixed, "GTS_PDFXVersion", "-custom"), "PDF/X-1:2001"); }},
        {"JavaScript action",
         [](const fs::path& fixed) {
             const std::string json = RunTestCommand("qpdf --json " + ShellQuote(fixed.string())).output;
             EXPECT_EQ(json.find("/JavaScript"), std::string::npos);
         }},
    };
    const long version = 0;
    const fs::path base = Path("base.pdf");
    ASSERT_TRUE(WriteGhostscriptPDFX(fFolder.Path(), version, base));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const fs::path broken = Path("broken.pdf"), fixed = Path("fixed.pdf");
        WritePDFXFaultCopy(c.fault, base, broken);
        GmProfile profile;
        MakeSectionProfile(profile, version, true);
        profile.Put(37201, GString("1"));
        profile.Put(37204, GString("CGATS TR 001"));
        RunSection(profile, broken, fixed);
        EXPECT_TRUE(QpdfCheck(fixed));
        const Findings again = RunSection(version, fixed);
        EXPECT_TRUE(again.Passes()) << Text(again.ids);
        if (c.judge) c.judge(fixed);
    }
}

// A version outside the six: the section still runs over a file, without a crash, and fails
// it (the version key cannot be claimed), with fixes off and on; qpdf accepts the result.
TEST_F(PDFXStandardOnFiles, VersionOutsideTheSixFailsWithoutHarm) {
    RequireTools("gs", "qpdf");
    const fs::path base = Path("base.pdf");
    ASSERT_TRUE(WriteGhostscriptPDFX(fFolder.Path(), 0, base));
    for (long version : {-1L, 6L, 9L, 2147483647L}) {
        SCOPED_TRACE(version);
        EXPECT_FALSE(RunSection(version, base).Passes());
        GmProfile profile;
        MakeSectionProfile(profile, version, true);
        const fs::path fixed = Path("fixed.pdf");
        EXPECT_FALSE(RunSection(profile, base, fixed).Passes());
        EXPECT_TRUE(QpdfCheck(fixed));
    }
}

// A profile that asks for the output-intent fix with an ICC profile it does not hold, over a
// file without an output intent: the change has neither condition texts nor a profile to
// write, says so, and leaves the file without one; the section still fails the file.
TEST_F(PDFXStandardOnFiles, OutputIntentFixWithNothingToWriteSaysSo) {
    RequireTools("gs", "qpdf");
    const fs::path base = Path("base.pdf"), broken = Path("broken.pdf"), fixed = Path("fixed.pdf");
    ASSERT_TRUE(WriteGhostscriptPDFX(fFolder.Path(), 1, base));
    EditPDFXCopy(base, broken, [](QPDF& pdf, QPDFObjectHandle) { pdf.getRoot().removeKey("/OutputIntents"); });
    GmProfile profile;
    MakeSectionProfile(profile, 1, true);
    profile.Put(37203, GString("1"));
    const Findings found = RunSection(profile, broken, fixed);
    EXPECT_EQ(found.ids.count(kStrOutputIntentNotWritten), 1u) << Text(found.ids);
    EXPECT_TRUE(QpdfCheck(fixed));
    const std::string json = RunTestCommand("qpdf --json " + ShellQuote(fixed.string())).output;
    EXPECT_EQ(json.find("/OutputIntents"), std::string::npos);
    EXPECT_FALSE(RunSection(1, fixed).Passes());
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
