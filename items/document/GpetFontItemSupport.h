#pragma once
#include <initializer_list>

#include "GStringPool.h"
#include "GpetItemSeverity.h"
#include "GpetProfileItem.h"

class GOPDFDict;

// Helpers the font items (type, name, vendor, style, corrupt) share.

// A companion key of an older profile's check and the parameter it becomes: a bool that is
// true for a non-zero value, or the integer as stored.
struct GpetFontLegacyCompanion {
    long key;
    long parameter;
    bool asBool;
};

// The common import of one older check: when the section key and the check key are both
// non-zero the severity comes from the check key and the companions are copied (result 1),
// otherwise nothing is taken (result 0). The check key and the companion keys are removed
// in both cases.
long GpetImportFontLegacyCheck(GpetProfileItem& item, GmProfile& profile, long sectionKey, long checkKey,
                               std::initializer_list<GpetFontLegacyCompanion> companions);

// A summary line by string id, and a line that is a text of its own.
void GpetAddSummaryLine(GTable<GLngString>& lines, long id);
void GpetAddSummaryText(GTable<GLngString>& lines, const GString& text);

// A newly made check visitor given the item's severity (GetSeverityLevel).
template <class Visitor>
Visitor* GpetWithItemSeverity(const GpetProfileItem& item, Visitor* check) {
    GpetApplySeverity(item, *check);
    return check;
}
