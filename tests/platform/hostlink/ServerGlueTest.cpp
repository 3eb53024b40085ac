/*
 * Checks that file URLs and file specifications convert both ways, and that reporters given a task
 * write to the log in the ticket's output folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "HL_ServerGlue.h"
#include "TW_JobHost.h"
#include "TW_TTask.h"

namespace {
class IdleTask : public TW_TTask {
public:
    uint32_t Run(const AT_TTicket&) override { return 0; }
};
}  // namespace

TEST(HostLink, FileSpecificationsOfFileURLsOnly) {
    EXPECT_EQ(HL_URLToFileSpec(QX_TURL::FromPath("/a b/c.pdf")).GetNativePath(), "/a b/c.pdf");
    // The path is escaped on its way into the URL: the space becomes %20, the slashes stay.
    EXPECT_EQ(CVS_URLFromFileSpec(CVS_TFileSpec("/a b/c.pdf")).GetText().Get8Bit(), "file:///a%20b/c.pdf");
    EXPECT_THROW(HL_URLToFileSpec(QX_TURL(QX_TString("http://h/c.pdf"))), QX_EException);
    EXPECT_THROW(HL_URLToFileSpec(QX_TURL()), QX_EException);
}

TEST(HostLink, TaskReportersWriteToTheTaskLog) {
    // mkdtemp overwrites the six X's in place, so this must be a writable array.
    char pattern[] = "/tmp/hostlink_testXXXXXX";
    std::filesystem::path dir = mkdtemp(pattern);
    std::ostringstream lines;
    TW_TJobHost host(WO_ParseTicket("<Ticket taskType=\"T\"><Output folder=\"out\"/></Ticket>", dir.string(), "t.xml"),
                     TW_THostOptions(), lines);
    IdleTask task;
    // The task is never run; binding alone ties it to the host's log.
    host.Bind(task);
    HL_TTaskErrorReporter errors(task);
    HL_TTaskStatusReporter status(task);
    errors.ReportError("image missing");
    status.ReportStatus("embedding", 40);
    EXPECT_EQ(errors.GetErrorCount(), 1);
    // The host is still alive here, so both reports must already have reached the file.
    std::ifstream in(dir / "out" / "TaskLog.txt");
    std::ostringstream log;
    log << in.rdbuf();
    EXPECT_EQ(log.str(), "Error: image missing\nStatus: embedding (40%)\n");
    EXPECT_EQ(lines.str(), "");
    std::filesystem::remove_all(dir);
}
