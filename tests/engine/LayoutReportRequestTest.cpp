// Report requests of type 0 (reports through the report tools): a PDF report layout writes
// the report; a layout for which no tool exists, or a run that leaves no file, fails with
// library error 3402 and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "EngineTestSupport.h"
#include "FindingsBuilder.h"
#include "GDCException.h"
#include "GODocument.h"
#include "GPrCreateReportDocument.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GrRDBChain.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace fs = std::filesystem;

namespace {

// Prepares what a report request needs besides its layout: a processed document on disk, the same
// document opened, and a chain of sample findings. Everything is written below the scratch folder.
class LayoutReportRequest : public StartedEngineTest<> {
protected:
    void SetUp() override {
        StartedEngineTest::SetUp();
        if (HasFatalFailure()) return;
        // A copy of the shipped layout, so that what a layout writes back stays in the test.
        const fs::path shipped = AssembledResources() / "ReportTemplates" / "TarvexLibrary" / "Default";
        fs::create_directories(scratch.Path() / "layout");
        // The settings file is copied together with the two PDF files beside it. copy_file throws
        // when a source is missing, so an incomplete resources folder stops the test here.
        for (const char* leaf : {"LibraryReportDefault.prefs", "ReportIcons.pdf", "ReportTemplate.pdf"})
            fs::copy_file(shipped / leaf, scratch.Path() / "layout" / leaf);
        PdfBuilder b;
        b.AddPage("/MediaBox [0 0 200 200]", "0 0 m 100 100 l S\n");
        ASSERT_TRUE(b.WriteTo((scratch.Path() / "processed.pdf").string()));
        document = std::make_unique<GODocument>(GPathName(scratch.Path() / "processed.pdf"));
        FindingsBuilder::FillSample(*chain.GetPreflightRDB(true));
    }
    void TearDown() override {
        // The document is closed while the engine still runs; left to the member's destructor, it
        // would close only after the engine had stopped.
        document.reset();
        StartedEngineTest::TearDown();
    }
    fs::path Write(const std::string& leaf, const std::string& text) {
        const fs::path path = scratch.Path() / leaf;
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before its path is handed out.
        std::ofstream(path) << text;
        return path;
    }

    std::unique_ptr<GODocument> document;
    GrRDBChain chain;
};

TEST_F(LayoutReportRequest, OnlyAReportLayoutThatWritesItsFileSucceeds) {
    RequireTools("qpdf");
    // The two placeholders are filled per case, so the layouts made from this text differ only in
    // type and version.
    const std::string settings =
        "#BEGINPREFS\n[TarvexReport]\n\"ReportLayoutType\" = \"%TYPE%\"\n"
        "\"ReportLayoutVersion\" = \"%VERSION%\"\n#ENDPREFS\n";
    auto layoutFile = [&](const std::string& leaf, const std::string& type, const std::string& version) {
        std::string text = settings;
        // The lengths 6 and 9 are those of "%TYPE%" and "%VERSION%" and must change with them. For
        // "TableReport" and "1" the lines become "ReportLayoutType" = "TableReport" and
        // "ReportLayoutVersion" = "1".
        text.replace(text.find("%TYPE%"), 6, type);
        text.replace(text.find("%VERSION%"), 9, version);
        return Write(leaf, text);
    };
    // The Write and layoutFile calls in this table run while it is initialised, so their layout
    // files exist before the first request.
    const struct Case {
        const char* name;
        fs::path layout;
        std::string report;
        int32_t error;
    } cases[] = {
        {"the default layout", scratch.Path() / "layout" / "LibraryReportDefault.prefs", "ok.pdf", 0},
        {"a text file", Write("notes.txt", "just text\n"), "text.pdf", 3402},
        {"a missing layout", scratch.Path() / "missing.prefs", "missing.pdf", 3402},
        {"annotated report settings: the annotated report", layoutFile("annotated.prefs", "AnnotatedReport", "2"),
         "annotated.pdf", 0},
        {"a layout of another kind", layoutFile("other.prefs", "TableReport", "1"), "other.pdf", 3402},
        {"no report path: nothing written", scratch.Path() / "layout" / "LibraryReportDefault.prefs", "", 3402},
    };
    for (const Case& c : cases) {
        // An empty name stays an empty path; joined to the folder it would name the folder itself
        // and the case would no longer test a missing report path.
        const fs::path report = c.report.empty() ? fs::path() : scratch.Path() / "reports" / c.report;
        fs::create_directories(scratch.Path() / "reports");
        GPrCreateReportDocumentV2 request;
        request.SetReportType(0);
        request.SetRDBChain(&chain);
        request.SetLayoutPath(GPathName(c.layout));
        request.SetReportPath(GPathName(report));
        request.SetDocument(document.get());
        request.SetDocumentPath(GPathName(scratch.Path() / "processed.pdf"));
        EXPECT_EQ(EngineErrorOf([&] { GPrInterface::GetInstance()->CreateReport(request); }), c.error) << c.name;
        // Without a report path there is no file to look for, so that case ends with its error id.
        if (report.empty()) continue;
        // Checked in both directions: success must leave a file and failure must not. Each case
        // with a path has a file name of its own, so a report from an earlier case cannot satisfy
        // a later one.
        EXPECT_EQ(fs::exists(report), c.error == 0) << c.name;
        if (c.error == 0) {
            // qpdf exits with 0 only when it finds neither errors nor warnings, so a damaged
            // report fails even though the request returned normally.
            EXPECT_EQ(RunTestCommand("qpdf --check " + ShellQuote(report.string())).exitCode, 0) << c.name;
        }
    }
}

}  // namespace
