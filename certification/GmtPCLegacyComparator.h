#pragma once
#include <memory>

#include "GsmComparedProfiles.h"

class GmtPCOperator;

// Compares two profiles of the older key-value formats (major versions 1 and 2): whether
// they are equal, and whether the candidate is at least as strict as the reference (it
// checks at least everything the reference checks, at least as severely and with at least
// as demanding parameters). Version-2 profiles are compared category by category with trees
// of comparison operators; version-1 profiles only for equality, which then answers both
// questions.
//
// The comparator works on copies of both profiles (version-2 copies below the latest key set
// are brought up to it first). A comparator is made for one comparison and used by one thread.
class GmtPCLegacyComparator : public GsmComparedProfiles {
public:
    // A category's comparison of its checks; returns true (stop) when the candidate is
    // known not to be at least as strict.
    using CategoryBuilder = bool (*)(GmtPCLegacyComparator& comparator);

    GmtPCLegacyComparator(const GmProfile& candidate, const GmProfile& reference);
    ~GmtPCLegacyComparator();

    // Runs the comparison; the results are then read from IsEqual and IsAtLeastAsStrict.
    void Compare();

    // The working copies.
    const GmProfile& GetCandidate() const { return *fCandidate; }
    const GmProfile& GetReference() const { return *fReference; }

    // Steps of the category comparisons; each returns true for stop.
    // Gate of one check; takes the tree (may be null) and deletes it before returning.
    bool CompareCheck(long checkKey, GmtPCOperator* tree);
    // Gate of one category: the builder runs when the category is on in both profiles.
    bool CompareCategory(long categoryKey, CategoryBuilder builder);
    // The candidate's severity of the check is weaker than the reference's.
    bool CompareSeverity(long checkKey);
    // A tree that is compared outside any check gate (deleted before returning).
    bool CompareValue(GmtPCOperator* tree);
    // Any check key of the category's row is on in the profile.
    static bool IsAnyCategoryCheckOn(long categoryKey, const GmProfile& profile);
    bool CompareColourManagement();
    bool CompareEmbeddedActionLists();
    // The PDF/X conformance check 31018, which the explicit checks it stands for may replace.
    bool ComparePDFXConformance();

private:
    void CompareVersion2();
    bool Stop() {
        fEqual = fAtLeastAsStrict = false;
        return true;
    }
};

// The comparison as the profile framework's hook for older profiles calls it. A profile
// whose data cannot be read through (a damaged store or embedded action list) gives false
// for both results instead of an error.
void CompareLegacyProfiles(GmProfile* candidate, GmProfile* reference, bool& equal, bool& atLeastAsStrict);
// Installs CompareLegacyProfiles into the hook, or takes it out again.
void InstallLegacyProfileComparison();
void RemoveLegacyProfileComparison();
