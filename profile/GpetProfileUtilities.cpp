/*
 * Finds, checks and converts the items stored in a profile, and answers questions about the
 * profile as a whole. Most answers depend on the major version: below 3 they come from the legacy
 * services, for 3 and 4 from the item arrays of the categories. One shared reading serves both the
 * support test and the collection of variables, so each item is loaded once, and it can keep the
 * loaded items for a later user. Items travel as raw pointers, which GpetOwnedItems or
 * GpetReadItems delete unless they are taken out. Conversion works through the upgrade step on a
 * copy and writes back only a complete result.
 */
#include "GpetProfileUtilities.h"

#include "GpetVariableBinding.h"

#include <algorithm>
#include <memory>
#include <set>

#include "GAArray.h"
#include "GException.h"
#include "GOVTable.h"
#include "GOVariableAttributes.h"
#include "GOVisitorSettings.h"
#include "GmActionList.h"
#include "GmProfile.h"
#include "GpetActionLists.h"
#include "GpetItemIdentities.h"
#include "GpetLegacyServices.h"
#include "GpetPDFStandardsItems.h"
#include "GpetProfileCompiler.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUpgrade.h"
#include "GpetProfileVariables.h"
#include "GpetVisitorList.h"

namespace {

// With 0, version 4.0 passes the support test and 4.1 does not.
constexpr long kHighestMinorOfVersion4 = 0;
// The entry of a stored category that holds its item array (see GmProfile).
const char* const kItemsKey = "Items";

// A null profile reads as version 0.0, so callers that test for a major version of 0 or less cover
// it too.
long MajorVersion(GmProfile* profile, long* minorOut = nullptr) {
    long major = 0, minor = 0;
    if (profile) profile->GetVersion(major, minor);
    if (minorOut) *minorOut = minor;
    return major;
}

// The type id of an element of a category's array; false when it is no item dictionary.
bool ElementType(const GAArray& array, size_t index, GADict& dict, long& type) {
    return array.GetDict(index, dict) && dict.GetInteger(kGpetKeyTypeID, type);
}

// Every integer key of an item-based profile (of its keys, sorted) that holds a category (a
// dictionary), also outside the categories this build knows.
std::set<long> StoredCategories(GmProfile* profile, const std::vector<long>& keys) {
    std::set<long> categories;
    for (long key : keys)
        if (profile->Get(key).IsDict()) categories.insert(key);
    return categories;
}

}  // namespace

// The list may hold nulls for items that could not be loaded; deleting null does nothing.
GpetOwnedItems::~GpetOwnedItems() {
    for (GpetProfileItem* item : items) delete item;
}

// Deletes what Take has not handed out.
GpetReadItems::~GpetReadItems() {
    for (auto& category : fItems)
        for (auto& type : category.second)
            for (GpetProfileItem* item : type.second) delete item;
}

// Hands the items of the wanted types to the caller, who then owns them. Each entry is erased once
// moved, so the destructor does not delete those items and a second call for the same type finds
// nothing. Types without items are missing from the answer, whereas FindProfileItemsOfTypes gives
// them an empty table.
std::map<long, GTable<GpetProfileItem*>> GpetReadItems::Take(long category, const std::set<long>& types) {
    std::map<long, GTable<GpetProfileItem*>> taken;
    std::map<long, GTable<GpetProfileItem*>>& held = fItems[category];
    for (long type : types) {
        auto found = held.find(type);
        if (found == held.end()) continue;
        taken[type] = std::move(found->second);
        held.erase(found);
    }
    return taken;
}

GTable<GpetProfileItem*> FindProfileItems(long category, long typeId, GmProfile* profile) {
    // The entry for typeId is always there, as the callee creates one for each wanted type; its
    // table is moved out of the temporary map.
    return std::move(FindProfileItemsOfTypes(category, {typeId}, profile)[typeId]);
}

std::map<long, GTable<GpetProfileItem*>> FindProfileItemsOfTypes(long category, const std::set<long>& typeIds,
                                                                 GmProfile* profile) {
    std::map<long, GTable<GpetProfileItem*>> found;
    // Creates an empty table for each wanted type. The loop below uses these entries as its
    // filter, and callers can rely on finding them.
    for (long typeId : typeIds) found[typeId];
    if (!profile || typeIds.empty()) return found;
    GAArray array = profile->GetProblemsInCategory(category, false);
    if (!array.IsValid() || !array.IsArray()) return found;
    GpetProfileItemManager* manager = GetProfileItemManager();
    for (size_t i = 0; i < array.GetSize(); ++i) {
        GADict dict;
        long type = -1;
        if (!ElementType(array, i, dict, type)) continue;
        auto wanted = found.find(type);
        if (wanted == found.end()) continue;
        // Adds null when the dictionary cannot be loaded. Positions in the table thus match the
        // stored order, and position n belongs to the array index that FindItemIndex gives for the
        // same n.
        wanted->second.Add(manager->CreateFromDict(GOVisitorSettings(GOPDFDict(dict))));
    }
    return found;
}

// Finds the array position of the n-th item of a type, with n counted from 0. Items that cannot be
// loaded count too, because only the type key is read.
long FindItemIndex(long category, long typeId, long n, GmProfile* profile) {
    if (!profile || n < 0) return -1;
    GAArray array = profile->GetProblemsInCategory(category, false);
    if (!array.IsValid() || !array.IsArray()) return -1;
    long seen = 0;
    for (size_t i = 0; i < array.GetSize(); ++i) {
        GADict dict;
        long type = -1;
        // The counter moves only on a matching type, as the tests before it stop the expression.
        // With stored types 7, 9, 7, type 7 and n = 1, index 0 raises the count to 1 and index 2
        // is the answer.
        if (ElementType(array, i, dict, type) && type == typeId && seen++ == n) return static_cast<long>(i);
    }
    return -1;
}

void AddDefaultProfileItems(GmProfile* profile) {
    if (!profile) return;
    // Both categories are turned on even if their item class is missing, so a category can be on
    // without a default item.
    profile->SetCategoryState(kGpetCategoryGeneral, true);
    profile->SetCategoryState(kGpetCategoryColourManagement, true);
    GpetProfileItemManager* manager = GetProfileItemManager();
    const std::pair<long, long> defaults[] = {{kGpetCategoryColourManagement, kGpetItemColourManagement},
                                              {kGpetCategoryGeneral, kGpetItemGeneral}};
    for (const auto& entry : defaults) {
        std::unique_ptr<GpetProfileItem> item(manager->CreateItem(entry.second));
        if (!item) continue;  // the item class is not part of this build
        GOVisitorSettings settings{GOPDFDict(profile->GetDoc())};
        item->Save(settings);
        profile->PutProblemsInCategory(entry.first, 0, settings.GetDict());
    }
}

// Looks at the major version alone: 4.1 counts as item-based here, although the support test
// refuses it.
bool IsItemBasedProfile(GmProfile* profile) {
    const long major = MajorVersion(profile);
    return major == 3 || major == 4;
}

bool ConvertToCurrentFormat(GmProfile* profile) {
    GString reason;
    return ConvertToCurrentFormat(profile, reason);
}

// Leaves a reason for each false answer and an empty one on success. A profile already at major 3
// or 4 is accepted unchanged, whatever its minor version.
bool ConvertToCurrentFormat(GmProfile* profile, GString& reason) {
    reason = GString();
    if (!profile) {
        reason = GString("No profile was given");
        return false;
    }
    long minor = 0;
    const long major = MajorVersion(profile, &minor);
    if (major == 3 || major == 4) return true;
    const GString version = GString(major) + GString(".") + GString(minor);
    // Catches version 0 as well as majors above 4, such as 5.0.
    if (major != 1 && major != 2) {
        reason = GString("Profiles of version %1 cannot be converted to the current format").SubstituteParams(version);
        return false;
    }
    if (!GpetHasLegacySupport()) {
        reason = GString("Profiles of major versions 1 and 2 are not supported by this build");
        return false;
    }
    if (!GpetIsLegacyVersionSupported(*profile)) {
        reason = GString("The profile's version %1 is newer than this build can read").SubstituteParams(version);
        return false;
    }
    // The conversion works on a copy: a profile that cannot be converted stays as it was.
    GmProfile copy;
    copy.CopyFrom(*profile);
    try {
        // Each version-1 conversion step must leave major version 1 behind.
        while (copy.GetMajorVersion() == 1) {
            GpetConvertVersion1Profile(copy);
            if (copy.GetMajorVersion() == 1) {
                reason = GString("The version-1 profile could not be converted to version 2");
                return false;
            }
        }
        // Skipped when the version-1 step has already gone past major version 2; the test after
        // the try block then judges the result.
        if (copy.GetMajorVersion() == 2) UpgradeVersion2Profile(copy);
    } catch (const GException& e) {
        reason = GString("The older profile could not be converted: ") + e.GetDescription();
        return false;
    } catch (const std::exception& e) {
        reason = GString("The older profile could not be converted: ") + GString(e.what());
        return false;
    }
    if (!IsItemBasedProfile(&copy)) {
        reason = GString("The older profile did not convert to the current format");
        return false;
    }
    // The one place where the caller's profile changes; each failure above returns before it.
    profile->CopyFrom(copy);
    return true;
}

// A list holding nothing but the id -1 counts as no restriction: {-1} answers false, {-1, 5}
// answers true. The profile must not be null.
bool HasStandardsRestrictions(GmProfile* profile) {
    GTable<long> ids;
    profile->GetCategoryRestrictions(kGpetCategoryStandards, ids);
    return !ids.IsEmpty() && !(ids.GetCount() == 1 && ids[0] == -1);
}

namespace {
// IsProfileSupported; with variables, the reading also collects the profile's bindings as
// CollectProfileVariables does (categories that are on only), reading every item once for
// both, also past the first item that makes the profile unsupported.
bool ReadProfileSupport(GmProfile* profile, bool allCategories, bool rejectStandardsRestrictions,
                        GTable<GOVariableAttribute>* variables, GpetReadItems* items = nullptr) {
    if (!profile) return false;
    long minor = 0;
    const long major = MajorVersion(profile, &minor);
    if (major < 3) return true;  // older majors are judged by their own builders
    // Newer versions are not supported: without bindings to collect that is the answer.
    bool supported = !(major > 4 || (major == 4 && minor > kHighestMinorOfVersion4));
    // From here on, supported can only turn from true to false. Without variables the first
    // obstacle ends the reading; with them the loop goes on, so that the bindings are complete.
    if (!supported && !variables) return false;
    // Version 4.0 gets the same per-item test as version 3: an item this build cannot run
    // makes the profile unsupported instead of silently leaving its check out.
    // A category is on only under a key of its own: the keys the profile holds are read once.
    const std::vector<long> keys = profile->GetKeys();
    // Starts as all stored categories and loses each one the loop knows. Whatever is left belongs
    // to no known category and makes the profile unsupported at the end. For a version already
    // refused it can stay empty, as the answer is false anyway.
    std::set<long> remaining = supported ? StoredCategories(profile, keys) : std::set<long>();
    GpetProfileItemManager* manager = GetProfileItemManager();
    for (long category = kGpetFirstCategory; category <= kGpetLastCategory; ++category) {
        // Comes before the test for categories that are off, so a known category that is off is
        // not taken for an unknown one.
        remaining.erase(category);
        // The binary search relies on the keys being sorted.
        const bool on = std::binary_search(keys.begin(), keys.end(), category) && profile->IsCategoryOn(category);
        if (items) items->SetCategoryOn(category, on);
        if (!allCategories && !on) continue;
        const bool collect = variables && on;
        // Only a profile the compiler reads (majors 3 and 4) keeps its items for it.
        const bool keep = items && collect && major <= 4;
        // Marked before the array is looked at, so a category that turns out to have no items also
        // counts as read.
        if (keep) items->MarkCategoryRead(category);
        GAArray array = profile->GetProblemsInCategory(category, false);
        if (!array.IsValid() || !array.IsArray()) {
            // A category whose item array is stored as something else cannot be read.
            if (supported) {
                // Tells a category without an item entry, which is fine, from one whose entry is
                // not an array.
                GAObject stored = profile->Get(category);
                if (stored.IsDict() && !GADict(stored).Get(kItemsKey).IsNull()) supported = false;
            }
            if (!supported && !variables) return false;
            continue;
        }
        for (size_t i = 0; i < array.GetSize(); ++i) {
            GADict dict;
            if (!array.GetDict(i, dict)) {
                if (!variables) return false;
                supported = false;
                continue;
            }
            // Once the profile is known to be unsupported, loading an item pays off only if its
            // variables are collected.
            if (!supported && !collect) continue;
            GOPDFDict itemDict(dict);
            std::unique_ptr<GpetProfileItem> item(manager->CreateFromDict(GOVisitorSettings(itemDict)));
            if (supported) {
                // The tests go in order. The item must load, and its dictionary must not ask for a
                // higher version than the class has: 3 against 2 fails. A standards item must also
                // be able to read its fixes. Last, the item must lie in the category its type
                // belongs to.
                if (!item || item->GetLatestReadableVersion(itemDict) > item->GetVersion())
                    supported = false;
                else if (auto* standards = dynamic_cast<GpetPDFStandardsProblemItem*>(item.get());
                         standards && !standards->AreLoadedFixesReadable(itemDict))
                    supported = false;
                else if (manager->GetCategory(item->GetID()) != category)
                    supported = false;
                if (!supported && !variables) return false;
            }
            // Runs also for an item that has just failed the support test, as long as it could be
            // loaded.
            if (collect && item) CollectProfileItemVariables(profile, category, *item, *variables);
            long type = -1;
            // Ownership passes to the collection. A failed load is kept as null and an element
            // without a type key is left out, just as in FindProfileItemsOfTypes.
            if (keep && dict.GetInteger(kGpetKeyTypeID, type)) items->Add(category, type, item.release());
        }
    }
    if (variables) CollectProfileListVariables(profile, *variables);
    if (!supported) return false;
    if (rejectStandardsRestrictions && HasStandardsRestrictions(profile)) return false;
    return remaining.empty();
}
}  // namespace

bool IsProfileSupported(GmProfile* profile, bool allCategories, bool rejectStandardsRestrictions) {
    return ReadProfileSupport(profile, allCategories, rejectStandardsRestrictions, nullptr);
}

// Looks at categories that are on and refuses restrictions on the standards category. The
// variables, and the items if asked for, are filled even when the answer is false.
bool IsProfileSupportedCollectingVariables(GmProfile* profile, GTable<GOVariableAttribute>& variables,
                                           GpetReadItems* items) {
    return ReadProfileSupport(profile, false, true, &variables, items);
}

// Answers 0 for a profile that fails, 2 for one that passes and 1 for one that uses variables,
// which is not built here.
long CheckProfileSyntax(GmProfile* profile, bool checkSyntax) {
    const long major = MajorVersion(profile);
    if (major <= 0 || major > 4) return 0;
    if (major < 3) return GpetCheckLegacyProfileSyntax(profile, checkSyntax) ? 2 : 0;
    if (ProfileUsesVariables(profile)) return 1;
    // Declared before the table, so it is destroyed after it and the table never outlives its
    // context.
    GpetScopedVariableContext context(false);
    GOVTable table;
    if (BuildVisitorTable(table, profile, context.Get(), nullptr) != 0) return 0;
    // Without the syntax check, 2 means just that the visitor table could be built.
    if (!checkSyntax) return 2;
    GString message;
    long index = -1;
    return table.CheckSyntax(message, index, true) == 0 ? 2 : 0;
}

// Answers 2 as soon as one active list or fix would change the document, 1 when the profile uses
// variables and 0 otherwise.
long ProfileModifiesDocument(GmProfile* profile) {
    const long major = MajorVersion(profile);
    if (major <= 0 || major > 4) return 0;
    if (major < 3) {
        GOVTable table;
        if (GpetBuildLegacyVisitorTable(table, profile) != 0) return 0;
        GmtActionListSummary summary;
        SummarizeVisitors(table.GetVisitors(), summary);
        return SummaryChangesDocument(summary) ? 2 : 0;
    }
    // Tested before the variables: with fixing off the answer is 0 whatever their values.
    if (!GpetProfileItem::IsFixingEnabled(profile)) return 0;
    if (ProfileUsesVariables(profile)) return 1;

    // A category without restriction ids lets everything run. Otherwise the id must be in the list
    // and enabled: with ids {3, 5}, an entry with id 7 is left out, and one with id 5 runs if 5 is
    // enabled.
    auto restrictionEnabled = [profile](long category, long id) {
        GTable<long> ids;
        profile->GetCategoryRestrictions(category, ids);
        if (ids.IsEmpty()) return true;
        return ids.Find(id) >= 0 && profile->IsCategoryRestrictionEnabled(category, id);
    };
    if (profile->IsCategoryOn(kGpetCategoryEmbeddedLists)) {
        // Looks at section 0, the changes; the check lists of section 1 do not count here.
        const long count = profile->GetNumberOfActionLists(0);
        for (long k = 0; k < count; ++k) {
            if (!profile->GetActionListEnabled(0, k)) continue;
            // Restrictions are considered from major version 4 on; in a version-3 profile every
            // enabled list counts.
            if (major >= 4 && !restrictionEnabled(kGpetCategoryEmbeddedLists, profile->GetActionListRestriction(0, k)))
                continue;
            GmActionList* list = profile->GetActionList(0, k);
            if (!list || !profile->IsActionListUsable(0, k)) continue;
            GmtActionListSummary summary;
            SummarizeActionList(*list, summary);
            if (SummaryChangesDocument(summary)) return 2;
        }
    }
    for (const auto& pair : GpetGetExecutionOrder()) {
        if (!profile->IsCategoryOn(pair.first)) continue;
        // The owner is local to the loop, so the items are deleted after each pair and also on the
        // early return.
        GpetOwnedItems items(FindProfileItems(pair.first, pair.second, profile));
        for (GpetProfileItem* item : items.items) {
            if (!item) continue;
            if (major >= 4 && !restrictionEnabled(pair.first, item->GetRestrictionID())) continue;
            GpetVisitorList list;
            // Both kinds of fix visitor go into one list, so a single summary covers them.
            item->CreateFixVisitors(profile, true, list);
            item->CreateFinalFixVisitors(profile, true, list);
            GmtActionListSummary summary;
            SummarizeVisitors(list.visitors, summary);
            if (SummaryChangesDocument(summary)) return 2;
        }
    }
    return 0;
}

// Binary streams are allowed unless the profile clearly forbids them: the document category must
// be on and hold exactly one readable encoding item whose ASCII parameter is 1. A missing
// parameter reads as 0 and allows them.
bool ProfileAllowsBinaryStreams(GmProfile* profile) {
    const long major = MajorVersion(profile);
    if (major <= 0) return true;
    if (major < 3) return GpetLegacyProfileAllowsBinaryStreams(profile);
    if (major > 4 || !profile->IsCategoryOn(kGpetCategoryDocument)) return true;
    GpetOwnedItems items(FindProfileItems(kGpetCategoryDocument, kGpetItemDocumentEncoding, profile));
    // With no encoding item, several of them or one that cannot be loaded, there is no clear
    // setting to follow.
    if (items.items.GetCount() != 1 || !items.items[0]) return true;
    return items.items[0]->GetLongParameter(kGpetParamASCIIRequired, 0) != 1;
}

// Maps settings 0 to 4 to modes 1, 2, 4, 5, 3. Other settings leave mode untouched, so the caller
// must give it a value beforehand.
void ConvertRegionRelation(long setting, long& mode) {
    static const long kModes[] = {1, 2, 4, 5, 3};
    if (setting >= 0 && setting <= 4) mode = kModes[setting];
}

// The inverse of ConvertRegionRelation: setting 2 becomes mode 4, and mode 4 gives 2 again. Entry
// 0 of the table only fills the gap, since modes start at 1. Modes outside 1 to 5 leave setting
// unchanged.
void ConvertRegionRelationBack(long mode, long& setting) {
    static const long kSettings[] = {-1, 0, 1, 4, 2, 3};
    if (mode >= 1 && mode <= 5) setting = kSettings[mode];
}

ProfileStatusEntry::ProfileStatusEntry(const GString& pathText, bool first, bool second)
    : path(pathText), firstFlag(first), secondFlag(second) {}
