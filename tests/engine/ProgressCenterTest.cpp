/*
 * Checks how the progress centre turns nested GProgress ranges into reports for one receiver. With
 * a receiver set, a range that goes out of scope produces one call, which the recording receiver
 * appends to the fixture's list and answers from a scripted list. A true answer requests an abort,
 * and the centre keeps that request until it is thrown or reset. The centre is reached through a
 * static instance, so the fixture installs it before each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GException.h"
#include "GPrProgressCenter.h"

namespace {
struct Report {
    double fraction;
    int32_t page, count;
    int32_t phase;
};

class RecordingProgressor : public GPrProgressor {
public:
    explicit RecordingProgressor(std::vector<Report>& reports, std::vector<bool> answers = {})
        : fReports(reports), fAnswers(std::move(answers)) {}
    bool Progress(double fraction, int32_t page, int32_t count, int32_t phase) override {
        fReports.push_back({fraction, page, count, phase});
        // The answer is picked by position in the shared list, not by this object's own call
        // count. Past the end of the answers the reply is false.
        size_t i = fReports.size() - 1;
        return i < fAnswers.size() && fAnswers[i];
    }

private:
    std::vector<Report>& fReports;
    std::vector<bool> fAnswers;
};

class ProgressCentre : public ::testing::Test {
protected:
    void SetUp() override {
        InstallProgressCenter();
        centre = GPrProgressCenter::GetInstance();
    }
    void TearDown() override {
        // A query set by a test may refer to locals of the test body, which are gone by now.
        GPrProgressCenter::SetLocationQuery(nullptr);
        RemoveProgressCenter();
        EXPECT_EQ(GPrProgressCenter::GetInstance(), nullptr);
    }
    GPrProgressCenter* centre = nullptr;
    std::vector<Report> reports;
};
}  // namespace

TEST_F(ProgressCentre, ReportsFractionPageAndPhaseAtEveryRangeEnd) {
    ASSERT_EQ(GProgressCenter::GetInstance(), centre);
    centre->SetProgressor(std::make_unique<RecordingProgressor>(reports));
    GPrVisitLocation where;
    GPrProgressCenter::SetLocationQuery([&] { return where; });
    {
        // The inner shares 0.5, 0.25 and 0.25 fill this range. Three inner ends and the outer one
        // make four reports.
        GProgress all(1.0);
        centre->SetPhase(kGPrPhaseProcessingPages);
        {
            GProgress first(0.5);  // no document being visited: reported as initializing
        }
        where.hasDocument = true;
        {
            GProgress second(0.25);  // a document but no page: processing the document
        }
        where.hasPage = true;
        where.pageIndex = 4;
        where.pageCount = 10;
        { GProgress third(0.25); }
    }
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].phase, kGPrPhaseInitializing);
    EXPECT_EQ(reports[0].page, 0);
    EXPECT_DOUBLE_EQ(reports[0].fraction, 0.5);
    EXPECT_EQ(reports[1].phase, kGPrPhaseProcessingDocument);
    EXPECT_EQ(reports[2].phase, kGPrPhaseProcessingPages);
    // The location's page index 4 counts from zero, the reported page from one.
    EXPECT_EQ(reports[2].page, 5);
    EXPECT_EQ(reports[2].count, 10);
    EXPECT_DOUBLE_EQ(reports[3].fraction, 1.0);
    EXPECT_EQ(centre->GetPhase(), kGPrPhaseProcessingPages) << "the stored phase does not change";
}

TEST_F(ProgressCentre, AbortIsStickyUntilThrownOrReset) {
    centre->SetProgressor(std::make_unique<RecordingProgressor>(reports, std::vector<bool>{true, false}));
    centre->SetPhase(kGPrPhaseSavingPDF);
    { GProgress a(0.1); }
    { GProgress b(0.1); }
    EXPECT_TRUE(centre->IsAbortRequested()) << "a later false answer does not clear it";
    EXPECT_THROW(centre->ThrowIfAborted(), GAbortException);
    EXPECT_NO_THROW(centre->ThrowIfAborted());
    EXPECT_EQ(reports[0].phase, kGPrPhaseSavingPDF);

    // The list already holds two reports, so this receiver's first call has index 2 and gets the
    // third answer, true.
    centre->SetProgressor(std::make_unique<RecordingProgressor>(reports, std::vector<bool>{false, false, true}));
    { GProgress c(0.1); }
    ResetProgressCenter();
    EXPECT_FALSE(centre->IsAbortRequested());
    EXPECT_EQ(centre->GetPhase(), kGPrPhaseIdle);
}

TEST_F(ProgressCentre, WithoutReceiverNothingChanges) {
    centre->SetProgressor(std::make_unique<RecordingProgressor>(reports, std::vector<bool>{true}));
    { GProgress a(0.5); }
    centre->SetProgressor(static_cast<GProgressor*>(nullptr));
    { GProgress b(0.5); }
    EXPECT_TRUE(centre->IsAbortRequested());
    EXPECT_EQ(reports.size(), 1u);
}
