#include "GrReportCustomiser.h"

bool GrReportCustomiser::GetOverrideString(int32_t stringID, GString& out) const
{
    auto it = fStrings.find(stringID);
    if (it == fStrings.end()) return false;
    out = it->second;
    return true;
}

void GrReportCustomiser::UpdateOverrideStrings(const Strings& strings, bool variablesUsed)
{
    fStrings = strings;
    fVariablesUsed = variablesUsed && !strings.empty();
}
