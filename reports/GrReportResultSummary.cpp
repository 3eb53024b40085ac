/*
 * Condenses a report run into a status code, a one-line summary and lists of messages, and files
 * the result in a preflight certificate. The status and the summary only read what the generator
 * counted, so Generate has to run before them. GenerateLists sets the list addresses before it
 * calls Generate, because WriteReport sorts the items into those lists.
 */
#include "GrReportResultSummary.h"

#include "GStringPool.h"
#include "GrRDBChain.h"
#include "GsmPreflightData.h"
#include "GrReportItem.h"
#include "GrReportStrings.h"

namespace {

// A count below 1 adds nothing, and the comma depends only on text being there already. Counts 2,
// 0 and 1 for errors, warnings and fixes thus give two parts with one comma, the last in the
// singular.
void AppendCount(GString& text, int32_t count, int32_t singularID, int32_t pluralID) {
    if (count < 1) return;
    if (!text.IsEmpty()) text += GString(", ");
    text += GString(static_cast<long>(count));
    text += GString(" ");
    text += GStringPool::GetInstance().GetString(count == 1 ? singularID : pluralID);
}

}  // namespace

// The failed preflight is tested first, so 3 wins over the other codes.
int32_t GetPreflightDocumentStatus(const GrReportGenerator& generator) {
    if (!generator.IsPreflightOK()) return 3;
    return generator.HasNoErrorsOrWarnings() ? 5 : 4;
}

GString FormatReportResultSummary(const GrReportGenerator& generator) {
    const GrReportStatistics& s = generator.GetStatistics();
    GString text;
    // Fixes and sign-offs stay out of this sum: a run with one sign-off and nothing else gets the
    // "no errors" text, followed by the sign-off count.
    if (s.criticalFailures + s.nonCriticalFailures + s.errors + s.warnings != 0) {
        AppendCount(text, s.errors, kGrStrWordError, kGrStrWordErrors);
        AppendCount(text, s.warnings, kGrStrWordWarning, kGrStrWordWarnings);
        AppendCount(text, s.criticalFailures, kGrStrWordFailure, kGrStrWordFailures);
        AppendCount(text, s.nonCriticalFailures, kGrStrWordNonCritical, kGrStrWordNonCriticals);
    } else {
        text = GStringPool::GetInstance().GetString(kGrStrNoErrorsOrWarnings);
    }
    AppendCount(text, s.fixes, kGrStrWordFix, kGrStrWordFixes);
    AppendCount(text, s.signOffs, kGrStrWordSignOff, kGrStrWordSignOffs);
    return text;
}

void GrStringReportGenerator::GenerateLists(GTable<GString>& errors, GTable<GString>& warnings, GTable<GString>& fixes,
                                            GTable<GString>& nonCriticalFailures, GTable<GString>& criticalFailures,
                                            GTable<GString>& signOffs) {
    // The addresses remain set after the return, so the lists must outlive any later Generate on
    // this object.
    fErrors = &errors;
    fWarnings = &warnings;
    fFixes = &fixes;
    fNonCriticalFailures = &nonCriticalFailures;
    fCriticalFailures = &criticalFailures;
    fSignOffs = &signOffs;
    Generate();
}

void GrStringReportGenerator::WriteReport() {
    GTable<GString>* lists[] = {fErrors, fWarnings, fFixes, fNonCriticalFailures, fCriticalFailures, fSignOffs};
    // All lists are emptied before the first item is added; one list may fill several roles, and
    // clearing it later would drop messages already collected.
    for (GTable<GString>* list : lists)
        if (list) list->Clear();
    for (size_t t = 0; t < GetNumItemTables(); ++t)
        for (const GrReportItem* item : GetItemTable(t)) {
            const int32_t level = item->GetWarningLevel()->GetType();
            const int32_t category = item->GetReportCategory();
            const bool warning = level == GrWarningLevel::eWarning;
            // The warning level matters only for checks and failures: a failure at warning level
            // is non-critical, at any other level critical. An anticipated failure is critical at
            // every level, and an item of another category is left out.
            GTable<GString>* list = category == GrReportCategory::eFix     ? fFixes
                                    : category == GrReportCategory::eCheck ? (warning ? fWarnings : fErrors)
                                    : category == GrReportCategory::eAnticipatedFailure ? fCriticalFailures
                                    : category == GrReportCategory::eFailure
                                        ? (warning ? fNonCriticalFailures : fCriticalFailures)
                                    : category == GrReportCategory::eSignOff ? fSignOffs
                                                                             : nullptr;
            if (list) list->Add(item->GetString());
        }
}

void RecordPreflightResultInCertificate(GrRDBChain* chain, GsmPreflightData& data, const GBuffer& certificateID) {
    data.StoreReportDatabase(certificateID, chain->GetPreflightRDBFilePath(), 2);
    data.StoreSignOffDatabase(certificateID, chain->GetSignOffRDBFilePath());
    GrStringReportGenerator generator(chain);
    GTable<GString> messages;
    // The run is made for its counts; the messages share one list that is then discarded. It must
    // precede the status and summary below.
    generator.GenerateLists(messages, messages, messages, messages, messages, messages);
    data.SetPreflightResult(certificateID, GetPreflightDocumentStatus(generator), FormatReportResultSummary(generator));
}
