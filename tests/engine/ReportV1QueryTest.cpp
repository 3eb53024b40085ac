/*
 * Checks the query over findings in the older, version-1 format, which are read from a PDF
 * document instead of a report chain. The fixture writes such findings into a new document, saves
 * it and opens it again. Reading goes through a shared current interpreter: creating a query
 * installs it, a question that succeeds clears it, one that fails leaves it, and destroying the
 * query clears it too. The tests follow that state along with the answers. The last fixture takes
 * the older findings out of a certified document's certificate and counts them again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "EngineTestSupport.h"
#include "GADocSaveParams.h"
#include "GDCException.h"
#include "GOActionRegistry.h"
#include "GODBInterpreter.h"
#include "GODocument.h"
#include "GOVFamilies.h"
#include "GPrEngine.h"
#include "GPrReportDatabase.h"
#include "GPrReportQuery.h"
#include "GrRDBChain.h"
#include "GStringPool.h"
#include "ParamCaseName.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GmProfile.h"
#include "GsmPreflightData.h"
#include "ProfileBuilder.h"
#include "SavedPdfCheck.h"
#include "V1FindingsBuilder.h"
#include "OutsideJudges.h"

namespace {

using Name = XAReportName;

// SetUp registers a fix under this ID and TearDown removes it, so the ID must not clash with a
// registered action.
const int32_t kFixAction = 990001;  // a registered fix that reports its older findings
const int32_t kFixText = 309600;

class OlderFix : public GOVChange {
public:
    explicit OlderFix(long id) : GOVChange(id) {}
    GOV_DECLARE_CLONE(OlderFix)
};

class ReportV1Query : public ::testing::Test {
protected:
    void SetUp() override {
        GOActionRegistry::AddVisitor(new OlderFix(kFixAction));
        // The finding stores only the text's number. The words that GetText returns come from this
        // pool entry.
        GStringPool::GetInstance().AddString("enUS", kFixText, GString("Transparency flattened"));
        GADoc doc;
        // The fix stands between the two errors on purpose, as the index counts within one kind.
        // Error 0 is action 8, error 1 is action 1 although it is the third record, and fix 0 is
        // the record in the middle.
        doc.Open();
        // Two errors (a damaged structure and a cancelled run), no warnings, one fix.
        V1FindingsBuilder(doc).SystemRecord(8, 2).Finding(kFixAction, Name::kChange, kFixText, 4, 0, 2).SystemRecord(1);
        path = scratch.Path() / "older.pdf";
        doc.Save(GADocSaveParams(0, GPathName(path.string()), 0, 0));
        doc.Close();
        // The findings are read from the saved file and not from the document that was built in
        // memory, so they have been through a full write and read.
        document = std::make_unique<GODocument>(GPathName(path.string()));
    }
    void TearDown() override {
        document.reset();
        GOActionRegistry::RemoveVisitor(kFixAction);
        // A test whose last question failed may leave an interpreter installed. It is cleared here
        // so that the next test starts without one.
        GODBInterpreter::SetInstance(nullptr);
    }
    EngineTempDir scratch;
    std::filesystem::path path;
    std::unique_ptr<GODocument> document;
};

TEST_F(ReportV1Query, CountsOfOlderFindings) {
    EXPECT_TRUE(QpdfCheck(path));
    GPrReportStats stats;
    // The counts start at 9 so that a zero in the result shows it was written and not merely left
    // alone.
    stats.SetCounts(9, 9, 9, 9, 9, 9);
    GPrReportDatabaseAccess::GetReportStatsV1(document.get(), stats);
    ExpectReportStats(stats, 2, 0, 1, 0, 0, 0);
    EXPECT_EQ(GODBInterpreter::GetInstance(), nullptr);
}

TEST_F(ReportV1Query, FindingsByIndexAsQuerySummaries) {
    auto query = GPrReportDatabaseAccess::CreateReportV1Query(document.get());
    // The constructor leaves its interpreter current until the first question.
    EXPECT_NE(GODBInterpreter::GetInstance(), nullptr);
    GPrErrorWarningFixInfoSummary summary;
    // These two values are set beforehand because the call is expected to leave them untouched,
    // while it overwrites the other fields.
    summary.SetAllowSignOff(1);
    summary.SetSecondText(GString("kept"));
    query->GetFix(0, summary);
    EXPECT_EQ(GODBInterpreter::GetInstance(), nullptr);
    EXPECT_EQ(summary.GetKind(), 2);
    EXPECT_EQ(summary.GetActionID(), kFixAction);
    EXPECT_EQ(summary.GetText(), GString("Transparency flattened"));
    // The 4 objects and 2 instances are the numbers given to the builder's Finding call in SetUp.
    EXPECT_EQ(summary.GetNumObjects(), 4);
    EXPECT_EQ(summary.GetNumInstances(), 2);
    // Allow sign-off and the second text are not the older format's.
    EXPECT_EQ(summary.GetAllowSignOff(), 1);
    EXPECT_EQ(summary.GetSecondText(), GString("kept"));
    query->GetError(1, summary);
    EXPECT_EQ(summary.GetKind(), 0);
    EXPECT_EQ(summary.GetActionID(), 1);
    // The same summary held 2 instances from the fix, so the zero shows that this field is reset
    // for a finding that has none.
    EXPECT_EQ(summary.GetNumInstances(), 0);
}

// What a version-1 query cannot answer.
struct MissingCase {
    std::string name;
    std::function<void(GPrReportQuery&)> ask;
    int32_t error;
};

std::ostream& operator<<(std::ostream& os, const MissingCase& c) {
    return os << c.name;
}

// It inherits the fixture's SetUp, so each case gets a fresh document with two errors and one fix.
class ReportV1QueryMissing : public ReportV1Query, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ReportV1QueryMissing, RaisesItsLibraryError) {
    auto query = GPrReportDatabaseAccess::CreateReportV1Query(document.get());
    EXPECT_EQ(EngineErrorOf([&] { GetParam().ask(*query); }), GetParam().error);
    // The query still answers afterwards.
    GPrErrorWarningFixInfoSummary summary;
    // The failed question must not spoil the query: error 0 is still the first system record,
    // action 8.
    query->GetError(0, summary);
    EXPECT_EQ(summary.GetActionID(), 8);
}

// The table's lambdas capture nothing, so the objects they fill have to exist at namespace scope.
// The cases look only at the error and not at what is left in these.
GPrErrorWarningFixInfoSummary gSummary;
GPrErrorWarningFixInfo gInfo;
GTable<GPrErrorWarningFixInfo> gInfos;

// The indexes sit just past the fixture's counts: 2 for two errors, 1 for one fix and 0 for the
// kinds it has none of. Objects fail with 3411 whether or not a finding was asked for first.
const MissingCase kMissingCases[] = {
    {"error past the end", [](GPrReportQuery& q) { q.GetError(2, gSummary); }, 3404},
    {"negative error", [](GPrReportQuery& q) { q.GetError(-1, gSummary); }, 3404},
    {"warning", [](GPrReportQuery& q) { q.GetWarning(0, gSummary); }, 3405},
    {"fix past the end", [](GPrReportQuery& q) { q.GetFix(1, gSummary); }, 3406},
    {"sign-off", [](GPrReportQuery& q) { q.GetSignOff(0, gSummary); }, 3412},
    {"failure", [](GPrReportQuery& q) { q.GetFailure(0, gSummary); }, 3407},
    {"non-critical failure", [](GPrReportQuery& q) { q.GetNonCriticalFailure(0, gSummary); }, 3413},
    {"object", [](GPrReportQuery& q) { q.GetObject(0, gInfo); }, 3411},
    {"objects after a finding",
     [](GPrReportQuery& q) {
         q.GetError(0, gSummary);
         q.GetObjects(gInfos);
     },
     3411},
};

// GoogleTest accepts only letters, digits and underscores in parameter names, while the case names
// hold spaces and hyphens, so the generator has to supply valid ones.
INSTANTIATE_TEST_SUITE_P(Cases, ReportV1QueryMissing, ::testing::ValuesIn(kMissingCases), ParamCaseName());

TEST_F(ReportV1Query, HasNoSignOffsOrNonCriticalFailures) {
    auto query = GPrReportDatabaseAccess::CreateReportV1Query(document.get());
    EXPECT_EQ(query->GetNumSignOffs(), 0);
    EXPECT_EQ(query->GetNumNonCriticalFailures(), 0);
}

TEST_F(ReportV1Query, DestroyingTheQueryClearsTheCurrentInterpreter) {
    {
        auto query = GPrReportDatabaseAccess::CreateReportV1Query(document.get());
        GPrErrorWarningFixInfoSummary summary;
        // The document has no warnings, so even index 0 fails.
        EXPECT_EQ(EngineErrorOf([&] { query->GetWarning(0, summary); }), 3405);
        // A question that finds nothing leaves the interpreter installed.
        EXPECT_NE(GODBInterpreter::GetInstance(), nullptr);
    }
    EXPECT_EQ(GODBInterpreter::GetInstance(), nullptr);
}

// Documents whose older findings cannot be read.
TEST_F(ReportV1Query, DocumentsWithoutReadableOlderFindingsGive2201AndNoInterpreter) {
    GADoc plain;
    plain.Open();
    GODocument withoutFindings(plain, true);
    // Creation itself throws, and it must not leave an interpreter behind, as no query object
    // exists that could clear it later.
    EXPECT_EQ(EngineErrorOf([&] { GPrReportDatabaseAccess::CreateReportV1Query(&withoutFindings); }), 2201);
    EXPECT_EQ(GODBInterpreter::GetInstance(), nullptr);
    GPrReportStats stats;
    EXPECT_EQ(EngineErrorOf([&] { GPrReportDatabaseAccess::GetReportStatsV1(&withoutFindings, stats); }), 2201);
    EXPECT_EQ(GODBInterpreter::GetInstance(), nullptr);
    EXPECT_EQ(EngineErrorOf([&] { GPrReportDatabaseAccess::CreateReportV1Query(nullptr); }), 2201);

    // Damaged: the list of actions is not an array.
    GADoc damaged;
    damaged.Open();
    {
        V1FindingsBuilder b(damaged);
        b.SystemRecord(8, 1);
        GADict database = b.Database().GetDatabaseDict();
        // The record just written is valid. Replacing the list with a number breaks its type only,
        // so the database is still found but cannot be read.
        database.PutInteger("ActionDict", 3);
    }
    GODocument damagedDocument(damaged, true);
    EXPECT_EQ(EngineErrorOf([&] { GPrReportDatabaseAccess::CreateReportV1Query(&damagedDocument); }), 2201);
    EXPECT_EQ(GODBInterpreter::GetInstance(), nullptr);
    EXPECT_EQ(EngineErrorOf([&] { GPrReportDatabaseAccess::GetReportStatsV1(&damagedDocument, stats); }), 2201);
}

// A certified document whose certificate keeps older findings: the extraction gives the file.
class ReportV1Extraction : public StartedEngineTest<> {
protected:
};

TEST_F(ReportV1Extraction, CertificateWithOlderFindingsGivesTheFileAndNoChain) {
    // The older findings file: a PDF holding them.
    GADoc findings;
    findings.Open();
    // The two records are counted as one error and one warning at the end of the test.
    V1FindingsBuilder(findings).SystemRecord(10, 1).SystemRecord(9, 1);
    const std::string findingsPath = (scratch.Path() / "findings-v1.pdf").string();
    findings.Save(GADocSaveParams(0, GPathName(findingsPath), 0, 0));
    findings.Close();

    GADoc doc;
    doc.Open();
    GcwCertifyWorkflowInterface::GetInstance().MakeDocumentCertified(doc, GcwPersonalInfo(), GcwSystemInfo());
    GsmPreflightData& data = *GsmPreflightDataMgr::GetInstance().GetPreflightData(doc);
    GmProfile profile;
    ProfileBuilder::FillSampleProfile(profile);
    ASSERT_EQ(data.SetCertificateProfile(&profile), 0);
    GBuffer id;
    // The certificate's ID is needed by the two calls that follow, which attach the findings file
    // and the result to that certificate.
    ASSERT_TRUE(data.FindPreflightCertificate(id));
    data.StoreReportDatabase(id, GPathName(findingsPath), 1);
    data.SetPreflightResult(id, 3, GString());
    const auto certifiedPath = scratch.Path() / "certified.pdf";
    // The document is saved and opened again so that the extraction reads the certificate from the
    // file.
    GADoc saved = SaveAndOpenAgain(doc, certifiedPath);
    EXPECT_TRUE(QpdfCheck(certifiedPath));

    GODocument certified(saved, false);
    GPrExtractPreflightReport report;
    report.SetDocument(&certified);
    GPrReportDatabaseAccess::ExtractReportDatabase(report);
    EXPECT_EQ(report.GetKind(), 1);
    // Older findings cannot be given as a chain, so the caller gets a file and has to open it as a
    // document.
    EXPECT_EQ(report.GetRDBChain(), nullptr);
    ASSERT_FALSE(report.GetFile().IsEmpty());

    // The extracted file is the older findings: a query over it reads them.
    EXPECT_TRUE(QpdfCheck(report.GetFile().GetNativePath()));
    GODocument extracted(report.GetFile());
    GPrReportStats stats;
    GPrReportDatabaseAccess::GetReportStatsV1(&extracted, stats);
    EXPECT_EQ(stats.GetErrors(), 1);
    EXPECT_EQ(stats.GetWarnings(), 1);
    saved.Close();
}

}  // namespace
