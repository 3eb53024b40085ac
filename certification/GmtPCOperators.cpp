/*
 * Reads one setting at a time from both profiles and reduces it to two verdicts, strict enough and
 * the same, which Stop and Judge turn into the return value and the two flags. The flags travel by
 * reference through a whole tree of operators and are only ever cleared, so they must be true at
 * the start for the outcome to mean anything. A true result has to be handed up at once, which is
 * how GmtPCAnd and the key loops end early.
 */
#include "GmtPCOperators.h"

#include "GComparatorBase.h"
#include "GRange.h"
#include "GmProfile.h"
#include "GsmCompare.h"

long GmtPCProfileOperator::IntOf(const GmProfile& profile, long key) {
    return profile.GetString(key).GetInt32();
}

long GmtPCProfileOperator::ReferenceInt(long key) const {
    return IntOf(*fReference, key);
}

long GmtPCProfileOperator::CandidateInt(long key) const {
    return IntOf(*fCandidate, key);
}

double GmtPCProfileOperator::ReferenceReal(long key) const {
    return fReference->GetString(key).GetReal();
}

double GmtPCProfileOperator::CandidateReal(long key) const {
    return fCandidate->GetString(key).GetReal();
}

GmtPCAnd::~GmtPCAnd() {
    delete fFirst;
    delete fSecond;
}

bool GmtPCAnd::Compare(bool& atLeastAsStrict, bool& equal) {
    // A difference found by the first operator stays recorded in the equal flag while the second
    // runs, so the final flags cover both settings.
    if (fFirst->Compare(atLeastAsStrict, equal)) return true;
    return fSecond->Compare(atLeastAsStrict, equal);
}

GmtPCNot::~GmtPCNot() {
    delete fOperator;
}

bool GmtPCNot::Compare(bool& atLeastAsStrict, bool& equal) {
    // The inner operator gets flags of its own, because an inner stop means success here and its
    // cleared flags must not reach the caller. An inner difference without a stop is discarded
    // too, and this operator then stops.
    bool innerStrict = true, innerEqual = true;
    if (fOperator->Compare(innerStrict, innerEqual)) return false;
    return Stop(atLeastAsStrict, equal);
}

bool GmtPCIntValue::Compare(bool& atLeastAsStrict, bool& equal) {
    const long r = ReferenceInt(fKey), c = CandidateInt(fKey);
    // The candidate is the left operand, so swapping the arguments would reverse an ordering
    // comparison. Sameness is judged separately: a candidate that passes with another value is
    // strict but not equal.
    return Judge(GComparatorBase::Compare(c, fOperator, r), c == r, atLeastAsStrict, equal);
}

bool GmtPCRealValue::Compare(bool& atLeastAsStrict, bool& equal) {
    const double r = fReference->GetString(fKey).GetReal(), c = fCandidate->GetString(fKey).GetReal();
    // Sameness is exact floating-point equality, so values that differ only by rounding already
    // clear the equal flag.
    return Judge(GComparatorBase::Compare(c, fOperator, r), c == r, atLeastAsStrict, equal);
}

bool GmtPCCheckBox::CompareKey(const GmProfile& reference, const GmProfile& candidate, long key, bool& atLeastAsStrict,
                               bool& equal) {
    const bool r = IsOn(reference, key), c = IsOn(candidate, key);
    // Going from 1 to 0 stops, going from 0 to 1 only clears the equal flag, and 1 against 5
    // counts as the same because any nonzero value is on.
    return Judge(!(r && !c), r == c, atLeastAsStrict, equal);
}

bool GmtPCCheckBox::Compare(bool& atLeastAsStrict, bool& equal) {
    return CompareKey(*fReference, *fCandidate, fKey, atLeastAsStrict, equal);
}

bool GmtPCCheckBoxes::Compare(bool& atLeastAsStrict, bool& equal) {
    for (long key : *fKeys)
        if (GmtPCCheckBox::CompareKey(*fReference, *fCandidate, key, atLeastAsStrict, equal)) return true;
    return false;
}

bool GmtPCIgnoreCheck::Compare(bool& atLeastAsStrict, bool& equal) {
    const bool r = IsOn(*fReference, fKey), c = IsOn(*fCandidate, fKey);
    // The mirror image of GmtPCCheckBox: 0 to 1 stops, while 1 to 0 only clears the equal flag.
    return Judge(!(!r && c), r == c, atLeastAsStrict, equal);
}

bool GmtPCStringValue::Compare(bool& atLeastAsStrict, bool& equal) {
    if (fReference->GetString(fKey) == fCandidate->GetString(fKey)) return false;
    return Stop(atLeastAsStrict, equal);
}

bool GmtPCDoubleByte::Compare(bool& atLeastAsStrict, bool& equal) {
    constexpr long kKey = 34008;
    const long r = ReferenceInt(kKey), c = CandidateInt(kKey);
    if (c == r) return false;
    // The values differ here, so reference 0 with candidate 2 is strict but not equal, and
    // reference 2 with candidate 0 stops.
    return Judge(c == 2, false, atLeastAsStrict, equal);
}

bool GmtPCRange::Compare(bool& atLeastAsStrict, bool& equal) {
    GRange reference, candidate;
    IntConditionToRange(ReferenceInt(fValueKey), ReferenceInt(fConditionKey), reference);
    IntConditionToRange(CandidateInt(fValueKey), CandidateInt(fConditionKey), candidate);
    const int order = reference.PartialOrderLessThan(candidate);
    return Judge(order != 2, order == 1, atLeastAsStrict, equal);
}

bool GmtPCRendPar::Compare(bool& atLeastAsStrict, bool& equal) {
    const long r = ReferenceInt(fKey), c = CandidateInt(fKey);
    switch (r) {
        case 0:
        case 1:
            // The term 1 - r is the opposite single state: for r = 0 a candidate of 1 stops, 2
            // passes as a difference and 0 stays equal.
            if (c == 1 - r) return Stop(atLeastAsStrict, equal);
            return Judge(true, c != 2, atLeastAsStrict, equal);
        case 2:
            if (c == 0 || c == 1) return Stop(atLeastAsStrict, equal);
            return false;
        default:
            return false;
    }
}

bool GmtPCOperator::CompareOnOffWithValue(bool r, bool c, bool sameValue, bool& atLeastAsStrict, bool& equal) {
    if (r && !c) return Stop(atLeastAsStrict, equal);
    if (!r && c) {
        equal = false;
        return sameValue ? Stop(atLeastAsStrict, equal) : false;
    }
    // Both sides have the key in the same state here, and the values must match even when that
    // state is off.
    return sameValue ? false : Stop(atLeastAsStrict, equal);
}

bool GmtPCRendInt::Compare(bool& atLeastAsStrict, bool& equal) {
    return CompareOnOffWithValue(IsOn(*fReference, fOnKey), IsOn(*fCandidate, fOnKey),
                                 ReferenceInt(fIntKey) == CandidateInt(fIntKey), atLeastAsStrict, equal);
}

bool GmtPCPageBoxes::Compare(bool& atLeastAsStrict, bool& equal) {
    const bool r = IsOn(*fReference, fOnKey), c = IsOn(*fCandidate, fOnKey);
    // Without the narrowing the candidate covers more than the reference, so it passes as
    // different; adding a narrowing, further down, stops.
    if (r && !c) return Judge(true, false, atLeastAsStrict, equal);
    if (r && c) return ReferenceInt(fIntKey) == CandidateInt(fIntKey) ? false : Stop(atLeastAsStrict, equal);
    if (c) return Stop(atLeastAsStrict, equal);
    return false;
}

long GmtPCPDFXVersion::VersionKey(const GmProfile& profile) const {
    long major = 0, minor = 0;
    profile.GetVersion(major, minor);
    // Each profile is read under the key of its own minor version: 8 uses fOldKey and 9 uses
    // fNewKey, so a mixed pair still compares by value.
    return minor < 9 ? fOldKey : fNewKey;
}

bool GmtPCPDFXVersion::Compare(bool& atLeastAsStrict, bool& equal) {
    if (IntOf(*fReference, VersionKey(*fReference)) == IntOf(*fCandidate, VersionKey(*fCandidate))) return false;
    return Stop(atLeastAsStrict, equal);
}

bool GmtPCDocInfo::Compare(bool& atLeastAsStrict, bool& equal) {
    const bool r = IsOn(*fReference, fModeKey), c = IsOn(*fCandidate, fModeKey);
    if (r && !c) return Stop(atLeastAsStrict, equal);
    const GString reference = fReference->GetString(fTextKey), candidate = fCandidate->GetString(fTextKey);
    // With the mode on in both, every candidate entry must contain a reference entry; with it
    // off in both the lists change roles; a candidate that alone has the mode on is only as
    // strict when one of the two lists is empty.
    GsmListComparison result;
    if (r && c)
        result = CompareTextListsMode0(reference, candidate);
    else if (!r && !c)
        result = CompareTextListsMode1(reference, candidate);
    else
        result = CompareTextListsMixed(reference, candidate);
    return Judge(result.strict, result.equal, atLeastAsStrict, equal);
}
