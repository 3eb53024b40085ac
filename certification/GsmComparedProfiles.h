#pragma once
#include <memory>

#include "GNonCopyable.h"

class GmAcquiredProfile;
class GmProfile;

// What every profile comparison keeps: working copies of the candidate and the reference
// profile (the caller's profiles are never changed) and the two results, which start true
// and only ever fall: the candidate equals the reference, and the candidate is at least as
// strict as the reference.
class GsmComparedProfiles : GNonCopyable {
public:
    bool IsEqual() const { return fEqual; }
    bool IsAtLeastAsStrict() const { return fAtLeastAsStrict; }

protected:
    GsmComparedProfiles(const GmProfile& candidate, const GmProfile& reference);
    ~GsmComparedProfiles();

    std::unique_ptr<GmAcquiredProfile> fCandidateCopy;
    std::unique_ptr<GmAcquiredProfile> fReferenceCopy;
    GmProfile* fCandidate = nullptr;
    GmProfile* fReference = nullptr;
    bool fEqual = true;
    bool fAtLeastAsStrict = true;
};
