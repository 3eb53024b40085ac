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
        match = SealmarkText(kProfileNoMatch);
        return;
    }
    bool equal = false;
    bool atLeastAsStrict = false;
    CompareProfiles(*profile, *requiredProfile, equal, atLeastAsStrict);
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
    info.outgoingDocumentStatus = GetTableReportDocumentStatusText(state);
}

void SetOutgoingDocumentGeneratedForTableReport(GrSealmarkWorkflowInfo& info, int32_t state) {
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
    switch (state) {
        case -1:
        case 0:
            return GrTableText::SealmarkText(GrTableText::kStateNotCertified);
        case 1:
            return GrTableText::SealmarkText(GrTableText::kStateNotPreflightable);
        case 2:
            return GrTableText::SealmarkText(GrTableText::kStateNotPreflighted);
        case 3:
            return GrTableText::SealmarkText(GrTableText::kStateWithErrors);
        case 4:
        case 5:
            return GrTableText::SealmarkText(GrTableText::kStateSuccessful);
        case 6:
            return GrTableText::SealmarkText(GrTableText::kStateEditedOutside);
        case 7:
            return GrTableText::SealmarkText(GrTableText::kStateCorrupt);
        default:
            return GString();
    }
}
