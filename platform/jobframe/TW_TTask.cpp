/*
 * Runs one job, or one server method call, from a command line, and gives the running task its way
 * to the job host. Init parses the arguments, reads the ticket, makes the host and the task
 * object, and runs the task while SIGINT and SIGTERM are caught. The task's member operations are
 * mostly thin forwards to that host. Cancellation is a flag shared by the signal handlers and the
 * task: a handler sets it, and SetStage and SetProgress turn it into an exception. The module's
 * initialisation function must have succeeded before Init is called.
 */
#include "TW_TTask.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "GTestPause.h"
#include "TW_JobHost.h"
#include "TW_TemplateNames.h"
#include "WO_JobOrder.h"

namespace {
// The type that a signal handler may write while other code reads it. The first signal only sets
// this flag; the job ends later, in ordinary code.
volatile std::sig_atomic_t gCancelRequested = 0;
bool gInitialized = false;

const char kUsage[] =
    "Usage:\n"
    "  tarvextask --ticket JOB.xml [--result FILE] [--log FILE]\n"
    "      runs the job of a ticket\n"
    "  tarvextask [--ticket JOB.xml] --call METHOD [KEY=VALUE ...]\n"
    "      calls a server method of the task and prints its answer; a ticket given with\n"
    "      --call only supplies the task's template names, its job is not run\n"
    "  tarvextask --help\n";

struct CommandLine {
    bool help = false;
    std::string ticket;
    std::string method;
    // Kept apart from method, so that an empty method name still counts as a call.
    bool call = false;
    std::vector<std::pair<std::string, std::string>> arguments;
    TW_THostOptions options;
};

[[noreturn]] void UsageError(const std::string& what) {
    QX_THROW(TW_ETaskException(QX_TString(what + " (tarvextask --help shows the usage)")));
}

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        // Moves i past the value, so that the main loop does not read it as an option. The value
        // is taken as it stands: "--ticket --help" names a ticket "--help".
        auto value = [&](const char* option) -> std::string {
            if (i + 1 >= argc || !argv[i + 1]) UsageError(std::string(option) + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h")
            cl.help = true;
        else if (a == "--ticket")
            cl.ticket = value("--ticket");
        else if (a == "--result")
            cl.options.resultFile = value("--result");
        else if (a == "--log")
            cl.options.logFile = value("--log");
        else if (a == "--call") {
            cl.call = true;
            cl.method = value("--call");
            // Everything after the method is an argument of the call, so --ticket has to come
            // before --call. This loop uses up i, which also ends the outer one.
            for (++i; i < argc; ++i) {
                std::string kv = argv[i] ? argv[i] : "";
                size_t eq = kv.find('=');
                // Only the first '=' divides: "a=b=c" gives the key "a" and the value "b=c". An
                // empty value is accepted, an empty key is not.
                if (eq == std::string::npos || eq == 0) UsageError("\"" + kv + "\" is not KEY=VALUE");
                cl.arguments.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
            }
        } else {
            UsageError("Unknown argument \"" + a + "\"");
        }
    }
    if (!cl.help && !cl.call && cl.ticket.empty()) UsageError("Nothing to do");
    return cl;
}

void CallServerMethod(const CommandLine& cl, const TW_TTask::ServerHandler& handler) {
    if (!handler) QX_THROW(TW_ETaskException(QX_TString("The task offers no server methods")));
    QX_TDict request;
    request.Set(QX_TString("M"), QX_TAny(QX_TString(cl.method)));
    for (const auto& kv : cl.arguments) request.Set(QX_TString(kv.first), QX_TAny(QX_TString(kv.second)));
    QX_TAny answer;
    try {
        handler(request, answer);
    } catch (const QX_EException& e) {
        // The exception is the method's answer to its caller; the loop itself goes on.
        std::cerr << "Server method failed: " << e.Print() << std::endl;
        return;
    }
    // A data block is written byte for byte by its size, so it may hold zero bytes; any other
    // answer is printed in its text form. The size is tested before back(), which needs at least
    // one byte.
    if (const QX_TDataBlock* block = dynamic_cast<const QX_TDataBlock*>(answer.Get())) {
        std::cout.write(block->GetData(), static_cast<std::streamsize>(block->GetSize()));
        if (block->GetSize() == 0 || block->GetBytes().back() != '\n') std::cout << '\n';
    } else {
        std::cout << answer.Print() << '\n';
    }
    std::cout.flush();
}

bool TaskTypeMatches(const QX_TString& type, const char* taskName) {
    std::string t = type.Get8Bit(), n = taskName ? taskName : "";
    // For the task "Foo" the types "Foo" and "Foo_Bar" match, "FooBar" does not. Searching from
    // position 0 makes rfind a test of the prefix.
    return t == n || t.rfind(n + "_", 0) == 0;
}
}  // namespace

namespace {
extern "C" void OnCancelSignal(int signal) {
    if (gCancelRequested) {
        // A second signal while the job winds down ends the process the default way.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one is delivered on
        // return and then meets the default action. The second signal may be of the other kind,
        // and a cancel set by RequestCancel counts as the first.
        std::raise(signal);
        return;
    }
    gCancelRequested = 1;
}
}  // namespace

TW_TCancelSignals::TW_TCancelSignals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnCancelSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &fOldInt);
    sigaction(SIGTERM, &sa, &fOldTerm);
    sigset_t cancel;
    sigemptyset(&cancel);
    sigaddset(&cancel, SIGINT);
    sigaddset(&cancel, SIGTERM);
    // Unblocking comes after the handlers are in place; a pending signal would otherwise meet the
    // previous action, which may end the process.
    sigprocmask(SIG_UNBLOCK, &cancel, &fOldMask);
}

TW_TCancelSignals::~TW_TCancelSignals() {
    // The mask comes back before the handlers: signals that were blocked earlier are held again
    // before the old actions return.
    sigprocmask(SIG_SETMASK, &fOldMask, nullptr);
    sigaction(SIGINT, &fOldInt, nullptr);
    sigaction(SIGTERM, &fOldTerm, nullptr);
}

QX_TClass* TW_TTask::QX_ClassObject() {
    static QX_TClass* const entry =
        QX_TClass::GetClassObject(false, "TW_TTask", sizeof(TW_TTask), QX_TObject::QX_ClassObject(), nullptr);
    return entry;
}

// The member operations reach the host through here, so using one outside a job raises an
// exception instead of following a null pointer.
TW_TJobHost& TW_TTask::Host() const {
    if (!fHost) QX_THROW(TW_ETaskException(QX_TString("The task is not running a job")));
    return *fHost;
}

void TW_TTask::Init(int argc, char** argv, QX_TClass* taskClass, const char* taskName, bool serverMode,
                    int32_t reserved, const ServerHandler& handler) {
    if (!gInitialized) QX_THROW(TW_ETaskException(QX_TString("The task framework (jobframe) is not initialised")));
    CommandLine cl = ParseCommandLine(argc, argv);
    if (cl.help) {
        std::cout << kUsage;
        return;
    }
    if (serverMode) QX_THROW(TW_ETaskException(QX_TString("The local job host runs only the job it is given")));
    if (!taskClass || !taskClass->IsKindOf(TW_TTask::QX_ClassObject()) || !taskClass->CanCreate())
        QX_THROW(TW_ETaskException(QX_TString("The task class cannot be made")));
    if (!taskClass->IsRegistered())
        QX_THROW(TW_ETaskException(QX_TString("The task class is not registered"),
                                   QX_TAny(QX_TString(taskClass->GetName()))));

    WO_TJobOrder order;
    bool haveTicket = !cl.ticket.empty();
    if (haveTicket) {
        // The ticket is read before the --call branch because a server method may need the
        // template names. The ticket's own template task wins over taskName.
        order = WO_ReadTicket(cl.ticket);
        QX_TString templateTask = order.templateTask.IsEmpty() ? QX_TString(taskName) : order.templateTask;
        TW_SetTaskTemplateNames(templateTask, order.templateNames, order.localizationFile);
    }
    if (cl.call) {
        CallServerMethod(cl, handler);
        return;
    }
    // An empty ticket name cannot get this far: without --help or --call, ParseCommandLine has
    // refused it, so order is filled here.
    if (!TaskTypeMatches(order.taskType, taskName))
        QX_THROW(
            TW_ETaskException(QX_TString("The ticket's task type is not handled by the task " + std::string(taskName)),
                              QX_TAny(order.taskType)));

    TW_TJobHost host(order, cl.options, std::cout);
    {
        // Tests: the job's inputs are open; what happens at their names from here on is
        // not read.
        std::vector<std::string> inputs;
        for (const QX_TURL& input : order.inputs) inputs.push_back(input.GetPath().Get8Bit());
        GTestPause("ticket-read", std::string(), inputs);
    }
    std::unique_ptr<QX_TObject> object(taskClass->CreateInstance());
    TW_TTask& task = QX_DYNAMIC_CAST(TW_TTask, *object);
    // Drops a cancel left from earlier, which would end this job at its first SetStage. It must
    // precede the handlers, or it could erase a signal they have just taken.
    ClearCancelRequest();
    TW_TCancelSignals signals;
    host.Run(task);
}

void TW_TTask::Finish() {
    // Being static, it has no task to ask and uses the current host; without a running job it does
    // nothing.
    if (TW_TJobHost* host = TW_TJobHost::Current()) host->Finish();
}

void TW_TTask::SetStage(const QX_TString& key) {
    // The flag is not cleared by the throw, so later calls raise as well. A long stretch of work
    // without SetStage or SetProgress has to ask IsCancelRequested itself.
    if (gCancelRequested) QX_THROW(TW_ETaskCanceled(QX_TString("The job was cancelled")));
    Host().Stage(key);
}

void TW_TTask::SetProgress(uint8_t percent) {
    if (gCancelRequested) QX_THROW(TW_ETaskCanceled(QX_TString("The job was cancelled")));
    Host().Progress(percent);
}

void TW_TTask::AddMessage(int32_t severity, const QX_TString& key) {
    // There is no cancel check here, so a task can still report messages while it winds down.
    Host().Message(severity, key, QX_TAny());
}

void TW_TTask::AddMessage(int32_t severity, const QX_TString& key, const QX_TAny& argument) {
    Host().Message(severity, key, argument);
}

int32_t TW_TTask::NumberTaskInputs() const {
    return static_cast<int32_t>(Host().Inputs().size());
}

TW_TTaskInput TW_TTask::GetTaskInputContext(int32_t index) {
    return Host().Input(index);
}

QX_TURL TW_TTask::InputFileCopy(int32_t index) {
    return Host().InputCopy(index);
}

void TW_TTask::RemoveInputFileCopy(int32_t index) {
    Host().RemoveInputCopy(index);
}

QX_TURL TW_TTask::TempFile(const QX_TString& name) {
    return Host().TempFile(name);
}

QX_TURL TW_TTask::TempFolder() {
    return Host().TempFolder();
}

void TW_TTask::RegisterTempFile(const QX_TURL& file, bool keep) {
    Host().RegisterTempFile(file, keep);
}

QX_TURL TW_TTask::StagingFile(const QX_TURL& place) {
    return Host().StagingFile(place);
}

void TW_TTask::FileStaged(const QX_TURL& place, const QX_TURL& staged) {
    Host().FileStaged(place, staged);
}

void TW_TTask::AllowPlace(const QX_TURL& place) {
    Host().AllowPlace(place);
}

QX_TURL TW_TTask::OutputDir() const {
    return Host().OutputDir();
}

QX_TString TW_TTask::OutputName() const {
    return Host().OutputName();
}

bool TW_TTask::WouldOverwriteInput(const QX_TURL& file) const {
    // IsFile is tested first, so a URL that is no file gives false even when no job is running.
    return file.IsFile() && Host().WouldOverwriteInput(file.GetPath().Get8Bit());
}

TName& TW_TTask::GetTName() {
    return Host().GetTName();
}

const AT_TTicket& TW_TTask::Ticket() const {
    return Host().Ticket();
}

void TW_TTask::AddTaskOutputContext(const TW_TTaskOutput& output) {
    Host().AddOutput(output);
}

void TW_TTask::AddReport(const TW_TTaskReport& report) {
    Host().AddReport(report);
}

void TW_TTask::Log(const QX_TDataBlock& block) {
    Host().Log(block.GetBytes());
}

void TW_TTask::RelayHostCalls(int fd) {
    Host().RelayTo(fd);
}

bool TW_TTask::ReplayHostCall(char kind, const std::string& payload) {
    return Host().Replay(kind, payload);
}

namespace {
extern "C" void OnCancelSignalInChild(int) {
    gCancelRequested = 1;
}
}  // namespace

void TW_TTask::TakeCancelSignalsInChild() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnCancelSignalInChild;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    // The previous actions are not saved, so these handlers stay for the rest of the child's life
    // unless replaced. The signal mask is left as it was.
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void TW_TTask::RequestCancel() {
    gCancelRequested = 1;
}

bool TW_TTask::IsCancelRequested() {
    return gCancelRequested != 0;
}

void TW_TTask::ClearCancelRequest() {
    gCancelRequested = 0;
}

bool __QX_INITIALIZATION_FUNCTION_jobframe__() {
    // Cleared first, so that a failed repeat leaves the framework uninitialised and Init refuses
    // to run.
    gInitialized = false;
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    std::error_code ec;
    // Creating files in a folder takes both write and search permission. With the error code,
    // is_directory reports a failure as false instead of throwing.
    if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK | X_OK) != 0) return false;
    for (QX_TClass* cls :
         {TW_TTask::QX_ClassObject(), TW_ETaskException::QX_ClassObject(), TW_ETaskCanceled::QX_ClassObject()})
        cls->SetRegistered();
    gInitialized = true;
    return true;
}

bool TW_IsInitialized() {
    return gInitialized;
}
