// The job routine over real files: status and routing by counts and settings, each kind
// of failure inside an input, the test hooks in file names; and the job parameter readers.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QUtil.hh>

#include "GmActionList.h"
#include "GmProfileFile.h"
#include "GpetEmbeddedActionListsTool.h"
#include "GpetItemIdentities.h"
#include "GpetProfileUtilities.h"
#include "JobParameters.h"
#include "OutsideJudges.h"
#include "ProcessRunner.h"
#include "QXM_TServer.h"
#include "QX_EException.h"
#include "TName.h"
#include "TaskExceptions.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {
const fs::path& kProfile = kSampleProfile;
const fs::path& kOldPDF = kSampleOldPDF;  // PDF 1.4: an error
const fs::path& kNewPDF = kSampleNewPDF;  // PDF 1.6: none

std::string JobParameter(const std::string& key, const std::string& value) {
    return TicketParameter(key, value);
}

// The ticket of a preflight job over the inputs with the given parameters.
std::string WriteTicket(TestFolder& folder, const std::vector<std::string>& inputs, const std::string& parameters,
                        const std::string& output) {
    return folder.Write("job.xml", PreflightTicket(inputs, output, parameters)).string();
}

// A preflight job over the inputs with the sample profile (unless parameters name another).
ProcessResult RunJob(TestFolder& folder, const std::vector<std::string>& inputs, const std::string& parameters,
                     const std::string& output = "<Output folder=\"out\"/>") {
    return RunProgram(WorkerPath(), {"--ticket", WriteTicket(folder, inputs, parameters, output)});
}

std::string ProfileParameter(const fs::path& profile = kProfile) {
    return JobParameter("TarvexTask.Profile", "<URL>" + profile.string() + "</URL>");
}

// A profile whose embedded list is switched on by the variable "ListOn".
bool WriteListOnProfile(const fs::path& profilePath) {
    GmProfileFile file(GPathName(profilePath), true);
    GmProfile* profile = file.GetProfile();
    profile->SetVersion(4, 0);
    AddDefaultProfileItems(profile);
    GmActionList list;
    list.SetName(GString("Switched list"));
    profile->InsertActionList(1, 0, -1, list);
    profile->EnableActionList(1, 0, false);
    profile->SetCategoryState(kGpetCategoryEmbeddedLists, true);
    GpetEmbeddedActionListsTool(1, profile).SetEnabledVariable(0, GString("ListOn"));
    return file.Save();
}

// What the dynamic loader reported of the files it loaded (LD_DEBUG=files) into the folder,
// every process of the job together.
std::string LoaderTrace(const fs::path& folder) {
    std::string text;
    if (!fs::exists(folder)) return text;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) text += TestFolder::Read(entry.path());
    return text;
}
}  // namespace

TEST(JobRoutine, StatusFollowsTheSettingsAndRoutingTheRawCounts) {
    struct Case {
        const char* name;
        fs::path input;
        std::string settings;
        int result;
        const char* folder;
    } cases[] = {
        {"no findings", kNewPDF, "", 0, "TarvexOK"},
        {"an error fails the input", kOldPDF, "", 2, "TarvexError"},
        {"FailError false: status 1, still the Error output", kOldPDF,
         JobParameter("TarvexTask.FailError", "<Bool>false</Bool>"), 1, "TarvexError"},
        {"FailError of another type counts as true", kOldPDF, JobParameter("TarvexTask.FailError", "<Int32>0</Int32>"),
         2, "TarvexError"},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        fs::copy_file(c.input, folder / "in.pdf");
        ProcessResult r = RunJob(folder, {"in.pdf"}, ProfileParameter() + c.settings);
        EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
        EXPECT_NE(r.out.find("JOB finished result=" + std::to_string(c.result) + "\n"), std::string::npos)
            << c.name << r.out;
        const fs::path saved = folder / "out" / c.folder / "in.pdf";
        ASSERT_TRUE(fs::exists(saved)) << c.name << r.out;
        EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", saved.string()}).exitCode, 0) << c.name;
        const bool error = c.input == kOldPDF;
        EXPECT_NE(r.out.find(std::string("MESSAGE INFO TarvexTask.Message.NrErrors ") + (error ? "1" : "0")),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(r.out.find("MESSAGE INFO TarvexTask.Message.LogError ") != std::string::npos, error) << c.name;
    }
}

TEST(JobRoutine, APageWhoseContentCannotBeDecodedRoutesTheInputAsAnError) {
    // PDF 1.6 (no version finding) with one page whose content stream claims Flate but is not.
    const std::string garbage = "this is not deflated data at all";
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Filter /FlateDecode /Length " + std::to_string(garbage.size()) + " >>\nstream\n" + garbage + "\nendstream",
    };
    std::string pdf = "%PDF-1.6\n";
    std::string xref = "xref\n0 5\n0000000000 65535 f \n";
    for (size_t i = 0; i < 4; ++i) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        xref += entry;
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t start = pdf.size();
    pdf += xref + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
    TestFolder folder;
    folder.Write("in.pdf", pdf);
    // qpdf cannot decode the page's content either.
    EXPECT_NE(RunProgram("/usr/bin/qpdf", {"--check", (folder / "in.pdf").string()}).exitCode, 0);

    ProcessResult r = RunJob(folder, {"in.pdf"}, ProfileParameter());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("MESSAGE INFO TarvexTask.Message.NrCritialFailures 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("MESSAGE INFO TarvexTask.Message.LogCriticalFailure Page content could not be read"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("JOB finished result=2\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(folder / "out" / "TarvexError" / "in.pdf")) << r.out;
}

TEST(JobRoutine, EveryFailureInsideAnInputFailsOnlyThatInput) {
    TestFolder folder;
    fs::copy_file(kNewPDF, folder / "good.pdf");
    folder.Write("damaged.pdf", "%PDF-1.4\nno objects, no cross-reference table, no trailer\n");
    ASSERT_EQ(RunProgram("/usr/bin/qpdf", {"--encrypt", "user", "owner", "256", "--", kNewPDF.string(),
                                           (folder / "encrypted.pdf").string()})
                  .exitCode,
              0);
    fs::copy_file(kNewPDF, folder / "BrenmoorTestError2010.pdf");
    fs::copy_file(kNewPDF, folder / "xBrenmoorTestError2010.pdf");
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        std::string parameters;
        const char* message;
        const char* stderrText;
    } cases[] = {
        {"damaged PDF", {"damaged.pdf", "good.pdf"}, ProfileParameter(), "TarvexTask.Message.Failure", "Error "},
        {"encrypted PDF", {"encrypted.pdf", "good.pdf"}, ProfileParameter(), "TarvexTask.Message.Failure", "Error "},
        {"profile that is not a profile",
         {"good.pdf", "good.pdf"},
         ProfileParameter(kNewPDF),
         "TarvexTask.Message.BadProfileOrAction",
         ""},
        {"missing profile file",
         {"good.pdf", "good.pdf"},
         ProfileParameter(folder / "missing.kfp"),
         "TarvexTask.Message.BadProfileOrAction",
         ""},
        {"neither profile nor action list", {"good.pdf", "good.pdf"}, "", "TarvexTask.Message.NoProfileOrAction", ""},
        {"test hook in the input name",
         {"BrenmoorTestError2010.pdf", "good.pdf"},
         ProfileParameter(),
         "TarvexTask.Message.Failure",
         "Error 2010: "},
        {"illegal certify mode",
         {"good.pdf", "good.pdf"},
         ProfileParameter() + JobParameter("TarvexTask.Certified.Certify", "<String>SOMETIMES</String>"),
         "TarvexTask.Message.Failure",
         "Illegal Certified mode"},
        // Locations are files of this machine: another scheme or host is refused, never
        // read as the local path with the host dropped.
        {"profile on another host",
         {"good.pdf", "good.pdf"},
         JobParameter("TarvexTask.Profile", "<URL>file://otherhost" + kProfile.string() + "</URL>"),
         "TarvexTask.Message.BadProfileOrAction",
         ""},
        {"profile over HTTP",
         {"good.pdf", "good.pdf"},
         JobParameter("TarvexTask.Profile", "<URL>http://localhost" + kProfile.string() + "</URL>"),
         "TarvexTask.Message.BadProfileOrAction",
         ""},
        {"action list over FTP",
         {"good.pdf", "good.pdf"},
         JobParameter("TarvexTask.Actions", "<List><URL>ftp://otherhost/actions.kfa</URL></List>"),
         "TarvexTask.Message.BadProfileOrAction",
         ""},
        {"report over HTTP",
         {"good.pdf", "good.pdf"},
         ProfileParameter() + JobParameter("TarvexTask.GenerateReport", "<Bool>true</Bool>") +
             JobParameter("TarvexTask.Report.Type", "<String>XML</String>") +
             JobParameter("TarvexTask.Report", "<String>http://otherhost" + (folder / "report").string() + "</String>"),
         "TarvexTask.Message.BadReportLocation",
         "Invalid report location: "},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder / "out");
        // (The name hooks act under their test switch only.)
        ProcessResult r = RunProgram(
            WorkerPath(), {"--ticket", WriteTicket(folder, c.inputs, c.parameters, "<Output folder=\"out\"/>")},
            {{"TARVEX_TEST_NAME_HOOKS", std::string("1")}});
        EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
        const size_t message = r.out.find(std::string("MESSAGE ERROR ") + c.message);
        const size_t next = r.out.find("MESSAGE INFO TarvexTask.Message.InputFile", r.out.find("InputFile") + 1);
        EXPECT_NE(message, std::string::npos) << c.name << r.out;
        if (message == std::string::npos) continue;
        EXPECT_LT(message, next) << c.name << ": the failure belongs to the first input";
        EXPECT_NE(r.err.find(c.stderrText), std::string::npos) << c.name << r.err;
        if (std::string(c.message) == "TarvexTask.Message.Failure") {
            // The host is told why, as standard error is.
            const std::string line = r.out.substr(message, r.out.find('\n', message) - message);
            EXPECT_EQ(line.rfind("MESSAGE ERROR TarvexTask.Message.Failure ", 0), 0u) << c.name << ": " << line;
            EXPECT_NE(line.find(c.stderrText, 40), std::string::npos) << c.name << ": " << line;
        }
        // The first input goes, as received, to the Failed output; the job goes on.
        const fs::path failed = folder / "out" / "Error" / c.inputs[0];
        EXPECT_TRUE(fs::exists(failed)) << c.name << r.out;
        if (!fs::exists(failed)) continue;
        EXPECT_EQ(TestFolder::Read(failed), TestFolder::Read(folder / c.inputs[0])) << c.name;
        EXPECT_NE(r.out.find("JOB finished result=2\n"), std::string::npos) << c.name;
        EXPECT_FALSE(fs::exists(folder / "report.xml")) << c.name;
    }
    // A hook word that is not at the start of the name does nothing.
    fs::remove_all(folder / "out");
    ProcessResult r = RunJob(folder, {"xBrenmoorTestError2010.pdf"}, ProfileParameter());
    EXPECT_NE(r.out.find("JOB finished result=0\n"), std::string::npos) << r.out;
}

TEST(JobRoutine, AnOutputPlaceThatCannotTakeTheProcessedFileFailsOnlyThatInput) {
    // (An output folder that is not a folder at all is refused by the host before the job.)
    struct Case {
        const char* name;
        std::function<void(TestFolder&)> arrange;
    } cases[] = {
        {"a folder stands where the processed file goes",
         [](TestFolder& f) { fs::create_directories(f / "out" / "in.pdf" / "x"); }},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        fs::copy_file(kNewPDF, folder / "in.pdf");
        fs::copy_file(kNewPDF, folder / "next.pdf");
        c.arrange(folder);
        ProcessResult r = RunJob(folder, {"in.pdf", "next.pdf"}, ProfileParameter());
        EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
        const size_t failure = r.out.find("MESSAGE ERROR TarvexTask.Message.Failure ");
        const size_t next = r.out.find("MESSAGE INFO TarvexTask.Message.InputFile", r.out.find("InputFile") + 1);
        ASSERT_NE(failure, std::string::npos) << c.name << r.out;
        ASSERT_NE(next, std::string::npos) << c.name << ": the job goes on with the next input\n" << r.out;
        EXPECT_LT(failure, next) << c.name;
        EXPECT_NE(r.out.find("JOB finished result=2\n"), std::string::npos) << c.name << r.out;
        // The input, as received, in the Failed output; the next input processed.
        EXPECT_EQ(TestFolder::Read(folder / "out" / "Error" / "in.pdf"), TestFolder::Read(kNewPDF)) << c.name << r.out;
        EXPECT_EQ(TestFolder::Read(folder / "in.pdf"), TestFolder::Read(kNewPDF))
            << c.name << ": the input stays as it was";
        EXPECT_TRUE(fs::exists(folder / "out" / "TarvexOK" / "next.pdf")) << c.name << r.out;
        EXPECT_TRUE(fs::is_directory(folder / "out" / "in.pdf" / "x")) << c.name << ": what stood in the way stays";
    }
}

TEST(JobRoutine, CancellationBeforeTheInputsEndsTheJobWithoutOutputsOrReports) {
    TestFolder folder;
    fs::copy_file(kNewPDF, folder / "in.pdf");
    const std::string ticket =
        WriteTicket(folder, {"in.pdf"},
                    ProfileParameter() + JobParameter("TarvexTask.Report", "<URL>reports/job</URL>") +
                        JobParameter("TarvexTask.GenerateReport", "<Bool>true</Bool>"),
                    "<Output folder=\"out\"/>");
    // The worker's standard output is a full pipe. The cancellation is sent once the job's
    // output folder exists, just before the first host line: it arrives before or while
    // that line waits in the pipe (the worker takes the signal only once its handler is in
    // place), and in both cases the next stage call, before any input, notices it.
    BlockedProcess worker =
        StartProgramWithBlockedOutput(WorkerPath(), {"--ticket", ticket}, (folder / "out").string());
    ASSERT_TRUE(worker.ready) << "the worker ended before it made its output folder";
    ::kill(worker.pid, SIGTERM);
    ProcessResult r = ReleaseBlockedOutput(worker);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A line being written when the signal arrives is written whole, never lost.
    EXPECT_TRUE(r.out == "STAGE TarvexTask.Progress.Starting\nJOB cancelled\n" || r.out == "JOB cancelled\n") << r.out;
    for (const char* absent : {"InputFile", "MESSAGE ", "OUTPUT ", "REPORT ", "Finishing"})
        EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
    const std::string result = TestFolder::Read(folder / "out" / "JobResult.xml");
    EXPECT_NE(result.find("state=\"cancelled\""), std::string::npos) << result;
    for (const char* output : {"TarvexOK", "TarvexWarning", "TarvexError", "Error", "in.pdf"})
        EXPECT_FALSE(fs::exists(folder / "out" / output)) << output;
    EXPECT_FALSE(fs::exists(folder / "reports"));
    EXPECT_EQ(TestFolder::Read(folder / "in.pdf"), TestFolder::Read(kNewPDF));
}

TEST(JobRoutine, AProfileBoundToARunenameCompilesWithTheJobsValue) {
    TestFolder folder;
    fs::copy_file(kNewPDF, folder / "in.pdf");
    const fs::path profilePath = folder / "bound.kfp";
    ASSERT_TRUE(WriteListOnProfile(profilePath));
    struct Case {
        const char* name;
        std::string runenames;
        bool passes;
    } cases[] = {
        {"the ticket gives the Runename", "<Runenames><Runename name=\"ListOn\">true</Runename></Runenames>", true},
        {"the ticket does not know it", "", false},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder / "out");
        ProcessResult r =
            RunJob(folder, {"in.pdf"}, ProfileParameter(profilePath), "<Output folder=\"out\"/>" + c.runenames);
        EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
        EXPECT_EQ(r.out.find("JOB finished result=0\n") != std::string::npos, c.passes) << c.name << r.out << r.err;
        EXPECT_EQ(fs::exists(folder / "out" / "TarvexOK" / "in.pdf"), c.passes) << c.name << r.out;
        EXPECT_EQ(fs::exists(folder / "out" / "Error" / "in.pdf"), !c.passes) << c.name << r.out;
        if (!c.passes) {
            EXPECT_NE(r.err.find("ListOn: undefined variable"), std::string::npos) << c.name << r.err;
        }
    }
}

// The variable engine, and Qt with it, is a module that the worker loads only for a job that
// uses variables: a job without them never maps it. A worker without the module fails the
// job that needs it through the job's own error path, and still runs every other job.
TEST(JobRoutine, OnlyAJobWithVariablesLoadsTheVariableEngine) {
    TestFolder folder;
    fs::copy_file(kNewPDF, folder / "in.pdf");
    const fs::path bound = folder / "bound.kfp";
    ASSERT_TRUE(WriteListOnProfile(bound));
    // The same worker alone in a folder of its own, and beside a module that is no library.
    const fs::path alone = folder / "alone" / "tarvextask";
    const fs::path broken = folder / "broken" / "tarvextask";
    for (const fs::path& worker : {alone, broken}) {
        fs::create_directories(worker.parent_path());
        fs::copy_file(WorkerPath(), worker);
    }
    folder.Write("broken/libtarvexvariables.so", "not a library");
    const std::string listOn = "<Runenames><Runename name=\"ListOn\">true</Runename></Runenames>";
    struct Case {
        const char* name;
        std::string worker;
        fs::path profile;
        bool opens;           // the loader opens the module
        bool loads;           // Qt comes into the process
        const char* failure;  // null: the input passes
    } cases[] = {
        {"no variables", WorkerPath(), kProfile, false, false, nullptr},
        {"a profile bound to a Runename", WorkerPath(), bound, true, true, nullptr},
        {"no variables, no module", alone.string(), kProfile, false, false, nullptr},
        {"a profile bound to a Runename, no module", alone.string(), bound, false, false,
         "Library unavailable: libtarvexvariables.so not found next to the program"},
        {"no variables, a broken module", broken.string(), kProfile, false, false, nullptr},
        {"a profile bound to a Runename, a broken module", broken.string(), bound, true, false,
         "libtarvexvariables.so: file too short"},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder / "out");
        fs::remove_all(folder / "trace");
        fs::create_directories(folder / "trace");
        const std::string ticket =
            WriteTicket(folder, {"in.pdf"}, ProfileParameter(c.profile), "<Output folder=\"out\"/>" + listOn);
        ProcessResult r =
            RunProgram(c.worker, {"--ticket", ticket},
                       {{"LD_DEBUG", std::string("files")}, {"LD_DEBUG_OUTPUT", (folder / "trace" / "ld").string()}});
        EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
        const std::string trace = LoaderTrace(folder / "trace");
        EXPECT_NE(trace.find("file=libc.so.6"), std::string::npos) << c.name << ": the loader wrote no trace";
        EXPECT_EQ(trace.find("libtarvexvariables.so") != std::string::npos, c.opens) << c.name;
        EXPECT_EQ(trace.find("libQt5Core") != std::string::npos, c.loads) << c.name;
        const bool passes = c.failure == nullptr;
        EXPECT_EQ(r.out.find("JOB finished result=0\n") != std::string::npos, passes) << c.name << r.out << r.err;
        EXPECT_EQ(fs::exists(folder / "out" / "TarvexOK" / "in.pdf"), passes) << c.name << r.out;
        if (!passes) {
            // The input fails with the reason, through the job's messages.
            EXPECT_NE(r.out.find("MESSAGE ERROR TarvexTask.Message.Failure"), std::string::npos) << c.name << r.out;
            EXPECT_NE(r.out.find(c.failure), std::string::npos) << c.name << r.out;
            EXPECT_TRUE(fs::exists(folder / "out" / "Error" / "in.pdf")) << c.name << r.out;
        }
    }
}

// Where the worker holds libxml2 itself (from its static archive), the variable engine's
// module calls the worker's libxml2, every function of it, not the copy that the module's own
// dependency brings along: one parser state and one set of error handlers in the process.
TEST(JobRoutine, TheVariableEngineCallsTheWorkersOwnXmlLibrary) {
    TestFolder folder;
    fs::copy_file(kNewPDF, folder / "in.pdf");
    const fs::path bound = folder / "bound.kfp";
    ASSERT_TRUE(WriteListOnProfile(bound));
    fs::create_directories(folder / "trace");
    const std::string ticket =
        WriteTicket(folder, {"in.pdf"}, ProfileParameter(bound),
                    "<Output folder=\"out\"/><Runenames><Runename name=\"ListOn\">true</Runename></Runenames>");
    ProcessResult r =
        RunProgram(WorkerPath(), {"--ticket", ticket},
                   {{"LD_DEBUG", std::string("bindings")}, {"LD_DEBUG_OUTPUT", (folder / "trace" / "ld").string()}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("JOB finished result=0\n"), std::string::npos) << r.out << r.err;
    // "binding file <from> [0] to <to> [0]: normal symbol `<name>' [<version>]"
    std::istringstream trace(LoaderTrace(folder / "trace"));
    const std::string worker = fs::path(WorkerPath()).filename().string();
    size_t bindings = 0;
    for (std::string line; std::getline(trace, line);) {
        const size_t from = line.find("binding file ");
        const size_t to = line.find(" to ");
        const size_t symbol = line.find("symbol `xml");
        if (from == std::string::npos || to == std::string::npos || symbol == std::string::npos) continue;
        if (line.substr(from, to - from).find("libtarvexvariables.so") == std::string::npos) continue;
        ++bindings;
        const std::string target = line.substr(to + 4, line.find(" [", to) - (to + 4));
#ifdef TARVEX_WORKER_STATIC_XML2
        EXPECT_EQ(fs::path(target).filename().string(), worker) << line;
#else
        EXPECT_NE(target.find("libxml2.so"), std::string::npos) << line;
#endif
    }
    EXPECT_GT(bindings, 0u) << "the module bound no libxml2 function";
}

// Where the worker holds the C++ run-time library (from its static archive), a job that loads
// the variable engine's module (and Qt, which brings the shared C++ run-time along) still has
// one C++ run-time: every object the loader binds, the module, Qt, ICU's shared libraries and
// the shared run-time itself, binds its C++ run-time symbols (exceptions, type information,
// streams, locale facets, operator new) to the worker's, none to the shared run-time; and
// exceptions pass between the worker's code and the module's both ways. ICU is the other way
// round: the worker's own ICU is not what Qt's ICU libraries bind to. Where the worker also
// holds GCC's unwinder, an exception the worker's run-time raises is resumed through the
// clean-ups of Qt and the module by the libgcc_s they load, and still reaches its handler.
TEST(JobRoutine, TheVariableEngineBindsToTheWorkersOwnRuntime) {
    TestFolder folder;
    fs::copy_file(kNewPDF, folder / "in.pdf");
    const fs::path bound = folder / "bound.kfp";
    ASSERT_TRUE(WriteListOnProfile(bound));
    struct Case {
        const char* name;
        const char* names;
        const char* failure;  // null: the input passes
    } cases[] = {
        // The module evaluates the variable, calling into the worker.
        {"the ticket gives the Runename", "<Runenames><Runename name=\"ListOn\">true</Runename></Runenames>", nullptr},
        // The worker finds the variable missing from the job's set.
        {"the ticket does not know it", "", "ListOn: undefined variable"},
        // The Runename has no value: the worker's name resolver raises into the module, which
        // catches it and raises its own exception back through the worker's job, whose text
        // the input fails with.
        {"the Runename has no value", "<TemplateNames><Name name=\"ListOn\" label=\"ListOn\"/></TemplateNames>",
         "ListOn: Could not resolve the \"ListOn\" Runename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "out");
        fs::remove_all(folder / "trace");
        fs::create_directories(folder / "trace");
        const std::string ticket =
            WriteTicket(folder, {"in.pdf"}, ProfileParameter(bound), std::string("<Output folder=\"out\"/>") + c.names);
        ProcessResult r = RunProgram(
            WorkerPath(), {"--ticket", ticket},
            {{"LD_DEBUG", std::string("bindings")}, {"LD_DEBUG_OUTPUT", (folder / "trace" / "ld").string()}});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const bool passes = c.failure == nullptr;
        EXPECT_EQ(r.out.find("JOB finished result=0\n") != std::string::npos, passes) << r.out << r.err;
        EXPECT_EQ(fs::exists(folder / "out" / "TarvexOK" / "in.pdf"), passes) << r.out;
        EXPECT_EQ(fs::exists(folder / "out" / "Error" / "in.pdf"), !passes) << r.out;
        if (!passes) {
            EXPECT_NE(r.err.find(c.failure), std::string::npos) << r.err;
            EXPECT_NE(r.out.find(std::string("MESSAGE ERROR TarvexTask.Message.Failure Error ")), std::string::npos)
                << r.out;
            EXPECT_NE(r.out.find(c.failure), std::string::npos) << r.out;
        }
        // "binding file <from> [0] to <to> [0]: normal symbol `<name>' [<version>]"
        std::istringstream trace(LoaderTrace(folder / "trace"));
        const std::string worker = fs::path(WorkerPath()).filename().string();
        std::map<std::string, size_t> toWorker;  // C++ run-time symbols bound to the worker, by library
        size_t icu = 0;
        size_t sharedResume = 0;  // clean-ups that resume an exception through libgcc_s
        const std::regex icuName("^u[a-z0-9]*_[A-Za-z0-9_]*_[0-9]+$|icu_[0-9]+");
        for (std::string line; std::getline(trace, line);) {
            const size_t from = line.find("binding file ");
            const size_t to = line.find(" to ");
            const size_t symbol = line.find("symbol `");
            if (from == std::string::npos || to == std::string::npos || symbol == std::string::npos) continue;
            const std::string source = fs::path(line.substr(from + 13, line.find(" [", from) - (from + 13))).filename();
            const std::string target = fs::path(line.substr(to + 4, line.find(" [", to) - (to + 4))).filename();
            const std::string name = line.substr(symbol + 8, line.find('\'', symbol + 8) - (symbol + 8));
            const bool runtime =
                line.find("[GLIBCXX_") != std::string::npos || line.find("[CXXABI_") != std::string::npos;
#ifdef TARVEX_WORKER_STATIC_CXXRUNTIME
            // The shared run-time binds to itself only the old versions it keeps for programs
            // built long ago, which the worker's run-time has not (nothing here uses them).
            if (source.rfind("libstdc++.so", 0) != 0) EXPECT_NE(target.rfind("libstdc++.so", 0), 0u) << line;
            if (runtime && target == worker) ++toWorker[source.substr(0, source.find(".so"))];
#endif
            // ICU's names carry its major version: "ucnv_open_72", "icu_72::UnicodeString".
            if (source != worker && target == worker && std::regex_search(name, icuName)) ++icu;
            if (name == "_Unwind_Resume" && target.rfind("libgcc_s.so", 0) == 0) ++sharedResume;
        }
        EXPECT_EQ(icu, 0u) << "a library bound to the worker's ICU";
#ifdef TARVEX_WORKER_STATIC_CXXRUNTIME
        for (const char* library : {"libtarvexvariables", "libQt5Core", "libstdc++", "libicuuc"})
            EXPECT_GT(toWorker[library], 0u) << library << " bound none of its C++ run-time symbols to the worker";
#endif
#ifdef TARVEX_WORKER_STATIC_UNWINDER
        EXPECT_GT(sharedResume, 0u) << "no clean-up of the module's libraries resumes through libgcc_s";
#endif
    }
}

TEST(JobRoutine, TheSaveHookEndsTheProcessWithItsExitCodeUnderTheTestSwitch) {
    // In the worker itself (no per-input child), the hook ends the worker.
    TestFolder folder;
    fs::copy_file(kNewPDF, folder / "in.pdf");
    ProcessResult r =
        RunProgram(WorkerPath(),
                   {"--ticket", WriteTicket(folder, {"in.pdf"}, ProfileParameter(),
                                            "<Output folder=\"out\" name=\"BrenmoorSavePdfTestExit3\"/>")},
                   {{"TARVEX_TEST_NAME_HOOKS", std::string("1")}, {"TARVEX_OPEN_PROBE", std::string("0")}});
    EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
    EXPECT_FALSE(fs::exists(folder / "out" / "BrenmoorSavePdfTestExit3.pdf"));
}

TEST(JobRoutine, MultipleInputsNeverOverwriteEachOthersOutputs) {
    TestFolder folder;
    fs::copy_file(kOldPDF, folder / "a.pdf");
    fs::copy_file(kNewPDF, folder / "b.pdf");
    ProcessResult r = RunJob(folder, {"a.pdf", "b.pdf"},
                             ProfileParameter() + JobParameter("TarvexTask.Report", "<URL>reports/job</URL>") +
                                 JobParameter("TarvexTask.GenerateReport", "<Bool>true</Bool>") +
                                 JobParameter("TarvexTask.Report.Type", "<String>XML</String>"),
                             "<Output folder=\"out\" name=\"done\"/>");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(folder / "out" / "TarvexError" / "done-a.pdf")) << r.out;
    EXPECT_TRUE(fs::exists(folder / "out" / "TarvexOK" / "done-b.pdf")) << r.out;
    for (const char* report : {"reports/job-done-a.xml", "reports/job-done-b.xml"}) {
        ASSERT_TRUE(fs::exists(folder / report)) << report << r.out;
        EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--valid", "--noout", (folder / report).string()}).exitCode, 0)
            << report;
        EXPECT_NE(r.out.find(std::string("REPORT TarvexTask.Message.ReportXML file://") + (folder / report).string()),
                  std::string::npos)
            << r.out;
    }
}

namespace {
// A one-page PDF whose page draws an 2 x 2 grey image whose samples lie in another file.
std::string PDFWithExternalImage(const std::string& imageFile) {
    return PDFOfObjects(
        {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im0 4 0 R >> >> "
            "/Contents 5 0 R >>",
            "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /F (" +
                imageFile + ") /Length 0 >>\nstream\n\nendstream",
            "<< /Length 24 >>\nstream\nq 50 0 0 50 0 0 cm /Im0 Do Q\nendstream",
        },
        "1.6");
}
}  // namespace

// A normalized PDF's referenced files come only from the folder the ticket names for them:
// without one, a reference fails its input even where the file lies in a folder below the
// input (another sender's job may live there); with one, a file there is embedded and a
// name leaving it fails the input.
TEST(JobRoutine, ANormalizedPDFTakesReferencedFilesOnlyFromTheFolderTheJobNames) {
    // The host's file server says every input is a normalized PDF.
    QXM_TServer server([](const std::string&, const std::string& method, const QX_TAny&) -> QX_TAny {
        if (method == "TrueType") return QX_TAny(QX_TString("PDFSC"));
        QX_THROW(QX_EException(QX_TString("no such method")));
    });
    struct Case {
        const char* name;
        const char* reference;  // as the PDF names it
        bool named;             // the ticket names the folder "refs"
        const char* refusal;    // nullptr: prepared
    } cases[] = {
        {"a folder below the input's, no folder named", "links/pixels.raw", false, "names no folder"},
        {"a file in the folder the job names", "pixels.raw", true, nullptr},
        {"a name leaving the folder the job names", "../beside.raw", true, "outside the document's folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.Write("links/pixels.raw", std::string("\x00\x40\x80\xff", 4));
        folder.Write("refs/pixels.raw", std::string("\x00\x40\x80\xff", 4));
        folder.Write("beside.raw", "SECRET");  // another sender's file in the hot folder
        folder.Write("x.pdf", PDFWithExternalImage(c.reference));
        const std::string parameters =
            ProfileParameter() + (c.named ? "<Parameter key=\"TarvexTask.NormalizedPDF.ReferencedFilesFolder\"><URL>" +
                                                (folder / "refs").string() + "</URL></Parameter>"
                                          : std::string());
        const ProcessResult r = RunProgram(
            WorkerPath(), {"--ticket", WriteTicket(folder, {"x.pdf"}, parameters, "<Output folder=\"out\"/>")},
            {{"QX_SERVER", server.GetAddress()}});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        if (c.refusal) {
            EXPECT_NE(r.out.find("MESSAGE ERROR TarvexTask.Message.Failure"), std::string::npos) << r.out;
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
            EXPECT_TRUE(fs::exists(folder / "out" / "Error" / "x.pdf")) << r.out;
        } else {
            EXPECT_NE(r.out.find("MESSAGE INFO TarvexTask.Message.PreparedPDF x.pdf"), std::string::npos)
                << r.out << r.err;
        }
    }
}

TEST(JobParameterReaders, AbsentWrongTypeEmptyAndRunenameValues) {
    TName names;
    names.SetValue(QX_TString("Customer"), QX_TString("ACME"));
    QX_TDict parameters;
    parameters.Set(QX_TString("TarvexTask.Certified.Comment"), QX_TAny(QX_TString("For <Customer/>")));
    parameters.Set(QX_TString("TarvexTask.Certified.User"), QX_TAny(QX_TInt32(3)));
    parameters.Set(QX_TString("TarvexTask.Certified.UserEmail"), QX_TAny(QX_TString("<Nobody/>")));
    parameters.Set(QX_TString("TarvexTask.Report"), QX_TAny(QX_TString("")));
    parameters.Set(QX_TString("TarvexTask.Profile"), QX_TAny(QX_TURL(QX_TString("file:///x/<Customer/>.kfp"))));
    parameters.Set(QX_TString("TarvexTask.ICC.Enable"), QX_TAny(QX_TString("yes")));
    JobParameters job(parameters, names);

    EXPECT_EQ(job.GetParameterText("TarvexTask.Missing", QX_TString("fallback")).Get8Bit(), "fallback");
    EXPECT_EQ(job.GetResolvedParameterText("TarvexTask.Certified.Comment", QX_TString()).Get8Bit(), "For ACME");
    EXPECT_THROW(job.GetParameterText("TarvexTask.Certified.User", QX_TString()), QX_EIllegalCast);
    EXPECT_THROW(job.GetResolvedParameterText("TarvexTask.Certified.UserEmail", QX_TString()), TX_ERNResolveException);
    EXPECT_TRUE(job.GetParameterLocation("TarvexTask.Report").IsEmpty()) << "an empty text is no location";
    EXPECT_TRUE(job.GetParameterLocation("TarvexTask.Missing").IsEmpty());
    EXPECT_EQ(job.GetParameterLocation("TarvexTask.Profile").GetPath().Get8Bit(), "/x/ACME.kfp");
    EXPECT_TRUE(job.GetBoolParameter("TarvexTask.Missing", true));
    EXPECT_THROW(job.GetBoolParameter("TarvexTask.ICC.Enable", false), QX_EIllegalCast);
    EXPECT_FALSE(job.ShouldGenerateReport()) << "an empty report text writes no report";
    EXPECT_EQ(job.GetCertifyMode(), 2) << "make uncertified by default";
    EXPECT_EQ(job.GetVerifyMode(), 0);
    EXPECT_EQ(job.GetReportUnits(), 4) << "MM by default";
}

// The report's extension replaces only one that the ticket's own text gives the file name: a
// dot in a Runename's value is part of the name.
TEST(JobParameterReaders, TheReportExtensionKeepsRunenameValuesWhole) {
    struct Case {
        const char* location;  // a text; "file:" ones are given as URLs
        const char* customer;
        const char* file;
    } cases[] = {
        {"/out/reports/<Customer/>-report", "J.Smith", "/out/reports/J.Smith-report.xml"},
        {"/out/reports/<Customer/>", "J.Smith", "/out/reports/J.Smith.xml"},
        {"/out/reports/<Customer/>", "v1.2.pdf", "/out/reports/v1.2.pdf.xml"},
        {"/out/reports/r-<Customer/>.txt", "J.Smith", "/out/reports/r-J.Smith.xml"},
        {"/out/reports/report.txt", "J.Smith", "/out/reports/report.xml"},
        {"/out/reports/report.XML", "J.Smith", "/out/reports/report.XML"},
        {"/out/reports/report", "J.Smith", "/out/reports/report.xml"},
        {"/out/v2.1/<Customer/>", "ACME", "/out/v2.1/ACME.xml"},
        {"file:///out/reports/<Customer/>-report", "J.Smith", "/out/reports/J.Smith-report.xml"},
        {"file:///out/reports/<Customer/>.rep", "J.Smith", "/out/reports/J.Smith.xml"},
    };
    for (const Case& c : cases) {
        TName names;
        names.SetValue(QX_TString("Customer"), QX_TString(c.customer));
        QX_TDict parameters;
        const std::string location = c.location;
        if (location.compare(0, 5, "file:") == 0)
            parameters.Set(QX_TString("TarvexTask.Report"), QX_TAny(QX_TURL(QX_TString(location))));
        else
            parameters.Set(QX_TString("TarvexTask.Report"), QX_TAny(QX_TString(location)));
        JobParameters job(parameters, names);
        EXPECT_EQ(job.GetReportFile(QX_TString(".xml")).GetPath().Get8Bit(), c.file) << c.location;
    }
}

TEST(JobParameterReaders, StatusTableOfCountsAndSettings) {
    TName names;
    struct Case {
        int32_t errors, warnings;
        const char* failError;  // nullptr: absent
        const char* warnError;
        uint32_t status;
    } cases[] = {
        {0, 0, nullptr, nullptr, 0}, {1, 0, nullptr, nullptr, 2}, {1, 3, "false", nullptr, 1},
        {1, 0, "text", nullptr, 2},  {0, 2, nullptr, nullptr, 1}, {0, 2, nullptr, "2", 2},
        {0, 2, nullptr, "0", 0},     {0, 2, nullptr, "7", 0},     {0, 2, nullptr, "text", 1},
        {0, 0, "false", "2", 0},
    };
    for (const Case& c : cases) {
        QX_TDict parameters;
        if (c.failError) {
            const std::string v = c.failError;
            if (v == "false")
                parameters.Set(QX_TString("TarvexTask.FailError"), QX_TAny(QX_TBool(false)));
            else
                parameters.Set(QX_TString("TarvexTask.FailError"), QX_TAny(QX_TString(v)));
        }
        if (c.warnError) {
            const std::string v = c.warnError;
            if (v == "text")
                parameters.Set(QX_TString("TarvexTask.WarnError"), QX_TAny(QX_TString(v)));
            else
                parameters.Set(QX_TString("TarvexTask.WarnError"), QX_TAny(QX_TInt32(std::stoi(v))));
        }
        JobParameters job(parameters, names);
        EXPECT_EQ(job.GetInputStatus(c.errors, c.warnings), c.status)
            << c.errors << "/" << c.warnings << " " << (c.failError ? c.failError : "-") << " "
            << (c.warnError ? c.warnError : "-");
    }
}

// An encrypted input without its password fails with a message that says so (the message
// of the PDF layer with the file's path, not the path alone).
TEST(JobRoutine, AnEncryptedInputWithoutItsPasswordSaysItNeedsOne) {
    TestFolder folder;
    ASSERT_EQ(RunProgram("/usr/bin/qpdf", {"--encrypt", "user", "owner", "256", "--", kNewPDF.string(),
                                           (folder / "locked.pdf").string()})
                  .exitCode,
              0);
    ProcessResult r = RunJob(folder, {"locked.pdf"}, ProfileParameter());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string expected = "Error 120002: The PDF file \"" + (folder / "locked.pdf").string() +
                                 "\" is encrypted and the password is missing or wrong.\n";
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("MESSAGE ERROR TarvexTask.Message.Failure "), std::string::npos) << r.out;
}

// Encrypted inputs that open without a password are preflighted like any other: the worker
// reaches the crypto library that qpdf decrypts with (loaded at the first use) for the older
// RC4 and the AES-128 and AES-256 handlers alike, and the saved output is a valid PDF whose
// text reads as the input's.
TEST(JobRoutine, EncryptedInputsWithoutAUserPasswordArePreflighted) {
    TestFolder folder;
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"rc4.pdf", {"--allow-weak-crypto", "--encrypt", "", "owner", "128", "--use-aes=n", "--"}},
        {"aes128.pdf", {"--encrypt", "", "owner", "128", "--use-aes=y", "--"}},
        {"aes256.pdf", {"--encrypt", "", "owner", "256", "--"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(kNewPDF.string());
        args.push_back((folder / c.name).string());
        ASSERT_EQ(RunProgram("/usr/bin/qpdf", args).exitCode, 0) << c.name;
        fs::remove_all(folder / "out");
        ProcessResult r = RunJob(folder, {c.name}, ProfileParameter());
        EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
        EXPECT_EQ(r.out.find("MESSAGE ERROR"), std::string::npos) << c.name << r.out;
        EXPECT_NE(r.out.find("JOB finished result=0\n"), std::string::npos) << c.name << r.out;
        const fs::path output = folder / "out" / "TarvexOK" / c.name;
        ASSERT_TRUE(fs::exists(output)) << c.name << r.out;
        EXPECT_TRUE(QpdfCheck(output)) << c.name;
        const ProcessResult text = RunProgram("/usr/bin/pdftotext", {output.string(), "-"});
        EXPECT_EQ(text.exitCode, 0) << c.name;
        EXPECT_EQ(text.out, RunProgram("/usr/bin/pdftotext", {kNewPDF.string(), "-"}).out) << c.name;
        EXPECT_NE(text.out.find_first_not_of(" \n\f"), std::string::npos) << c.name;
    }
}

// Every saved file gets an identifier of its own: the second /ID string is a digest of fresh
// random bytes with what makes the file, not the digest of no data nor one of the time and
// information entries alone, so two saved files never share it; the first string stays the
// input's. An output that
// keeps its input's encryption opens with the input's passwords.
TEST(JobRoutine, SavedFilesGetIdentifiersOfTheirOwnAndKeepTheirPasswords) {
    TestFolder folder;
    const std::string noData = "d41d8cd98f00b204e9800998ecf8427e";  // MD5 of no data
    // The two strings of a file's /ID as qpdf shows them (hex digits), opened with the password.
    // The two strings of the trailer's /ID in hex, read by the PDF library (qpdf's own printing
    // writes a string of mostly printable bytes as a literal, not in hex).
    auto identifiers = [](const fs::path& file, const std::string& password) {
        std::vector<std::string> out;
        try {
            QPDF pdf;
            pdf.processFile(file.string().c_str(), password.c_str());
            QPDFObjectHandle id = pdf.getTrailer().getKey("/ID");
            if (!id.isArray() || id.getArrayNItems() != 2) return out;
            for (int i = 0; i < 2; ++i) out.push_back(QUtil::hex_encode(id.getArrayItem(i).getStringValue()));
        } catch (const std::exception&) {
            out.clear();
        }
        return out;
    };
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"rc4.pdf", {"--allow-weak-crypto", "--encrypt", "", "owner-rc4", "128", "--use-aes=n", "--"}},
        {"aes128.pdf", {"--encrypt", "", "owner-aes128", "128", "--use-aes=y", "--"}},
        {"aes256.pdf", {"--encrypt", "", "owner-aes256", "256", "--"}},
        {"aes256-other.pdf", {"--encrypt", "", "owner-aes256", "256", "--"}},
    };
    std::set<std::string> seen;
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(kNewPDF.string());
        args.push_back((folder / c.name).string());
        ASSERT_EQ(RunProgram("/usr/bin/qpdf", args).exitCode, 0) << c.name;
        const std::string owner = c.options[c.options[0] == "--encrypt" ? 2 : 3];
        const std::vector<std::string> input = identifiers(folder / c.name, owner);
        ASSERT_EQ(input.size(), 2u) << c.name;
        fs::remove_all(folder / "out");
        const ProcessResult r = RunJob(folder, {c.name}, ProfileParameter());
        ASSERT_EQ(r.exitCode, 0) << c.name << r.err;
        const fs::path output = folder / "out" / "TarvexOK" / c.name;
        ASSERT_TRUE(fs::exists(output)) << c.name << r.out;
        // Opens with the owner password and with the empty user password; a wrong one is refused.
        EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--password=" + owner, "--check", output.string()}).exitCode, 0)
            << c.name;
        EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", output.string()}).exitCode, 0) << c.name;
        const ProcessResult encryption =
            RunProgram("/usr/bin/qpdf", {"--password=" + owner, "--show-encryption", output.string()});
        EXPECT_NE(encryption.out.find("Supplied password is owner password"), std::string::npos)
            << c.name << encryption.out;
        const std::vector<std::string> saved = identifiers(output, owner);
        ASSERT_EQ(saved.size(), 2u) << c.name;
        EXPECT_EQ(saved[0], input[0]) << c.name;
        EXPECT_NE(saved[1], noData) << c.name;
        EXPECT_NE(saved[1], input[1]) << c.name;
        // Two of the inputs are the same file encrypted twice alike, saved back to back.
        EXPECT_TRUE(seen.insert(saved[1]).second) << c.name << " shares " << saved[1];
    }
    // Two different files with the same information entries and no identifier, saved back to
    // back in one job: each gets an identifier of its own, both strings alike.
    TestFolder pair;
    const std::vector<std::string> names = {"first.pdf", "second.pdf"};
    for (const std::string& name : names) {
        const std::string content = "BT /F1 24 Tf 72 700 Td (" + name + ") Tj ET";
        pair.Write(
            name,
            PDFOfObjects(
                {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [ 3 0 R ] >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                 "/F1 5 0 R >> >> /Contents 4 0 R >>",
                 "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "<< /Title (Same) /Producer (Same) >>"},
                "1.6", "/Info 6 0 R"));
    }
    const ProcessResult r = RunJob(pair, names, ProfileParameter());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> strings;
    for (const std::string& name : names) {
        const fs::path output = pair / "out" / "TarvexOK" / name;
        ASSERT_TRUE(fs::exists(output)) << name << r.out;
        EXPECT_TRUE(QpdfCheck(output)) << name;
        const std::vector<std::string> saved = identifiers(output, "");
        ASSERT_EQ(saved.size(), 2u) << name;
        EXPECT_EQ(saved[0], saved[1]) << name;
        EXPECT_TRUE(strings.insert(saved[1]).second) << name << " shares " << saved[1];
    }
}

// A page tree the open had to repair, or damage the PDF library read past, is a fix of the
// job saying what was repaired: in the host lines, the XML report and the result file; a
// sound file gives no such fix. The saved file keeps both pages.
TEST(JobRoutine, APageTreeRepairedOnOpenIsLoggedAsAFix) {
    const std::string content = "BT /F1 24 Tf 72 700 Td (Hello) Tj ET";
    const std::string contentObject =
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    auto page = [](const std::string& entries) {
        return "<< /Type /Page " + entries +
               " /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>";
    };
    const struct {
        const char* name;
        std::string kids;       // of the root node; objects 3 and 6 are pages
        std::string firstPage;  // the entries of object 3 before its box
        const char* repair;     // nullptr: none
    } cases[] = {
        {"sound.pdf", "3 0 R 6 0 R", "/Parent 2 0 R", nullptr},
        {"repeated.pdf", "3 0 R 3 0 R", "/Parent 2 0 R",
         "Page tree repaired on open: 1 page tree entries listed a second time became copies"},
        {"twice.pdf", "3 0 R 6 0 R", "/Parent 2 0 R /Rotate 0 /Rotate 90",
         "Document repaired on open: object 3 0: dictionary has duplicated key /Rotate; last occurrence overrides "
         "earlier ones"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.Write(c.name, PDFOfObjects({"<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Count 2 /Kids [ " + c.kids + " ] >>", page(c.firstPage),
                                           contentObject, font, page("/Parent 2 0 R")},
                                          "1.6"));
        const ProcessResult r =
            RunJob(folder, {c.name},
                   ProfileParameter() + JobParameter("TarvexTask.Report", "<URL>reports/job</URL>") +
                       JobParameter("TarvexTask.GenerateReport", "<Bool>true</Bool>") +
                       JobParameter("TarvexTask.Report.Type", "<String>XML</String>"));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string xmlReport;
        if (fs::exists(folder / "reports"))
            for (const fs::directory_entry& entry : fs::directory_iterator(folder / "reports"))
                if (entry.path().extension() == ".xml") xmlReport += TestFolder::Read(entry.path());
        const std::string result = TestFolder::Read(folder / "out" / "JobResult.xml");
        const fs::path saved = folder / "out" / "TarvexOK" / c.name;
        ASSERT_TRUE(fs::exists(saved)) << r.out;
        EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--show-npages", saved.string()}).out, "2\n");
        if (c.repair) {
            EXPECT_NE(r.out.find(std::string("TarvexTask.Message.LogInfo ") + c.repair), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("TarvexTask.Message.NrFixes 1\n"), std::string::npos) << r.out;
            EXPECT_NE(xmlReport.find(c.repair), std::string::npos) << xmlReport;
            EXPECT_NE(result.find(c.repair), std::string::npos) << result;
        } else {
            EXPECT_EQ(r.out.find("repaired on open"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("TarvexTask.Message.NrFixes 0\n"), std::string::npos) << r.out;
            EXPECT_FALSE(xmlReport.empty());
            EXPECT_EQ(xmlReport.find("Page tree repaired"), std::string::npos);
        }
    }
}
