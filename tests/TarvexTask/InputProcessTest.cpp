// The child process of one input, driven directly: how each way a child can end is told to
// the worker, what it relays arrives before its result, and every child is gone (reaped)
// by the next input's child or by the wait for the ended ones.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "InputProcess.h"
#include "ScriptedTask.h"
#include "TW_JobHost.h"
#include "TW_TTask.h"
#include "TaskTestSupport.h"
#include "WO_JobOrder.h"

namespace {
// True while a process of that id exists, also one that ended and was not reaped yet.
bool ProcessExists(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Runs `body` as the run operation of a one-input job in `folder`; the host lines come back.
std::string RunJob(TestFolder& folder, const std::function<void(TW_TTask&)>& body) {
    folder.Write("a.pdf", "%PDF-1.4\n");
    std::ostringstream lines;
    TW_TJobHost host(WO_ParseTicket("<Ticket taskType=\"T\"><Inputs><Input>a.pdf</Input></Inputs>"
                                    "<Output folder=\"out\"/></Ticket>",
                                    folder.Path().string(), "ticket.xml"),
                     TW_THostOptions(), lines);
    ScriptedTask task([&](ScriptedTask& t) {
        body(t);
        return 0u;
    });
    host.Run(task);
    return lines.str();
}

// The result of a child: its process id.
std::string OwnId() {
    return std::to_string(::getpid());
}
}  // namespace

// Each way a child ends, as the worker sees it; every child is reaped once the wait for the
// ended ones is over.
TEST(InputProcess, EachEndOfTheChildIsToldAndTheChildIsReaped) {
    struct Case {
        const char* what;
        std::function<std::string()> work;
        InputProcess::End end;
        int exitCode;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {"result", [] { return OwnId(); }, InputProcess::End::kReported, 0, ""},
        // Ends with much memory of its own to give back (a slow end).
        {"result after much memory",
         [] {
             std::vector<char> memory(256u << 20, 1);
             for (size_t i = 0; i < memory.size(); i += 4096) memory[i] = static_cast<char>(i);
             return OwnId() + (memory[4096] ? "" : "?");
         },
         InputProcess::End::kReported, 0, ""},
        {"exit", []() -> std::string { ::_exit(7); }, InputProcess::End::kExited, 7, ""},
        {"crash",
         []() -> std::string {
             ::raise(SIGSEGV);
             return "not reached";
         },
         InputProcess::End::kCrashed, 0, ::strsignal(SIGSEGV)},
        {"exception", []() -> std::string { throw std::runtime_error("lost"); }, InputProcess::End::kCrashed, 0,
         "the processing ended without its result"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        InputProcess::Outcome outcome;
        RunJob(folder, [&](TW_TTask& t) { outcome = InputProcess::Run(t, c.work); });
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.detail, c.detail);
        InputProcess::AwaitEnded();
        if (c.end == InputProcess::End::kReported) {
            const pid_t child = static_cast<pid_t>(std::stol(outcome.result));
            EXPECT_NE(child, ::getpid());
            EXPECT_FALSE(ProcessExists(child)) << "the child was not reaped";
        }
    }
}

// What a child relays reaches the host before its result is taken; the next input's child
// is made only after the previous one is gone.
TEST(InputProcess, RelayedCallsComeFirstAndTheNextChildFollowsTheEndOfThePrevious) {
    TestFolder folder;
    std::vector<InputProcess::Outcome> outcomes;
    std::vector<bool> previousGone;
    const std::string lines = RunJob(folder, [&](TW_TTask& t) {
        for (int i = 0; i < 3; ++i) {
            outcomes.push_back(InputProcess::Run(t, [&t, i] {
                t.AddMessage(0, QX_TString("Msg.Input"), QX_TAny(QX_TInt32(i)));
                t.SetProgress(static_cast<uint8_t>(10 * (i + 1)));
                return OwnId();
            }));
            if (i > 0) previousGone.push_back(!ProcessExists(std::stol(outcomes[i - 1].result)));
        }
    });
    InputProcess::AwaitEnded();
    ASSERT_EQ(outcomes.size(), 3u);
    for (const InputProcess::Outcome& o : outcomes) EXPECT_EQ(o.end, InputProcess::End::kReported);
    EXPECT_EQ(previousGone, std::vector<bool>({true, true}));
    EXPECT_EQ(lines,
              "MESSAGE INFO Msg.Input 0\nPROGRESS 10\nMESSAGE INFO Msg.Input 1\nPROGRESS 20\n"
              "MESSAGE INFO Msg.Input 2\nPROGRESS 30\nJOB unfinished result=0\n");
    EXPECT_FALSE(ProcessExists(std::stol(outcomes[2].result)));
}

// Files written by the inputs' children for places with the same name each reach their own
// place (the second child's file cannot take the first one's staging location), and what a
// crashed child wrote goes with the job's temporary folder, never to its place.
TEST(InputProcess, ChildrensFilesReachTheirOwnPlacesAndACrashLeavesNothing) {
    TestFolder folder;
    const std::filesystem::path places[] = {folder / "out" / "a" / "doc.pdf", folder / "out" / "b" / "doc.pdf",
                                            folder / "out" / "c" / "doc.pdf"};
    std::filesystem::path root;
    std::vector<InputProcess::End> ends;
    RunJob(folder, [&](TW_TTask& t) {
        root = t.TempFolder().GetPath().Get8Bit();
        TW_TTaskOutput ok(QX_TString("OK"));
        for (int i = 0; i < 3; ++i) {
            const QX_TURL place = QX_TURL::FromPath(places[i].string());
            t.AllowPlace(place);
            ends.push_back(InputProcess::Run(t, [&t, &place, i]() -> std::string {
                               const QX_TURL staged = t.StagingFile(place);
                               std::ofstream(staged.GetPath().Get8Bit(), std::ios::binary) << "written by " << i;
                               if (i == 2) ::raise(SIGSEGV);
                               t.FileStaged(place, staged);
                               return OwnId();
                           }).end);
            ok.AddOutputFile(place, QX_TString("apptype.none"));
        }
        t.AddTaskOutputContext(ok);
        TW_TTask::Finish();
    });
    InputProcess::AwaitEnded();
    EXPECT_EQ(ends, std::vector<InputProcess::End>(
                        {InputProcess::End::kReported, InputProcess::End::kReported, InputProcess::End::kCrashed}));
    EXPECT_EQ(TestFolder::Read(places[0]), "written by 0");
    EXPECT_EQ(TestFolder::Read(places[1]), "written by 1");
    EXPECT_EQ(TestFolder::Read(folder / "out" / "OK" / "doc.pdf"), "written by 0");
    EXPECT_EQ(TestFolder::Read(folder / "out" / "OK" / "doc (2).pdf"), "written by 1");
    EXPECT_FALSE(std::filesystem::exists(places[2]));
    EXPECT_FALSE(std::filesystem::exists(folder / "out" / "OK" / "doc (3).pdf"));
    EXPECT_FALSE(root.empty());
    EXPECT_FALSE(std::filesystem::exists(root));
}

// The worker carries out what the child relays while the child works on, not only once it
// ends: here the child waits until its task log line is in the worker's task log.
TEST(InputProcess, RelayedCallsReachTheHostWhileTheChildWorks) {
    TestFolder folder;
    const std::filesystem::path log = folder / "out" / "TaskLog.txt";
    InputProcess::Outcome outcome;
    RunJob(folder, [&](TW_TTask& t) {
        outcome = InputProcess::Run(t, [&t, &log]() -> std::string {
            t.Log(QX_TDataBlock(std::string("while working\n")));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < deadline) {
                std::error_code error;
                if (std::filesystem::exists(log, error) && TestFolder::Read(log) == "while working\n") return "seen";
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return "not seen";
        });
    });
    InputProcess::AwaitEnded();
    EXPECT_EQ(outcome.end, InputProcess::End::kReported);
    EXPECT_EQ(outcome.result, "seen");
}

// Records of every size arrive whole and in order: one larger than the pipe holds, many small
// ones in a burst, and those a child wrote just before it crashed or exited.
TEST(InputProcess, EveryRelayedRecordArrivesWholeAndInOrder) {
    const std::string large(3u << 20, 'x');
    struct Case {
        const char* what;
        std::function<void(TW_TTask&)> relay;
        bool crash;
        std::string log;
        std::string lines;
    };
    std::string burstLog, burstLines;
    for (int i = 0; i < 20000; ++i) burstLog += "line " + std::to_string(i) + "\n";
    for (int i = 1; i <= 100; ++i) burstLines += "STAGE S" + std::to_string(i % 3) + "\nPROGRESS " + std::to_string(i) + "\n";
    const std::vector<Case> cases = {
        {"larger than the pipe",
         [&](TW_TTask& t) {
             t.Log(QX_TDataBlock(large));
             t.AddMessage(0, QX_TString("Msg.After"));
         },
         false, large, "MESSAGE INFO Msg.After\n"},
        {"a burst",
         [](TW_TTask& t) {
             for (int i = 0; i < 20000; ++i) {
                 t.Log(QX_TDataBlock("line " + std::to_string(i) + "\n"));
                 if (i % 200 == 199) {
                     t.SetStage(QX_TString("S" + std::to_string((i / 200 + 1) % 3)));
                     t.SetProgress(static_cast<uint8_t>(i / 200 + 1));
                 }
             }
         },
         false, burstLog, burstLines},
        {"before a crash",
         [](TW_TTask& t) {
             t.Log(QX_TDataBlock(std::string("last words\n")));
             t.AddMessage(1, QX_TString("Msg.Before"));
         },
         true, "last words\n", "MESSAGE WARNING Msg.Before\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        InputProcess::Outcome outcome;
        const std::string lines = RunJob(folder, [&](TW_TTask& t) {
            outcome = InputProcess::Run(t, [&]() -> std::string {
                c.relay(t);
                if (c.crash) ::raise(SIGSEGV);
                return "done";
            });
        });
        InputProcess::AwaitEnded();
        EXPECT_EQ(outcome.end, c.crash ? InputProcess::End::kCrashed : InputProcess::End::kReported);
        EXPECT_EQ(TestFolder::Read(folder / "out" / "TaskLog.txt"), c.log);
        EXPECT_EQ(lines, c.lines + "JOB unfinished result=0\n");
    }
}
