#pragma once

class GpetProfileItem;
class GpetVisitorList;

// Gives every visitor of the list the item's overrides of the report messages (nothing when
// the item has none); variablesUsed tells that the texts name variables.
void GpetApplyReportOverrides(GpetVisitorList& list, const GpetProfileItem& item, bool variablesUsed);
