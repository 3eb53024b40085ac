/*
 * Drives a TaskProgressor and a TaskLogStream over idle tasks bound to job hosts, and compares the
 * host's lines and the task log file with the expected text. The cancel request and the GTrace
 * instance are static state that outlives a test, so the tests that set them also reset them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "GTrace.h"
#include "TaskLogStream.h"
#include "TaskProgressor.h"
#include "TaskTestSupport.h"

TEST(TaskProgressor, PhasesBecomeStagesAndFractionsTruncatedPercentages) {
    // Phases -1 to -8 print a STAGE line before the percentage; 0, 3 and -9 print the percentage
    // alone. Fractions are held to the range 0 to 1 and truncated: 0.129 gives 12, 0.999 gives 99,
    // 1.7 gives 100.
    struct Case {
        double fraction;
        int32_t phase;
        const char* lines;
    } cases[] = {
        {0.999, -3, "STAGE TarvexTask.Progress.ProcessingPages\nPROGRESS 99\n"},
        {1.0, -1, "STAGE TarvexTask.Progress.Initializing\nPROGRESS 100\n"},
        {0.5, -2, "STAGE TarvexTask.Progress.ProcessingDoc\nPROGRESS 50\n"},
        {0.0, -4, "STAGE TarvexTask.Progress.Idle\nPROGRESS 0\n"},
        {0.129, -5, "STAGE TarvexTask.Progress.SavingPdfDocument\nPROGRESS 12\n"},
        {0.3, -6, "STAGE TarvexTask.Progress.ProcessingReport\nPROGRESS 30\n"},
        {0.7, -7, "STAGE TarvexTask.Progress.SavingPdfReport\nPROGRESS 70\n"},
        {0.8, -8, "STAGE TarvexTask.Progress.SavingXmlReport\nPROGRESS 80\n"},
        {0.25, 0, "PROGRESS 25\n"},
        {0.25, -9, "PROGRESS 25\n"},
        {0.25, 3, "PROGRESS 25\n"},
        {1.7, 0, "PROGRESS 100\n"},
        {-0.2, 0, "PROGRESS 0\n"},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        BoundTask bound(folder);
        TaskProgressor progressor(bound.task);
        EXPECT_FALSE(progressor.Progress(c.fraction, 1, 10, c.phase));
        EXPECT_EQ(bound.lines.str(), c.lines) << c.fraction << " " << c.phase;
    }
}

TEST(TaskProgressor, CancellationIsReportedAndPassedOn) {
    TestFolder folder;
    for (int32_t phase : {-7, 0}) {
        BoundTask bound(folder);
        TaskProgressor progressor(bound.task);
        TW_TTask::RequestCancel();
        EXPECT_THROW(progressor.Progress(0.5, 1, 2, phase), TW_ETaskCanceled);
        // The request is not tied to one task, so left standing it would also cancel the next
        // pass.
        TW_TTask::ClearCancelRequest();
        // No STAGE line appears even for phase -7: the cancellation is reported in its place.
        EXPECT_EQ(bound.lines.str(), "MESSAGE ERROR TarvexTask.Message.Cancelled\n");
    }
}

TEST(TaskLogStream, TraceTextReachesTheTaskLog) {
    TestFolder folder;
    BoundTask bound(folder);
    TaskLogStream stream(bound.task);
    EXPECT_EQ(stream.Write(GBuffer("abc")), 3u);
    EXPECT_EQ(stream.Write("", 0), 0u);
    GTrace::SetInstance(new GTrace(new TaskLogStream(bound.task)));
    GTrace::GetInstance().WriteLine(GString("Grüße"));
    // Replaces the instance while bound still exists, because the old one writes to its task.
    GTrace::SetInstance(new GTrace());
    GTrace::GetInstance().WriteLine(GString("discarded"));
    EXPECT_EQ(TestFolder::Read(folder / "out/TaskLog.txt"), "abcGrüße\n");
}
