#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "HostileXml.h"
#include "ProcessRunner.h"
#include "QXM_TServer.h"
#include "TaskTestSupport.h"
#include "OutsideJudges.h"
#include "ProcessSupport.h"

namespace fs = std::filesystem;

namespace {
// A ticket over the inputs given, with named outputs.
std::string Ticket(const std::string& inputs, const std::string& extra = std::string()) {
    return "<Ticket taskType=\"TARVEXTASK\" debug=\"0\"><Routing text=\"Preflight\"/><Inputs>" + inputs +
           "</Inputs><Output folder=\"out\" name=\"processed\"/>" + extra + "</Ticket>";
}

// A loopback port where nobody listens (a server's, once it has stopped).
uint16_t FreeLoopbackPort() {
    QXM_TServer server([](const std::string&, const std::string&, const QX_TAny&) { return QX_TAny(); });
    return server.GetPort();
}
}  // namespace

TEST(WorkerProcess, InputsOfAJobWithoutProfileOrActionListFailAndTheExitCodeStaysZero) {
    TestFolder folder;
    const std::string pdf = MinimalPDF();
    folder.Write("in/a.pdf", pdf);
    folder.Write("in/notes.txt", "not a PDF");
    folder.Write("job.xml", Ticket("<Input>in/a.pdf</Input><Input>in/notes.txt</Input>"));
    ProcessResult r = RunProgram(WorkerPath(), {"--ticket", (folder / "job.xml").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string a = "file://" + (folder / "in/a.pdf").string();
    const std::string n = "file://" + (folder / "in/notes.txt").string();
    // Each input is announced once and fails with its own message; the next one follows.
    const size_t first = r.out.find("MESSAGE INFO TarvexTask.Message.InputFile " + a + "\n");
    const size_t noProfile = r.out.find("MESSAGE ERROR TarvexTask.Message.NoProfileOrAction\n");
    const size_t second = r.out.find("MESSAGE INFO TarvexTask.Message.InputFile " + n + "\n");
    const size_t notPDF = r.out.find("MESSAGE ERROR TarvexTask.Message.Failure ");
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_TRUE(first < noProfile && noProfile < second && second < notPDF && notPDF != std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind("STAGE TarvexTask.Progress.Starting\nSTAGE TarvexTask.Progress.Configuring\n", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("STAGE TarvexTask.Progress.Finishing\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("JOB finished result=2\n"), std::string::npos) << r.out;
    // The damaged input is named on the standard error stream in the two-line form.
    EXPECT_EQ(r.err.rfind("Error ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("not a PDF file"), std::string::npos) << r.err;
    // Both inputs, as received, in the Failed output; the inputs themselves untouched.
    EXPECT_EQ(TestFolder::Read(folder / "out/Error/a.pdf"), pdf);
    EXPECT_EQ(TestFolder::Read(folder / "out/Error/notes.txt"), "not a PDF");
    EXPECT_EQ(TestFolder::Read(folder / "in/a.pdf"), pdf);
    const fs::path result = folder / "out/JobResult.xml";
    EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", result.string()}).exitCode, 0);
    EXPECT_NE(TestFolder::Read(result).find("<Output index=\"4\" name=\"Error\""), std::string::npos);
}

TEST(WorkerProcess, AJobWithoutInputsHandsOverFourUnnamedOutputs) {
    TestFolder folder;
    folder.Write("job.xml",
                 "<Ticket taskType=\"TARVEXTASK_VERIFY\"><Routing text=\"\" alternate=\"\"/>"
                 "<Output folder=\"out\"/></Ticket>");
    ProcessResult r = RunProgram(WorkerPath(), {"--ticket", (folder / "job.xml").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("MESSAGE"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind("STAGE TarvexTask.Progress.Starting\nSTAGE TarvexTask.Progress.Configuring\n", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("STAGE TarvexTask.Progress.Finishing\nJOB finished result=0\n"), std::string::npos) << r.out;
    const std::string result = TestFolder::Read(folder / "out/JobResult.xml");
    for (int i = 1; i <= 4; ++i) {
        const std::string output = "<Output index=\"" + std::to_string(i) + "\" name=\"\" folder=\"" +
                                   (folder / "out").string() + "/Output" + std::to_string(i) + "\"/>";
        EXPECT_NE(result.find(output), std::string::npos) << result;
    }
    EXPECT_NE(result.find("<Reports/>"), std::string::npos) << result;
}

TEST(WorkerProcess, FailedInputsGoAsReceivedToTheFailedOutputAndTheExitCodeStaysZero) {
    TestFolder folder;
    const std::string pdf = MinimalPDF();
    folder.Write("in/a.pdf", pdf);
    folder.Write("job.xml", Ticket("<Input>in/a.pdf</Input>"));
    // A server address where nobody listens: asking the file server fails the input.
    const std::string server = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
    ProcessResult r = RunProgram(WorkerPath(), {"--ticket", (folder / "job.xml").string()}, {{"QX_SERVER", server}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("MESSAGE ERROR TarvexTask.Message.Failure "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("JOB finished result=2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("QXM_EException: Cannot connect"), std::string::npos) << r.err;
    EXPECT_EQ(TestFolder::Read(folder / "out/Error/a.pdf"), pdf);
    EXPECT_EQ(TestFolder::Read(folder / "in/a.pdf"), pdf);
    EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", (folder / "out/Error/a.pdf").string()}).exitCode, 0);
}

TEST(WorkerProcess, SIGTERMCancelsTheJobAtItsNextProgressCall) {
    TestFolder folder;
    folder.Write("in/a.pdf", MinimalPDF());
    folder.Write("job.xml", Ticket("<Input>in/a.pdf</Input>"));
    // The host's file server answers only once the test has sent the signal, so the signal
    // arrives while the job runs.
    std::promise<int> started;
    std::future<int> pid = started.get_future();
    QXM_TServer server([&](const std::string&, const std::string&, const QX_TAny&) {
        ::kill(pid.get(), SIGTERM);
        return QX_TAny(QX_TString("PDF"));
    });
    RunningProcess worker =
        StartProgram(WorkerPath(), {"--ticket", (folder / "job.xml").string()}, {{"QX_SERVER", server.GetAddress()}});
    started.set_value(worker.pid);
    ProcessResult r = WaitForProgram(worker);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(server.GetCallCount(), 1);
    EXPECT_NE(r.out.find("MESSAGE INFO TarvexTask.Message.InputFile"), std::string::npos) << r.out;
    // The cancellation is reported when the next progress call notices it; the job then
    // ends without handing over outputs.
    EXPECT_NE(r.out.find("MESSAGE ERROR TarvexTask.Message.Cancelled\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("STAGE TarvexTask.Progress.Finishing"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("JOB cancelled\n"), std::string::npos) << r.out;
    const std::string result = TestFolder::Read(folder / "out/JobResult.xml");
    EXPECT_NE(result.find("state=\"cancelled\""), std::string::npos) << result;
    EXPECT_NE(result.find("<Error class=\"TW_ETaskCanceled\">"), std::string::npos) << result;
    EXPECT_FALSE(fs::exists(folder / "out/TarvexOK"));
}

TEST(WorkerProcess, MalformedTicketsEndWithOneErrorLine) {
    struct Case {
        const char* name;
        std::string ticket;
        const char* reason;
    } cases[] = {
        {"not XML", "%PDF-1.4 this is no ticket", "not well-formed XML"},
        {"wrong value type",
         Ticket("", "<Parameters><Parameter key=\"TarvexTask.WarnError\"><Int32>two</Int32></Parameter></Parameters>"),
         "not a 32-bit integer"},
        {"missing input", Ticket("<Input>in/missing.pdf</Input>"), "does not exist"},
        {"other task type", "<Ticket taskType=\"OTHERTASK\"><Output folder=\"out\"/></Ticket>",
         "not handled by the task"},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        folder.Write("job.xml", c.ticket);
        ProcessResult r = RunProgram(WorkerPath(), {"--ticket", (folder / "job.xml").string()});
        EXPECT_EQ(r.exitCode, 1) << c.name;
        ASSERT_EQ(r.ErrLines().size(), 1u) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.rfind("QX_EException: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(folder / "out/JobResult.xml")) << c.name;
    }
    ProcessResult missing = RunProgram(WorkerPath(), {"--ticket", "/nonexistent/job.xml"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.ErrLines().size(), 1u);
    ProcessResult usage = RunProgram(WorkerPath(), {"--frobnicate"});
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_EQ(usage.ErrLines().size(), 1u) << usage.err;
}

TEST(WorkerProcess, TicketsWhoseEntitiesExplodeAreRefusedWithinAGigabyte) {
    // Under an address-space limit of 1 GiB: an expansion without bound would end the
    // worker with an allocation failure instead of the ticket's error line.
    RequireTools("prlimit");
    TestFolder folder;
    for (const HostileXml& doc : HostileXmlDocuments(
             "Ticket", "taskType=\"TARVEXTASK\"", "<Output folder=\"out\"/><Parameters><Parameter key=\"k\"><String>",
             "</String></Parameter></Parameters>", "/etc/hostname")) {
        if (doc.expect != HostileXml::kRefused) continue;
        folder.Write("job.xml", doc.xml);
        ProcessResult r = RunProgram("/usr/bin/prlimit",
                                     {"--as=1073741824", WorkerPath(), "--ticket", (folder / "job.xml").string()});
        EXPECT_EQ(r.exitCode, 1) << doc.name;
        EXPECT_EQ(r.ErrLines().size(), 1u) << doc.name << ": " << r.err;
        EXPECT_NE(r.err.find("not well-formed XML"), std::string::npos) << doc.name << ": " << r.err;
    }
}

TEST(WorkerProcess, AnExceptionAtTheEntryPrintsExactlyOneLine) {
    struct Case {
        const char* kind;
        const char* line;
    } cases[] = {
        {"qx", "QX_EException: QX_EException: Raised for a test of the process entry [TarvexTaskEntry.cpp:"},
        {"std", "Exception: raised for a test of the process entry"},
        {"other", "Unknown exception"},
    };
    for (const Case& c : cases) {
        ProcessResult r = RunProgram(WorkerPath(), {"--help"}, {{"TARVEX_TEST_ENTRY_RAISE", std::string(c.kind)}});
        EXPECT_EQ(r.exitCode, 1) << c.kind;
        ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
        EXPECT_EQ(r.ErrLines()[0].rfind(c.line, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(WorkerProcess, AFailedModuleChainLeavesTheTaskFrameworkUnusable) {
    TestFolder folder;
    folder.Write("job.xml", Ticket(""));
    ProcessResult r = RunProgram(WorkerPath(), {"--ticket", (folder / "job.xml").string()},
                                 {{"QX_SERVER", std::string("10.1.2.3:80")}});
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_NE(r.err.find("TW_ETaskException: The task framework (jobframe) is not initialised"), std::string::npos);
}

TEST(WorkerProcess, TheServerMethodAnswersGenerateVariableSetOnly) {
    TestFolder folder;
    folder.Write("job.xml", Ticket("", "<TemplateNames><Name name=\"Customer\" label=\"Customer\"/></TemplateNames>"));
    // With the program folder named, and without it (the worker finds it from where it
    // lies): the set's name and description come from the localisation databases either way.
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "program folder named" : "program folder found");
        std::map<std::string, std::optional<std::string>> env;
        if (!named) env["QX_PROG_ZELKOR_V161"] = std::nullopt;
        ProcessResult r = RunProgram(
            WorkerPath(), {"--ticket", (folder / "job.xml").string(), "--call", "GenerateVariableSet"}, env);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        folder.Write("set.xml", r.out);
        EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", (folder / "set.xml").string()}).exitCode, 0) << r.out;
        EXPECT_NE(r.out.find("<Name>Customer</Name>"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("<Name xml:lang=\"en-US\">Runename variables</Name>"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(folder / "out")) << "a ticket given with --call runs no job";
    }

    ProcessResult other = RunProgram(WorkerPath(), {"--call", "Frobnicate", "X=1"});
    EXPECT_EQ(other.exitCode, 0);
    EXPECT_EQ(other.err.rfind("Server method failed: QXM_ENoSuchServerMethod: Frobnicate", 0), 0u) << other.err;
}

TEST(WorkerProcess, ExportsItsModuleInitialisation) {
    ProcessResult r = RunProgram("/usr/bin/nm", {"-D", "--defined-only", WorkerPath()});
    EXPECT_NE(r.out.find("__QX_INITIALIZATION_FUNCTION_TarvexTask__"), std::string::npos);
}

// Outside libraries that a job seldom needs are loaded at their first use, not at every start
// of the worker: neither the crypto library (digests, ciphers), Qt (the variable engine's
// module), the script engine (script variables), the font libraries, the JPEG 2000 codec nor
// (where qpdf is linked in) GnuTLS is a library the worker needs to start.
TEST(WorkerProcess, StartsWithoutTheCryptoLibraryOrTheScriptEngine) {
    RequireTools("readelf");
    const GTestCommandResult dynamic = RunTestCommand("readelf -d " + ShellQuote(WorkerPath()));
    ASSERT_EQ(dynamic.exitCode, 0);
    EXPECT_NE(dynamic.output.find("(NEEDED)"), std::string::npos) << dynamic.output;
    for (const char* library : {"libcrypto", "libQt5Core", "libQt5Script", "libfreetype", "libfontconfig", "libopenjp2"})
        EXPECT_EQ(dynamic.output.find(library), std::string::npos) << library << "\n" << dynamic.output;
#ifdef TARVEX_WORKER_STATIC_QPDF
    // qpdf is linked in; its crypto library is loaded when qpdf first needs it.
    for (const char* library : {"libqpdf", "libgnutls"})
        EXPECT_EQ(dynamic.output.find(library), std::string::npos) << library << "\n" << dynamic.output;
#endif
    // The outside libraries linked in from their static archives (libxml2 with liblzma, the
    // C++ run-time library with GCC's unwinder, ICU).
    std::vector<const char*> linkedIn;
#ifdef TARVEX_WORKER_STATIC_XML2
    linkedIn.insert(linkedIn.end(), {"libxml2", "liblzma"});
#endif
#ifdef TARVEX_WORKER_STATIC_ZLIB
    linkedIn.push_back("libz.");
#endif
#ifdef TARVEX_WORKER_STATIC_JPEG
    linkedIn.push_back("libjpeg");
#endif
#ifdef TARVEX_WORKER_STATIC_ICU
    linkedIn.insert(linkedIn.end(), {"libicuuc", "libicudata"});
#endif
#ifdef TARVEX_WORKER_STATIC_FREETYPE
    linkedIn.insert(linkedIn.end(), {"libpng", "libbrotli"});
#endif
#ifdef TARVEX_WORKER_STATIC_CXXRUNTIME
    linkedIn.push_back("libstdc++");
#endif
#ifdef TARVEX_WORKER_STATIC_UNWINDER
    linkedIn.push_back("libgcc_s");
#endif
    for (const char* library : linkedIn)
        EXPECT_EQ(dynamic.output.find(library), std::string::npos) << library << "\n" << dynamic.output;
    // The variable engine's and the script engine's modules lie next to the worker.
    for (const char* module : {"libtarvexvariables.so", "libtarvexscript.so"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(WorkerPath()).parent_path() / module)) << module;
}

#ifdef TARVEX_WORKER_STATIC_FREETYPE
// FreeType, libpng and Brotli, linked into the worker, are its own: it exports none of their
// functions, so fontconfig (loaded at its first use) binds to the shared FreeType it brings
// along, and no library the worker loads finds the worker's instead of its own.
TEST(WorkerProcess, KeepsTheFreeTypeItHoldsToItself) {
    RequireTools("nm");
    const ProcessResult defined = RunProgram("/usr/bin/nm", {"-D", "--defined-only", WorkerPath()});
    ASSERT_EQ(defined.exitCode, 0) << defined.err;
    std::istringstream lines(defined.out);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(line.rfind(' ') + 1);
        for (const char* prefix : {"FT_", "ft_", "TT_", "tt_", "cff_", "ps_", "af_", "png_", "Brotli", "_Brotli"})
            EXPECT_NE(name.rfind(prefix, 0), 0u) << line;
    }
    // The worker calls FreeType itself; nothing looks it up.
    const ProcessResult undefined = RunProgram("/usr/bin/nm", {"-D", "--undefined-only", WorkerPath()});
    EXPECT_EQ(undefined.out.find(" FT_"), std::string::npos) << undefined.out;
}
#endif

#ifdef TARVEX_WORKER_STATIC_CXXRUNTIME
// Every module the worker loads (the variable engine's with Qt, the script engine's with Qt's
// script library, the network components with libcurl) binds its C++ run-time symbols to the
// worker's own run-time, which the worker exports whole, and none to the shared libstdc++
// they bring along: one C++ run-time in the process. The modules are bound here as the worker
// starts (preloaded, every symbol at once); the loader looks their symbols up in the worker
// first either way, as it does for a module opened later.
TEST(WorkerProcess, EveryModuleBindsToTheWorkersOwnRuntime) {
    TestFolder folder;
    const fs::path bin = fs::path(WorkerPath()).parent_path();
    const std::vector<std::string> modules = {"libtarvexvariables.so", "libtarvexscript.so", "libnetcomponents.so"};
    std::string preload;
    for (const std::string& module : modules) preload += (bin / module).string() + " ";
    fs::create_directories(folder / "trace");
    ProcessResult r = RunProgram(WorkerPath(), {"--help"},
                                 {{"LD_PRELOAD", preload},
                                  {"LD_BIND_NOW", std::string("1")},
                                  {"LD_DEBUG", std::string("bindings")},
                                  {"LD_DEBUG_OUTPUT", (folder / "trace" / "ld").string()}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string text;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "trace")) text += TestFolder::Read(entry.path());
    std::istringstream trace(text);
    const std::string worker = fs::path(WorkerPath()).filename().string();
    std::map<std::string, size_t> toWorker;  // C++ run-time symbols bound to the worker, by file
    // "binding file <from> [0] to <to> [0]: normal symbol `<name>' [<version>]"
    for (std::string line; std::getline(trace, line);) {
        const size_t from = line.find("binding file ");
        const size_t to = line.find(" to ");
        if (from == std::string::npos || to == std::string::npos) continue;
        const std::string source = fs::path(line.substr(from + 13, line.find(" [", from) - (from + 13))).filename();
        const std::string target = fs::path(line.substr(to + 4, line.find(" [", to) - (to + 4))).filename();
        // The shared run-time binds to itself only the old versions it keeps for programs
        // built long ago, which the worker's run-time has not.
        if (source.rfind("libstdc++.so", 0) != 0) EXPECT_NE(target.rfind("libstdc++.so", 0), 0u) << line;
        if (target == worker && (line.find("[GLIBCXX_") != std::string::npos || line.find("[CXXABI_") != std::string::npos))
            ++toWorker[source];
    }
    for (const std::string& file : modules)
        EXPECT_GT(toWorker[file], 0u) << file << " bound none of its C++ run-time symbols to the worker";
    for (const char* file : {"libQt5Core.so.5", "libQt5Script.so.5", "libstdc++.so.6"})
        EXPECT_GT(toWorker[file], 0u) << file << " bound none of its C++ run-time symbols to the worker";
}
#endif
