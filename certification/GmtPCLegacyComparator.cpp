/*
 * Decides whether a candidate profile equals a reference profile and whether it is at least as
 * strict. CompareLegacyProfiles, installed as a service, makes a comparator, whose constructor
 * brings version-2 copies to one key set, and then calls Compare, which chooses the path by major
 * version. For version 2 the categories are walked in turn, and the methods share two flags,
 * fEqual and fAtLeastAsStrict, which the code here lowers and does not raise again. A step returns
 * true when the candidate has proved less strict, and that ends the walk.
 */
#include "GmtPCLegacyComparator.h"

#include <exception>
#include <initializer_list>

#include "GmProfile.h"
#include "GmProfileFile.h"
#include "GmtPCLegacyCategories.h"
#include "GmtPCLegacyCategoryTrees.h"
#include "GmtPCOperators.h"
#include "GpetLegacyServices.h"
#include "GsmCompare.h"

namespace {

// The latest key set of version-2 profiles; older copies are brought up to it.
constexpr long kLatestVersion2Minor = 15;
// The lists of this section count only while the category key is on.
constexpr long kEmbeddedListsCategory = 1034;
constexpr long kEmbeddedListsSection = 36101;

long LegacyIntOf(const GmProfile& profile, long key) {
    return profile.GetString(key).GetInt32();
}

// Any number other than zero counts as on, not just 1.
bool LegacyOn(const GmProfile& profile, long key) {
    return LegacyIntOf(profile, key) != 0;
}

// The colour-management settings of one profile as the comparison sees them: the two sets
// of ICC profile keys, their flags and texts.
struct LegacyColourSettings {
    explicit LegacyColourSettings(const GmProfile& p) {
        // With 9295 on, the second set follows the first and its own switch 9398 is ignored: 9298
        // = 0, 9295 = 1 and 9398 = 1 give disabled.
        enabled = LegacyOn(p, 9298) || (!LegacyOn(p, 9295) && LegacyOn(p, 9398));
        FillSet(p, 9300, 9299, 9312, 9313, 9310, 9311, first);
        // The copy needs the first set already filled, so the order of these steps matters.
        if (LegacyOn(p, 9295))
            second = first;
        else
            FillSet(p, 9400, 9399, 9412, 9413, 9410, 9411, second);
        convertFlag = LegacyOn(p, 9414);
    }

    struct Set {
        long keys[8] = {};
        bool a = false;
        bool b = false;
        GString t;
        GString u;
        // The keys are left out because they say where to look, not what is set;
        // CompareColourManagement compares the texts stored under them.
        bool operator==(const Set& o) const { return a == o.a && b == o.b && t == o.t && u == o.u; }
    };

    // With the pairing key on, each second profile key repeats the one before it.
    static void FillSet(const GmProfile& p, long firstKey, long pairKey, long aKey, long bKey, long tKey, long uKey,
                        Set& set) {
        const bool paired = LegacyOn(p, pairKey);
        // For firstKey 9300 the paired keys are 9300, 9300, 9302, 9302, 9304, 9304, 9306 and 9306;
        // unpaired they run from 9300 to 9307.
        for (long i = 0; i < 8; ++i) set.keys[i] = firstKey + (paired ? i - i % 2 : i);
        set.a = LegacyOn(p, aKey);
        // When paired, the stored value of bKey is not read, so profiles that differ just there
        // still match.
        set.b = paired ? set.a : LegacyOn(p, bKey);
        set.t = p.GetString(tKey);
        set.u = p.GetString(uKey);
    }

    bool enabled = false;
    Set first;
    Set second;
    bool convertFlag = false;
};

}  // namespace

GmtPCLegacyComparator::GmtPCLegacyComparator(const GmProfile& candidate, const GmProfile& reference)
    : GsmComparedProfiles(candidate, reference) {
    long candidateMajor = 0, candidateMinor = 0, referenceMajor = 0, referenceMinor = 0;
    candidate.GetVersion(candidateMajor, candidateMinor);
    reference.GetVersion(referenceMajor, referenceMinor);
    // Copies are updated only if both sides are supported version-2 profiles. Otherwise they stay
    // as they are, and Compare deals with the mismatch.
    if (GpetIsLegacyVersionSupported(candidate) && GpetIsLegacyVersionSupported(reference) && candidateMajor == 2 &&
        referenceMajor == 2) {
        if (candidateMinor != kLatestVersion2Minor) GpetUpdateVersion2Profile(*fCandidate);
        if (referenceMinor != kLatestVersion2Minor) GpetUpdateVersion2Profile(*fReference);
    }
}

GmtPCLegacyComparator::~GmtPCLegacyComparator() = default;

void GmtPCLegacyComparator::Compare() {
    const long candidateMajor = fCandidate->GetMajorVersion();
    const long referenceMajor = fReference->GetMajorVersion();
    // Profiles of different major versions are not compared at all. They fall through to the last
    // line, as does a major version other than 1 or 2, and count as neither equal nor as strict.
    const bool comparable = fCandidate->IsValid() && fReference->IsValid() &&
                            GpetIsLegacyVersionSupported(*fCandidate) && GpetIsLegacyVersionSupported(*fReference) &&
                            candidateMajor == referenceMajor;
    if (comparable && candidateMajor == 1) {
        // Version 1 knows no degrees: any difference also means not as strict.
        const bool same = GpetAreVersion1ProfilesEqual(*fCandidate, *fReference);
        if (!same) fEqual = fAtLeastAsStrict = false;
        return;
    }
    if (comparable && candidateMajor == 2) return CompareVersion2();
    fEqual = fAtLeastAsStrict = false;
}

void GmtPCLegacyComparator::CompareVersion2() {
    auto category = [this](long key) { return CompareCategory(key, GetLegacyCategoryBuilder(key)); };
    for (long key = 1000; key <= 1005; ++key)
        if (category(key)) return;
    if (CompareColourManagement()) return;
    for (long key = 1007; key <= 1016; ++key)
        if (category(key)) return;
    // The order is not numeric here, nor in the list that ends with 1033 and 1032. It decides
    // which difference ends the walk first.
    if (category(1018) || category(1017)) return;
    for (long key = 1019; key <= 1026; ++key)
        if (category(key)) return;
    for (long key : {1028L, 1029L, 1030L, 1031L, 1033L, 1032L})
        if (category(key)) return;
    CompareEmbeddedActionLists();
}

bool GmtPCLegacyComparator::CompareCategory(long categoryKey, CategoryBuilder builder) {
    const bool referenceOn = LegacyOn(*fReference, categoryKey);
    const bool candidateOn = LegacyOn(*fCandidate, categoryKey);
    // While both sides have the category on, its checks decide. A null builder counts as no
    // difference.
    if (referenceOn && candidateOn) return builder ? builder(*this) : false;
    // A category that is on without any check on demands nothing, so the candidate may drop it
    // without loss.
    if (referenceOn) return IsAnyCategoryCheckOn(categoryKey, *fReference) ? Stop() : false;
    if (candidateOn && IsAnyCategoryCheckOn(categoryKey, *fCandidate)) fEqual = false;
    return false;
}

bool GmtPCLegacyComparator::CompareCheck(long checkKey, GmtPCOperator* tree) {
    // Takes ownership at once, so the tree is freed on the early returns as well.
    const std::unique_ptr<GmtPCOperator> owned(tree);
    const bool referenceOn = LegacyOn(*fReference, checkKey);
    const bool candidateOn = LegacyOn(*fCandidate, checkKey);
    if (referenceOn && !candidateOn) return Stop();
    if (referenceOn) {
        // Severity comes before the values: a candidate that reports the check more weakly stops
        // here, and its tree is not compared.
        if (CompareSeverity(checkKey)) return true;
        return owned ? owned->Compare(fAtLeastAsStrict, fEqual) : false;
    }
    // An extra check makes the candidate stricter, so only equality is lost.
    if (candidateOn) fEqual = false;
    return false;
}

bool GmtPCLegacyComparator::CompareValue(GmtPCOperator* tree) {
    const std::unique_ptr<GmtPCOperator> owned(tree);
    return owned && owned->Compare(fAtLeastAsStrict, fEqual);
}

bool GmtPCLegacyComparator::CompareSeverity(long checkKey) {
    const long reference = GpetGetLegacySeverity(*fReference, checkKey);
    const long candidate = GpetGetLegacySeverity(*fCandidate, checkKey);
    if (reference == candidate) return false;
    fEqual = false;
    // A larger number is the weaker severity. Reference 1 and candidate 2 stop the comparison;
    // reference 2 and candidate 1 just make the profiles unequal.
    if (candidate <= reference) return false;
    fAtLeastAsStrict = false;
    return true;
}

bool GmtPCLegacyComparator::IsAnyCategoryCheckOn(long categoryKey, const GmProfile& profile) {
    const auto& rows = LegacyCategoryCheckKeys();
    const auto row = rows.find(categoryKey);
    if (row == rows.end()) return false;
    for (long checkKey : row->second)
        if (LegacyOn(profile, checkKey)) return true;
    return false;
}

bool GmtPCLegacyComparator::CompareColourManagement() {
    const LegacyColourSettings reference(*fReference);
    const LegacyColourSettings candidate(*fCandidate);
    if (reference.enabled != candidate.enabled) {
        fEqual = false;
        // Enabled in the candidate alone is an addition and the walk goes on; enabled in the
        // reference alone ends it.
        if (!candidate.enabled) fAtLeastAsStrict = false;
        return !fAtLeastAsStrict;
    }
    if (reference.enabled) {
        for (int i = 0; i < 8; ++i) {
            // Each side is read through its own resolved keys, so a paired profile can match an
            // unpaired one: slot 1 may compare 9300 on one side with 9301 on the other.
            if (fReference->GetString(reference.first.keys[i]) == fCandidate->GetString(candidate.first.keys[i]) &&
                fReference->GetString(reference.second.keys[i]) == fCandidate->GetString(candidate.second.keys[i]))
                continue;
            Stop();
            break;
        }
    }
    if (fAtLeastAsStrict && (!(reference.first == candidate.first) || !(reference.second == candidate.second) ||
                             reference.convertFlag != candidate.convertFlag))
        Stop();
    return !fAtLeastAsStrict;
}

bool GmtPCLegacyComparator::CompareEmbeddedActionLists() {
    const bool referenceOn = LegacyOn(*fReference, kEmbeddedListsCategory);
    const bool candidateOn = LegacyOn(*fCandidate, kEmbeddedListsCategory);
    const long referenceCount = fReference->GetNumberOfActionLists(kEmbeddedListsSection);
    const long candidateCount = fCandidate->GetNumberOfActionLists(kEmbeddedListsSection);
    if (referenceOn && candidateOn) {
        // Extra lists are allowed after the reference's own. With two in the reference and three
        // in the candidate, the first two must match, and the result is as strict but not equal.
        if (candidateCount < referenceCount) return Stop();
        for (long i = 0; i < referenceCount && fAtLeastAsStrict; ++i) {
            // Lists are matched by position, byte for byte; a list whose bytes cannot be
            // had matches nothing.
            GPathName referenceFile, candidateFile;
            if (!fReference->GetActionList(kEmbeddedListsSection, i, referenceFile) ||
                !fCandidate->GetActionList(kEmbeddedListsSection, i, candidateFile) ||
                !GsmSameFileContent(referenceFile, candidateFile))
                Stop();
        }
        if (candidateCount > referenceCount) fEqual = false;
    } else if (referenceOn) {
        if (referenceCount > 0) Stop();
    } else if (candidateOn) {
        if (candidateCount > 0) fEqual = false;
    }
    return !fAtLeastAsStrict;
}

namespace {

// The explicit checks that PDF/X conformance (check 31018) stands for.
bool HasExplicitPDFXChecks(const GmProfile& p) {
    // 1025 and 1026 are the categories of these checks. They must be on too, because a check in a
    // category that is off does not count.
    for (long key :
         {1025L, 28000L, 28001L, 28002L, 28003L, 28007L, 28008L, 28009L, 28010L, 28011L, 28012L, 1026L, 29000L})
        if (!LegacyOn(p, key)) return false;
    return !LegacyOn(p, 28004);
}

// The error flags of checks 28000, 28007 and 29000.
bool HasExplicitPDFXErrors(const GmProfile& p) {
    return LegacyOn(p, 28100) && LegacyOn(p, 28101) && LegacyOn(p, 29100);
}

}  // namespace

bool GmtPCLegacyComparator::ComparePDFXConformance() {
    const bool referenceOn = LegacyOn(*fReference, 31018);
    const bool candidateOn = LegacyOn(*fCandidate, 31018);
    // Reported as an error (key 31105 = 1) rather than as a warning.
    const bool referenceError = LegacyIntOf(*fReference, 31105) == 1;
    const bool candidateError = LegacyIntOf(*fCandidate, 31105) == 1;
    // The explicit checks stand for the conformance check, and with their error flags for
    // the conformance check reported as an error.
    auto amountsTo = [](const GmProfile& p, bool asError) {
        return HasExplicitPDFXChecks(p) && (!asError || HasExplicitPDFXErrors(p));
    };
    // Adding the conformance check cannot make the candidate weaker, so this branch never stops.
    if (!referenceOn) {
        // Added by the candidate: equal only when the reference's explicit checks amount to it.
        if (candidateOn && !amountsTo(*fReference, candidateError)) fEqual = false;
        return false;
    }
    if (!candidateOn) {
        // Dropped by the candidate: its explicit checks must take its place.
        if (referenceError) return amountsTo(*fCandidate, true) ? false : Stop();
        // The reference only warned, so the explicit checks are enough; with their error flags
        // they are stricter than the warning, which costs equality.
        if (!HasExplicitPDFXChecks(*fCandidate)) return Stop();
        if (HasExplicitPDFXErrors(*fCandidate)) fEqual = false;
        return false;
    }
    if (referenceError == candidateError) return false;
    // A warning raised to an error is stricter. Equality survives only if the reference's explicit
    // checks already report errors.
    if (candidateError) {
        if (!amountsTo(*fReference, true)) fEqual = false;
        return false;
    }
    // An error in the reference, a warning in the candidate.
    return amountsTo(*fCandidate, true) ? false : Stop();
}

void CompareLegacyProfiles(GmProfile* candidate, GmProfile* reference, bool& equal, bool& atLeastAsStrict) {
    // Set before the null test, so a missing profile gives false for both answers.
    equal = atLeastAsStrict = false;
    if (!candidate || !reference) return;
    try {
        GmtPCLegacyComparator comparator(*candidate, *reference);
        comparator.Compare();
        equal = comparator.IsEqual();
        atLeastAsStrict = comparator.IsAtLeastAsStrict();
    } catch (const std::exception&) {
        // A profile whose data cannot be read through cannot be shown to be as strict.
        equal = atLeastAsStrict = false;
    }
}

void InstallLegacyProfileComparison() {
    // The current set is read, changed in one place and written back, so the other services stay
    // installed.
    GpetLegacyServices services = GpetGetLegacyServices();
    services.compareLegacyProfiles = &CompareLegacyProfiles;
    GpetSetLegacyServices(services);
}

void RemoveLegacyProfileComparison() {
    GpetLegacyServices services = GpetGetLegacyServices();
    // Cleared only while it still points to this function, so a comparison installed later by
    // someone else is kept.
    if (services.compareLegacyProfiles == &CompareLegacyProfiles) services.compareLegacyProfiles = nullptr;
    GpetSetLegacyServices(services);
}
