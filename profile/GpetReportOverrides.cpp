/*
 * Hands the override strings of a profile item's report customiser to the visitors of a list,
 * through a customising tool made per visitor; an item without such strings changes nothing.
 */
#include "GpetReportOverrides.h"

#include "GOVisitorBase.h"
#include "GpetProfileItem.h"
#include "GpetVisitorList.h"
#include "GrReportCustomiser.h"

void GpetApplyReportOverrides(GpetVisitorList& list, const GpetProfileItem& item, bool variablesUsed) {
    const GrReportCustomiser* overrides = item.GetReportCustomiser();
    if (!overrides || !overrides->HasOverrideStrings()) return;
    for (GOVisitorBase* visitor : list.visitors) {
        GOCustomiseRDBMessagesTool tool(*visitor);
        tool.GetCustomiser()->UpdateOverrideStrings(overrides->GetOverrideStrings(), variablesUsed);
    }
}
