// A compiled profile run over a real PDF by the object tools produces findings.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "ItemPdfFiles.h"
#include "CompilerTestSupport.h"
#include "GODocument.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GpetProfileCompiler.h"
#include "GrLoggedValues.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"

namespace {

const char* const kFont = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

std::string WriteSample(const std::string& name) {
    PdfBuilder pdf;
    pdf.AddPage(std::string("/MediaBox [0 0 200 200] ") + kFont,
                "BT /F1 12 Tf 20 100 Td (Hello) Tj ET 0 0 m 50 50 l S BT /F1 10 Tf 20 50 Td (again) Tj ET");
    pdf.AddPage("/MediaBox [0 0 200 200]", "10 10 50 50 re f");
    const std::string path = std::filesystem::temp_directory_path().string() + "/" + name;
    return WrittenPdf(pdf, path);
}

// Page index -> number of findings of the run, per check label's configuration order.
std::map<int32_t, int> FindingsPerPage(GrReportDatabase& db) {
    std::map<int32_t, int> pages;
    for (size_t i = 0; i < db.GetNumLogs(); ++i) ++pages[db.GetLogValues(i).GetPageIndex()];
    return pages;
}

class CompiledRun : public ::testing::Test {
protected:
    CompiledRun() : env({42, 37, 141}) {
        TestItem::Behaviours()[42] = {0, -1, 1, 0};
        TestItem::Behaviours()[42].logs = LabelledCheck::kPages;  // select-all, logs pages
        TestItem::Behaviours()[37] = {1, -1, 1, 0};
        TestItem::Behaviours()[37].logs = LabelledCheck::kContent;  // text objects, logs them
        TestItem::Behaviours()[141] = {-1, -1, 0, 0};
    }

    // The findings of the profile's own checks: those of the run less those of the informs
    // that every compiled table ends with (a run of an empty profile).
    size_t Run(TestProfile& profile, const std::string& path, std::map<int32_t, int>& pages) {
        std::map<int32_t, int> all, informs;
        const size_t total = RunTable(profile, path, all);
        TestProfile empty;
        const size_t base = RunTable(empty, path, informs);
        EXPECT_GT(base, 0u);  // the informs report
        pages.clear();
        for (const auto& entry : all) {
            const int own = entry.second - informs[entry.first];
            if (own != 0) pages[entry.first] = own;
        }
        return total - base;
    }

    size_t RunTable(TestProfile& profile, const std::string& path, std::map<int32_t, int>& pages) {
        GOVTable table;
        EXPECT_EQ(BuildVisitorTable(table, &profile.Get(), nullptr, nullptr), 0);
        GODocument document{GPathName(path)};
        GOVDocModelAccess access(document);
        GrReportDatabase db;
        GOVRun run(table, access, GOVScope(), &db);
        run.Execute();
        pages = FindingsPerPage(db);
        return db.GetNumLogs();
    }

    CompilerTestEnvironment env;
};

TEST_F(CompiledRun, ChecksOfTheProfileLogTheirObjects) {
    const std::string path = WriteSample("profile_run.pdf");
    const std::string before = PdfBuilder::Fingerprint(path);
    TestProfile profile;
    profile.AddGeneral(false, false);
    profile.AddItem(42);
    profile.AddItem(37);
    std::map<int32_t, int> pages;
    // Two pages for 42; the two text objects of page 0 for 37 (its text pre-selection keeps
    // the path out).
    EXPECT_EQ(Run(profile, path, pages), 4u);
    EXPECT_EQ(pages, (std::map<int32_t, int>{{0, 3}, {1, 1}}));
    EXPECT_EQ(PdfBuilder::Fingerprint(path), before);  // checks leave the input alone
}

TEST_F(CompiledRun, ARestrictionNarrowsWhatItsChecksSee) {
    const std::string path = WriteSample("profile_run_restricted.pdf");
    TestProfile profile;
    profile.AddRestrictionItem(5, "Nothing", 1, false);  // its selection selects nothing
    profile.UseRestriction(102, 5, true);
    profile.AddItem(42, 5);
    profile.AddItem(37);
    std::map<int32_t, int> pages;
    EXPECT_EQ(Run(profile, path, pages), 2u);  // only the text findings are left
    EXPECT_EQ(pages, (std::map<int32_t, int>{{0, 2}}));
}

}  // namespace
