#include "TarvexTask.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "GADocLocation.h"
#include "GADocSaveParams.h"
#include "GDCException.h"
#include "GException.h"
#include "GFSystemFonts.h"
#include "GFileSystemBase.h"
#include "GOActionRegistry.h"
#include "GODocument.h"
#include "GPrConfigurationManager.h"
#include "GPrCreateReportDocument.h"
#include "GPrEngine.h"
#include "GPrInitializeInfo.h"
#include "GPrInterface.h"
#include "GPrLibraryEnvironment.h"
#include "GPrProcessInfo.h"
#include "GPrProgressCenter.h"
#include "GPrReportStatsGenerator.h"
#include "GPrSessionRecords.h"
#include "GPreferences.h"
#include "GProgress.h"
#include "GTrace.h"
#include "GcwDocumentSessions.h"
#include "GflFlavorData.h"
#include "GmProfileFile.h"
#include "GrRDBChain.h"
#include "GrReportItem.h"
#include "HostServerCalls.h"
#include "InputProcess.h"
#include "JobParameters.h"
#include "Loc.h"
#include "PDFNormalize.h"
#include "QX_EException.h"
#include "QX_TFile.h"
#include "TaskExceptions.h"
#include "TaskKeys.h"
#include "TaskLogStream.h"
#include "TaskProgressor.h"
#include "TaskVariables.h"

namespace {
// Routes the base framework's trace into the task log while a job runs, and puts a
// default trace back on every way out, so that nothing writes through a finished task.
class TaskTraceScope {
public:
    explicit TaskTraceScope(TW_TTask& task) { GTrace::SetInstance(new GTrace(new TaskLogStream(task))); }
    ~TaskTraceScope() { Restore(); }
    // Puts the default trace back now (the end of the job's engine shutdown).
    void Restore() {
        if (fDone) return;
        fDone = true;
        GTrace::SetInstance(new GTrace());
    }
    TaskTraceScope(const TaskTraceScope&) = delete;
    TaskTraceScope& operator=(const TaskTraceScope&) = delete;

private:
    bool fDone = false;
};
}  // namespace

QX_TClass* TarvexTask::QX_ClassObject() {
    static QX_TClass* const entry = [] {
        QX_TClass* cls =
            QX_TClass::GetClassObject(false, TaskKeys::kTaskClassName, sizeof(TarvexTask), TW_TTask::QX_ClassObject(),
                                      []() -> QX_TObject* { return new TarvexTask(); });
        if (!cls->IsRegistered()) cls->SetRegistered();
        return cls;
    }();
    return entry;
}

bool TarvexTask::IsVerifyJob(const AT_TTicket& ticket) {
    return ticket.GetTaskType() == TaskKeys::kVerifyTaskType;
}

bool TarvexTask::HasNamedOutputs(const AT_TTicket& ticket) {
    return !ticket.GetRoutingText().IsEmpty() || !ticket.GetAlternateRoutingText().IsEmpty();
}

TW_TTaskOutput TarvexTask::MakeTaskOutput(const QX_TString& name, const std::vector<QX_TURL>& files) {
    TW_TTaskOutput output(name);
    for (const QX_TURL& f : files) output.AddOutputFile(f, QX_TString(TaskKeys::kOutputFileType));
    return output;
}

void TarvexTask::AddTaskOutput(const QX_TString& name, const std::vector<QX_TURL>& files) {
    AddTaskOutputContext(MakeTaskOutput(name, files));
}

void TarvexTask::AddTaskOutputs(const AT_TTicket& ticket, const JobRoutes& routes) {
    const bool named = HasNamedOutputs(ticket);
    auto name = [named](const char* n) { return named ? QX_TString(n) : QX_TString(); };
    AddTaskOutput(name(TaskKeys::kOutputOK), routes.ok);
    AddTaskOutput(name(TaskKeys::kOutputWarning), routes.warning);
    AddTaskOutput(name(TaskKeys::kOutputError), routes.error);
    AddTaskOutput(name(TaskKeys::kOutputFailed), routes.failed);
}

void TarvexTask::AddTaskReports(const QX_TString& key, const std::vector<QX_TURL>& reports) {
    for (const QX_TURL& r : reports) AddReport(TW_TTaskReport(key, r));
}

void TarvexTask::ForceExtension(QX_TURL& url, const QX_TString& extension) {
    QX_TString current = url.GetExtension();
    if (current.IsEmpty() || current.CompareWith(extension, true) != 0) url.SetExtension(extension);
}

GPathName TarvexTask::URLToPathName(const QX_TURL& url) {
    // The path of a URL of another scheme or host is not the file it names.
    if (!url.IsEmpty() && !url.IsLocalFile())
        QX_THROW(QX_EException(QX_TString("Not a file of this machine: " + url.Print())));
    return GPathName(url.GetPath().Get8Bit());
}

GPathName TarvexTask::TextToPathName(const QX_TString& text) {
    return GPathName(text.Get8Bit());
}

GString TarvexTask::ToGString(const QX_TString& text) {
    return GString(text.Get16Bit());
}

QX_TString TarvexTask::ToQXString(const GString& text) {
    return QX_TString(text.GetUnicode());
}

void TarvexTask::SetLocalizationDebug(const AT_TTicket& ticket) {
    QX_TDict properties;
    properties.Set(QX_TString("loc.debug"), QX_TAny(QX_TInt32(static_cast<int32_t>(ticket.GetDebugValue()))));
    Loc::Instance().SetContextProperties(properties);
}

namespace {
// Progress shares of one input.
constexpr double kShareOpen = 0.1;
constexpr double kShareVerify = 0.9;
constexpr double kShareConfigure = 0.1;
constexpr double kShareProcess = 0.6;
constexpr double kShareFinish = 0.2;
constexpr double kShareStatistics = 0.1;
constexpr double kShareSave = 0.5;
constexpr double kShareReports = 0.4;
constexpr double kSharePDFReport = 0.7;
constexpr double kShareXMLReport = 0.3;

// The resources folder the process entry entered (the program folder's "dat/Resources").
GPathName ResourcesFolder() {
    return GFileSystemBase::GetSpecialPath(GFileSystemBase::kResourcesFolder);
}

// The engine and the job's process-wide hooks for the time of one job. On a way out by an
// exception, the progress sink and the engine are taken down best-effort (the trace by its
// own scope), so that nothing survives that points at a finished task and the next start
// begins clean.
class JobEngineScope {
public:
    JobEngineScope() = default;
    ~JobEngineScope() {
        if (fDone) return;
        try {
            if (GPrProgressCenter* center = GPrProgressCenter::GetInstance())
                center->SetProgressor(static_cast<GProgressor*>(nullptr));
            if (fTempModules) {
                GPreferences::EndUsingTempModules(false);
                GPreferences::RemovePrefModule(-1);
            }
            StopPreflightEngine();
            FinalizeEngineFramework();
        } catch (...) {
        }
    }
    JobEngineScope(const JobEngineScope&) = delete;
    JobEngineScope& operator=(const JobEngineScope&) = delete;

    void SetTempModules(bool on) { fTempModules = on; }
    void Dismiss() { fDone = true; }

private:
    bool fDone = false;
    bool fTempModules = false;
};

// The first line of an engine error: "Error ", its id, ": " and its description.
std::string EngineErrorLine(const GException& e) {
    if (const auto* engine = dynamic_cast<const GDCException*>(&e))
        return "Error " + std::to_string(engine->GetErrorID()) + ": " + engine->GetDescription().GetUTF8();
    return "Error " + std::to_string(e.GetID()) + ": " + e.GetDescription().GetUTF8();
}

void WriteEngineError(const GException& e) {
    std::cerr << EngineErrorLine(e) << "\n";
    std::cerr << e.GetFullDescription().GetUTF8() << std::endl;
}

const char* ReportExtension(int32_t type) {
    return type == 0 ? ".pdf" : type == 1 ? ".xml" : ".report";
}

// A report URL of its own for one input of a job with several inputs: the input's output
// name (without ".pdf") follows the report's own name, before the report's extension, so
// that inputs never overwrite each other's reports (output names are distinct per input).
QX_TURL PerInputReportURL(const QX_TURL& report, const QX_TString& outputName, int32_t inputs) {
    if (inputs <= 1 || report.IsEmpty()) return report;
    const std::filesystem::path path(report.GetPath().Get8Bit());
    const std::string input = std::filesystem::path(outputName.Get8Bit()).stem().string();
    std::string leaf = path.stem().string() + "-" + input + path.extension().string();
    return QX_TURL::FromPath((path.parent_path() / leaf).string());
}

}  // namespace

uint32_t TarvexTask::Run(const AT_TTicket& ticket) {
    const bool verifyJob = IsVerifyJob(ticket);
    SetStage(QX_TString(TaskKeys::kStageStarting));
    SetLocalizationDebug(ticket);
    if (!InitializeEngineFramework() || !IsEngineFrameworkInitialized()) {
        Finish();
        return 0;
    }
    JobEngineScope engine;
    AddLibraryStringPools();
    SetStage(QX_TString(TaskKeys::kStageConfiguring));
    TaskTraceScope trace(*this);
    GflFlavorData::SetInstance(std::make_unique<GflFlavorData>(
        GString("Brenmoor Tarvex"), GString("Tarvex"), GString(TaskKeys::kTaskClassName),
        GBuffer("com.valtri.tarvex.task"), GBuffer("TL"), 17, 100, 4, 0, 1125, 3, GString()));

    auto startInfo = std::make_unique<GPrInitializeInfo>();
    // The engine makes its own folder in the job's temporary folder.
    startInfo->SetTempFolder(URLToPathName(TempFolder()));
    GPrProductInfo* product = startInfo->GetProductInfo();
    product->SetProductName(GString("Orbweave"));
    product->SetApplicationName(GString(TaskKeys::kTaskClassName));
    product->SetVersion(GString("16.1.1"));
    product->SetProductCode(GString("OW"));
    startInfo->GetResourceLocation()->SetResourcesFolder(ResourcesFolder());
    StartPreflightEngine(*startInfo);
    GPrInterface::GetInstance()->AddSystemFontIterator();
    SetVariablesTask(*this);
    GPrProgressCenter::GetInstance()->SetProgressor(std::make_unique<TaskProgressor>(*this));

    GPreferences::SetDefaultModules(GString(TaskKeys::kTaskClassName), 15);
    GPreferences::StartUsingTempModules();
    engine.SetTempModules(true);
    GPreferences::SetPrefModule(-1, new GPrefMemoryModule(), true);
    GPreferences::Set(-5, GBuffer("Sealmark"), GBuffer("WriteSealmark1"), true);
    GPreferences::Set(-5, GBuffer("Sealmark"), GBuffer("WriteSealmark2"), true);

    JobRoutes routes;
    uint32_t result = 0;
    {
        // The job's profile and action lists, opened once for all inputs, gone with them.
        JobFiles files;
        fJobFiles = &files;
        struct ForgetFiles {
            JobFiles*& files;
            ~ForgetFiles() { files = nullptr; }
        } forget{fJobFiles};
        GProgress job(1.0);
        const int32_t count = NumberTaskInputs();
        // Each input has a process of its own: with several, the action prototypes are built
        // here once, not again in every input's process that asks for an action.
        if (count > 1) GOActionRegistry::RunPendingRegistrations();
        for (int32_t i = 0; i < count; ++i) result = std::max(result, ProcessInput(i, count, verifyJob, routes));
        job.End();
    }

    SetStage(QX_TString(TaskKeys::kStageFinishing));
    AddTaskOutputs(ticket, routes);
    AddTaskReports(QX_TString(TaskKeys::kReportPDF), routes.pdfReports);
    AddTaskReports(QX_TString(TaskKeys::kReportXML), routes.xmlReports);

    engine.Dismiss();
    try {
        GPreferences::EndUsingTempModules(false);
        GPreferences::RemovePrefModule(-1);
        GPreferences::FlushPrefs();
        GPrProgressCenter::GetInstance()->SetProgressor(static_cast<GProgressor*>(nullptr));
        StopPreflightEngine();
        FinalizeEngineFramework();
    } catch (const GException& e) {
        WriteEngineError(e);
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgFailure));
    }
    trace.Restore();
    startInfo.reset();
    Finish();
    return result;
}

// Everything one input owns, released when the input ends, also after a failure.
struct TarvexTask::InputState {
    uint32_t status = 0;
    QX_TURL input;
    // What is read of the input: its private copy (TW_TTask::InputFileCopy).
    QX_TURL file;
    std::unique_ptr<GODocument> document;
    GPrConfig* config = nullptr;
    std::unique_ptr<GrRDBChain> findings;

    ~InputState() {
        document.reset();
        findings.reset();
        if (config)
            if (GPrConfigurationManager* manager = GPrConfigurationManager::GetInstance()) {
                try {
                    manager->DeleteConfig(config);
                } catch (const GException&) {
                }
            }
    }
};

template <typename Work>
bool TarvexTask::HandleInputFailures(InputState& state, const bool& announced, JobRoutes& routes, Work&& work) {
    // Marks the input failed: status 2 and the input, as received, in the Failed output.
    auto fail = [&]() {
        if (!announced) return;
        state.status = 2;
        routes.failed.push_back(state.input);
    };
    // The host learns why the input failed: the reason is the message's argument.
    auto failure = [&](const std::string& reason) {
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgFailure), QX_TAny(QX_TString(reason.c_str())));
    };
    try {
        work();
        return true;
    } catch (const TW_ETaskCanceled&) {
        fail();
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgCancelled));
        throw;
    } catch (const TX_ECannotEditNormalizedPDFException& e) {
        fail();
        AddMessage(TaskKeys::kSeverityError, e.GetText(), e.GetArgument());
    } catch (const TX_EIllegalReportLocationException& e) {
        fail();
        std::cerr << "Invalid report location: " << e.Print() << std::endl;
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgBadReportLocation));
    } catch (const TX_ERNResolveException& e) {
        fail();
        std::cerr << "Invalid parameter: " << e.Print() << std::endl;
        failure("Invalid parameter: " + e.Print());
    } catch (const TX_ENoProfileNoActionListException&) {
        fail();
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgNoProfileOrAction));
    } catch (const TX_EBadProfileOrActionListException& e) {
        fail();
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgBadProfileOrAction), e.GetArgument());
    } catch (const TX_EVerificationProfileDoesNotExistException& e) {
        fail();
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgVerificationProfileDoesNotExist),
                   e.GetArgument());
    } catch (const GException& e) {
        fail();
        WriteEngineError(e);
        failure(EngineErrorLine(e));
    } catch (const QX_EException& e) {
        fail();
        std::cerr << e.Print() << std::endl;
        failure(e.Print());
    } catch (const std::exception& e) {
        // A fault of the processing that no layer turned into its own error: the input
        // fails alone, and the job goes on with the next.
        fail();
        const std::string what = *e.what() ? e.what() : "std::exception";
        std::cerr << "Error: " << what << std::endl;
        failure(what);
    }
    return false;
}

uint32_t TarvexTask::ProcessInput(int32_t index, int32_t count, bool verifyJob, JobRoutes& routes) {
    InputState state;
    bool announced = false;
    GProgress inputRange(1.0 / count);
    // The input's private copy goes when the input is done, unless the input itself is
    // routed (failed, or verified): the host routes it as it was read, from that copy.
    struct RemoveCopy {
        TarvexTask& task;
        int32_t index;
        const JobRoutes& routes;
        const QX_TURL& input;
        ~RemoveCopy() {
            for (const std::vector<QX_TURL>* list : {&routes.ok, &routes.warning, &routes.error, &routes.failed})
                if (std::find(list->begin(), list->end(), input) != list->end()) return;
            try {
                task.RemoveInputFileCopy(index);
            } catch (...) {
            }
        }
    } removeCopy{*this, index, routes, state.input};
    const bool ready = HandleInputFailures(state, announced, routes, [&] {
        state.input = GetTaskInputContext(index).InputFile();
        AddMessage(TaskKeys::kSeverityInfo, QX_TString(TaskKeys::kMsgInputFile), QX_TAny(state.input));
        announced = true;
        state.file = InputFileCopy(index);
    });
    if (!ready) return state.status;
    if (InputProcess::IsOn() && ProcessInputInChild(state, count, verifyJob, routes, inputRange)) return state.status;
    HandleInputFailures(state, announced, routes, [&] {
        ProcessAnnouncedInput(state, count, verifyJob, routes);
        inputRange.End();
    });
    return state.status;
}

void TarvexTask::ProcessAnnouncedInput(InputState& state, int32_t count, bool verifyJob, JobRoutes& routes) {
    {
        GProgress opening(kShareOpen);
        // The private copy is read; the document stands where the input does (messages
        // name it, files it refers to are looked for beside it).
        const GADocLocation location(URLToPathName(state.input));
        state.document = std::make_unique<GODocument>(URLToPathName(state.file));
        opening.End();
    }
    if (verifyJob)
        VerifyInput(state, routes);
    else
        PreflightInput(state, count, routes);
}

namespace {
// The routes of an input (what it added to the job's lists) and how its processing ended,
// in the framework's packed form: the child's result.
constexpr int kRouteLists = 6;

std::vector<QX_TURL>* RouteList(TarvexTask::JobRoutes& routes, int i) {
    std::vector<QX_TURL>* lists[kRouteLists] = {&routes.ok,     &routes.warning,    &routes.error,
                                                &routes.failed, &routes.pdfReports, &routes.xmlReports};
    return lists[i];
}

std::string PackInputResult(uint32_t status, bool cancelled, const std::string& escaped, TarvexTask::JobRoutes& routes,
                            const size_t (&before)[kRouteLists]) {
    QX_TPacker packer;
    packer.PutInt32(static_cast<int32_t>(status));
    packer.PutInt32(cancelled ? 1 : 0);
    packer.PutBytes(escaped);
    for (int i = 0; i < kRouteLists; ++i) {
        const std::vector<QX_TURL>& list = *RouteList(routes, i);
        packer.PutInt32(static_cast<int32_t>(list.size() - before[i]));
        for (size_t k = before[i]; k < list.size(); ++k) packer.PutObject(&list[k]);
    }
    return packer.GetData();
}

struct InputResult {
    uint32_t status = 0;
    bool cancelled = false;
    std::string escaped;
};

InputResult UnpackInputResult(const std::string& bytes, TarvexTask::JobRoutes& routes) {
    QX_TUnpacker unpacker(bytes);
    InputResult r;
    r.status = static_cast<uint32_t>(unpacker.GetInt32());
    r.cancelled = unpacker.GetInt32() != 0;
    r.escaped = unpacker.GetBytes();
    for (int i = 0; i < kRouteLists; ++i) {
        const int32_t n = unpacker.GetInt32();
        for (int32_t k = 0; k < n; ++k) {
            std::unique_ptr<QX_TObject> url = unpacker.GetObject();
            if (!url) QX_THROW(QX_EException(QX_TString("The result of an input lacks a file")));
            RouteList(routes, i)->push_back(QX_DYNAMIC_CAST(QX_TURL, *url));
        }
    }
    return r;
}
}  // namespace

bool TarvexTask::ProcessInputInChild(InputState& state, int32_t count, bool verifyJob, JobRoutes& routes,
                                     GProgress& inputRange) {
    // The job's profile and action lists are opened here, once, for every child to find.
    // A job of one input has one child: that child opens them itself, and the files are
    // read once without a separate guarded read in a process of its own (the child is such
    // a process already).
    if (count > 1) {
        JobParameters(*this, fJobFiles).PreloadJobFiles();
        // The installed fonts' configuration, too: loaded here once, it is shared by every
        // child instead of being read again by each child that looks up a font.
        GFSystemFonts::LoadConfiguration();
    }
    // The places the child may write to: the input's processed document and its reports.
    QX_TURL processed = OutputDir().Child(OutputName());
    ForceExtension(processed, QX_TString(".pdf"));
    AllowPlace(processed);
    try {
        const JobParameters parameters(*this, fJobFiles);
        for (int32_t type : {0, 1}) {
            const QX_TURL report = parameters.GetReportFile(QX_TString(ReportExtension(type)));
            if (!report.GetPath().IsEmpty()) AllowPlace(PerInputReportURL(report, OutputName(), count));
        }
    } catch (...) {
        // A report location that cannot be resolved fails the input in the child.
    }
    const InputProcess::Outcome outcome = InputProcess::Run(*this, [&]() -> std::string {
        size_t before[kRouteLists];
        for (int i = 0; i < kRouteLists; ++i) before[i] = RouteList(routes, i)->size();
        bool cancelled = false;
        std::string escaped;
        const bool announced = true;
        try {
            HandleInputFailures(state, announced, routes, [&] {
                ProcessAnnouncedInput(state, count, verifyJob, routes);
                inputRange.End();
            });
        } catch (const TW_ETaskCanceled&) {
            cancelled = true;
        } catch (const std::exception& e) {
            escaped = e.what();
            if (escaped.empty()) escaped = "std::exception";
        } catch (...) {
            escaped = "Unknown exception";
        }
        // As the range's end when the input's scope is left.
        try {
            inputRange.End();
        } catch (...) {
        }
        return PackInputResult(state.status, cancelled, escaped, routes, before);
    });
    std::string reason;
    switch (outcome.end) {
        case InputProcess::End::kNotRun:
            return false;
        case InputProcess::End::kExited:
            // The processing ended its process without a result: the input fails alone.
            reason = "ended with exit code " + std::to_string(outcome.exitCode) + " without a result";
            break;
        case InputProcess::End::kReported: {
            const InputResult result = UnpackInputResult(outcome.result, routes);
            state.status = result.status;
            // The child reported the cancellation and its message already.
            if (result.cancelled) {
                inputRange.EndSilently();
                QX_THROW(TW_ETaskCanceled(QX_TString("The job was cancelled")));
            }
            if (result.escaped.empty()) {
                inputRange.EndSilently();
                return true;
            }
            // Something the processing did not turn into an error of its own left it: the
            // input fails alone (what it placed is its own, and stays listed).
            reason = "ended by an exception (" + result.escaped + ")";
            break;
        }
        case InputProcess::End::kTimedOut:
            reason = "exceeded its time limit (" + outcome.detail + ")";
            break;
        case InputProcess::End::kCrashed:
            reason = "ended abnormally (" + outcome.detail + ")";
            break;
    }
    // The processing crashed, ran out of time or ended without a result: the input fails alone.
    state.status = 2;
    routes.failed.push_back(state.input);
    std::cerr << "Error: the processing of " << state.input.Print() << " " << reason << std::endl;
    AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgFailure),
               QX_TAny(QX_TString("The processing " + reason)));
    try {
        inputRange.End();
    } catch (...) {
    }
    return true;
}

void TarvexTask::VerifyInput(InputState& state, JobRoutes& routes) {
    GProgress verify(kShareVerify);
    JobParameters parameters(*this, fJobFiles);
    const int32_t mode = parameters.GetVerifyMode();
    bool passed = true;
    if (mode == 1)
        passed = VerifyCertification(*state.document, {});
    else if (mode == 2)
        passed = VerifyCertification(*state.document, parameters.GetVerificationProfiles());
    (passed ? routes.ok : routes.error).push_back(state.input);
    verify.End();
}

bool TarvexTask::VerifyCertification(GODocument& document, const std::vector<QX_TURL>& profiles) {
    GPrInterface* engine = GPrInterface::GetInstance();
    int32_t sessions = 0;
    try {
        sessions = engine->GetNumSessions(&document);
    } catch (const GDCException& e) {
        if (e.GetErrorID() != kNotCertifiedError) throw;
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgNotCertified));
        return false;
    }
    // Certification data that are not bound to the file as it is (changed or appended to
    // since they were saved with it) vouch for nothing: the document counts as uncertified.
    if (!GcwDocumentData::IsBound(document.GetGADoc())) {
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgNotCertified));
        return false;
    }
    GPrSessionInfo info;
    info.SetDocument(&document);
    // The session evaluated is the one before the newest.
    info.SetSessionIndex(sessions - 2);
    if (!profiles.empty()) AddVerificationProfiles(profiles, info);
    engine->GetSessionInfo(info);
    const int32_t preflight = info.GetPreflightStatus();
    if (preflight != 4 && preflight != 5) {
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgNotPreflightedOK));
        return false;
    }
    if (profiles.empty()) return true;
    for (const auto& item : info.GetProfileStatus()->GetItems()) {
        const int32_t status = item->GetStatus();
        if (status == 0 || status == 2 || status == 3 || status == 4) return true;
    }
    AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgNotCertifiedVersusProfile));
    return false;
}

void TarvexTask::AddVerificationProfiles(const std::vector<QX_TURL>& profiles, GPrSessionInfo& info) {
    for (const QX_TURL& profile : profiles) {
        auto item = std::make_unique<GPrProfileStatusItem>();
        item->SetProfilePath(URLToPathName(profile));
        item->SetCompareMode(2);
        info.GetProfileStatus()->AddItem(std::move(item));
    }
}

void TarvexTask::PreflightInput(InputState& state, int32_t count, JobRoutes& routes) {
    JobParameters parameters(*this, fJobFiles);
    bool normalized = false;
    {
        std::unique_ptr<QXM_TClient> fileServer = MakeFileServerClient(QX_TString());
        // Answered here, the type is read from the input's private copy; the host's server
        // is asked about the input it named.
        const QX_TURL& typed = fileServer->GetAddress().IsEmpty() ? state.file : state.input;
        normalized =
            GetTrueType(*fileServer, typed).CompareWith(QX_TString(TaskKeys::kNormalizedTrueType), false) == 0;
    }
    if (normalized) PrepareNormalizedPDF(state);
    {
        GProgress configure(kShareConfigure);
        const QX_TAny* allow = Ticket().GetParameters().Find(QX_TString("TarvexTask.AllowChangesToNormalizedPDF"));
        const bool allowed = allow && allow->Is<QX_TBool>() && QX_DYNAMIC_CAST(QX_TBool, *allow).Get();
        state.config = parameters.CreateJobConfiguration(normalized && !allowed);
        GPrConfigurationManager::GetInstance()->SetCurrentConfig(state.config);
        configure.End();
    }
    GPrInterface* engine = GPrInterface::GetInstance();
    GPrProcessInfo info;
    {
        GProgress process(kShareProcess);
        info.SetDocument(state.document.get());
        // The task reads the findings, never the copy of the profile that ran.
        info.SetWantsProfileCopy(false);
        try {
            engine->Process(info);
        } catch (...) {
            state.findings = info.TakeRDBChain();
            throw;
        }
        process.End();
    }
    GProgress finish(kShareFinish);
    QX_TURL processed = OutputDir().Child(OutputName());
    ForceExtension(processed, QX_TString(".pdf"));
    // The output names the host gives never reach an input; a name that does is refused
    // before anything is written.
    if (WouldOverwriteInput(processed))
        QX_THROW(QX_EException(QX_TString("The processed document would overwrite an input"), QX_TAny(processed)));
    state.findings = info.TakeRDBChain();
    GPrReportStatsGenerator statistics(state.findings.get());
    {
        GProgress range(kShareStatistics);
        statistics.Generate();
        struct Line {
            const char* count;
            int32_t category;
            int32_t value;
            const char* finding;
        };
        const Line lines[] = {
            {TaskKeys::kMsgNrCriticalFailures, GPrReportStatsGenerator::kCriticalFailures,
             statistics.GetNumCriticalFailures(), TaskKeys::kMsgLogCriticalFailure},
            {TaskKeys::kMsgNrErrors, GPrReportStatsGenerator::kErrors, statistics.GetNumErrors(),
             TaskKeys::kMsgLogError},
            {TaskKeys::kMsgNrNonCriticalFailures, GPrReportStatsGenerator::kNonCriticalFailures,
             statistics.GetNumNonCriticalFailures(), TaskKeys::kMsgLogNonCriticalFailure},
            {TaskKeys::kMsgNrWarnings, GPrReportStatsGenerator::kWarnings, statistics.GetNumWarnings(),
             TaskKeys::kMsgLogWarning},
            {TaskKeys::kMsgNrFixes, GPrReportStatsGenerator::kFixes, statistics.GetNumFixes(), TaskKeys::kMsgLogInfo},
        };
        for (const Line& line : lines) {
            AddMessage(TaskKeys::kSeverityInfo, QX_TString(line.count), QX_TAny(QX_TInt32(line.value)));
            for (int32_t i = 0; i < line.value; ++i)
                if (GrReportItem* item = statistics.GetItem(line.category, i))
                    AddMessage(TaskKeys::kSeverityInfo, QX_TString(line.finding),
                               QX_TAny(ToQXString(item->GetString())));
        }
        range.End();
    }
    {
        GProgress save(kShareSave);
        // Saved in the job's own temporary folder; the host moves it to its place at the end.
        const QX_TURL staged = StagingFile(processed);
        engine->SaveDocument(*state.document, GADocSaveParams(GADocSaveParams::kSaveDefault, URLToPathName(staged)));
        FileStaged(processed, staged);
        save.End();
    }
    {
        GProgress reports(kShareReports);
        const std::shared_ptr<GmProfileFile> profileFile = parameters.OpenProfileFile();
        GmProfile* profile = profileFile && profileFile->IsValid() ? profileFile->GetProfile() : nullptr;
        const struct {
            bool wanted;
            int32_t type;
            double share;
            std::vector<QX_TURL>* list;
        } requests[] = {{parameters.WantsPDFReport(), 0, kSharePDFReport, &routes.pdfReports},
                        {parameters.WantsXMLReport(), 1, kShareXMLReport, &routes.xmlReports}};
        for (const auto& request : requests) {
            GProgress range(request.share);
            if (!request.wanted) {
                range.End();
                continue;
            }
            QX_TURL report = parameters.GetReportFile(QX_TString(ReportExtension(request.type)));
            if (report.GetPath().IsEmpty()) QX_THROW(TX_EIllegalReportLocationException(report.GetText()));
            report = PerInputReportURL(report, OutputName(), count);
            if (RequestReport(*state.document, profile, state.findings.get(), report, URLToPathName(processed),
                              request.type))
                request.list->push_back(report);
            range.End();
        }
        reports.End();
    }
    // A critical failure (a page whose content could not be read, a fix that could not be
    // done) leaves the document checked only in part: it weighs and routes as an error, as
    // it gives the document the error status in its preflight result.
    const int32_t errors = statistics.GetNumErrors() + statistics.GetNumCriticalFailures();
    const int32_t warnings = statistics.GetNumWarnings();
    state.status = parameters.GetInputStatus(errors, warnings);
    if (errors > 0)
        routes.error.push_back(processed);
    else if (warnings > 0)
        routes.warning.push_back(processed);
    else
        routes.ok.push_back(processed);
    finish.End();
}

void TarvexTask::PrepareNormalizedPDF(InputState& state) {
    try {
        SetStage(QX_TString(TaskKeys::kStagePreparing));
        const QX_TURL folder = TempFile(QX_TString());
        QX_TFileInfo(folder).CreateDir();
        QX_TURL prepared = folder.Child(state.input.GetFileName());
        ForceExtension(prepared, QX_TString(".pdf"));
        HL_TTaskErrorReporter errors(*this);
        HL_TTaskStatusReporter status(*this);
        PDFNormalize::Prepare preparation;
        preparation.SetEmbedExternalImages(true);
        preparation.SetEmbedExternalGraphics(true);
        // Referenced files come only from the folder the ticket names for them: the input's
        // own folder may be a shared hot folder, where other senders' jobs live. Without
        // one, every reference is refused and fails the input.
        const QX_TAny* references =
            Ticket().GetParameters().Find(QX_TString(TaskKeys::kParamReferencedFilesFolder));
        const bool named = references && references->Is<QX_TURL>() &&
                           QX_DYNAMIC_CAST(QX_TURL, *references).IsLocalFile();
        preparation.SetReferenceFolder(named ? QX_DYNAMIC_CAST(QX_TURL, *references).GetPath().Get8Bit()
                                             : std::string());
        preparation.SetErrorReporter(&errors);
        preparation.SetStatusReporter(&status);
        if (!preparation.Execute(CVS_TFileSpec(state.file.GetPath().Get8Bit()),
                                 CVS_TFileSpec(prepared.GetPath().Get8Bit()))) {
            // A reference the preparation refused (outside the document's own folders, too
            // large, or a PDF beyond an input's limits) fails the input: preflighting the
            // document without the content it refers to would pass what was never checked.
            if (preparation.GetRefusedCount() > 0)
                QX_THROW(QX_EException(QX_TString("The normalized PDF refers to content that is refused: " +
                                                  preparation.GetFirstRefusal())));
            return;
        }
        RegisterTempFile(prepared, false);
        state.document = std::make_unique<GODocument>(URLToPathName(prepared));
        AddMessage(TaskKeys::kSeverityInfo, QX_TString(TaskKeys::kMsgPreparedPDF), QX_TAny(state.input.GetFileName()));
    } catch (const std::exception& e) {
        QX_THROW(QX_EException(QX_TString(e.what())));
    }
}

bool TarvexTask::RequestReport(GODocument& document, GmProfile* profile, GrRDBChain* findings, QX_TURL& report,
                               const GPathName& processedPath, int32_t type) {
    ForceExtension(report, QX_TString(ReportExtension(type)));
    // A report never replaces one of the job's inputs.
    if (WouldOverwriteInput(report)) QX_THROW(TX_EIllegalReportLocationException(report.GetText()));
    // The report is written in the job's own temporary folder and goes to its place (its
    // folder made when missing) when it is announced; its links to the processed document
    // start from that place.
    const QX_TURL staged = StagingFile(report);
    try {
        GPrCreateReportDocumentV2 request;
        request.SetReportType(type);
        request.SetReportPath(URLToPathName(staged));
        request.SetDocument(&document);
        request.SetProfile(profile);
        request.SetRDBChain(findings);
        request.SetDocumentPath(processedPath);
        request.SetLinkBasePath(URLToPathName(report));
        GPrInterface::GetInstance()->CreateReport(request);
        // Only a report that was written is announced.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(staged.GetPath().Get8Bit(), ec)))
            return false;
        FileStaged(report, staged);
        return true;
    } catch (const GException& e) {
        WriteEngineError(e);
        return false;
    }
}
