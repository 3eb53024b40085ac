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

namespace {

class InterfaceForwarding : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEngineForTest(scratch.Path());
        facade = GPrInterface::GetInstance();
        ASSERT_NE(facade, nullptr);
    }
    void TearDown() override { StopPreflightEngine(); }

    EngineTempDir scratch;
    GPrInterface* facade = nullptr;
};

int32_t EngineErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const GDCException& e) {
        return e.GetErrorID();
    }
    return 0;
}

}  // namespace

TEST_F(InterfaceForwarding, FindingsDatabasesAreCountedQueriedAndMade)
{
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
    query->GetError(0, error);
    EXPECT_EQ(error.GetActionID(), 2001);
    EXPECT_EQ(error.GetNumInstances(), 2);

    std::unique_ptr<GrRDBChain> message;
    facade->CreateMessageReport(message, GPathName(scratch.Path() / "doc.pdf"), 3602,
                                GrReportCategory::eAnticipatedFailure, 3);
    ASSERT_NE(message, nullptr);
    facade->GetReportStats(message.get(), stats);
    EXPECT_EQ(stats.GetErrors(), 0);
    EXPECT_EQ(stats.GetCriticalFailures(), 1);
}

TEST_F(InterfaceForwarding, CallsOnDocumentsWithoutWhatTheyNeedFailAsTheirImplementationsSay)
{
    GODocument document(true);
    GPrExtractPreflightReport report;
    report.SetDocument(&document);
    GPrReportLinkInfo link;
    link.SetDocument(&document);
    GPrEditLogInfo log;
    log.SetDocument(&document);
    GPrEditLogDetails details;
    details.SetDocument(&document);
    struct Case {
        const char* name;
        std::function<void()> call;
        int32_t error;
    } cases[] = {
        {"extract without a certificate", [&] { facade->ExtractReportDatabase(report); }, 3403},
        {"link update without a report file", [&] { facade->UpdateReportDocumentLinks(link); }, 2201},
        {"edit log of an uncertified document", [&] { facade->GetEditLogInfo(log); }, 5005},
        {"edit-log rectangles of an uncertified document", [&] { facade->GetEditLogRectangles(details); }, 5005},
    };
    for (const Case& c : cases) EXPECT_EQ(EngineErrorOf(c.call), c.error) << c.name;
}
