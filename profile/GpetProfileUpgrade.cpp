/*
 * Rewrites a profile of numbered settings into categories that hold arrays of item dictionaries.
 * The old keys are the input and the category arrays the output, both in the same profile, so its
 * version switches to 3.0 around each write and back to 2.0 for the next read. For each category
 * that is on, new items read the keys and are saved as dictionaries into its array. The old keys
 * have to last until that is done; cleaning up and the final step to version 3.0 come at the end.
 */
#include "GpetProfileUpgrade.h"

#include <memory>

#include "GAArray.h"
#include "GADict.h"
#include "GException.h"
#include "GOVisitorSettings.h"
#include "GRange.h"
#include "GmProfile.h"
#include "GpetItemIdentities.h"
#include "GpetLegacyServices.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"

namespace {

// The version-2 switches that turn a category on, in the order the categories are turned on.
struct UpgradeCategoryRow {
    long category;
    long keys[7];
    // The number of entries in use. Initialization fills the rest of the seven with 0, and those
    // must not be read as keys.
    size_t count;
};
// Each key here lies within 1000 to 1035, the range ConvertCategories removes at its end; a switch
// added outside that range would need its own removal.
const UpgradeCategoryRow kUpgradeCategoryRows[] = {
    {kGpetCategoryStandards, {1027, 1028, 1029, 1035}, 4},
    {kGpetCategoryDocument, {1000, 1030, 1001, 1002}, 4},
    {kGpetCategoryPages, {1003, 1004, 1005, 1033}, 4},
    {kGpetCategoryColour, {1007, 1008, 1009, 1010, 1011, 1012, 1032}, 7},
    {kGpetCategoryRendering, {1013}, 1},
    {kGpetCategoryTransparency, {1014}, 1},
    {kGpetCategoryFonts, {1015, 1016, 1017, 1018}, 4},
    {kGpetCategoryText, {1019}, 1},
    {kGpetCategoryLineArt, {1020}, 1},
    {kGpetCategoryImages, {1021, 1022, 1023, 1024}, 4},
    {kGpetCategoryLayers, {1031}, 1},
    {kGpetCategoryAnnotations, {1025}, 1},
    {kGpetCategoryOtherObjects, {1026}, 1},
};

// An integer read of a version-2 key: a missing, empty or unreadable text reads as 0.
long UpgradeKeyValue(const GmProfile& profile, long key) {
    return profile.GetString(key).GetInt32();
}

// Runs a write of the version-3 structure at version 3.0 and goes back to 2.0, also when the
// write raises.
template <class F>
void UpgradeAtVersion3(GmProfile& profile, F&& write) {
    // Goes back to the fixed version 2.0, not to the version found on entry. Calls must therefore
    // start at 2.0 and must not be nested, since the inner one would leave the rest of the outer
    // write at 2.0.
    struct Back {
        GmProfile& profile;
        ~Back() { profile.SetVersion(2, 0); }
    } back{profile};
    profile.SetVersion(3, 0);
    write();
}

}  // namespace

bool UpgradeVersion2Profile(GmProfile& profile) {
    if (profile.GetMajorVersion() != 2)
        throw GException(kGErrBadArgument, GString("Only a profile of major version 2 can be upgraded to version 3"));
    GpetMigrateVersion2ProfileKeys(profile);
    // Sets the version that UpgradeAtVersion3 returns to, whatever minor version the migration
    // left.
    profile.SetVersion(2, 0);
    ConvertActionListSections(profile);
    ConvertCategories(profile);
    // The second value is a length, so the + 1 keeps the last category inside the range.
    GRange categories(kGpetCategoryStandards, kGpetCategoryRestrictions - kGpetCategoryStandards + 1);
    // Comes after both conversions, because it would drop numbered keys they still have to read.
    profile.RemoveOutsideRange(categories);
    profile.SetVersion(3, 0);

    GADict& store = profile.GetDict();
    store.Remove("IDWithinDatabase");
    store.Remove("LastChanged");
    GADict info = profile.GetInfoDict(false);
    if (info.IsValid()) {
        info.Remove("LastChanged2");
        info.Remove("Password");
        info.Remove("LockState");
        GAObject creator = info.Get("Creator");
        // The creator text moves to the description; without one, the description stays as it is.
        if (!creator.IsNull()) {
            info.Put("Description", creator);
            info.Remove("Creator");
        }
    }
    profile.SetHasChanged();
    return true;
}

void ConvertActionListSections(GmProfile& profile) {
    // Read before the key is removed, as a missing key would read as 0 and turn the lists off.
    const bool listsOn = UpgradeKeyValue(profile, GpetVersion2ActionListKey::kCategory) != 0;
    profile.Remove(GpetVersion2ActionListKey::kCategory);
    UpgradeAtVersion3(profile, [&] { profile.SetCategoryState(kGpetCategoryEmbeddedLists, listsOn); });
    // Both arrays are taken out at version 2.0, before the write below switches to 3.0.
    GAArray checks = profile.ExtractActionListsArray(GpetVersion2ActionListKey::kAfterSection);
    GAArray changes = profile.ExtractActionListsArray(GpetVersion2ActionListKey::kBeforeSection);
    UpgradeAtVersion3(profile, [&] {
        // A section without a proper array is not written at all.
        if (checks.IsValid() && checks.IsArray()) profile.SetActionListsArray(1, checks);
        if (changes.IsValid() && changes.IsArray()) profile.SetActionListsArray(0, changes);
    });
}

// Answers the question and changes nothing; ConvertCategories adds the category to its list. A
// missing key and the text "0" both count as off.
bool AddCategoryIfAnyKeyOn(GmProfile& profile, const long* keys, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (UpgradeKeyValue(profile, keys[i]) != 0) return true;
    return false;
}

void ConvertCategories(GmProfile& profile) {
    GTable<long> categories{kGpetCategoryGeneral, kGpetCategoryColourManagement};
    // This key appears in no row of the table and is removed before any item is imported.
    profile.Remove(1006);
    for (const UpgradeCategoryRow& row : kUpgradeCategoryRows)
        if (AddCategoryIfAnyKeyOn(profile, row.keys, row.count)) categories.Add(row.category);
    for (long category : categories) {
        UpgradeAtVersion3(profile, [&] { profile.SetCategoryState(category, true); });
        ImportCategoryItems(profile, category);
    }
    // Removed after the loop, so the switches can still be read while items are imported.
    for (long key = 1000; key <= 1035; ++key) profile.Remove(key);
}

void ImportCategoryItems(GmProfile& profile, long category) {
    GTable<GpetProfileItem*> made;
    GetProfileItemManager()->GetCategoryItems(category, made);
    // Takes ownership before the first import, so the items are deleted also when one of them
    // raises.
    std::vector<std::unique_ptr<GpetProfileItem>> items;
    for (GpetProfileItem* item : made) items.emplace_back(item);
    for (const auto& item : items)
        if (item) ImportLegacyItem(profile, category, *item);
}

// The item is asked again after each dictionary, and its answer drives the loop. Answers 2, 2, 0
// append two dictionaries and return 2; a first answer of 0 appends none.
long ImportLegacyItem(GmProfile& profile, long category, GpetProfileItem& item) {
    long answer = item.ImportFromLegacyProfile(profile);
    if (answer == 1) {
        AppendItemToCategory(profile, category, item);
        return 1;
    }
    long appended = 0;
    while (answer == 2) {
        // An item that keeps finding entries without consuming their keys would never end.
        if (appended >= kGpetMaxLegacyEntriesPerItem)
            throw GException(kGErrBadFormat,
                             GString("The older profile holds more entries for item %1 than can be upgraded")
                                 .SubstituteParams(GString(item.GetID())));
        AppendItemToCategory(profile, category, item);
        ++appended;
        answer = item.ImportFromLegacyProfile(profile);
    }
    return appended;
}

void AppendItemToCategory(GmProfile& profile, long category, const GpetProfileItem& item) {
    UpgradeAtVersion3(profile, [&] {
        // The new dictionary is created in the profile's own document, as it becomes part of an
        // array stored there.
        GOVisitorSettings settings{GOPDFDict(profile.GetDoc())};
        item.Save(settings);
        GAArray array = profile.GetProblemsInCategory(category, true);
        array.Append(settings.GetDict());
        profile.SetHasChanged();
    });
}
