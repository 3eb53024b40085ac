#pragma once
// The certification workflow texts of the table-text report: the same fields as the
// record's own setters (GrSealmarkWorkflowInfo.h), with the table-text report's state and
// profile-status texts (string ids 307131 to 307143).
#include <cstdint>

#include "GString.h"

struct GrSealmarkWorkflowInfo;
class GmProfile;

namespace GrTableText {
enum SealmarkTextID : int32_t {
    kStateNotCertified = 307131,      // states 0 and -1
    kStateNotPreflighted = 307132,    // 2
    kStateWithErrors = 307133,        // 3; an outgoing preflight with errors
    kStateSuccessful = 307134,        // 4 and 5; an outgoing preflight without errors
    kStateEditedOutside = 307135,     // 6
    kStateCorrupt = 307136,           // 7
    kStateNotPreflightable = 307137,  // 1
    kProfileMatches = 307138,
    kProfileNoMatch = 307140,
    kProfileStricter = 307143,
};
}  // namespace GrTableText

// All texts empty, the incoming, outgoing-document and outgoing-profile states 1, the
// outgoing status locked, everything else cleared.
void InitSealmarkWorkflowInfoForTableReport(GrSealmarkWorkflowInfo& info);
// A half from a profile (may be null) and the profile it must match (may be null).
void SetIncomingSealmarkInfoForTableReport(GrSealmarkWorkflowInfo& info, const GmProfile* profile,
                                           const GmProfile* requiredProfile);
void SetOutgoingSealmarkInfoForTableReport(GrSealmarkWorkflowInfo& info, const GmProfile* profile,
                                           const GmProfile* requiredProfile);
void SetIncomingDocumentStatusForTableReport(GrSealmarkWorkflowInfo& info, int32_t state);
void SetOutgoingDocumentStatusForTableReport(GrSealmarkWorkflowInfo& info, int32_t state);
// Acts only while the outgoing-document state is 1.
void SetOutgoingDocumentGeneratedForTableReport(GrSealmarkWorkflowInfo& info, int32_t state);
bool IsOutgoingDocumentGeneratedForTableReport(const GrSealmarkWorkflowInfo& info);
// Acts once, and only after the record's owner cleared the lock.
void SetOutgoingPreflightStatusForTableReport(GrSealmarkWorkflowInfo& info, bool successful);
// The state text of a certification state code; empty for codes outside -1 to 7.
GString GetTableReportDocumentStatusText(int32_t state);
