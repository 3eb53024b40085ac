// A report request whose layout is an annotated-report settings file runs the annotated
// report tool through the report tool manager, with the request's password providers.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineTestSupport.h"
#include "FindingsBuilder.h"
#include "GDCErrorIDs.h"
#include "GDCException.h"
#include "GFileSystemBase.h"
#include "GODocument.h"
#include "GPrCreateReportDocument.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPreferences.h"
#include "GrRDBChain.h"
#include "GrReportTools.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace {

// Answers each request with the same password and reports success, whether or not the password
// fits the document. It keeps the bare pointer, so the text must outlive the provider; the string
// literals used here do.
class GivenPassword : public GrPasswordProvider {
public:
    explicit GivenPassword(const char* password) : fPassword(password) {}
    bool GetPassword(GBuffer& password) override {
        password = GBuffer(fPassword);
        return true;
    }

private:
    const char* fPassword;
};

// Prepares what a request needs: an open and a protected document, a settings file as layout, and
// findings to report on. The chain is a member, so it outlives the requests that hold a pointer to
// it.
class AnnotatedReportRequest : public StartedEngineTest<> {
protected:
    void SetUp() override {
        RequireTools("qpdf");
        StartedEngineTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be asked
        // for here before the engine is used.
        if (HasFatalFailure()) return;
        facade = GPrInterface::GetInstance();
        ASSERT_NE(facade, nullptr);
        PdfBuilder b;
        b.AddPage("/MediaBox [0 0 200 200]", "0 0 1 rg 20 20 50 50 re f\n");
        ASSERT_TRUE(b.WriteTo(Path("plain.pdf")));
        // Owner-protected: printing and changes need the owner password.
        ASSERT_EQ(RunTestCommand("qpdf --encrypt '' owner 256 --print=none --modify=none -- " +
                                 ShellQuote(Path("plain.pdf")) + " " + ShellQuote(Path("locked.pdf")))
                      .exitCode,
                  0);
        GPrefFileModule settings(GPathName(Path("annotated.prefs")), GPrefFileModule::kUnicodeText, false);
        settings.Set("TarvexReport", "ReportLayoutVersion", "2");
        settings.Set("TarvexReport", "ReportLayoutType", "AnnotatedReport");
        // The request gets only the path of this file, so the settings must be on disk before it
        // runs.
        settings.FlushPrefs();
        FindingsBuilder::FillSample(*chain.GetPreflightRDB(true));
    }
    std::string Path(const std::string& leaf) const { return (scratch.Path() / leaf).string(); }

    // Runs a layout report request for the document; the engine's error id, or 0.
    int32_t Request(GODocument& document, const std::string& report, const char* documentPassword) {
        GPrCreateReportDocumentV2 request;
        request.SetReportType(0);
        request.SetRDBChain(&chain);
        request.SetLayoutPath(GPathName(Path("annotated.prefs")));
        request.SetReportPath(GPathName(report));
        request.SetDocument(&document);
        // A null password sets no provider at all, which is a different case from a provider with
        // a wrong password. The request takes ownership of the provider.
        if (documentPassword) request.SetDocumentPasswordProvider(std::make_unique<GivenPassword>(documentPassword));
        try {
            facade->CreateReport(request);
        } catch (const GDCException& e) {
            // Only engine errors become a return value; another kind of exception passes through
            // and fails the test.
            return e.GetErrorID();
        }
        return 0;
    }

    GPrInterface* facade = nullptr;
    GrRDBChain chain;
};

TEST_F(AnnotatedReportRequest, SettingsFileSelectsTheAnnotatedReport) {
    GString name;
    // The tool is chosen from the settings file alone, before any document or request exists.
    EXPECT_EQ(GrReportToolManager::GetToolIDForLayout(GPathName(Path("annotated.prefs")), name),
              GrReportToolManager::kAnnotatedReportTool);
    GODocument document{GPathName(Path("plain.pdf"))};
    const std::string report = Path("report.pdf");
    ASSERT_EQ(Request(document, report, nullptr), 0);
    EXPECT_EQ(RunTestCommand("qpdf --check " + ShellQuote(report)).exitCode, 0);
    // The report copy carries the report's layers.
    const auto json = RunTestCommand("qpdf --json --json-key=qpdf " + ShellQuote(report));
    EXPECT_NE(json.output.find("QVZL:AnnotatedReport_EmptyOCG"), std::string::npos);
}

TEST_F(AnnotatedReportRequest, PasswordsComeFromTheRequestsProviders) {
    GODocument document{GPathName(Path("locked.pdf"))};
    const struct {
        const char* name;
        const char* password;
        int32_t error;
    } cases[] = {{"no provider", nullptr, kDCErrorReportNotCreated},
                 {"wrong password", "wrong", kDCErrorReportNotCreated},
                 {"owner password", "owner", 0}};
    // The requests share one document object, so the last case also shows that two refused
    // attempts don't stop a later one with the right password.
    for (const auto& c : cases) {
        // Each case has its own report path; a shared one could let a file from one case decide
        // the existence check of another.
        const std::string report = Path(std::string("report-") + c.name + ".pdf");
        EXPECT_EQ(Request(document, report, c.password), c.error) << c.name;
        // The file must exist exactly when the request succeeds, so a refused request may not
        // leave a partial report.
        EXPECT_EQ(std::filesystem::exists(report), c.error == 0) << c.name;
    }
}

TEST_F(AnnotatedReportRequest, UnsavedChangesAreRefusedBeforeAnyFileIsWritten) {
    GODocument document{GPathName(Path("plain.pdf"))};
    // Changes the document in memory only, so it no longer matches plain.pdf on disk. The request
    // must refuse this with its own error id, not the general one for a report that couldn't be
    // created.
    document.SetInfo("Title", GString("changed"));
    const std::string report = Path("report.pdf");
    EXPECT_EQ(Request(document, report, nullptr), kDCErrorDocumentNotSaved);
    EXPECT_FALSE(std::filesystem::exists(report));
}

}  // namespace
