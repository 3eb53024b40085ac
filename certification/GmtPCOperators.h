#pragma once
#include "GContainers.h"
#include "GNonCopyable.h"

class GmProfile;

// Operators that compare one setting of two version-2 profiles, a reference and a candidate.
// Compare returns true (stop) when the candidate is not at least as strict in the setting,
// after clearing both flags; otherwise it returns false and clears only the equal flag when
// the settings differ. No operator ever sets a flag. Keys absent from a profile read as 0
// or as the empty text.
class GmtPCOperator : GNonCopyable {
public:
    virtual ~GmtPCOperator() = default;
    virtual bool Compare(bool& atLeastAsStrict, bool& equal) = 0;

    static bool Stop(bool& atLeastAsStrict, bool& equal) {
        atLeastAsStrict = false;
        equal = false;
        return true;
    }
    // Stops unless strict; otherwise clears the equal flag unless same.
    static bool Judge(bool strict, bool same, bool& atLeastAsStrict, bool& equal) {
        if (!strict) return Stop(atLeastAsStrict, equal);
        if (!same) equal = false;
        return false;
    }
    // An on/off key with a value that must match: the reference's check dropped stops; the
    // check added keeps the candidate as strict only when it looks at another value.
    static bool CompareOnOffWithValue(bool referenceOn, bool candidateOn, bool sameValue, bool& atLeastAsStrict,
                                      bool& equal);
};

// Base of the operators that read profile keys; the profiles are not owned.
class GmtPCProfileOperator : public GmtPCOperator {
public:
    GmtPCProfileOperator(const GmProfile& reference, const GmProfile& candidate)
        : fReference(&reference), fCandidate(&candidate) {}

protected:
    long ReferenceInt(long key) const;
    long CandidateInt(long key) const;
    double ReferenceReal(long key) const;
    double CandidateReal(long key) const;
    bool ReferenceOn(long key) const { return IsOn(*fReference, key); }
    bool CandidateOn(long key) const { return IsOn(*fCandidate, key); }
    static long IntOf(const GmProfile& profile, long key);
    static bool IsOn(const GmProfile& profile, long key) { return IntOf(profile, key) != 0; }

    const GmProfile* fReference;
    const GmProfile* fCandidate;
};

// Both operators in turn; the second is not evaluated after the first stops. Owns both.
class GmtPCAnd : public GmtPCOperator {
public:
    GmtPCAnd(GmtPCOperator* first, GmtPCOperator* second) : fFirst(first), fSecond(second) {}
    ~GmtPCAnd() override;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    GmtPCOperator* fFirst;
    GmtPCOperator* fSecond;
};

// Stops exactly when its operator does not. Owns the operator.
class GmtPCNot : public GmtPCOperator {
public:
    explicit GmtPCNot(GmtPCOperator* op) : fOperator(op) {}
    ~GmtPCNot() override;
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    GmtPCOperator* fOperator;
};

// An integer (or real) that must satisfy "candidate op reference" (GComparatorBase codes).
class GmtPCIntValue : public GmtPCProfileOperator {
public:
    GmtPCIntValue(const GmProfile& reference, const GmProfile& candidate, long key, long op)
        : GmtPCProfileOperator(reference, candidate), fKey(key), fOperator(op) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long fKey;
    long fOperator;
};

class GmtPCRealValue : public GmtPCProfileOperator {
public:
    GmtPCRealValue(const GmProfile& reference, const GmProfile& candidate, long key, long op)
        : GmtPCProfileOperator(reference, candidate), fKey(key), fOperator(op) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long fKey;
    long fOperator;
};

// An on/off key whose "on" makes the check stricter.
class GmtPCCheckBox : public GmtPCProfileOperator {
public:
    GmtPCCheckBox(const GmProfile& reference, const GmProfile& candidate, long key)
        : GmtPCProfileOperator(reference, candidate), fKey(key) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
    static bool CompareKey(const GmProfile& reference, const GmProfile& candidate, long key, bool& atLeastAsStrict,
                           bool& equal);

private:
    long fKey;
};

// GmtPCCheckBox for each key of a table that the creator keeps alive.
class GmtPCCheckBoxes : public GmtPCProfileOperator {
public:
    GmtPCCheckBoxes(const GmProfile& reference, const GmProfile& candidate, const GTable<long>* keys)
        : GmtPCProfileOperator(reference, candidate), fKeys(keys) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    const GTable<long>* fKeys;
};

// An on/off key whose "on" weakens the check.
class GmtPCIgnoreCheck : public GmtPCProfileOperator {
public:
    GmtPCIgnoreCheck(const GmProfile& reference, const GmProfile& candidate, long key)
        : GmtPCProfileOperator(reference, candidate), fKey(key) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long fKey;
};

// A text that must be the same in both profiles.
class GmtPCStringValue : public GmtPCProfileOperator {
public:
    GmtPCStringValue(const GmProfile& reference, const GmProfile& candidate, long key)
        : GmtPCProfileOperator(reference, candidate), fKey(key) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long fKey;
};

// The double-byte text choice (key 34008), where 2 covers every other value.
class GmtPCDoubleByte : public GmtPCProfileOperator {
public:
    GmtPCDoubleByte(const GmProfile& reference, const GmProfile& candidate)
        : GmtPCProfileOperator(reference, candidate) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;
};

// An integer condition (condition code and value) compared as the set of values it reports.
class GmtPCRange : public GmtPCProfileOperator {
public:
    GmtPCRange(const GmProfile& reference, const GmProfile& candidate, long valueKey, long conditionKey)
        : GmtPCProfileOperator(reference, candidate), fValueKey(valueKey), fConditionKey(conditionKey) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long fValueKey;
    long fConditionKey;
};

// A three-state key: 0, 1, or 2 covering both.
class GmtPCRendPar : public GmtPCProfileOperator {
public:
    GmtPCRendPar(const GmProfile& reference, const GmProfile& candidate, long key)
        : GmtPCProfileOperator(reference, candidate), fKey(key) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long fKey;
};

// An on/off key with an integer that must match.
class GmtPCRendInt : public GmtPCProfileOperator {
public:
    GmtPCRendInt(const GmProfile& reference, const GmProfile& candidate, long onKey, long intKey)
        : GmtPCProfileOperator(reference, candidate), fOnKey(onKey), fIntKey(intKey) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long fOnKey;
    long fIntKey;
};

// An on/off key that narrows the check to the page box given by an integer.
class GmtPCPageBoxes : public GmtPCProfileOperator {
public:
    GmtPCPageBoxes(const GmProfile& reference, const GmProfile& candidate, long onKey, long intKey)
        : GmtPCProfileOperator(reference, candidate), fOnKey(onKey), fIntKey(intKey) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long fOnKey;
    long fIntKey;
};

// The PDF/X version, kept under one key below minor version 9 and another from 9 on.
class GmtPCPDFXVersion : public GmtPCProfileOperator {
public:
    GmtPCPDFXVersion(const GmProfile& reference, const GmProfile& candidate, long oldKey, long newKey)
        : GmtPCProfileOperator(reference, candidate), fOldKey(oldKey), fNewKey(newKey) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long VersionKey(const GmProfile& profile) const;
    long fOldKey;
    long fNewKey;
};

// A comma-separated text list with its mode key (on: texts that contain an entry).
class GmtPCDocInfo : public GmtPCProfileOperator {
public:
    GmtPCDocInfo(const GmProfile& reference, const GmProfile& candidate, long modeKey, long textKey)
        : GmtPCProfileOperator(reference, candidate), fModeKey(modeKey), fTextKey(textKey) {}
    bool Compare(bool& atLeastAsStrict, bool& equal) override;

private:
    long fModeKey;
    long fTextKey;
};
