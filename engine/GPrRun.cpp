#include "GPrRun.h"

#include <vector>

#include "GDCException.h"
#include "GException.h"
#include "GODocument.h"
#include "GOVActor.h"
#include "GOVTable.h"
#include "GPrConfig.h"
#include "GpetVariableBinding.h"
#include "GPrInterface.h"
#include "GPrProcessInfo.h"
#include "GPrProgressCenter.h"
#include "GPrReportStatsGenerator.h"
#include "GProgress.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GsmPreflightData.h"
#include "GrReportResultSummary.h"
#include "GPrCertificationUpdates.h"
#include "GmProfile.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"
#include "GrLocation.h"
#include "GrObjectID.h"
#include "GrRDBChain.h"
#include "GrRecordConfiguration.h"
#include "GrReportCategory.h"
#include "GrReportDatabase.h"
#include "GrSealmarkWorkflowInfo.h"

namespace {
constexpr int64_t kOpenEnd = 2147483647;

// Action-line texts of the certification workflow record.
const char* const kLineNotCertified = "The document will be certified.";
const char* const kLineReuse = "The findings of the certificate were reused.";
const char* const kLineReuseEqual = "The certificate's profile is equal, not stricter.";
const char* const kLinePreflight = "The document was preflighted:";
const char* const kLineDiffers = "The document was preflighted: the profile differs from the certificate's.";
const char* const kLineNotPreflighted = "the certificate holds no successful preflight.";
const char* const kLineHasWork = "there are action lists.";
const char* const kLineNotStrict = "the certificate's profile is less strict.";
const char* const kLineNotVersion2 = "the certificate holds no current findings.";

// Library message ids the configuration check logs with their own text.
bool HasOwnCheckMessage(int32_t id)
{
    switch (id) {
    case 3201: case 3204: case 3501: case 3502: case 3503: case 3603: case 3604: case 3605: case 3606: case 3608: case 3609:
        return true;
    default:
        return false;
    }
}

bool HasOwnBuildMessage(int32_t id) { return id == 3201 || id == 3208 || id == 3504 || id == 3604 || id == 3606; }

// The progress phase of the engine's progress centre, when it is installed.
void SetPhase(int32_t phase)
{
    if (GPrProgressCenter* center = GPrProgressCenter::GetInstance()) center->SetPhase(phase);
}
}

struct GPrRun::Table {
    GOVTable visitors;
};

GPrRun::GPrRun(GPrConfig& config, GPrProcessInfo& info) : fConfig(config), fInfo(info), fTable(std::make_unique<Table>())
{
    fConfig.Lock();
}

GPrRun::~GPrRun()
{
    fConfig.Unlock();
    // A chain the run still holds goes back to the process information.
    if (fChain) fInfo.SetRDBChain(std::move(fChain));
}

GRange GPrRun::ResolvePageRange(const GRange& requested, long pageCount)
{
    if (requested.IsEmpty()) return GRange();
    GRange resolved;
    for (size_t i = 0; i < requested.GetNumSequences(); ++i) {
        int64_t first = 0, count = 0;
        requested.GetSequence(i, first, count);
        if (first < pageCount && (count < 0 || first + count == kOpenEnd)) resolved.AddSequence(first, pageCount - first);
        else resolved.AddSequence(first, count);
    }
    for (size_t i = 0; i < resolved.GetNumSequences(); ++i) {
        int64_t first = 0, count = 0;
        resolved.GetSequence(i, first, count);
        if (first < 0 || count <= 0 || first + count > pageCount) throw GDCException(3602);
    }
    return resolved;
}

void GPrRun::LogLibraryMessage(GrRDBChain& chain, GODocument* document, int32_t messageID)
{
    GrReportDatabase* database = chain.GetPreflightRDB(true);
    GrLocation::Scope scope(database);
    GrRecordConfiguration* configuration = database->GetConfigMgr().GetNewConfiguration(3, false);
    configuration->GetContext().SetStringID(messageID);
    configuration->LogConstant(GrRecordConstants::cCategory,
                               GrValue(GrReportCategory::CategoryTypeToName(GrReportCategory::eAnticipatedFailure)));
    configuration->LogConstant(GrRecordConstants::cActionID, GrValue(-1L));
    int32_t slice = -1;
    if (document && document->IsValid())
        if (GrRDBSliceDoc* doc = database->GetRDBSliceDoc(document->GetGADoc())) slice = doc->GetID();
    GrRecord record(*database, *configuration, slice);
    record.Log(GrRecord::cInstances, GrValue(0L), GrDocumentID());
    database->FinishLogging(GRange());
}

GPrRun::Decision GPrRun::Decide(const DecisionInput& in)
{
    Decision d;
    const bool differs = in.store && !in.same && (in.profileExists || in.certificateHasProfile);
    const bool haveReport = in.preflighted && in.version2;
    d.reuse = in.whole && (in.strict || (in.equal && in.statusOK)) && haveReport && !in.hasWork && !differs;
    d.certify = in.mode != 2 && in.whole && !d.reuse && in.supported &&
                (in.certified ? (in.store || in.same) : in.mode == 0);
    return d;
}

void GPrRun::CheckConfiguration()
{
    int32_t count = 0;
    GPrMissingVariables missing(5);
    if (fConfig.CheckConfiguration(nullptr, count, &missing)) return;
    std::vector<int32_t> ids(static_cast<size_t>(count));
    fConfig.CheckConfiguration(ids.data(), count, &missing);
    for (int32_t id : ids) LogLibraryMessage(*fChain, fDocument, GDCException::kMessageBase + (HasOwnCheckMessage(id) ? id : 1));
    const int32_t first = ids.front();
    if (first >= 3501 && first <= 3600 && !missing.IsEmpty()) throw GPrVariableException(first, missing);
    throw GDCException(first);
}

void GPrRun::BuildTable()
{
    const bool certified = fDocument->IsValid() && GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(fDocument->GetGADoc());
    GTable<GOVisitorBase*> preVisitors;
    fProfileRun = std::make_unique<GmAcquiredProfile>();
    GmAcquiredProfile* profile = fProfileRun.get();
    // Variables of the profile and the action lists take their values from the variable set
    // the current configuration applied (the job's set).
    GpetScopedVariableContext variables(true);
    const int32_t result = fConfig.GetPreflight().BuildRunVisitorTable(fTable->visitors, certified, preVisitors,
                                                                       variables.Get(), profile->GetProfile());
    if (result == 0) return;
    LogLibraryMessage(*fChain, fDocument, GDCException::kMessageBase + (HasOwnBuildMessage(result) ? result : 1));
    throw GDCException(result);
}

void GPrRun::Process(bool certify)
{
    GOVScope scope(fPages.IsEmpty() ? GOVScope::kWholeDocument : GOVScope::kPageRange, fPages);
    GrReportDatabase* database = fChain->GetPreflightRDB(true);
    {
        GProgress processing(0.85);
        GrLocation::Scope location(database);
        SetPhase(-3);
        {
            GProgress pages(0.85);
            GOVActor* actor = GOVActor::GetInstance();
            if (!actor) throw GDCException(2201);
            actor->Act(fTable->visitors, *fDocument, scope, database);
        }
        SetPhase(-2);
        SetPhase(-6);
        GProgress finishing(0.1);
        if (!database->IsLoggingFinished()) database->FinishLogging(fPages);
    }
    GProgress certification(0.15);
    if (!certify) return;
    // A run that certifies keeps its findings and its result in the preflight certificate,
    // so that later verification sees how the document's preflight went.
    GADoc doc = fDocument->GetGADoc();
    if (!GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(doc)) return;
    if (!StoreRunDatabasesInCertificate(doc, *fChain)) return;
    GPrReportStatsGenerator statistics(fChain.get());
    statistics.Generate();
    GBuffer id;
    GsmPreflightData* data = GsmPreflightDataMgr::GetInstance().GetPreflightData(doc);
    if (data && data->FindPreflightCertificate(id))
        data->SetPreflightResult(id, GetPreflightDocumentStatus(statistics), FormatReportResultSummary(statistics));
}

void GPrRun::Execute()
{
    fChain = fInfo.TakeRDBChain();
    if (!fChain) fChain = std::make_unique<GrRDBChain>();
    try {
        bool certified = false;
        {
            GProgress preparation(0.02);
            fDocument = fInfo.GetDocument();
            if (!fDocument) throw GDCException(2201);
            GPrInterface::CheckTestHooks(GString("Brenmoor"), fDocument->GetPathName());
            CheckConfiguration();
            try {
                fPages = ResolvePageRange(fInfo.GetPageRange(), fDocument->GetNumPages());
            } catch (const GDCException&) {
                LogLibraryMessage(*fChain, fDocument, GDCException::kMessageBase + 3602);
                throw;
            }
            certified = fDocument->IsValid() && GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(fDocument->GetGADoc());
            BuildTable();
        }

        Decision decision;
        bool certifiedAfter = false;
        GPrCertifiedWFParams& params = fConfig.GetPreflight().GetCertifiedWFParams();
        const int32_t mode = params.GetCertifyMode();
        GmProfile* configured = fConfig.GetPreflight().GetProfile();
        {
            GProgress certification(0.03);
            if (configured) {
                auto copy = std::make_unique<GmAcquiredProfile>();
                copy->GetProfile()->CopyFrom(*configured);
                fInfo.SetProfileCopy(std::move(copy));
            }
            if (mode == 0 || (mode == 1 && certified)) {
                auto* record = new GrSealmarkWorkflowInfo;
                InitSealmarkWorkflowInfo(*record);
                SetOutgoingDocumentGenerated(*record, 2);
                if (certified) SetIncomingSealmarkInfo(*record, nullptr, configured);
                fInfo.SetSealmarkWorkflowInfo(record);
            }
            DecisionInput in;
            in.certified = certified;
            in.whole = fPages.IsEmpty() || (fPages.GetNumSequences() == 1 && fPages.GetCount() == fDocument->GetNumPages());
            in.store = params.GetStoreProfile();
            in.profileExists = configured != nullptr;
            in.mode = mode;
            fConfig.GetPreflight().GetActionSummary(in.hasWork, in.changesDocument);
            in.supported = configured && !in.changesDocument && IsProfileSupported(configured, false, true);
            decision = Decide(in);
            if (GrSealmarkWorkflowInfo* record = fInfo.GetSealmarkWorkflowInfo()) {
                if (!certified) {
                    if (mode == 0) record->actions.Append(GString(kLineNotCertified));
                } else {
                    GString line(std::string(kLinePreflight) + " ");
                    const bool differs = in.store && !in.same && (in.profileExists || in.certificateHasProfile);
                    if (differs) line = GString(kLineDiffers);
                    else if (!in.preflighted) line = GString(line.GetUTF8() + kLineNotPreflighted);
                    else if (in.hasWork) line = GString(line.GetUTF8() + kLineHasWork);
                    else if (!in.strict) line = GString(line.GetUTF8() + kLineNotStrict);
                    else if (!in.version2) line = GString(line.GetUTF8() + kLineNotVersion2);
                    else line = GString(line.GetUTF8() + "?");
                    record->actions.Append(line);
                }
                (void)kLineReuse;
                (void)kLineReuseEqual;
            }
            // The certification step: mode 2 removes the document's certification, mode 0
            // certifies a document the run may certify.
            GADoc doc = fDocument->GetGADoc();
            GcwCertifyWorkflowInterface& workflow = GcwCertifyWorkflowInterface::GetInstance();
            UpdateCertificationAfterRun(doc, decision.reuse, fProfileRun ? fProfileRun->GetProfile() : nullptr);
            certifiedAfter = workflow.IsDocumentCertified(doc);
            if (!certified && !certifiedAfter) fInfo.SetSealmarkWorkflowInfo(nullptr);
        }
        if (!decision.reuse) {
            if (GrSealmarkWorkflowInfo* record = fInfo.GetSealmarkWorkflowInfo()) record->outgoingStatusLocked = !decision.certify;
            GProgress processing(0.9);
            Process(decision.certify);
        }
        if (GrSealmarkWorkflowInfo* record = fInfo.GetSealmarkWorkflowInfo()) {
            if (certifiedAfter) SetOutgoingSealmarkInfo(*record, nullptr, configured);
            SetOutgoingDocumentGenerated(*record, 0);
            SetOutgoingPreflightStatus(*record, false);
        }
    } catch (const GAbortException&) {
        GProgress none(0.0);
        LogLibraryMessage(*fChain, fDocument, GDCException::kMessageBase + 3607);
        throw;
    }
}
