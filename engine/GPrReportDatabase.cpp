/*
 * Reads findings and changes what is stored about them: it makes queries, counts results, builds a
 * findings database for a single message, redirects the links of a saved report and extracts
 * embedded databases. Older findings are read from the document through an XAReportDatabase and an
 * interpreter that must be the current one, newer ones through a GrRDBChain. Several operations
 * also set the phase of the engine's progress centre, which they do not reset themselves.
 */
#include "GPrReportDatabase.h"

#include "GADocSaveParams.h"
#include "GAString.h"
#include "GDCException.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOAnnotation.h"
#include "GFileSystemBase.h"
#include "GOInterpreteDBtoLibMessages.h"
#include "GScopeExit.h"
#include "GPrCertificationUpdates.h"
#include "GPrProgressCenter.h"
#include "GPrReportQuery.h"
#include "GPrReportStatsGenerator.h"
#include "GProgress.h"
#include "GrLocation.h"
#include "GrRDBChain.h"
#include "GrReportCategory.h"
#include "GrReportDatabase.h"
#include "GrValueFileInfo.h"

namespace {

void SetDatabasePhase(int32_t phase) {
    if (GPrProgressCenter* center = GPrProgressCenter::GetInstance()) center->SetPhase(phase);
}

}  // namespace

std::unique_ptr<GPrReportV2Query> GPrReportDatabaseAccess::CreateReportV2Query(GrRDBChain* chain,
                                                                               GODocument* document) {
    return std::make_unique<GPrReportV2Query>(chain, document);
}

std::unique_ptr<GPrReportV1Query> GPrReportDatabaseAccess::CreateReportV1Query(GODocument* document) {
    return std::make_unique<GPrReportV1Query>(document);
}

void GPrReportDatabaseAccess::GetReportStatsV1(GODocument* document, GPrReportStats& stats) {
    if (!document) throw GDCException(kDCErrorBadInput, G_CODE_LOCATION);
    // Declared before the scope guard, so it is no longer the current interpreter by the time it
    // is destroyed.
    GOInterpreteDBtoLibMessages interpreter;
    GODBInterpreter::SetInstance(&interpreter);
    // The interpreter is current only while the counts are taken, whatever happens.
    GScopeExit reset([] { GODBInterpreter::SetInstance(nullptr); });
    std::unique_ptr<XAReportDatabase> database;
    try {
        database = std::make_unique<XAReportDatabase>(document->GetGADoc(), false, false);
    } catch (const GException&) {
        throw GDCException(kDCErrorBadInput, G_CODE_LOCATION);
    }
    interpreter.AttachDatabase(database.release());
    // The interpreter answers only whether a message with a given index exists, so the index is
    // raised until the answer is no. If HasError holds for 0, 1 and 2 but not for 3, the count is
    // 3. The member pointer lets the three kinds share the loop.
    const auto count = [&](bool (GOInterpreteDBtoLibMessages::*has)(int32_t)) {
        int32_t n = 0;
        while ((interpreter.*has)(n)) ++n;
        return n;
    };
    const int32_t errors = count(&GOInterpreteDBtoLibMessages::HasError);
    const int32_t warnings = count(&GOInterpreteDBtoLibMessages::HasWarning);
    const int32_t fixes = count(&GOInterpreteDBtoLibMessages::HasFix);
    interpreter.DetachDatabase();
    // Sign-offs and critical and non-critical failures are not counted for this format and are
    // given as zero.
    stats.SetCounts(errors, warnings, fixes, 0, 0, 0);
}

void GPrReportDatabaseAccess::GetReportStats(GrRDBChain* chain, GPrReportStats& stats) {
    SetDatabasePhase(kGPrPhaseReadingReportDatabase);
    GPrReportStatsGenerator generator(chain);
    // Must run before the counts are read from the generator.
    generator.Generate();
    stats.SetCounts(generator.GetNumErrors(), generator.GetNumWarnings(), generator.GetNumFixes(),
                    generator.GetNumSignOffs(), generator.GetNumCriticalFailures(),
                    generator.GetNumNonCriticalFailures());
}

// Builds a new chain whose preflight database holds one record for the message. The path is only
// handed to GPrExceptionLocation; the body writes nothing to it.
void GPrReportDatabaseAccess::CreateMessageReport(std::unique_ptr<GrRDBChain>& out, const GPathName& path, int32_t id,
                                                  int32_t category, int32_t type) {
    GPrExceptionLocation(path).Run([&] {
        SetDatabasePhase(kGPrPhaseProcessingReport);
        GProgress progress(1.0);
        // The caller's chain is replaced at once, so an exception further down leaves a new,
        // partly filled chain in out.
        out = std::make_unique<GrRDBChain>();
        GProgress logging(0.3);
        GrReportDatabase* database = out->GetPreflightRDB(true);
        GrLocation::Scope current(database);
        GrRecordConfiguration* configuration = database->GetConfigMgr().GetNewConfiguration(type, false);
        // The message's string id is the base plus id. The context and both constants are set
        // before GetRecord uses the configuration to find the record.
        configuration->GetContext().SetStringID(GDCException::kMessageBase + id);
        configuration->LogConstant(GrRecordConstants::cCategory,
                                   GrValue(GrReportCategory::CategoryTypeToName(category)));
        configuration->LogConstant(GrRecordConstants::cActionID, GrValue(-1));
        database->GetRecord(*configuration).Log(GrRecord::cInstances, GrValue(0L), GrAnyObjectID(0));
        database->FinishLogging(GRange());
    });
}

void GPrReportDatabaseAccess::UpdateReportDocumentLinks(const GPrReportLinkInfo& info) {
    GODocument* document = info.GetDocument();
    if (info.GetReportFile().IsEmpty() || !document) throw GDCException(kDCErrorBadInput, G_CODE_LOCATION);
    // The relative path starts from the branch of the report's location, not from the report file
    // opened below, so the file can be edited in one place for use in another.
    const GString relative =
        GPathName(document->GetPathName().GetRelativePathFrom(info.GetReportLocation().GetBranch())).GetDIPathString();
    GODocument report(info.GetReportFile());
    GADoc reportDoc = report.GetGADoc();
    GrValueFileInfo fileInfo(*document, GRange());
    fileInfo.SetRelativeDIPath(relative);
    const GAObject fileInfoObject = fileInfo.ToGAObject(reportDoc);
    GADict privateDict;
    // The report is refused before any change is saved, so the file on disk stays as it was.
    if (!reportDoc.GetCatalog().GetDict("QVZL:Brenmoor", privateDict))
        throw GDCException(kDCErrorReportNoPrivateDict, G_CODE_LOCATION);
    privateDict.Put("FileInfo", fileInfoObject);
    const GBuffer target = relative.GetBuffer();
    for (long p = report.GetNumPages() - 1; p >= 0; --p) {
        const std::vector<GOAnnotation> annotations = report.GetPage(p)->GetAnnotations();
        for (auto it = annotations.rbegin(); it != annotations.rend(); ++it) {
            // Only actions that already name a file are redirected; annotations without an action
            // or without "F" are left alone.
            GADict action;
            if (it->GetDict().GetDict("A", action) && action.Has("F")) action.PutStringBytes("F", target);
        }
    }
    GADocSaveParams params(0, info.GetReportFile(), 0, 0);
    // The report is saved over the file it was opened from.
    params.SetAllowOverwriteInput(true);
    report.Save(params);
}

void GPrReportDatabaseAccess::ExtractReportDatabase(GPrExtractPreflightReport& report) {
    SetDatabasePhase(kGPrPhaseReadingReportDatabase);
    GProgress progress(1.0);
    if (!report.GetDocument()) throw GDCException(kDCErrorBadInput);
    GADoc doc = report.GetDocument()->GetGADoc();
    GPathName file;
    int32_t version = 0;
    ExtractReportDatabaseFile(doc, file, version);
    // Version 1 findings are handed over as a plain file path, without a chain; other versions are
    // opened as a chain below.
    if (version == 1) {
        report.SetFile(file);
        return;
    }
    auto chain = std::make_unique<GrRDBChain>();
    try {
        chain->SetPreflightRDB(file);
    } catch (...) {
        // A damaged database leaves no saved file behind.
        GFileSystemBase::TryToRemoveFile(file);
        throw;
    }
    GPathName signOff;
    // The sign-off database is optional: without one the chain carries the preflight database
    // alone.
    if (ExtractSignOffDatabaseFile(doc, signOff)) {
        chain->SetSignOffRDB(signOff);
    } else {
        // The file made for a sign-off database that the certificate does not hold.
        GFileSystemBase::TryToRemoveFile(signOff);
    }
    // Handed over only when complete, so a failure above leaves the request without a new chain.
    report.SetRDBChain(std::move(chain));
}
