#pragma once
#include <cstdint>
#include <map>

#include "GAObject.h"
#include "GString.h"

// The report-message overrides of a profile item: for a message id, the text that its
// findings show instead of the pooled message. The texts may name variables ("%Name%");
// variablesUsed records that they do, so that the values are bound before a run.
class GrReportCustomiser {
public:
    using Strings = std::map<int32_t, GString>;

    bool HasOverrideStrings() const { return !fStrings.empty(); }
    const Strings& GetOverrideStrings() const { return fStrings; }
    bool GetOverrideString(int32_t stringID, GString& out) const;
    void SetOverrideString(int32_t stringID, const GString& text) { fStrings[stringID] = text; }
    // Replaces every override (an empty table removes them all).
    void UpdateOverrideStrings(const Strings& strings, bool variablesUsed);
    bool GetVariablesUsed() const { return fVariablesUsed; }
    void Clear() {
        fStrings.clear();
        fVariablesUsed = false;
    }

    // The object form: a dictionary {"Strings": {<id as decimal name>: text},
    // "VariablesUsed": bool}. FromGAObject replaces the overrides with those of the object
    // (a PDF null or an object of another form gives none).
    GAObject ToGAObject(const GADoc& doc) const;
    void FromGAObject(const GAObject& object);

    bool operator==(const GrReportCustomiser& o) const {
        return fStrings == o.fStrings && fVariablesUsed == o.fVariablesUsed;
    }
    bool operator!=(const GrReportCustomiser& o) const { return !(*this == o); }

private:
    Strings fStrings;
    bool fVariablesUsed = false;
};
