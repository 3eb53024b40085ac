/*
 * Supplies the import and summary code that the font items share. An import first copies the older
 * profile's values into the item's parameters and then removes the keys, so nothing is read after
 * it is gone. GpetFontKindItem builds on these helpers: its constructor stores the codes, and its
 * import and summary read them back.
 */
#include "GpetFontItemSupport.h"

#include "GOVisitorSettings.h"
#include "GmProfile.h"

long GpetImportFontLegacyCheck(GpetProfileItem& item, GmProfile& profile, long sectionKey, long checkKey,
                               std::initializer_list<GpetFontLegacyCompanion> companions) {
    long result = 0;
    // The section key is only read, never removed, because several items import under the same
    // section.
    if (profile.GetString(sectionKey).GetInt32() != 0 && profile.GetString(checkKey).GetInt32() != 0) {
        item.SetParameter(100004, GValue(item.ImportLegacySeverity(profile, checkKey, true)));
        for (const GpetFontLegacyCompanion& c : companions) {
            const long value = profile.GetString(c.key).GetInt32();
            item.SetParameter(c.parameter, c.asBool ? GValue(value != 0) : GValue(value));
        }
        result = 1;
    }
    profile.Remove(checkKey);
    for (const GpetFontLegacyCompanion& c : companions) profile.Remove(c.key);
    return result;
}

void GpetAddSummaryLine(GTable<GLngString>& lines, long id) {
    lines.Add(GLngString(int32_t(id)));
}

void GpetAddSummaryText(GTable<GLngString>& lines, const GString& text) {
    GLngString line(0);
    line.AddParam(text);
    lines.Add(line);
}

// The kind is stored unread; its meaning belongs to the subclass, a style code in one family and a
// font type code in another.
GpetFontKindItem::GpetFontKindItem(long typeId, long kind, long legacySection, long legacyCheck, long summaryLine)
    : GpetProfileItem(typeId),
      fKind(kind),
      fLegacySection(legacySection),
      fLegacyCheck(legacyCheck),
      fSummaryLine(summaryLine) {}

long GpetFontKindItem::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportFontLegacyCheck(*this, profile, fLegacySection, fLegacyCheck, {});
}

void GpetFontKindItem::DescribeSettings(GpetItemSummary& summary) {
    GpetAddSummaryLine(summary.checkLines, fSummaryLine);
}
