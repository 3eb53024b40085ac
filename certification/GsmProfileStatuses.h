#pragma once
#include <cstdint>
#include <vector>

#include "GContainers.h"
#include "GPathName.h"
#include "GString.h"

class GmProfile;

// Whether a certified document's profile satisfies a list of configured profiles. Profiles of
// the same name count as versions of one profile: their compare modes are pooled, and a result
// that depends on which version was meant is marked (3, 4).

// One configured profile: its file and what to ask of it (1: does the document's profile equal
// it; 2: that, and is the document's profile at least as strict; other values ask nothing).
struct ProfileStatusRequest {
    GPathName profilePath;
    int32_t compareMode = 0;
};

// Status of one configured profile:
//   0 the document's profile equals it
//   1 not equal (mode 1) or not at least as strict (mode 2)
//   2 at least as strict but not equal
//   3 equal, but a namesake gives a different equality result
//   4 at least as strict, but a namesake gives a different strictness result
//   5 not evaluated (nothing asked, or the file is no readable profile)
//   6 the document's profile is not valid
struct ProfileStatusResult {
    GString profileName;  // as stored in the profile file; empty when unreadable
    int32_t status = 5;
};

// One result per request, in request order. The document profile may be null (not valid).
void EvaluateProfileStatuses(const std::vector<ProfileStatusRequest>& requests, GmProfile* documentProfile,
                             std::vector<ProfileStatusResult>& results);

// One overall code for the list (1 when no profile is satisfied; otherwise the best status
// reached, a 3 winning outright) and the names of the profiles that make it.
int32_t SummarizeProfileStatuses(const std::vector<ProfileStatusRequest>& requests, GmProfile* documentProfile,
                                 GTable<GString>& names);

// One strictness comparison of candidate and reference: equality status 0 when equal, else 1;
// strictness status 2 when at least as strict, else 1.
void CompareProfileStatuses(GmProfile* candidate, GmProfile* reference, int32_t& equalityStatus,
                            int32_t& strictnessStatus);
