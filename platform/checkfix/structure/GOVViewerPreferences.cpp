/*
 * Sets page-box entries in the catalog's viewer preferences. The chosen boxes sit in fBoxes,
 * indexed by preference, with -1 for those to leave alone; Visit goes through the four slots,
 * skips entries that already hold the wanted name, and writes and logs the rest one by one.
 */
#include "GOVViewerPreferences.h"

#include "GADoc.h"
#include "GODocument.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVStandardsAuxIDs.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

GOVChangeViewerPreferences::GOVChangeViewerPreferences(const GDict<ViewerPreference, PageBox>& preferences)
    : GOVDocumentChange(kGOVActionChangeViewerPreferences, 1, kStrTitleChangeViewerPreferences, kGOVFixFindings) {
    // Pairs with an unknown preference or box are dropped silently, which also keeps the index
    // into fBoxes within 0 to 3.
    for (const auto& entry : preferences)
        if (*PreferenceKey(entry.first) && *PageBoxName(entry.second)) fBoxes[entry.first] = entry.second;
}

// The range test must precede the array access. The stored box is validated again because the
// settings table below also binds to fBoxes, bypassing the constructor's filter.
long GOVChangeViewerPreferences::GetPageBox(long preference) const {
    if (!*PreferenceKey(preference)) return -1;
    return *PageBoxName(fBoxes[preference]) ? fBoxes[preference] : -1;
}

// The order must match ViewerPreference and the slots of fBoxes. Others get an empty string and
// not null, so callers may test the first character directly.
const char* GOVChangeViewerPreferences::PreferenceKey(long preference) {
    static const char* const kKeys[] = {"ViewArea", "ViewClip", "PrintArea", "PrintClip"};
    return preference >= 0 && preference < 4 ? kKeys[preference] : "";
}

const char* GOVChangeViewerPreferences::PageBoxName(long box) {
    return box == kMediaBox ? "MediaBox" : box == kCropBox ? "CropBox" : "";
}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeViewerPreferences, kStrViewerPreferenceChanged, "Preference", "NewValue")

void GOVChangeViewerPreferences::Visit(GODocument& document) {
    GADict catalog = document.GetGADoc().GetCatalog();
    GADict preferences;
    const bool had = catalog.GetDict("ViewerPreferences", preferences);
    for (long p = 0; p < 4; ++p) {
        const long box = GetPageBox(p);
        if (box < 0) continue;
        GName current;
        if (had && preferences.GetName(PreferenceKey(p), current) && current.Str() == PageBoxName(box)) continue;
        // The dictionary is made only once an entry needs writing, and is then read back so that
        // later writes go to the one the catalog holds.
        if (!preferences.IsValid()) {
            preferences = GADict(document.GetGADoc());
            catalog.Put("ViewerPreferences", preferences);
            catalog.GetDict("ViewerPreferences", preferences);
        }
        preferences.PutName(PreferenceKey(p), GName(PageBoxName(box)));
        GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
        GrNamedValues values;
        GrSetNamedValue(values, "Preference", GrValue(GString(PreferenceKey(p))));
        GrSetNamedValue(values, "NewValue", GrValue(GString(PageBoxName(box))));
        LogCurrentObject(values);
    }
}

// Each setting key is one above its index in fBoxes: PrintArea has key 3 and slot 2.
GOV_DEFINE_SETTINGS_TABLE(GOVChangeViewerPreferences, GOVElement<&GOVChangeViewerPreferences::fBoxes, 0>(1, "ViewArea"),
                          GOVElement<&GOVChangeViewerPreferences::fBoxes, 1>(2, "ViewClip"),
                          GOVElement<&GOVChangeViewerPreferences::fBoxes, 2>(3, "PrintArea"),
                          GOVElement<&GOVChangeViewerPreferences::fBoxes, 3>(4, "PrintClip"))
