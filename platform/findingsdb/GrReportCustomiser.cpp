/*
 * Keeps replacement message texts by message id and converts them to and from a dictionary whose
 * keys are the ids.
 */
#include "GrReportCustomiser.h"

#include "GADict.h"

// On a miss, out keeps what the caller had in it.
bool GrReportCustomiser::GetOverrideString(int32_t stringID, GString& out) const {
    auto it = fStrings.find(stringID);
    if (it == fStrings.end()) return false;
    out = it->second;
    return true;
}

void GrReportCustomiser::UpdateOverrideStrings(const Strings& strings, bool variablesUsed) {
    fStrings = strings;
    // With no texts left the flag is dropped, whatever the caller passed.
    fVariablesUsed = variablesUsed && !strings.empty();
}

GAObject GrReportCustomiser::ToGAObject(const GADoc& doc) const {
    GADict d(doc);
    GADict strings(doc);
    for (const auto& s : fStrings) strings.PutText(s.first, s.second);
    d.Put("Strings", strings);
    d.PutBoolean("VariablesUsed", fVariablesUsed);
    return d;
}

void GrReportCustomiser::FromGAObject(const GAObject& object) {
    Clear();
    if (!object.IsDict()) return;
    GADict d(object);
    GADict strings;
    if (d.GetDict("Strings", strings)) {
        for (const GName& key : strings.GetKeys()) {
            long id;
            GString text;
            // An entry whose key is not an integer, or whose value is not text, is skipped and the
            // rest still load.
            if (GAKey::ToInt(key, id) && strings.GetText(key, text)) fStrings[static_cast<int32_t>(id)] = text;
        }
    }
    bool used = false;
    d.GetBoolean("VariablesUsed", used);
    // Must follow the loop, since it tests the strings just loaded.
    fVariablesUsed = used && !fStrings.empty();
}
