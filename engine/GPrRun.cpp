#include "GPrRun.h"

#include <vector>

#include "GDCException.h"
#include "GException.h"
#include "GODocument.h"
#include "GOVActor.h"
#include "GOVChangeLoggerCertify.h"
#include "GOVChangesDocument.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GPrConfig.h"
#include "GpetVariableBinding.h"
#include "GPrInterface.h"
#include "GPrProcessInfo.h"
#include "GPrReportDatabase.h"
#include "GPrReportQuery.h"
#include "GPrProgressCenter.h"
#include "GPrReportStatsGenerator.h"
#include "GADocKeepFile.h"
#include "GProgress.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GsmPreflightData.h"
#include "GrReportResultSummary.h"
#include "GPrCertificationUpdates.h"
#include "GmProfile.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"
#include "GrLocation.h"
#include "GrDefaultLogging.h"
#include "GrObjectID.h"
#include "GrRDBChain.h"
#include "GrRecordConfiguration.h"
#include "GrReportCategory.h"
#include "GrReportDatabase.h"
#include "GrSealmarkWorkflowInfo.h"
#include "GcwDocumentSessions.h"
#include "GrValueFileInfo.h"
#include "GrWarningLevel.h"
#include "GflFlavorData.h"
#include "GDateTime.h"

namespace {
constexpr int64_t kOpenEnd = 2147483647;
// Messages of the run's own information findings (report string pool): "General File
// Information" and "Application used to preflight".
constexpr int32_t kRunStrGeneralInformation = 45220;
constexpr int32_t kRunStrEngineInformation = 45264;

// Action-line texts of the certification workflow record.
const char* const kLineNotCertified = "The document will be certified.";
const char* const kLineReuse = "The findings of the certificate were reused.";
const char* const kLineReuseEqual = "The certificate's profile is equal, not stricter.";
const char* const kLinePreflight = "The document was preflighted:";
const char* const kLineDiffers = "The document was preflighted: the profile differs from the certificate's.";
const char* const kLineNotPreflighted = "the certificate holds no preflight result.";
const char* const kLineHasWork = "there are action lists.";
const char* const kLineNotStrict = "the certificate's profile is less strict.";
const char* const kLineNotVersion2 = "the certificate holds no current findings.";
const char* const kLineNotBound = "the certificate is not bound to the document as it is.";

// Library message ids the configuration check logs with their own text.
bool HasOwnCheckMessage(int32_t id) {
    switch (id) {
        case kDCErrorActionListInvalid:
        case kDCErrorProfileInvalid:
        case kDCErrorNotAVariableSet:
        case kDCErrorNoVariableSet:
        case kDCErrorVariablesMissing:
        case kDCErrorNoActions:
        case kDCErrorSyntax:
        case kDCErrorNothingToRun:
        case kDCErrorProfileNotSupported:
        case kDCErrorFontFolderMissing:
        case kDCErrorColorSettingsInvalid:
            return true;
        default:
            return false;
    }
}

bool HasOwnBuildMessage(int32_t id) {
    return id == kDCErrorActionListInvalid || id == kDCErrorActionListNotUnderstood || id == kDCErrorVariableFailed ||
           id == kDCErrorSyntax || id == kDCErrorProfileNotSupported;
}

// The progress phase of the engine's progress centre, when it is installed.
void SetRunPhase(int32_t phase) {
    if (GPrProgressCenter* center = GPrProgressCenter::GetInstance()) center->SetPhase(phase);
}
}  // namespace

struct GPrRun::Table {
    GOVTable visitors;
};

GPrRun::GPrRun(GPrConfig& config, GPrProcessInfo& info)
    : fConfig(config), fInfo(info), fTable(std::make_unique<Table>()) {
    fConfig.Lock();
}

GPrRun::~GPrRun() {
    fConfig.Unlock();
    // A chain the run still holds goes back to the process information.
    if (fChain) fInfo.SetRDBChain(std::move(fChain));
}

GRange GPrRun::ResolvePageRange(const GRange& requested, long pageCount) {
    const int64_t lastPage = int64_t(pageCount) - 1;
    if (requested.IsEmpty()) return requested.Resolve(lastPage);
    // A sequence open to the end runs to the last page when it starts within the document:
    // one that reaches the largest page number, or one that GRange itself keeps open (a
    // negative count, as "3-" reads). Resolve closes it. Every other sequence is taken as it
    // stands and must lie within the document; so must an open one that starts past the last
    // page, which Resolve would silently drop (and the run would then cover every page).
    GRange resolved;
    for (size_t i = 0; i < requested.GetNumSequences(); ++i) {
        int64_t first = 0, count = 0;
        requested.GetSequence(i, first, count);
        const bool open = count < 0 || first + count == kOpenEnd;
        if (first < pageCount && open)
            resolved.AddRange(GRange(first, -1).Resolve(lastPage));
        else
            resolved.AddSequence(first, count);
    }
    for (size_t i = 0; i < resolved.GetNumSequences(); ++i) {
        int64_t first = 0, count = 0;
        resolved.GetSequence(i, first, count);
        if (first < 0 || count <= 0 || first + count > pageCount) throw GDCException(kDCErrorPageRangeOutsideDocument);
    }
    return resolved;
}

void GPrRun::LogLibraryMessage(GrRDBChain& chain, GODocument* document, int32_t messageID) {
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

void GPrRun::LogRunInformation(GrReportDatabase& database, GODocument& document, const GRange& pages,
                               const GDateTime& preflighted) {
    GrLocation::Scope scope(&database);
    int32_t slice = -1;
    if (document.IsValid())
        if (GrRDBSliceDoc* doc = database.GetRDBSliceDoc(document.GetGADoc())) slice = doc->GetID();
    auto configure = [&](GrReportCategory::Type category, int32_t stringID) {
        GrRecordConfiguration* configuration = database.GetConfigMgr().GetNewConfiguration(GrWarningLevel::eInfo, false);
        configuration->GetContext().SetStringID(stringID);
        configuration->LogConstant(GrRecordConstants::cCategory,
                                   GrValue(GrReportCategory::CategoryTypeToName(category)));
        configuration->LogConstant(GrRecordConstants::cActionID, GrValue(-1L));
        return configuration;
    };

    // The document as the run leaves it, and the pages it looked at (all of them when the
    // run had no range).
    const long pageCount = document.GetNumPages();
    const GRange processed = pages.IsEmpty() ? GRange(0, pageCount) : pages;
    GrRecord general(database, *configure(GrReportCategory::eGeneralDocInfo, kRunStrGeneralInformation), slice);
    general.Log(GName("FileInfo"), GrValue(GrValueFileInfo(document, processed)), GrDocumentID());
    general.Log(GName("PageRange"), GrValue(processed), GrDocumentID());

    // The host is the product that runs the job; the engine is this worker with its build.
    const GflFlavorData& flavor = GflFlavorData::GetInstance();
    const GString engine = flavor.GetProductName() + GString(" ") + flavor.GetCompleteVersionString();
    GrRecord host(database, *configure(GrReportCategory::eEngineFlavorInfo, kRunStrEngineInformation), slice);
    host.Log(GName("HostAppName"), GrValue(flavor.GetFullProductName()), GrDocumentID());
    host.Log(GName("EngineFlavor"), GrValue(engine), GrDocumentID());
    host.Log(GName("ExtendedEngineFlavor"),
             GrValue(flavor.GetApplicationName() + GString(" ") + flavor.GetCompleteVersionString()), GrDocumentID());
    host.Log(GName("PreflightDateTime"), GrValue(preflighted.GetAsPDFDateTime()), GrDocumentID());
}

namespace {
// A repair of the open as a fix of the run, whatever its profile, saying what it mended.
void LogOpenFix(int32_t message, const GString& details) {
    GrDefaultLogging logging(true, GrWarningLevel::eInfo, GrReportCategory::eFix);
    logging.SetContextStringID(message);
    logging.StartLogging();
    GrNamedValues values;
    GrSetNamedValue(values, "Details", GrValue(details));
    logging.GrLog(GrDocumentID(), -1, nullptr, values);
    logging.StopLogging();
}
}  // namespace

void GPrRun::LogPageTreeRepair(GODocument& document) {
    if (!document.IsValid()) return;
    const std::string repair = GAPageTreeRepair(document.GetGADoc()).GetUTF8();
    if (repair.empty()) return;
    // The open wrote a new page tree (pages kept).
    static const std::string kStart = "the page tree was repaired: ";
    const std::string details = repair.rfind(kStart, 0) == 0 ? repair.substr(kStart.size()) : repair;
    LogOpenFix(kGOVStrPageTreeRepaired, GString(details));
}

void GPrRun::LogOpenRepairs(GODocument& document) {
    if (!document.IsValid()) return;
    // A document read past damage is marked as no standard's; the log says what the damage
    // was, so that a PDF/X or PDF/A identification left out is not left out without a word.
    constexpr size_t kRepairsNamed = 5;
    const GString repairs = GAOpenRepairs(document.GetGADoc(), kRepairsNamed);
    if (!repairs.IsEmpty()) LogOpenFix(kGOVStrRepairedOnOpen, repairs);
}

bool GPrRun::Differs(const DecisionInput& in) {
    return in.store && !in.same && (in.profileExists || in.certificateHasProfile);
}

GPrRun::Decision GPrRun::Decide(const DecisionInput& in) {
    Decision d;
    const bool haveReport = in.preflighted && in.version2;
    d.reuse = in.bound && in.whole && (in.strict || (in.equal && in.statusOK)) && haveReport && !in.hasWork &&
              !Differs(in);
    d.certify =
        in.mode != 2 && in.whole && !d.reuse && in.supported && (in.certified ? (in.store || in.same) : in.mode == 0);
    return d;
}

void GPrRun::ReadCertificate(const GADoc& doc, GmProfile* configured, DecisionInput& in) {
    in.strict = in.equal = in.same = in.statusOK = in.preflighted = in.version2 = false;
    in.certificateHasProfile = false;
    if (!doc.IsValid() || !GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(doc)) return;
    GsmPreflightData& data = *GsmPreflightDataMgr::GetInstance().GetPreflightData(doc);
    GmProfile* certificate = data.GetCertificateProfile();
    in.certificateHasProfile = certificate != nullptr;
    if (!certificate || !configured) return;
    CompareProfiles(*certificate, *configured, in.equal, in.strict);
    in.same = in.strict && certificate->GetName() == configured->GetName();
    const int32_t status = data.GetCertificationStatus();
    in.statusOK = status == kGsmPreflightedWarnings || status == kGsmPreflightedClean;
    in.preflighted = in.statusOK || status == kGsmPreflightedErrors;
    GBuffer id;
    in.version2 = data.FindPreflightCertificate(id) && data.GetReportDatabaseVersion(id) == 2;
}

GString GPrRun::GetActionLine(const DecisionInput& in, const Decision& decision) {
    if (!in.certified) return in.mode == 0 ? GString(kLineNotCertified) : GString();
    if (decision.reuse) {
        std::string line = kLineReuse;
        if (!in.strict && in.equal && in.statusOK) line += std::string(" ") + kLineReuseEqual;
        return GString(line);
    }
    if (Differs(in)) return GString(kLineDiffers);
    // Why the certificate's findings could not stand for this run.
    const char* reason = !in.bound       ? kLineNotBound
                         : !in.preflighted ? kLineNotPreflighted
                         : in.hasWork    ? kLineHasWork
                         : !in.strict    ? kLineNotStrict
                         : !in.version2  ? kLineNotVersion2
                                         : "?";
    return GString(std::string(kLinePreflight) + " " + reason);
}

bool GPrRun::CoversWholeDocument(const GRange& pages, long pageCount) {
    if (pages.GetNumSequences() == 0) return true;
    for (long page = 0; page < pageCount; ++page)
        if (!pages.IsInRange(page)) return false;
    return true;
}

void GPrRun::CheckConfiguration() {
    int32_t count = 0;
    GPrMissingVariables missing(5);
    if (fConfig.CheckConfiguration(nullptr, count, &missing)) return;
    std::vector<int32_t> ids(static_cast<size_t>(count));
    fConfig.CheckConfiguration(ids.data(), count, &missing);
    for (int32_t id : ids)
        LogLibraryMessage(*fChain, fDocument,
                          GDCException::kMessageBase + (HasOwnCheckMessage(id) ? id : kDCErrorGeneric));
    const int32_t first = ids.front();
    if (first >= kDCErrorNotAVariableSet && first <= kDCErrorVariableErrorsLast && !missing.IsEmpty())
        throw GPrVariableException(first, missing);
    throw GDCException(first);
}

void GPrRun::BuildTable(bool certified) {
    GTable<GOVisitorBase*> preVisitors;
    GPrConfigPreflight& preflight = fConfig.GetPreflight();
    // Compiled with variables, the profile that runs is the one the compilation writes here.
    // A configuration without variables runs its cached table of the configured profile (locked
    // for the run), which is copied only when the certification step stores it (RunProfile):
    // the profile is made then. The files are read again first, as the build reads them, so
    // that the variables are asked of what it compiles.
    preflight.ReloadChangedFiles();
    fProfileRun = preflight.UsesVariables() ? std::make_unique<GmAcquiredProfile>() : nullptr;
    fProfileRunDeferred = false;
    // Variables of the profile and the action lists take their values from the variable set
    // the current configuration applied (the job's set); variables that read the job's
    // external XML file find it through the process information.
    GpetScopedVariableContext variables(true);
    GpetVariableContext* context = variables.Get();
    if (!preflight.GetVariableSetFile().IsEmpty()) VariableContextSetExternalXml(*context, fInfo.GetExternalXMLFile());
    const int32_t result =
        preflight.BuildRunVisitorTable(fTable->visitors, certified, preVisitors, context,
                                       fProfileRun ? fProfileRun->GetProfile() : nullptr, &fProfileRunDeferred);
    if (result == 0) return;
    LogLibraryMessage(*fChain, fDocument,
                      GDCException::kMessageBase + (HasOwnBuildMessage(result) ? result : kDCErrorGeneric));
    // Variables that could not be evaluated name themselves and their reason.
    const std::vector<std::pair<GString, GLngString>> errors = VariableContextErrors(*context);
    if (!errors.empty()) {
        // The requested names first, in their order, then the others.
        GPrVariableException::MissingVariables failed(errors.size());
        for (const auto& [name, reason] : errors) failed.Set(name, reason);
        throw GPrVariableException(result, failed);
    }
    throw GDCException(result);
}

GmProfile* GPrRun::RunProfile() {
    if (fProfileRunDeferred) {
        // What the cached table's build gives as the profile that runs: a copy of the
        // configured profile with its date (an empty profile without one).
        fProfileRunDeferred = false;
        fProfileRun = std::make_unique<GmAcquiredProfile>();
        fConfig.GetPreflight().CopyConfiguredProfile(*fProfileRun->GetProfile());
    }
    return fProfileRun ? fProfileRun->GetProfile() : nullptr;
}

void GPrRun::PrepareCertification(bool certified) {
    GPrConfigPreflight& preflight = fConfig.GetPreflight();
    GmProfile* configured = preflight.GetProfile();
    if (configured && fInfo.WantsProfileCopy()) {
        auto copy = std::make_unique<GmAcquiredProfile>();
        copy->GetProfile()->CopyFrom(*configured);
        fInfo.SetProfileCopy(std::move(copy));
    }
    const int32_t mode = preflight.GetCertifiedWFParams().GetCertifyMode();
    if (!(mode == GPrCertifiedWFParams::kMakeCertified || (mode == GPrCertifiedWFParams::kLeaveUnchanged && certified)))
        return;
    auto record = std::make_unique<GrSealmarkWorkflowInfo>();
    InitSealmarkWorkflowInfo(*record);
    SetOutgoingDocumentGenerated(*record, 2);
    record->incomingCertified = certified;
    if (certified) {
        GsmPreflightData& data = *GsmPreflightDataMgr::GetInstance().GetPreflightData(fDocument->GetGADoc());
        SetIncomingSealmarkInfo(*record, data.GetCertificateProfile(), configured);
        SetIncomingDocumentStatus(*record, data.GetCertificationStatus());
    }
    fInfo.SetSealmarkWorkflowInfo(record.release());
}

GPrRun::Decision GPrRun::DecideForDocument(bool certified) {
    GPrConfigPreflight& preflight = fConfig.GetPreflight();
    GPrCertifiedWFParams& params = preflight.GetCertifiedWFParams();
    GmProfile* configured = preflight.GetProfile();
    DecisionInput in;
    in.certified = certified;
    in.whole = CoversWholeDocument(fPages, fDocument->GetNumPages());
    if (certified) ReadCertificate(fDocument->GetGADoc(), configured, in);
    in.bound = certified && GcwDocumentData::IsBound(fDocument->GetGADoc());
    in.store = params.GetStoreProfile();
    in.profileExists = configured != nullptr;
    in.mode = params.GetCertifyMode();
    preflight.GetActionSummary(in.hasWork, in.changesDocument);
    // Only a run that may certify asks whether the profile is supported (Decide): a run that
    // makes the document uncertified does not read the profile's items again for it.
    in.supported = configured && !in.changesDocument && in.mode != GPrCertifiedWFParams::kMakeUncertified &&
                   preflight.IsConfiguredProfileSupported();
    const Decision decision = Decide(in);
    if (GrSealmarkWorkflowInfo* record = fInfo.GetSealmarkWorkflowInfo()) {
        const GString line = GetActionLine(in, decision);
        if (!line.IsEmpty()) record->actions.Append(line);
    }
    return decision;
}

void GPrRun::TakeFindingsFromCertificate() {
    try {
        GPrExtractPreflightReport report;
        report.SetDocument(fDocument);
        GPrReportDatabaseAccess::ExtractReportDatabase(report);
        std::unique_ptr<GrRDBChain> extracted = report.TakeRDBChain();
        // Only a current findings database can stand for a run.
        if (!extracted || !extracted->GetPreflightRDB(false)) throw GDCException(kDCErrorNoReportDatabase);
        fInfo.SetRDBChain(nullptr);
        fChain = std::move(extracted);
    } catch (const GDCException&) {
        throw;
    } catch (const GAbortException&) {
        throw;
    } catch (const GException&) {
        throw GDCException(kDCErrorNoReportDatabase);
    }
}

void GPrRun::Process(bool certify) {
    GOVScope scope(fPages.IsEmpty() ? GOVScope::kWholeDocument : GOVScope::kPageRange, fPages);
    GrReportDatabase* database = fChain->GetPreflightRDB(true);
    {
        GProgress processing(0.85);
        GrLocation::Scope location(database);
        SetRunPhase(-3);
        {
            GProgress pages(0.85);
            GOVActor* actor = GOVActor::GetInstance();
            if (!actor) throw GDCException(kDCErrorBadInput);
            // The fixes' changes are collected for this document's edit history only: what
            // an earlier run left is not this run's.
            GOVChangeLoggerCertify* changes = GOVChangeLoggerCertify::GetCertifyInstance();
            if (changes) changes->ClearRecords();
            // A run of checks, inventories and selections alone edits nothing (nor do the
            // settings visitors, which change the run's report context or colour
            // management, and the cosmetic groups, which never run): the save keeps the
            // document's file and appends what the run adds to it. A run that edits has its
            // document written anew, and the checks of the file's own bytes judge what that
            // save writes (they learn it before the visitors act).
            bool edits = false;
            const GTable<GOVisitorBase*>& visitors = fTable->visitors.GetVisitors();
            for (size_t i = 0; i < visitors.GetSize(); ++i)
                if (!visitors[i] || GOVChangesDocument(*visitors[i])) edits = true;
            GASetSavedAnew(fDocument->GetGADoc(), edits);
            LogOpenRepairs(*fDocument);
            LogPageTreeRepair(*fDocument);
            actor->Act(fTable->visitors, *fDocument, scope, database);
            GASetKeepsFileOnSave(fDocument->GetGADoc(), !edits);
            // A certified document records in its active session what the fixes changed.
            if (changes) {
                GADoc changed = fDocument->GetGADoc();
                changes->WriteEditLog(changed);
            }
        }
        SetRunPhase(-2);
        SetRunPhase(-6);
        GProgress finishing(0.1);
        if (!database->IsLoggingFinished()) {
            LogRunInformation(*database, *fDocument, fPages, GDateTime(true));
            database->FinishLogging(fPages);
        }
    }
    GProgress certification(0.15);
    if (!certify) return;
    // A run that certifies keeps its findings and its result in the preflight certificate,
    // so that later runs and verification see how the document's preflight went.
    GADoc doc = fDocument->GetGADoc();
    if (!GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(doc)) return;
    if (!StoreRunDatabaseInCertificate(doc, *fChain)) return;
    GProgress result(0.25);
    TakeCertificateSignOffDatabase(doc, *fChain);
    GPrReportStatsGenerator statistics(fChain.get());
    statistics.Generate();
    GBuffer id;
    GsmPreflightData* data = GsmPreflightDataMgr::GetInstance().GetPreflightData(doc);
    if (data && data->FindPreflightCertificate(id))
        data->SetPreflightResult(id, GetPreflightDocumentStatus(statistics), FormatReportResultSummary(statistics));
}

void GPrRun::FinishWorkflowRecord(bool certifiedAfter) {
    GrSealmarkWorkflowInfo* record = fInfo.GetSealmarkWorkflowInfo();
    if (!record) return;
    const GADoc doc = fDocument->GetGADoc();
    GsmPreflightData& data = *GsmPreflightDataMgr::GetInstance().GetPreflightData(doc);
    const int32_t status = certifiedAfter ? data.GetCertificationStatus() : kGsmNotCertified;
    record->outgoingCertified = certifiedAfter;
    if (certifiedAfter) {
        SetOutgoingSealmarkInfo(*record, data.GetCertificateProfile(), fConfig.GetPreflight().GetProfile());
        SetOutgoingDocumentStatus(*record, status);
    }
    const bool ok = status == kGsmPreflightedWarnings || status == kGsmPreflightedClean;
    SetOutgoingDocumentGenerated(*record, ok ? 2 : 0);
    SetOutgoingPreflightStatus(*record, ok);
}

void GPrRun::Execute() {
    // The findings database goes back to the process information when the run ends, also
    // by an exception (the destructor).
    fChain = fInfo.TakeRDBChain();
    if (!fChain) fChain = std::make_unique<GrRDBChain>();
    try {
        bool certified = false;
        {
            GProgress preparation(0.02);
            fDocument = fInfo.GetDocument();
            if (!fDocument) throw GDCException(kDCErrorBadInput);
            GPrInterface::CheckTestHooks(GString("Brenmoor"), fDocument->GetPathName());
            CheckConfiguration();
            try {
                fPages = ResolvePageRange(fInfo.GetPageRange(), fDocument->GetNumPages());
            } catch (const GDCException&) {
                LogLibraryMessage(*fChain, fDocument, GDCException::kMessageBase + kDCErrorPageRangeOutsideDocument);
                throw;
            }
            certified = fDocument->IsValid() &&
                        GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(fDocument->GetGADoc());
            BuildTable(certified);
        }

        Decision decision;
        bool certifiedAfter = false;
        {
            GProgress certification(0.03);
            GADoc doc = fDocument->GetGADoc();
            PrepareCertification(certified);
            decision = DecideForDocument(certified);
            if (decision.reuse) {
                GProgress reuse(0.95);
                TakeFindingsFromCertificate();
            }
            // The certification step: mode 2 removes the document's certification, mode 0
            // certifies a document that is not; the profile that ran is stored as asked.
            UpdateCertificationAfterRun(doc, decision.reuse, [this] { return RunProfile(); });
            certifiedAfter = GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(doc);
            if (!certified && !certifiedAfter) fInfo.SetSealmarkWorkflowInfo(nullptr);
        }
        if (!decision.reuse) {
            // The outgoing preflight status can be set once when the run certifies, never
            // otherwise.
            if (GrSealmarkWorkflowInfo* record = fInfo.GetSealmarkWorkflowInfo())
                record->outgoingStatusLocked = !decision.certify;
            GProgress processing(0.9);
            Process(decision.certify);
        }
        FinishWorkflowRecord(certifiedAfter);
    } catch (const GAbortException&) {
        GProgress none(0.0);
        LogLibraryMessage(*fChain, fDocument, GDCException::kMessageBase + kDCErrorUserInterruption);
        throw;
    }
}
