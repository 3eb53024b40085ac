/*
 * Fills a GrSealmarkWorkflowInfo for the table-text report, taking its status texts from the
 * string pool by id. InitSealmarkWorkflowInfoForTableReport belongs before the setters, since it
 * replaces the whole record and wipes whatever was set earlier. The incoming and outgoing profile
 * fields go through one shared routine, SetHalf, and the document states through one table from
 * code to text. Two outgoing setters are guarded by fields of the record itself, so the order of
 * calls decides whether they still act.
 */
#include "GrTableTextSealmark.h"

#include "GStringPool.h"
#include "GmProfile.h"
#include "GrSealmarkWorkflowInfo.h"

namespace GrTableText {
namespace {

GString SealmarkText(int32_t id) {
    return GStringPool::GetInstance().GetString(id);
}

void SetHalf(int32_t& state, GString& name, GString& author, GString& company, GString& match, const GmProfile* profile,
             const GmProfile* requiredProfile) {
    if (!profile) {
        // State 0 means the half was examined and had no profile, 2 that it had one; the 1 from
        // the initialisation remains until a setter runs. The texts are cleared so that a reused
        // record keeps nothing of an earlier profile.
        state = 0;
        name.Clear();
        author.Clear();
        company.Clear();
        match = GString("no profile");
        return;
    }
    state = 2;
    name = profile->GetName();
    author = profile->GetAuthor();
    company = profile->GetCompany();
    if (!requiredProfile) {
        // Without a required profile there is nothing to compare with, and the half reads as not
        // matching.
        match = SealmarkText(kProfileNoMatch);
        return;
    }
    bool equal = false;
    bool atLeastAsStrict = false;
    CompareProfiles(*profile, *requiredProfile, equal, atLeastAsStrict);
    // Equality is tested first, so a profile that is both equal and at least as strict reads as
    // matching, not as stricter.
    match = SealmarkText(equal ? kProfileMatches : atLeastAsStrict ? kProfileStricter : kProfileNoMatch);
}

}  // namespace
}  // namespace GrTableText

void InitSealmarkWorkflowInfoForTableReport(GrSealmarkWorkflowInfo& info) {
    info = GrSealmarkWorkflowInfo();
    info.incomingState = 1;
    info.outgoingDocument = 1;
    info.outgoingState = 1;
    info.outgoingStatusLocked = true;
}

void SetIncomingSealmarkInfoForTableReport(GrSealmarkWorkflowInfo& info, const GmProfile* profile,
                                           const GmProfile* requiredProfile) {
    GrTableText::SetHalf(info.incomingState, info.incomingProfileName, info.incomingAuthor, info.incomingCompany,
                         info.incomingProfileStatus, profile, requiredProfile);
}

void SetOutgoingSealmarkInfoForTableReport(GrSealmarkWorkflowInfo& info, const GmProfile* profile,
                                           const GmProfile* requiredProfile) {
    GrTableText::SetHalf(info.outgoingState, info.outgoingProfileName, info.outgoingAuthor, info.outgoingCompany,
                         info.outgoingProfileStatus, profile, requiredProfile);
}

void SetIncomingDocumentStatusForTableReport(GrSealmarkWorkflowInfo& info, int32_t state) {
    info.incomingDocumentStatus = GetTableReportDocumentStatusText(state);
}

void SetOutgoingDocumentStatusForTableReport(GrSealmarkWorkflowInfo& info, int32_t state) {
    // Neither reads nor sets outgoingStatusLocked, so this text can be replaced even while the
    // lock is on.
    info.outgoingDocumentStatus = GetTableReportDocumentStatusText(state);
}

void SetOutgoingDocumentGeneratedForTableReport(GrSealmarkWorkflowInfo& info, int32_t state) {
    // The first state other than 1 sticks: after a call with 2, a later call with 0 changes
    // nothing.
    if (info.outgoingDocument == 1) info.outgoingDocument = state;
}

bool IsOutgoingDocumentGeneratedForTableReport(const GrSealmarkWorkflowInfo& info) {
    return info.outgoingDocument == 2;
}

void SetOutgoingPreflightStatusForTableReport(GrSealmarkWorkflowInfo& info, bool successful) {
    if (info.outgoingStatusLocked) return;
    info.outgoingStatusLocked = true;
    info.outgoingDocumentStatus =
        GrTableText::SealmarkText(successful ? GrTableText::kStateSuccessful : GrTableText::kStateWithErrors);
}

GString GetTableReportDocumentStatusText(int32_t state) {
    // The text of each state from -1 to 7.
    static const GrTableText::SealmarkTextID kStateTexts[] = {
        GrTableText::kStateNotCertified,   GrTableText::kStateNotCertified,  GrTableText::kStateNotPreflightable,
        GrTableText::kStateNotPreflighted, GrTableText::kStateWithErrors,    GrTableText::kStateSuccessful,
        GrTableText::kStateSuccessful,     GrTableText::kStateEditedOutside, GrTableText::kStateCorrupt};
    if (state < -1 || state > 7) return GString();
    // The table starts at state -1, hence the shift by one: state 3 reads entry 4,
    // kStateWithErrors. The range check above keeps the index within 0 to 8.
    return GrTableText::SealmarkText(kStateTexts[state + 1]);
}
