#include "GpetReportOverrides.h"

#include "GADict.h"
#include "GOVisitorBase.h"
#include "GpetProfileItem.h"
#include "GpetVisitorList.h"
#include "GrReportCustomiser.h"

namespace {
const char* const kVariablesUsedKey = "VariablesUsed";
}

GAObject GpetReportOverridesToObject(const GrReportCustomiser& customiser, const GADoc& doc)
{
    GADict dict(doc);
    for (const auto& entry : customiser.GetOverrideStrings()) dict.PutText(static_cast<long>(entry.first), entry.second);
    if (customiser.GetVariablesUsed()) dict.PutBoolean(kVariablesUsedKey, true);
    return dict;
}

void GpetReportOverridesFromObject(const GAObject& object, GrReportCustomiser& customiser)
{
    GrReportCustomiser::Strings strings;
    bool variablesUsed = false;
    if (object.IsDict()) {
        GADict dict(object);
        for (const GName& key : dict.GetKeys()) {
            long id = 0;
            GString text;
            if (GAKey::ToInt(key, id) && dict.GetText(key, text)) strings[static_cast<int32_t>(id)] = text;
        }
        dict.GetBoolean(kVariablesUsedKey, variablesUsed);
    }
    customiser.UpdateOverrideStrings(strings, variablesUsed);
}

bool GpetApplyReportOverrides(GpetVisitorList& list, const GpetProfileItem& item, bool variablesUsed)
{
    const GrReportCustomiser* overrides = item.GetReportCustomiser();
    if (!overrides || !overrides->HasOverrideStrings() || list.visitors.IsEmpty()) return true;
    // The visitors of the object tools do not carry message overrides yet.
    return false;
}
