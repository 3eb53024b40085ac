#pragma once
#include <cstdint>
#include <functional>

#include "GContainers.h"
#include "GString.h"

class GmProfile;

// What the certification workflow said about a processed document: the incoming
// document's certificate, the outgoing document's, and the actions taken. The engine run
// fills it; each report generator gets a copy of its own.
struct GrSealmarkWorkflowInfo {
    bool incomingCertified = false;
    GString incomingProfileName;
    GString incomingAuthor;
    GString incomingCompany;
    GString incomingProfileStatus;
    GString incomingDocumentStatus;
    int32_t incomingState = 1;  // 1 not yet set, 0 no certificate profile, 2 filled
    GTable<GString> actions;
    bool outgoingCertified = false;
    int32_t outgoingDocument = 1;  // 1 undecided, 0 none generated, 2 generated
    GString outgoingProfileName;
    GString outgoingAuthor;
    GString outgoingCompany;
    GString outgoingProfileStatus;
    GString outgoingDocumentStatus;
    int32_t outgoingState = 1;
    bool outgoingStatusLocked = true;
};

// A full copy in new storage, and its destruction.
GrSealmarkWorkflowInfo* CopySealmarkWorkflowInfo(const GrSealmarkWorkflowInfo& info);
void DestroySealmarkWorkflowInfo(GrSealmarkWorkflowInfo* info);

void InitSealmarkWorkflowInfo(GrSealmarkWorkflowInfo& info);
// The halves from the profile kept in a certificate (may be null) and the job's profile
// (may be null): names and the profile status "Match", "Stricter", "No match" or "no profile".
void SetIncomingSealmarkInfo(GrSealmarkWorkflowInfo& info, const GmProfile* certificateProfile,
                             const GmProfile* jobProfile);
void SetOutgoingSealmarkInfo(GrSealmarkWorkflowInfo& info, const GmProfile* certificateProfile,
                             const GmProfile* jobProfile);
// The document status text of a certification status code (0..7); "Not preflightable"
// unless the half was filled from a certificate profile.
void SetIncomingDocumentStatus(GrSealmarkWorkflowInfo& info, int32_t certificationStatus);
void SetOutgoingDocumentStatus(GrSealmarkWorkflowInfo& info, int32_t certificationStatus);
// 0 or 2; acts only while the outgoing-document field is still 1.
void SetOutgoingDocumentGenerated(GrSealmarkWorkflowInfo& info, int32_t state);
// Acts once, and only after the lock was cleared.
void SetOutgoingPreflightStatus(GrSealmarkWorkflowInfo& info, bool ok);
bool IsOutgoingDocumentGenerated(const GrSealmarkWorkflowInfo& info);

// The report text id of a certification status code: 0 "Not Certified", 1 "Not
// preflightable", 2 "Not preflighted", 3 "Preflighted with errors", 4 and 5 "Preflighted
// successfully", 6 "Edited outside the Sealmark workflow", 7 "Corrupt"; 0 for other codes.
int32_t GetCertificationStatusStringID(int32_t certificationStatus);

// How two profiles compare (first the certificate's, second the job's): equal, and first
// at least as strict as second, by the certification module's strictness comparison
// (profiles it cannot compare give false for both). A comparison set here replaces it
// (null restores it).
using GrProfileComparison =
    std::function<void(const GmProfile& first, const GmProfile& second, bool& equal, bool& atLeastAsStrict)>;
void SetProfileComparison(GrProfileComparison comparison);
void CompareProfiles(const GmProfile& first, const GmProfile& second, bool& equal, bool& atLeastAsStrict);
