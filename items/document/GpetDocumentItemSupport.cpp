/*
 * Shared steps for importing checks from older profiles and for adding summary lines. The import
 * with a value and a fix passes its extra reads as a callback to the general one, which decides
 * whether they run.
 */
#include "GpetDocumentItemSupport.h"

#include "GOVisitorSettings.h"
#include "GmProfile.h"

long GpetLegacyNumber(GmProfile& profile, long key) {
    return long(profile.GetString(key).GetInt32());
}

long GpetImportDocumentLegacyCheck(GpetProfileItem& item, GmProfile& profile, long sectionKey, long checkKey,
                                   std::initializer_list<long> removeKeys, const std::function<void()>& take) {
    long result = 0;
    if (GpetLegacyNumber(profile, sectionKey) != 0 && GpetLegacyNumber(profile, checkKey) != 0) {
        item.SetParameter(100004, GValue(item.ImportLegacySeverity(profile, checkKey, true)));
        // The callback is optional, and calling an empty std::function would throw.
        if (take) take();
        result = 1;
    }
    // Must follow the callback, which may still read these keys.
    for (long key : removeKeys) profile.Remove(key);
    return result;
}

long GpetImportLegacyValueWithFix(GpetProfileItem& item, GmProfile& profile, long sectionKey, long checkKey,
                                  long valueKey, long legacyValue, long fixKey, long legacyFix) {
    return GpetImportDocumentLegacyCheck(item, profile, sectionKey, checkKey, {checkKey, legacyValue, legacyFix}, [&] {
        item.SetParameter(valueKey, GValue(GpetLegacyNumber(profile, legacyValue)));
        item.SetParameter(fixKey, GValue(GpetLegacyNumber(profile, legacyFix) != 0));
    });
}

void GpetAddChoiceLine(GTable<GLngString>& lines, long choice, std::initializer_list<long> ids) {
    // With three ids, choices 0 to 2 add a line, while -1 and 3 add none.
    if (choice >= 0 && choice < static_cast<long>(ids.size())) lines.Add(GLngString(int32_t(*(ids.begin() + choice))));
}
