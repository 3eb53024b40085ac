#include "TarvexTask.h"

#include <algorithm>
#include <iostream>

#include "GException.h"
#include "GTrace.h"
#include "HostServerCalls.h"
#include "Loc.h"
#include "QX_EException.h"
#include "TaskKeys.h"
#include "TaskLogStream.h"

namespace {
// Routes the base framework's trace into the task log while a job runs, and puts a
// default trace back on every way out, so that nothing writes through a finished task.
class TaskTraceScope {
public:
    explicit TaskTraceScope(TW_TTask& task) { GTrace::SetInstance(new GTrace(new TaskLogStream(task))); }
    ~TaskTraceScope() { GTrace::SetInstance(new GTrace()); }
    TaskTraceScope(const TaskTraceScope&) = delete;
    TaskTraceScope& operator=(const TaskTraceScope&) = delete;
};
}

QX_TClass* TarvexTask::QX_ClassObject()
{
    static QX_TClass* const entry = [] {
        QX_TClass* cls = QX_TClass::GetClassObject(false, TaskKeys::kTaskClassName, sizeof(TarvexTask),
                                                   TW_TTask::QX_ClassObject(), []() -> QX_TObject* { return new TarvexTask(); });
        if (!cls->IsRegistered()) cls->SetRegistered();
        return cls;
    }();
    return entry;
}

bool TarvexTask::IsVerifyJob(const AT_TTicket& ticket) { return ticket.GetTaskType() == TaskKeys::kVerifyTaskType; }

bool TarvexTask::HasNamedOutputs(const AT_TTicket& ticket)
{
    return !ticket.GetRoutingText().IsEmpty() || !ticket.GetAlternateRoutingText().IsEmpty();
}

TW_TTaskOutput TarvexTask::MakeTaskOutput(const QX_TString& name, const std::vector<QX_TURL>& files)
{
    TW_TTaskOutput output(name);
    for (const QX_TURL& f : files) output.AddOutputFile(f, QX_TString(TaskKeys::kOutputFileType));
    return output;
}

void TarvexTask::AddTaskOutput(const QX_TString& name, const std::vector<QX_TURL>& files)
{
    AddTaskOutputContext(MakeTaskOutput(name, files));
}

void TarvexTask::AddTaskOutputs(const AT_TTicket& ticket, const JobRoutes& routes)
{
    const bool named = HasNamedOutputs(ticket);
    auto name = [named](const char* n) { return named ? QX_TString(n) : QX_TString(); };
    AddTaskOutput(name(TaskKeys::kOutputOK), routes.ok);
    AddTaskOutput(name(TaskKeys::kOutputWarning), routes.warning);
    AddTaskOutput(name(TaskKeys::kOutputError), routes.error);
    AddTaskOutput(name(TaskKeys::kOutputFailed), routes.failed);
}

void TarvexTask::AddTaskReports(const QX_TString& key, const std::vector<QX_TURL>& reports)
{
    for (const QX_TURL& r : reports) AddReport(TW_TTaskReport(key, r));
}

void TarvexTask::ForceExtension(QX_TURL& url, const QX_TString& extension)
{
    QX_TString current = url.GetExtension();
    if (current.IsEmpty() || current.CompareWith(extension, true) != 0) url.SetExtension(extension);
}

GPathName TarvexTask::URLToPathName(const QX_TURL& url) { return GPathName(url.GetPath().Get8Bit()); }

GPathName TarvexTask::TextToPathName(const QX_TString& text) { return GPathName(text.Get8Bit()); }

GString TarvexTask::ToGString(const QX_TString& text) { return GString(text.Get16Bit()); }

QX_TString TarvexTask::ToQXString(const GString& text) { return QX_TString(text.GetUnicode()); }

void TarvexTask::SetLocalizationDebug(const AT_TTicket& ticket)
{
    QX_TDict properties;
    properties.Set(QX_TString("loc.debug"), QX_TAny(QX_TInt32(static_cast<int32_t>(ticket.GetDebugValue()))));
    Loc::Instance().SetContextProperties(properties);
}

// The job as far as this build goes: every input is announced to the host and, for a
// preflight job, its true type asked of the file server; the four outputs are handed
// over and the job is closed. This build has no preflight engine, so no input is
// processed, and an input that is not processed is routed nowhere. An input whose
// handling fails goes, as received, to the Failed output with status 2.
uint32_t TarvexTask::Run(const AT_TTicket& ticket)
{
    const bool verifyJob = IsVerifyJob(ticket);
    SetStage(QX_TString(TaskKeys::kStageStarting));
    SetLocalizationDebug(ticket);
    SetStage(QX_TString(TaskKeys::kStageConfiguring));
    TaskTraceScope trace(*this);

    JobRoutes routes;
    uint32_t result = 0;
    const int32_t count = NumberTaskInputs();
    for (int32_t i = 0; i < count; ++i) {
        result = std::max(result, ProcessInput(i, verifyJob, routes));
        SetProgress(static_cast<uint8_t>((i + 1) * 100 / count));
    }

    SetStage(QX_TString(TaskKeys::kStageFinishing));
    AddTaskOutputs(ticket, routes);
    AddTaskReports(QX_TString(TaskKeys::kReportPDF), routes.pdfReports);
    AddTaskReports(QX_TString(TaskKeys::kReportXML), routes.xmlReports);
    Finish();
    return result;
}

uint32_t TarvexTask::ProcessInput(int32_t index, bool verifyJob, JobRoutes& routes)
{
    QX_TURL input;
    bool announced = false;
    try {
        input = GetTaskInputContext(index).InputFile();
        AddMessage(TaskKeys::kSeverityInfo, QX_TString(TaskKeys::kMsgInputFile), QX_TAny(input));
        announced = true;
        GTrace& trace = GTrace::GetInstance();
        trace.WriteLine(GString("Input " + std::to_string(index + 1) + ": " + input.Print()));
        if (!verifyJob) {
            std::unique_ptr<QXM_TClient> fileServer = MakeFileServerClient(QX_TString());
            QX_TString trueType = GetTrueType(*fileServer, input);
            trace.WriteLine(GString("  true type: " + (trueType.IsEmpty() ? std::string("unknown") : trueType.Get8Bit())));
        }
        trace.WriteLine(GString("  not processed: this build has no preflight engine"));
        return 0;
    } catch (const TW_ETaskCanceled&) {
        if (announced) routes.failed.push_back(input);
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgCancelled));
        throw;
    } catch (const QX_EException& e) {
        std::cerr << e.Print() << std::endl;
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgFailure));
        if (!announced) return 0;
        routes.failed.push_back(input);
        return 2;
    } catch (const GException& e) {
        std::cerr << "Error " << e.GetID() << ": " << e.GetDescription().GetUTF8() << "\n"
                  << e.GetFullDescription().GetUTF8() << std::endl;
        AddMessage(TaskKeys::kSeverityError, QX_TString(TaskKeys::kMsgFailure));
        if (!announced) return 0;
        routes.failed.push_back(input);
        return 2;
    }
}
