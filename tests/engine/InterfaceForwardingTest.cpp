// The facade's report-database and edit-log calls reach their implementations.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "EngineTestSupport.h"
#include "FindingsBuilder.h"
#include "GDCException.h"
#include "GODocument.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrReportDatabase.h"
#include "GPrReportQuery.h"
#include "GPrSessionRecords.h"
#include "GrRDBChain.h"
#include "GrReportCategory.h"
#include "V1FindingsBuilder.h"

namespace {

// Every call goes through the facade pointer, so a call wired to the wrong implementation shows up
// as a wrong count, id or error code.
class InterfaceForwarding : public StartedEngineTest<> {
protected:
    void SetUp() override {
        StartedEngineTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the facade would be fetched from an engine that did not start.
        if (HasFatalFailure()) return;
        facade = GPrInterface::GetInstance();
        ASSERT_NE(facade, nullptr);
    }

    GPrInterface* facade = nullptr;
};

}  // namespace

TEST_F(InterfaceForwarding, FindingsDatabasesAreCountedQueriedAndMade) {
    GrRDBChain chain;
    FindingsBuilder::FillSample(*chain.GetPreflightRDB(true));
    GPrReportStats stats;
    facade->GetReportStats(&chain, stats);
    EXPECT_EQ(stats.GetErrors(), 1);
    EXPECT_EQ(stats.GetWarnings(), 1);
    EXPECT_EQ(stats.GetFixes(), 1);
    EXPECT_EQ(stats.GetCriticalFailures(), 1);

    std::unique_ptr<GPrReportV2Query> query = facade->CreateReportV2Query(&chain, nullptr);
    ASSERT_NE(query, nullptr);
    GPrErrorWarningFixInfoSummary error;
    // Findings are indexed from 0 within their kind, so this is the sample's only error; its 2
    // instances still make one error in the statistics.
    query->GetError(0, error);
    EXPECT_EQ(error.GetActionID(), 2001);
    EXPECT_EQ(error.GetNumInstances(), 2);

    std::unique_ptr<GrRDBChain> message;
    facade->CreateMessageReport(message, GPathName(scratch.Path() / "doc.pdf"), 3602,
                                GrReportCategory::eAnticipatedFailure, 3);
    ASSERT_NE(message, nullptr);
    // The same stats object still holds 1 error from the first chain, so reading 0 below shows
    // that the call replaces the counts and does not add to them.
    facade->GetReportStats(message.get(), stats);
    EXPECT_EQ(stats.GetErrors(), 0);
    EXPECT_EQ(stats.GetCriticalFailures(), 1);
}

TEST_F(InterfaceForwarding, OlderFindingsOfADocumentAreCountedAndQueried) {
    GODocument document(true);
    // Records of the system's own: a read problem as a warning (17) and as an error (18),
    // and the document's single error text.
    V1FindingsBuilder(document.GetGADoc()).SystemRecord(17, 2).SystemRecord(18, 1).SingleError(309501);
    GPrReportStats stats;
    // All six counts start at a wrong value, so a count the call leaves untouched stays 9 and
    // fails the comparison.
    stats.SetCounts(9, 9, 9, 9, 9, 9);
    facade->GetReportStatsV1(&document, stats);
    // Record 18 and the single error text give the 2 errors and record 17 gives the 1 warning; the
    // remaining counts must be set to 0.
    ExpectReportStats(stats, 2, 1, 0, 0, 0, 0);

    std::unique_ptr<GPrReportV1Query> query = facade->CreateReportV1Query(&document);
    ASSERT_NE(query, nullptr);
    GPrErrorWarningFixInfoSummary summary;
    // With two errors, index 1 is the last valid one. There is no fix at all, so index 0 is
    // already out of range for GetFix and must throw.
    EXPECT_NO_THROW(query->GetError(1, summary));
    EXPECT_NO_THROW(query->GetWarning(0, summary));
    EXPECT_THROW(query->GetFix(0, summary), GDCException);
}

TEST_F(InterfaceForwarding, CallsOnDocumentsWithoutWhatTheyNeedFailAsTheirImplementationsSay) {
    GODocument document(true);
    GPrExtractPreflightReport report;
    report.SetDocument(&document);
    GPrReportLinkInfo link;
    link.SetDocument(&document);
    GPrEditLogInfo log;
    log.SetDocument(&document);
    GPrEditLogDetails details;
    details.SetDocument(&document);
    // The lambdas hold references to the request objects above, which therefore have to outlive
    // this table. All requests share one new document that has neither a certificate, older
    // findings nor an edit log.
    struct Case {
        const char* name;
        std::function<void()> call;
        int32_t error;
    } cases[] = {
        {"extract without a certificate", [&] { facade->ExtractReportDatabase(report); }, 3403},
        {"link update without a report file", [&] { facade->UpdateReportDocumentLinks(link); }, 2201},
        {"older findings query without older findings", [&] { facade->CreateReportV1Query(&document); }, 2201},
        {"edit log of an uncertified document", [&] { facade->GetEditLogInfo(log); }, 5005},
        {"edit-log rectangles of an uncertified document", [&] { facade->GetEditLogRectangles(details); }, 5005},
    };
    // EngineErrorOf gives 0 for a call that returns, so an unexpected success fails here as 0
    // against the listed id. Only GDCException is caught; an exception of another kind leaves the
    // loop and fails the whole test.
    for (const Case& c : cases) EXPECT_EQ(EngineErrorOf(c.call), c.error) << c.name;
}
