#pragma once
#include <map>
#include <memory>

#include "GsmComparedProfiles.h"

// Compares a candidate profile with a reference profile: whether they are equal, and whether
// the candidate is at least as strict as the reference (every check of the reference is
// made by the candidate with at least the same severity). The comparison works on copies of
// both profiles. Item-based profiles (major versions 3 and 4) are compared category by
// category through the items' own IsEqualTo / IsAtLeastAsStrictAs, then their embedded
// action lists; older profiles go to the comparison that the support for older profiles
// installs (without it both results are false).
//
// Equal implies at least as strict: whenever at least as strict is cleared, equal is too.
class GsmProfileComparison : public GsmComparedProfiles {
public:
    GsmProfileComparison(const GmProfile& candidate, const GmProfile& reference);
    ~GsmProfileComparison();

    // Computes both results. Running again continues from the results of the first run.
    void Run();

    GmProfile* GetCandidateProfile() const { return fCandidate; }
    GmProfile* GetReferenceProfile() const { return fReference; }
    // Candidate restriction id -> reference restriction id (-1: the whole document).
    const std::map<long, long>& GetRestrictionMap() const { return fRestrictionMap; }

private:
    void ClearEqual() { fEqual = false; }
    void ClearBoth() { fEqual = fAtLeastAsStrict = false; }
    void CompareItemProfiles();
    void BuildRestrictionMap();
    bool CompareCategory(long category);
    void CompareItemType(long category, long typeId);
    void CompareEmbeddedActionLists();

    std::map<long, long> fRestrictionMap;
};

// A new comparison of copies of both profiles, both results true and an empty map.
std::unique_ptr<GsmProfileComparison> ConstructProfileComparison(const GmProfile& candidate,
                                                                 const GmProfile& reference);
void RunProfileComparison(GsmProfileComparison& comparison);

// One comparison run to its end: the candidate equals the reference, and the candidate is at
// least as strict as the reference.
void CompareProfileStrictness(const GmProfile& candidate, const GmProfile& reference, bool& equal,
                              bool& atLeastAsStrict);
