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

// The base of the font items without settings: one check of a fixed kind (the subclass makes it
// from GetKind), the import of the older profile's check under its section, and one summary line.
// Compares: never stricter than another item of its type; always equal.
class GpetFontKindItem : public GpetProfileItem {
public:
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;

protected:
    GpetFontKindItem(long typeId, long kind, long legacySection, long legacyCheck, long summaryLine);
    long GetKind() const { return fKind; }

private:
    long fKind;
    long fLegacySection;
    long fLegacyCheck;
    long fSummaryLine;
};
