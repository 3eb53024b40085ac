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
        if (take) take();
        result = 1;
    }
    for (long key : removeKeys) profile.Remove(key);
    return result;
}

void GpetPutBoolParameter(const GpetProfileItem& item, GOPDFDict& dict, long key) {
    dict.PutBoolean(GAKey(key), item.GetBoolParameter(key));
}

void GpetPutLongParameter(const GpetProfileItem& item, GOPDFDict& dict, long key) {
    dict.PutInteger(GAKey(key), item.GetLongParameter(key));
}

void GpetGetBoolParameter(GpetProfileItem& item, const GOPDFDict& dict, long key) {
    bool value = item.GetBoolParameter(key);
    dict.GetBoolean(GAKey(key), value);
    item.SetParameter(key, GValue(value));
}

void GpetGetLongParameter(GpetProfileItem& item, const GOPDFDict& dict, long key) {
    long value = item.GetLongParameter(key);
    dict.GetInteger(GAKey(key), value);
    item.SetParameter(key, GValue(value));
}
