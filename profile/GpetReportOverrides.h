#pragma once

class GAObject;
class GADoc;
class GrReportCustomiser;
class GpetProfileItem;
class GpetVisitorList;

// The object form of an item's report overrides (key 100009 of an item dictionary): a
// dictionary of the overridden message ids (integer keys) to their texts, and
// "VariablesUsed" when the texts name variables.
GAObject GpetReportOverridesToObject(const GrReportCustomiser& customiser, const GADoc& doc);
// Reads the object form; anything that is not a dictionary, and entries that are not texts
// under integer keys, are left out.
void GpetReportOverridesFromObject(const GAObject& object, GrReportCustomiser& customiser);

// Gives every visitor of the list the item's report overrides (nothing when the item has
// none). False when the visitors cannot carry overrides, so that the findings would not
// show the texts the profile asks for.
bool GpetApplyReportOverrides(GpetVisitorList& list, const GpetProfileItem& item, bool variablesUsed);
