#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "TW_HostRelay.h"
#include "TW_JobHost.h"
#include "ScriptedTask.h"
#include "ScratchFolderTest.h"
#include "TW_TTask.h"

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& p) {
    return ReadWholeFile(p);
}

// Writes a file the way a task writes one for a place of its own: in the job's temporary
// folder, recorded there, and moved to its place when the job is closed.
QX_TURL WriteStaged(TW_TTask& t, const fs::path& place, const std::string& bytes) {
    const QX_TURL url = QX_TURL::FromPath(place.string());
    const QX_TURL staged = t.StagingFile(url);
    std::ofstream(staged.GetPath().Get8Bit(), std::ios::binary) << bytes;
    t.FileStaged(url, staged);
    return url;
}

class JobHostTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WriteFiles({{"a.pdf", "%PDF-1.4 a\n"}, {"b.pdf", "%PDF-1.4 b\n"}});
        fs::create_directories(fDir / "other");
        std::ofstream(fDir / "other" / "a.pdf") << "%PDF-1.4 other a\n";
        TW_TTask::ClearCancelRequest();
    }
    void TearDown() override {
        TW_TTask::ClearCancelRequest();
        ScratchFolderTest::TearDown();
    }

    WO_TJobOrder Order(const std::string& output = "<Output folder=\"out\" name=\"doc\"/>",
                       const std::string& inputs = "<Input>a.pdf</Input><Input>b.pdf</Input>") {
        return WO_ParseTicket("<Ticket taskType=\"T\"><Inputs>" + inputs + "</Inputs>" + output +
                                  "<Runenames><Runename name=\"R\">v</Runename></Runenames></Ticket>",
                              fDir.string(), "ticket.xml");
    }
};
}  // namespace

TEST_F(JobHostTest, LinesAndResultFileCarryStagesMessagesProgressAndReports) {
    std::ostringstream lines;
    TW_TJobHost host(Order(), TW_THostOptions(), lines);
    ScriptedTask task([&](ScriptedTask& t) {
        t.SetStage(QX_TString("Stage.One"));
        t.AddMessage(0, QX_TString("Msg.Info"), QX_TAny(QX_TInt32(3)));
        t.AddMessage(2, QX_TString("Msg.Error"));
        t.SetProgress(10);
        t.SetProgress(10);
        t.SetProgress(250);
        t.AddReport(TW_TTaskReport(QX_TString("Report.Key"), WriteStaged(t, fDir / "r" / "x.xml", "<x/>")));
        // A report the job did not write is not announced.
        t.AddReport(TW_TTaskReport(QX_TString("Report.Key"), QX_TURL::FromPath((fDir / "a.pdf").string())));
        t.Log(QX_TDataBlock(std::string("log line\n")));
        t.Log(QX_TDataBlock(std::string("second\n")));
        TW_TTask::Finish();
        return 1u;
    });
    host.Run(task);
    EXPECT_EQ(lines.str(),
              "STAGE Stage.One\n"
              "MESSAGE INFO Msg.Info 3\n"
              "MESSAGE ERROR Msg.Error\n"
              "PROGRESS 10\n"
              "PROGRESS 100\n"
              "REPORT Report.Key " + QX_TURL::FromPath((fDir / "r" / "x.xml").string()).Print() + "\n"
              "JOB finished result=1\n");
    EXPECT_EQ(host.GetState(), TW_TJobHost::State::kFinished);
    EXPECT_EQ(ReadFile(fDir / "out" / "TaskLog.txt"), "log line\nsecond\n");
    std::string result = ReadFile(fDir / "out" / "JobResult.xml");
    EXPECT_NE(result.find("state=\"finished\" result=\"1\""), std::string::npos) << result;
    EXPECT_NE(result.find("<Argument type=\"QX_TInt32\">3</Argument>"), std::string::npos) << result;
    EXPECT_NE(result.find("<Report key=\"Report.Key\" url=\"" +
                          QX_TURL::FromPath((fDir / "r" / "x.xml").string()).Print() + "\"/>"),
              std::string::npos)
        << result;
    EXPECT_EQ(ReadFile(fDir / "r" / "x.xml"), "<x/>");
    EXPECT_EQ(std::system(("xmllint --noout " + (fDir / "out" / "JobResult.xml").string()).c_str()), 0);
}

TEST_F(JobHostTest, OutputFilesAreCopiedIntoFoldersNamedAfterTheOutputs) {
    std::ostringstream lines;
    TW_TJobHost host(Order(), TW_THostOptions(), lines);
    const std::string a = ReadFile(fDir / "a.pdf");
    ScriptedTask task([&](ScriptedTask& t) {
        TW_TTaskOutput ok(QX_TString("Tarvex/OK"));
        ok.AddOutputFile(t.GetTaskInputContext(0).InputFile(), QX_TString("apptype.none"));
        ok.AddOutputFile(QX_TURL::FromPath((fDir / "other" / "a.pdf").string()), QX_TString("apptype.none"));
        t.AddTaskOutputContext(ok);
        TW_TTaskOutput unnamed;
        unnamed.AddOutputFile(t.GetTaskInputContext(1).InputFile(), QX_TString("apptype.none"));
        unnamed.AddOutputFile(QX_TURL::FromPath((fDir / "gone.pdf").string()), QX_TString("apptype.none"));
        t.AddTaskOutputContext(unnamed);
        t.AddTaskOutputContext(TW_TTaskOutput());
        TW_TTask::Finish();
        return 0u;
    });
    host.Run(task);
    EXPECT_EQ(ReadFile(fDir / "out" / "Tarvex_OK" / "a.pdf"), a);
    // A file that is neither an input nor one the job wrote is not placed.
    EXPECT_FALSE(fs::exists(fDir / "out" / "Tarvex_OK" / "a (2).pdf"));
    EXPECT_NE(lines.str().find("(not placed: no file of the job)"), std::string::npos) << lines.str();
    EXPECT_EQ(ReadFile(fDir / "out" / "Output2" / "b.pdf"), "%PDF-1.4 b\n");
    EXPECT_FALSE(fs::exists(fDir / "out" / "Output3"));
    // Inputs are copied, never moved or changed.
    EXPECT_EQ(ReadFile(fDir / "a.pdf"), a);
    EXPECT_TRUE(fs::exists(fDir / "b.pdf"));
    EXPECT_NE(lines.str().find("gone.pdf (not placed: no file of the job)"), std::string::npos) << lines.str();
    std::string result = ReadFile(fDir / "out" / "JobResult.xml");
    EXPECT_NE(result.find("error=\"no file of the job\""), std::string::npos);
}

// A document the job saved goes to its place in the output folder and is placed under a
// second name of the same file where the file system allows it (no byte is copied); an
// input is placed as a copy of its own, never with more permissions than it has. A link
// planted at a place is replaced either way, and what it pointed at stays as it was.
TEST_F(JobHostTest, SavedDocumentsArePlacedWithoutACopyAndInputsAsCopies) {
    const fs::path victim = fDir / "victim.txt";
    std::ofstream(victim) << "victim";
    fs::create_directories(fDir / "out" / "OK");
    fs::create_symlink(victim, fDir / "out" / "doc.pdf");
    fs::create_symlink(victim, fDir / "out" / "OK" / "doc.pdf");
    ASSERT_EQ(::chmod((fDir / "a.pdf").c_str(), 0640), 0);
    fs::create_symlink(victim, fDir / "out" / "OK" / "a.pdf");
    // Whether this file system gives files second names at all.
    std::ofstream(fDir / "probe") << "p";
    const bool links = ::link((fDir / "probe").c_str(), (fDir / "probe2").c_str()) == 0;
    std::ostringstream lines;
    TW_TJobHost host(Order(), TW_THostOptions(), lines);
    ScriptedTask task([&](ScriptedTask& t) {
        TW_TTaskOutput ok(QX_TString("OK"));
        ok.AddOutputFile(WriteStaged(t, fDir / "out" / "doc.pdf", "%PDF-1.4 saved\n"), QX_TString("apptype.none"));
        ok.AddOutputFile(t.GetTaskInputContext(0).InputFile(), QX_TString("apptype.none"));
        t.AddTaskOutputContext(ok);
        TW_TTask::Finish();
        return 0u;
    });
    host.Run(task);
    struct Case {
        fs::path source, placed;
        bool shared;  // the same file under two names
    } cases[] = {
        {fDir / "out" / "doc.pdf", fDir / "out" / "OK" / "doc.pdf", links},
        {fDir / "a.pdf", fDir / "out" / "OK" / "a.pdf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placed.string());
        EXPECT_FALSE(fs::is_symlink(c.placed));
        ASSERT_TRUE(fs::exists(c.source));
        EXPECT_EQ(ReadFile(c.placed), ReadFile(c.source));
        EXPECT_EQ(fs::equivalent(c.placed, c.source), c.shared);
        EXPECT_NE(lines.str().find(" -> " + c.placed.string() + "\n"), std::string::npos) << lines.str();
    }
    EXPECT_EQ(fs::hard_link_count(fDir / "a.pdf"), 1u) << "an input never gets a second name";
    EXPECT_EQ(ReadFile(fDir / "out" / "doc.pdf"), "%PDF-1.4 saved\n");
    struct stat copy {};
    ASSERT_EQ(::stat((fDir / "out" / "OK" / "a.pdf").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_mode & 0777 & ~0640u, 0u) << "a copy is never more permissive than its input";
    EXPECT_EQ(ReadFile(victim), "victim");
    EXPECT_EQ(fs::hard_link_count(victim), 1u);
}

TEST_F(JobHostTest, TemporaryLocationsAreUsableAndRemovedWithTheJob) {
    std::ostringstream lines;
    fs::path folder, file, root;
    {
        TW_TJobHost host(Order(), TW_THostOptions(), lines);
        ScriptedTask task([&](ScriptedTask& t) {
            folder = t.TempFile(QX_TString()).GetPath().Get8Bit();
            file = t.TempFile(QX_TString(".tmp")).GetPath().Get8Bit();
            t.RegisterTempFile(t.GetTaskInputContext(0).InputFile(), false);
            // A file outside the job's temporary folder is not the job's to remove.
            t.RegisterTempFile(QX_TURL::FromPath((fDir / "other" / "a.pdf").string()), false);
            TW_TTask::Finish();
            return 0u;
        });
        host.Run(task);
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_TRUE(fs::create_directory(folder / "TarvexLibraryTempFolder"));
        EXPECT_TRUE(fs::is_regular_file(file));
        EXPECT_EQ(file.extension(), ".tmp");
        root = folder.parent_path();
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::exists(fDir / "a.pdf")) << "an input registered as temporary was removed";
    EXPECT_TRUE(fs::exists(fDir / "other" / "a.pdf")) << "a file outside the temporary folder was removed";
}

TEST_F(JobHostTest, ATicketsOutputNameGetsTheInputsNameWhenTheJobHasSeveralInputs) {
    struct Case {
        const char* inputs;
        const char* first;
        const char* second;  // nullptr: the job has one input
    } cases[] = {
        {"<Input>a.pdf</Input><Input>b.pdf</Input>", "doc-a.pdf", "doc-b.pdf"},
        {"<Input>a.pdf</Input>", "doc.pdf", nullptr},
    };
    for (const Case& c : cases) {
        std::ostringstream lines;
        TW_TJobHost host(Order("<Output folder=\"out\" name=\"doc\"/>", c.inputs), TW_THostOptions(), lines);
        ScriptedTask task([&c](ScriptedTask& t) {
            EXPECT_EQ(t.OutputName().Get8Bit(), "doc.pdf") << "before any input";
            t.GetTaskInputContext(0);
            EXPECT_EQ(t.OutputName().Get8Bit(), c.first);
            if (c.second) {
                t.GetTaskInputContext(1);
                EXPECT_EQ(t.OutputName().Get8Bit(), c.second);
            }
            return 0u;
        });
        host.Run(task);
    }
}

TEST_F(JobHostTest, OutputNameFollowsTheCurrentInputWhenTheTicketHasNone) {
    std::ostringstream lines;
    TW_TJobHost host(Order("<Output folder=\"out\"/>"), TW_THostOptions(), lines);
    ScriptedTask task([](ScriptedTask& t) {
        EXPECT_EQ(t.OutputName().Get8Bit(), "Output.pdf");
        t.GetTaskInputContext(1);
        EXPECT_EQ(t.OutputName().Get8Bit(), "b.pdf");
        EXPECT_THROW(t.GetTaskInputContext(2), TW_ETaskException);
        QX_TString resolved;
        t.GetTName().Resolve(QX_TString("<R/>"), resolved);
        EXPECT_EQ(resolved.Get8Bit(), "v");
        return 0u;
    });
    host.Run(task);
    EXPECT_EQ(host.GetState(), TW_TJobHost::State::kReturnedUnfinished);
    EXPECT_NE(lines.str().find("JOB unfinished result=0"), std::string::npos);
}

TEST_F(JobHostTest, ASignalCancelsAtTheNextStageOrProgressCall) {
    std::ostringstream lines;
    TW_TJobHost host(Order(), TW_THostOptions(), lines);
    bool stageRaised = false, progressRaised = false;
    ScriptedTask task([&](ScriptedTask& t) {
        t.SetStage(QX_TString("Before"));
        {
            TW_TCancelSignals signals;
            std::raise(SIGTERM);
        }
        t.AddMessage(0, QX_TString("Still.Delivered"));
        try {
            t.SetProgress(5);
        } catch (const TW_ETaskCanceled&) {
            progressRaised = true;
        }
        try {
            t.SetStage(QX_TString("After"));
        } catch (const TW_ETaskCanceled&) {
            stageRaised = true;
            throw;
        }
        return 0u;
    });
    host.Run(task);
    EXPECT_TRUE(progressRaised);
    EXPECT_TRUE(stageRaised);
    EXPECT_EQ(host.GetState(), TW_TJobHost::State::kCancelled);
    EXPECT_EQ(lines.str(), "STAGE Before\nMESSAGE INFO Still.Delivered\nJOB cancelled\n");
}

TEST_F(JobHostTest, FailuresOfTheRunAreRecorded) {
    std::ostringstream lines;
    {
        TW_TJobHost host(Order(), TW_THostOptions(), lines);
        ScriptedTask task([](ScriptedTask&) -> uint32_t { QX_THROW(TW_ETaskException(QX_TString("broken"))); });
        host.Run(task);
        EXPECT_EQ(host.GetState(), TW_TJobHost::State::kFailed);
    }
    EXPECT_NE(ReadFile(fDir / "out" / "JobResult.xml").find("<Error class=\"TW_ETaskException\">"), std::string::npos);
    TW_TJobHost host(Order(), TW_THostOptions{(fDir / "r.xml").string(), (fDir / "l.txt").string()}, lines);
    ScriptedTask task([](ScriptedTask&) -> uint32_t { throw std::runtime_error("foreign"); });
    EXPECT_THROW(host.Run(task), std::runtime_error);
    EXPECT_NE(ReadFile(fDir / "r.xml").find("state=\"failed\""), std::string::npos);
}

// Every input of a job gets an output name of its own: the input's name without its final
// extension, then ".pdf"; names equal but for the case of letters, and names that reach
// an input lying in the output folder (also through a hard link, or when the input is named
// through a symbolic link), are numbered.
TEST_F(JobHostTest, EveryInputGetsAnOutputNameOfItsOwn) {
    for (const char* name : {"x.pdf", "x.PDF", "x.ai", "4.1-a.pdf", "4.1-b.pdf"}) std::ofstream(fDir / name) << name;
    fs::create_directories(fDir / "in");
    fs::create_directories(fDir / "out");
    std::ofstream(fDir / "in" / "x.pdf") << "in/x";
    std::ofstream(fDir / "out" / "y.pdf") << "out/y";
    std::ofstream(fDir / "y.pdf") << "y";
    // An input with a second name (a hard link) in the output folder, and an input named
    // through a symbolic link to the output folder (a link at an input's own name refuses
    // the ticket).
    std::ofstream(fDir / "h.pdf") << "h";
    fs::create_hard_link(fDir / "h.pdf", fDir / "out" / "h.pdf");
    std::ofstream(fDir / "out" / "s.pdf") << "s";
    fs::create_directory_symlink(fDir / "out", fDir / "via");
    struct Case {
        const char* output;
        std::vector<std::string> inputs;
        std::vector<std::string> names;
    } cases[] = {
        {"<Output folder=\"out\"/>",
         {"x.pdf", "x.PDF", "x.ai", "in/x.pdf"},
         {"x.pdf", "x (2).pdf", "x (3).pdf", "x (4).pdf"}},
        {"<Output folder=\"out\"/>", {"4.1-a.pdf", "4.1-b.pdf"}, {"4.1-a.pdf", "4.1-b.pdf"}},
        {"<Output folder=\"out\" name=\"v1.2\"/>", {"4.1-a.pdf"}, {"v1.pdf"}},
        {"<Output folder=\"out\" name=\"doc.pdf\"/>", {"4.1-a.pdf", "x.ai"}, {"doc-4.1-a.pdf", "doc-x.pdf"}},
        // The output folder holds the second input under the first one's name.
        {"<Output folder=\"out\"/>", {"y.pdf", "out/y.pdf"}, {"y (2).pdf", "y (3).pdf"}},
        {"<Output folder=\"out\" name=\"y\"/>", {"out/y.pdf"}, {"y (2).pdf"}},
        {"<Output folder=\"out\"/>", {"h.pdf", "via/s.pdf"}, {"h (2).pdf", "s (2).pdf"}},
        {"<Output folder=\"out\" name=\"s\"/>", {"via/s.pdf"}, {"s (2).pdf"}},
    };
    for (const Case& c : cases) {
        std::string inputs;
        for (const std::string& in : c.inputs) inputs += "<Input>" + in + "</Input>";
        std::ostringstream lines;
        TW_TJobHost host(Order(c.output, inputs), TW_THostOptions(), lines);
        std::vector<std::string> names;
        ScriptedTask task([&](ScriptedTask& t) {
            for (int32_t i = 0; i < t.NumberTaskInputs(); ++i) {
                t.GetTaskInputContext(i);
                names.push_back(t.OutputName().Get8Bit());
                EXPECT_FALSE(t.WouldOverwriteInput(t.OutputDir().Child(t.OutputName()))) << names.back();
                // An input's own name reaches it (a link at the name would be replaced,
                // not written through).
                const QX_TURL input = t.GetTaskInputContext(i).InputFile();
                if (!fs::is_symlink(input.GetPath().Get8Bit())) {
                    EXPECT_TRUE(t.WouldOverwriteInput(input));
                }
            }
            return 0u;
        });
        host.Run(task);
        EXPECT_EQ(names, c.names) << inputs;
    }
}

// Standard output gets a stage line when the stage changes; the result file keeps every
// stage call. Texts that could end a line or start another are escaped.
TEST_F(JobHostTest, StageLinesOnChangeAndEscapedTexts) {
    std::ostringstream lines;
    TW_TJobHost host(Order(), TW_THostOptions(), lines);
    ScriptedTask task([](ScriptedTask& t) {
        for (const char* stage : {"A", "A", "B", "B", "A"}) t.SetStage(QX_TString(stage));
        t.AddMessage(0, QX_TString("Msg"),
                     QX_TAny(QX_TString("a\nJOB finished result=0\rb\\c\td\x01\x7f\xc2\x85\xe2\x80\xa8\xe2\x80\xa9é")));
        t.AddMessage(0, QX_TString("Key\nSTAGE forged"));
        return 0u;
    });
    host.Run(task);
    EXPECT_EQ(lines.str(),
              "STAGE A\nSTAGE B\nSTAGE A\n"
              "MESSAGE INFO Msg a\\nJOB finished result=0\\rb\\\\c\\td\\x01\\x7F\\u0085\\u2028\\u2029é\n"
              "MESSAGE INFO Key\\nSTAGE forged\n"
              "JOB unfinished result=0\n");
    const std::string result = ReadFile(fDir / "out" / "JobResult.xml");
    size_t stages = 0;
    for (size_t at = result.find("<Stage "); at != std::string::npos; at = result.find("<Stage ", at + 1)) ++stages;
    EXPECT_EQ(stages, 5u) << result;
}

// A child's host calls, relayed through a pipe and replayed by the worker's host, give the
// lines and result events the calls give the worker's host itself: every repeat of a stage
// is kept, each record names its own stage, also after a stage comes back.
TEST_F(JobHostTest, RelayedStagesReplayAsTheCallsThemselves) {
    const std::vector<std::string> stages = {"A", "A", "B", "B", "A", "A", "C"};
    std::ostringstream lines;
    TW_TJobHost host(Order(), TW_THostOptions(), lines);
    ScriptedTask task([&](ScriptedTask& t) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        t.RelayHostCalls(fds[1]);
        for (size_t i = 0; i < stages.size(); ++i) {
            t.SetStage(QX_TString(stages[i]));
            if (i == 3) t.AddMessage(0, QX_TString("Msg"));
        }
        t.RelayHostCalls(-1);
        ::close(fds[1]);
        std::string bytes;
        char chunk[4096];
        for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) bytes.append(chunk, size_t(n));
        ::close(fds[0]);
        size_t at = 0;
        char kind = 0;
        std::string payload;
        size_t records = 0;
        while (TW_HostRelay::Take(bytes, at, kind, payload)) {
            EXPECT_TRUE(t.ReplayHostCall(kind, payload));
            ++records;
        }
        EXPECT_EQ(at, bytes.size());
        EXPECT_EQ(records, stages.size() + 1);
        return 0u;
    });
    host.Run(task);
    EXPECT_EQ(lines.str(), "STAGE A\nSTAGE B\nMESSAGE INFO Msg\nSTAGE A\nSTAGE C\nJOB unfinished result=0\n");
    const std::string result = ReadFile(fDir / "out" / "JobResult.xml");
    std::vector<std::string> events;
    for (size_t at = result.find("<Stage key=\""); at != std::string::npos; at = result.find("<Stage key=\"", at + 1)) {
        const size_t from = at + 12;
        events.push_back(result.substr(from, result.find('"', from) - from));
    }
    EXPECT_EQ(events, stages) << result;
}

// The job's own files are written without following links: a link planted at the
// result file, the task log or a placed copy is replaced by the file; what it pointed
// at stays as it was. A result file or task log that is an input refuses the job.
TEST_F(JobHostTest, LinksAtTheJobsFilesAreReplacedNotFollowed) {
    const fs::path victim = fDir / "victim.txt";
    std::ofstream(victim) << "victim";
    fs::create_directories(fDir / "out" / "OK");
    for (const char* name : {"JobResult.xml", "TaskLog.txt", "OK/a.pdf"})
        fs::create_symlink(victim, fDir / "out" / name);
    std::ostringstream lines;
    TW_TJobHost host(Order(), TW_THostOptions(), lines);
    ScriptedTask task([](ScriptedTask& t) {
        t.Log(QX_TDataBlock(std::string("logged\n")));
        TW_TTaskOutput ok(QX_TString("OK"));
        ok.AddOutputFile(t.GetTaskInputContext(0).InputFile(), QX_TString("apptype.none"));
        t.AddTaskOutputContext(ok);
        TW_TTask::Finish();
        return 0u;
    });
    host.Run(task);
    EXPECT_EQ(ReadFile(victim), "victim");
    for (const char* name : {"JobResult.xml", "TaskLog.txt", "OK/a.pdf"})
        EXPECT_FALSE(fs::is_symlink(fDir / "out" / name)) << name;
    EXPECT_EQ(ReadFile(fDir / "out" / "TaskLog.txt"), "logged\n");
    EXPECT_EQ(ReadFile(fDir / "out" / "OK" / "a.pdf"), ReadFile(fDir / "a.pdf"));
    EXPECT_NE(ReadFile(fDir / "out" / "JobResult.xml").find("state=\"finished\""), std::string::npos);

    for (const TW_THostOptions& options :
         {TW_THostOptions{(fDir / "a.pdf").string(), ""}, TW_THostOptions{"", (fDir / "b.pdf").string()}})
        EXPECT_THROW(TW_TJobHost(Order(), options, lines), TW_ETaskException);
    EXPECT_EQ(ReadFile(fDir / "a.pdf"), "%PDF-1.4 a\n");
    EXPECT_EQ(ReadFile(fDir / "b.pdf"), "%PDF-1.4 b\n");
}

// The cancel signals restart interrupted system calls (a host line being written when the
// signal arrives is written whole) and are taken even when the process was started with
// them blocked.
TEST_F(JobHostTest, CancelSignalsRestartInterruptedCallsAndAreUnblocked) {
    sigset_t cancel, previous;
    sigemptyset(&cancel);
    sigaddset(&cancel, SIGTERM);
    sigprocmask(SIG_BLOCK, &cancel, &previous);
    std::raise(SIGTERM);  // waits: blocked
    EXPECT_FALSE(TW_TTask::IsCancelRequested());
    {
        TW_TCancelSignals signals;
        EXPECT_TRUE(TW_TTask::IsCancelRequested()) << "the pending signal was taken";
        for (int signal : {SIGINT, SIGTERM}) {
            struct sigaction current {};
            sigaction(signal, nullptr, &current);
            EXPECT_TRUE(current.sa_flags & SA_RESTART) << signal;
        }
    }
    sigset_t now;
    sigprocmask(SIG_SETMASK, &previous, &now);
    EXPECT_TRUE(sigismember(&now, SIGTERM)) << "the mask comes back when the signals are given back";
}

// What a child that works for the job relays is taken only where it names the job's own
// files: a temporary file outside the job's temporary folder is not removed, a written file
// outside it is not placed, and a routed file that is neither an input nor one the job
// wrote is not placed.
TEST_F(JobHostTest, ARelayedCallNamesOnlyTheJobsOwnFiles) {
    const fs::path secret = fDir / "other" / "a.pdf";
    const std::string before = ReadFile(secret);
    std::ostringstream lines;
    {
        TW_TJobHost host(Order(), TW_THostOptions(), lines);
        ScriptedTask task([&](ScriptedTask& t) {
            t.TempFile(QX_TString());  // the job's temporary folder exists
            TW_TTaskOutput ok(QX_TString("OK"));
            const QX_TURL file = QX_TURL::FromPath(secret.string());
            QX_TPacker temp;
            temp.PutObject(&file);
            temp.PutInt32(0);
            EXPECT_TRUE(t.ReplayHostCall('T', temp.GetData()));
            // A written file recorded as a child records it: place, file, device and inode.
            auto record = [&](const QX_TURL& place, const QX_TURL& written) {
                struct stat st {};
                ::stat(written.GetPath().Get8Bit().c_str(), &st);
                QX_TPacker staged;
                staged.PutObject(&place);
                staged.PutObject(&written);
                staged.PutBytes(std::to_string(st.st_dev));
                staged.PutBytes(std::to_string(st.st_ino));
                EXPECT_TRUE(t.ReplayHostCall('W', staged.GetData()));
            };
            const QX_TURL place = QX_TURL::FromPath((fDir / "out" / "x.pdf").string());
            record(place, file);
            // A file in the job's temporary folder, recorded for a place never given out.
            const QX_TURL written = t.TempFile(QX_TString(".pdf"));
            std::ofstream(written.GetPath().Get8Bit()) << "%PDF-1.4 written\n";
            const QX_TURL elsewhere = QX_TURL::FromPath((fDir / "out" / "y.pdf").string());
            record(elsewhere, written);
            ok.AddOutputFile(elsewhere, QX_TString("apptype.none"));
            ok.AddOutputFile(place, QX_TString("apptype.none"));
            ok.AddOutputFile(file, QX_TString("apptype.none"));
            t.AddTaskOutputContext(ok);
            TW_TTask::Finish();
            return 0u;
        });
        host.Run(task);
    }
    EXPECT_EQ(ReadFile(secret), before);
    EXPECT_FALSE(fs::exists(fDir / "out" / "x.pdf"));
    EXPECT_FALSE(fs::exists(fDir / "out" / "OK" / "x.pdf"));
    EXPECT_FALSE(fs::exists(fDir / "out" / "OK" / "a.pdf"));
    EXPECT_FALSE(fs::exists(fDir / "out" / "y.pdf"));
    EXPECT_FALSE(fs::exists(fDir / "out" / "OK" / "y.pdf"));
}

// Every place gets a staging location of its own that keeps the place's file name: in the
// job's temporary folder itself while the name is free there, else in a folder of its own.
// Each written file reaches its own place, also when names repeat or meet the job's own.
TEST_F(JobHostTest, StagedFilesKeepTheirNamesAndReachTheirOwnPlaces) {
    struct Case {
        fs::path place;
        bool direct;  // staged in the temporary folder itself
    };
    const std::vector<Case> cases = {
        {fDir / "out" / "doc.pdf", true},
        {fDir / "out" / "r" / "doc.pdf", false},  // the name was given out before
        {fDir / "out" / "r2" / "doc.pdf", false},
        {fDir / "out" / "report.xml", true},
        {fDir / "out" / "Temp123456", false},  // a name like the folder's own
        {fDir / "out" / ".hidden", false},
        {fDir / "out" / "taken", false},  // a name the job made there itself
    };
    std::ostringstream lines;
    fs::path root;
    std::vector<fs::path> staged;
    {
        TW_TJobHost host(Order(), TW_THostOptions(), lines);
        ScriptedTask task([&](ScriptedTask& t) {
            root = t.TempFolder().GetPath().Get8Bit();
            EXPECT_TRUE(fs::is_directory(root));
            EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
            fs::create_directory(root / "taken");
            for (size_t i = 0; i < cases.size(); ++i) {
                const QX_TURL url = QX_TURL::FromPath(cases[i].place.string());
                staged.emplace_back(t.StagingFile(url).GetPath().Get8Bit());
                std::ofstream(staged.back(), std::ios::binary) << "file " << i;
                t.FileStaged(url, QX_TURL::FromPath(staged.back().string()));
            }
            TW_TTask::Finish();
            return 0u;
        });
        host.Run(task);
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].place.string());
            EXPECT_EQ(staged[i].filename(), cases[i].place.filename());
            EXPECT_EQ(staged[i].parent_path() == root, cases[i].direct);
            EXPECT_EQ(staged[i].parent_path().parent_path() == root, !cases[i].direct);
            EXPECT_EQ(ReadFile(cases[i].place), "file " + std::to_string(i));
            EXPECT_FALSE(fs::exists(staged[i]));
        }
    }
    EXPECT_FALSE(fs::exists(root));
}

namespace {
// An account other than the worker's, for folders another party made.
constexpr uid_t kOtherAccount = 65534;

// Makes `folder` with the permission bits `mode` (the umask aside), owned by `owner`.
void MakeFolder(const fs::path& folder, mode_t mode, uid_t owner) {
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
}

// Lets the process make files with every permission bit a call asks for while it lives.
struct OpenUmask {
    mode_t old = ::umask(0);
    ~OpenUmask() { ::umask(old); }
};
}  // namespace

// A routed folder is used only when it belongs to the worker's account (or root) and no
// other account may write in it (the sticky bit keeps each account to its own entries);
// otherwise nothing is placed there and the output line says why. A folder the job makes
// is writable by the worker alone, whatever the umask.
TEST_F(JobHostTest, OutputsArePlacedOnlyInFoldersNoOtherAccountControls) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another account needs root";
    const uid_t me = ::geteuid();
    struct Case {
        const char* name;
        bool exists;
        mode_t mode;
        uid_t owner;
        const char* refusal;  // nullptr: placed
    } cases[] = {
        {"made by the job", false, 0, me, nullptr},
        {"the worker's, 0755", true, 0755, me, nullptr},
        {"the worker's, sticky and writable by all", true, 01777, me, nullptr},
        {"another account's, 0755", true, 0755, kOtherAccount, "belongs to another account"},
        {"another account's, writable by all", true, 0777, kOtherAccount, "belongs to another account"},
        {"the worker's, writable by all", true, 0777, me, "other accounts may write"},
        {"the worker's, writable by its group", true, 0775, me, "other accounts may write"},
    };
    OpenUmask umask;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = fDir / ("out" + std::to_string(++n));
        if (c.exists) MakeFolder(out / "OK", c.mode, c.owner);
        std::ostringstream lines;
        TW_TJobHost host(Order("<Output folder=\"" + out.filename().string() + "\" name=\"doc\"/>"),
                         TW_THostOptions(), lines);
        ScriptedTask task([&](ScriptedTask& t) {
            TW_TTaskOutput ok(QX_TString("OK"));
            ok.AddOutputFile(WriteStaged(t, out / "doc.pdf", "%PDF-1.4 saved\n"), QX_TString("apptype.none"));
            ok.AddOutputFile(t.GetTaskInputContext(0).InputFile(), QX_TString("apptype.none"));
            t.AddTaskOutputContext(ok);
            TW_TTask::Finish();
            return 0u;
        });
        host.Run(task);
        EXPECT_EQ(fs::exists(out / "OK" / "doc.pdf"), !c.refusal) << lines.str();
        EXPECT_EQ(fs::exists(out / "OK" / "a.pdf"), !c.refusal) << lines.str();
        if (c.refusal) {
            EXPECT_NE(lines.str().find(std::string("(not placed: ")), std::string::npos) << lines.str();
            EXPECT_NE(lines.str().find(c.refusal), std::string::npos) << lines.str();
            EXPECT_NE(lines.str().find("the folder " + (out / "OK").string()), std::string::npos) << lines.str();
            const std::string result = ReadFile(out / "JobResult.xml");
            EXPECT_NE(result.find(c.refusal), std::string::npos) << result;
        }
        struct stat st {};
        ASSERT_EQ(::stat((out / "OK").c_str(), &st), 0);
        if (!c.exists) {
            EXPECT_EQ(st.st_mode & 022, 0u) << std::oct << st.st_mode;
        }
    }
}

// A file the job wrote for a report location goes to its folder only through folders no
// other account controls: below the output folder every folder on the way is opened from
// the output folder without following a link, and each (as the report's own folder
// elsewhere) must be the worker's and writable by it alone. A report that cannot go there
// is not announced, and nothing is written where a link points.
TEST_F(JobHostTest, ReportFoldersAreReachedWithoutLinksAndOnlyThroughTheWorkersFolders) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another account needs root";
    const fs::path victims = fDir / "victims";
    fs::create_directories(victims);
    struct Case {
        const char* name;
        std::string place;  // below the case's folder; "out/" starts in the output folder
        std::function<void(const fs::path& at)> prepare;
        bool announced;
    } cases[] = {
        {"below the output folder, folders made on the way", "out/r/s/report.xml", [](const fs::path&) {}, true},
        {"below the output folder, a link in an earlier folder", "out/r/s/report.xml",
         [&](const fs::path& at) {
             fs::create_directories(victims / "s");
             fs::create_directory_symlink(victims, at / "out" / "r");
         },
         false},
        {"below the output folder, a link at the report's folder", "out/r/report.xml",
         [&](const fs::path& at) { fs::create_directory_symlink(victims, at / "out" / "r"); }, false},
        {"below the output folder, another account's folder on the way", "out/r/s/report.xml",
         [](const fs::path& at) {
             MakeFolder(at / "out" / "r", 0777, kOtherAccount);
             MakeFolder(at / "out" / "r" / "s", 0755, 0);
         },
         false},
        {"below the output folder, the worker's folder writable by all", "out/r/report.xml",
         [](const fs::path& at) { MakeFolder(at / "out" / "r", 0777, 0); }, false},
        {"elsewhere, folders made on the way", "rep/s/report.xml", [](const fs::path&) {}, true},
        {"elsewhere, another account's folder", "rep/report.xml",
         [](const fs::path& at) { MakeFolder(at / "rep", 0777, kOtherAccount); }, false},
        {"elsewhere, the report's folder is a link", "rep/report.xml",
         [&](const fs::path& at) { fs::create_directory_symlink(victims, at / "rep"); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path at = fDir / ("case" + std::to_string(++n));
        fs::create_directories(at / "out");
        c.prepare(at);
        const fs::path place = at / c.place;
        std::ostringstream lines;
        TW_TJobHost host(Order("<Output folder=\"" + (at / "out").string() + "\" name=\"doc\"/>"), TW_THostOptions(),
                         lines);
        ScriptedTask task([&](ScriptedTask& t) {
            t.AddReport(TW_TTaskReport(QX_TString("Report.Key"), WriteStaged(t, place, "<report/>")));
            TW_TTask::Finish();
            return 0u;
        });
        host.Run(task);
        EXPECT_EQ(lines.str().find("REPORT Report.Key") != std::string::npos, c.announced) << lines.str();
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(place)) && ReadFile(place) == "<report/>", c.announced);
        for (auto it = fs::recursive_directory_iterator(victims); it != fs::recursive_directory_iterator(); ++it)
            EXPECT_FALSE(it->is_regular_file()) << "written through a link: " << it->path();
        if (c.announced) {
            struct stat st {};
            ASSERT_EQ(::stat(place.parent_path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 022, 0u);
        }
    }
}

// An input is routed as the job read it: from its private copy where the task made one,
// else from the file opened when the ticket was read; another file or a link put at its
// name afterwards is not read. The private copy keeps the input's name, lies in the job's
// temporary folder and is readable by the worker alone.
TEST_F(JobHostTest, InputsAreReadAndRoutedAsTheTicketFoundThem) {
    const fs::path victim = fDir / "victim.pdf";
    std::ofstream(victim) << "%PDF-1.4 victim\n";
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string a = ReadFile(fDir / "a.pdf"), b = ReadFile(fDir / "b.pdf");
    std::ostringstream lines;
    TW_TJobHost host(Order(), TW_THostOptions(), lines);
    ScriptedTask task([&](ScriptedTask& t) {
        const fs::path copy = t.InputFileCopy(0).GetPath().Get8Bit();
        EXPECT_EQ(copy.filename(), "a.pdf");
        EXPECT_EQ(copy.parent_path().parent_path(), fs::path(t.TempFolder().GetPath().Get8Bit()));
        EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(t.InputFileCopy(0).GetPath().Get8Bit(), copy.string()) << "made once";
        // Another party puts other files at the inputs' names.
        fs::remove(fDir / "a.pdf");
        fs::create_symlink(victim, fDir / "a.pdf");
        fs::copy_file(victim, fDir / "b.new");
        fs::rename(fDir / "b.new", fDir / "b.pdf");
        EXPECT_EQ(ReadFile(copy), a);
        // A second copy, made after the swap, is still the input the ticket named.
        EXPECT_EQ(ReadFile(t.InputFileCopy(1).GetPath().Get8Bit()), b);
        t.RemoveInputFileCopy(1);
        TW_TTaskOutput failed(QX_TString("Failed"));
        failed.AddOutputFile(t.GetTaskInputContext(0).InputFile(), QX_TString("apptype.none"));
        failed.AddOutputFile(t.GetTaskInputContext(1).InputFile(), QX_TString("apptype.none"));
        t.AddTaskOutputContext(failed);
        TW_TTask::Finish();
        return 0u;
    });
    host.Run(task);
    EXPECT_EQ(ReadFile(fDir / "out" / "Failed" / "a.pdf"), a) << lines.str();
    EXPECT_EQ(ReadFile(fDir / "out" / "Failed" / "b.pdf"), b) << lines.str();
    EXPECT_EQ(ReadFile(victim), "%PDF-1.4 victim\n");
}

// Removing an input's private copy takes its folder with it, also when something else was
// put beside the copy; what lies outside the folder (a link's target) stays.
TEST_F(JobHostTest, RemovingAnInputCopyTakesItsFolderAndNothingElse) {
    const fs::path outside = fDir / "outside.txt";
    std::ofstream(outside) << "keep\n";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> add;
    } cases[] = {
        {"the copy alone", [](const fs::path&) {}},
        {"a file beside it", [](const fs::path& folder) { std::ofstream(folder / "other.txt") << "x"; }},
        {"a folder beside it",
         [](const fs::path& folder) {
             fs::create_directories(folder / "sub" / "deeper");
             std::ofstream(folder / "sub" / "deeper" / "f") << "x";
         }},
        {"a link beside it", [&](const fs::path& folder) { fs::create_symlink(outside, folder / "link"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream lines;
        TW_TJobHost host(Order(), TW_THostOptions(), lines);
        ScriptedTask task([&](ScriptedTask& t) {
            const fs::path copy = t.InputFileCopy(0).GetPath().Get8Bit();
            const fs::path folder = copy.parent_path();
            c.add(folder);
            t.RemoveInputFileCopy(0);
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
            EXPECT_TRUE(fs::exists(fs::path(t.TempFolder().GetPath().Get8Bit())));
            // A copy asked for again is made anew.
            const fs::path again = t.InputFileCopy(0).GetPath().Get8Bit();
            EXPECT_EQ(ReadFile(again), ReadFile(fDir / "a.pdf"));
            TW_TTask::Finish();
            return 0u;
        });
        host.Run(task);
        EXPECT_EQ(ReadFile(outside), "keep\n");
    }
}
