// The engine's table-text report request: older findings kept in a document become a
// report PDF for the processed document; judged by qpdf and pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "GADocSaveParams.h"
#include "GDCException.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GOActionRegistry.h"
#include "GODBInterpreter.h"
#include "GODocument.h"
#include "GOVFamilies.h"
#include "GPrCreateReportDocument.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GStringPool.h"
#include "OutsideJudges.h"
#include "ParamCaseName.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "ReportTestVisitors.h"
#include "V1FindingsBuilder.h"

namespace {

using Name = XAReportName;

// SetUp registers a check under this id and writes a finding with the same id, so the finding has
// a registered action when the request reads it back.
const int32_t kOlderCheck = 990101;
// SetUp puts the enUS text for this id into the string pool, and the report test searches the PDF
// for that text.
const int32_t kOlderText = 309650;

class OlderCheck : public GOVCheck {
public:
    explicit OlderCheck(long id) : GOVCheck(id) {}
    GOV_DECLARE_CLONE(OlderCheck)
    void GetTitle(GString& title) const override { title = GString("Older check"); }
};

// A check whose older findings cannot be read back.
const int32_t kBrokenCheck = 990102;
class BrokenCheck : public OlderCheck {
public:
    using OlderCheck::OlderCheck;
    // The macro is repeated because the use inherited from OlderCheck names OlderCheck as the
    // class to clone.
    GOV_DECLARE_CLONE(BrokenCheck)
    bool WriteReport(XAReportRecord&) override { WriteHalfAReportAndFail("unreadable findings"); }
};

// SetUp prepares the two input files, Request runs one report request on them and turns the
// outcome into a number, and the tests then look at what is left on disk and in the interpreter.
class TableTextReportRequest : public StartedEngineTest<> {
protected:
    void SetUp() override {
        StartedEngineTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on with an engine that did not start.
        if (HasFatalFailure()) return;
        GOActionRegistry::AddVisitor(new OlderCheck(kOlderCheck));
        GOActionRegistry::AddVisitor(new BrokenCheck(kBrokenCheck));
        GStringPool::GetInstance().AddString("enUS", kOlderText, GString("Hairline below 0.1 pt"));
        PdfBuilder processed;
        processed.AddPage("/MediaBox [0 0 300 300]", "");
        processed.AddPage("/MediaBox [0 0 300 300]", "");
        processedPath = (scratch.Path() / "processed.pdf").string();
        ASSERT_TRUE(processed.WriteTo(processedPath));

        GADoc findings;
        findings.Open();
        // The report test looks for a line from each: the pooled text of kOlderText, and the font
        // message whose "(2x)" matches the 2 given here.
        V1FindingsBuilder(findings).Finding(kOlderCheck, Name::kError, kOlderText, -1, 1).SystemRecord(9, 2);
        findingsPath = (scratch.Path() / "findings.pdf").string();
        findings.Save(GADocSaveParams(0, GPathName(findingsPath), 0, 0));
        findings.Close();
        // Only the path is chosen here and no file is made, so a file found there later was
        // written by the request.
        reportPath = (scratch.Path() / "report.pdf").string();
    }
    void TearDown() override {
        // Both checks go before the base class shuts down, and their ids are free again when the
        // next test's SetUp adds them anew.
        GOActionRegistry::RemoveVisitor(kOlderCheck);
        GOActionRegistry::RemoveVisitor(kBrokenCheck);
        StartedEngineTest::TearDown();
    }
    // Returns 0 when the request goes through and the error number when it throws one of the two
    // library exceptions. Any other exception passes through and fails the test.
    int32_t Request(GODocument* document, const std::string& findings) {
        GPrCreateReportDocumentV1 request;
        request.SetDocument(document);
        request.SetFindingsDocumentPath(GPathName(findings));
        request.SetReportPath(GPathName(reportPath));
        try {
            GPrInterface::GetInstance()->CreateTableTextReport(request);
        } catch (const GDCException& e) {
            return e.GetErrorID();
        } catch (const GException& e) {
            return int32_t(e.GetID());
        }
        return 0;
    }
    // Files of the library's temporary folder that are chapter files.
    std::vector<std::string> LeftoverChapterFiles() const {
        std::vector<std::string> names;
        const GPathName temp = GFileSystemBase::GetSpecialPath(GFileSystemBase::kLibraryTempFolder);
        // The directory iterator throws on a folder that does not exist, so a missing temporary
        // folder counts as holding no chapter files.
        if (temp.IsEmpty() || !std::filesystem::exists(temp.Path())) return names;
        // Searching backwards from position 0 can only match at the start: "TableText1" counts,
        // "MyTableText" does not. Subfolders are searched too.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path()))
            if (entry.path().filename().string().rfind("TableText", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    std::string processedPath, findingsPath, reportPath;
};

TEST_F(TableTextReportRequest, WritesTheReportOfTheOlderFindings) {
    RequireTools("qpdf", "pdftotext");
    GODocument processed{GPathName(processedPath)};
    EXPECT_EQ(Request(&processed, findingsPath), 0);
    // The request must not leave an interpreter instance behind; the failure cases check the same
    // after an exception.
    EXPECT_EQ(GODBInterpreter::GetInstance(), nullptr);
    EXPECT_TRUE(LeftoverChapterFiles().empty());
    EXPECT_TRUE(QpdfCheck(reportPath));
    // The final "-" makes pdftotext write to standard output, which is where the text is taken
    // from.
    const std::string text = RunTestCommand("pdftotext -enc UTF-8 " + ShellQuote(reportPath) + " -").output;
    for (const char* expected : {"Preflight results", "Hairline below 0.1 pt",
                                 "Fonts could not be read completely (2x)", "Document information", "processed.pdf"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// Requests that cannot be answered, and the error each gives.
struct FailureCase {
    std::string name;
    // False passes a null document to the request.
    bool withDocument;
    // A function and not a finished path, because the table is built before SetUp has made the
    // scratch folder.
    std::function<std::string(const std::string& scratch)> findings;
    int32_t error;
};

// Google Test prints a parameter through this operator; without it a failing case would show up as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const FailureCase& c) {
    return os << c.name;
}

class TableTextReportRequestFailure : public TableTextReportRequest,
                                      public ::testing::WithParamInterface<FailureCase> {};

// Each case must give its own error number and also leave nothing behind: no interpreter, no
// report and no chapter files.
TEST_P(TableTextReportRequestFailure, RaisesItsLibraryError) {
    const FailureCase& c = GetParam();
    GODocument processed{GPathName(processedPath)};
    EXPECT_EQ(Request(c.withDocument ? &processed : nullptr, c.findings(scratch.Path().string())), c.error);
    EXPECT_EQ(GODBInterpreter::GetInstance(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(reportPath));
    EXPECT_TRUE(LeftoverChapterFiles().empty());
}

// Each case spoils one thing. The first uses the good findings.pdf from SetUp, so only the
// document is missing. A path with no file and a PDF without findings give the same error, 3403.
const FailureCase kFailureCases[] = {
    {"no processed document", false, [](const std::string& s) { return s + "/findings.pdf"; }, 2201},
    {"no findings file", true, [](const std::string& s) { return s + "/missing.pdf"; }, 3403},
    {"a document without older findings", true, [](const std::string& s) { return s + "/processed.pdf"; }, 3403},
    {"an action whose findings cannot be read", true,
     [](const std::string& s) {
         // The file is made while the test runs; its finding names kBrokenCheck, whose WriteReport
         // fails when the findings are read back.
         GADoc findings;
         findings.Open();
         V1FindingsBuilder(findings).SystemRecord(7).Finding(kBrokenCheck, Name::kError, kOlderText);
         const std::string path = s + "/broken.pdf";
         findings.Save(GADocSaveParams(0, GPathName(path), 0, 0));
         findings.Close();
         return path;
     },
     kGErrBadFormat},
};

// Google Test allows only letters, digits and underscores in test names, while the case names
// contain spaces, so the names go through ParamCaseName.
INSTANTIATE_TEST_SUITE_P(Cases, TableTextReportRequestFailure, ::testing::ValuesIn(kFailureCases), ParamCaseName());

}  // namespace
