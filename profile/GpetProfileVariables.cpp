/*
 * Finds the settings that a profile binds to variables and, for a profile about to be run, puts
 * the variables' values in their place. Collecting walks the items of the categories that are on,
 * then the action lists, and appends bindings to one table. Applying starts with that same
 * collection to learn which names the context must resolve, then walks the items and lists again
 * and writes the values into the profile. Both passes use the same tests of major version,
 * category and restriction, so a change to one usually needs the same change in the other.
 */
#include "GpetProfileVariables.h"

#include <memory>

#include "GAArray.h"
#include "GAStream.h"
#include "GOVariableAttributes.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GmActionList.h"
#include "GmProfile.h"
#include "GpetActionLists.h"
#include "GpetEmbeddedActionListsTool.h"
#include "GpetVariableBinding.h"
#include "GFileSystemBase.h"
#include "GmActionListFile.h"
#include "GmStoreFile.h"
#include "GpetItemIdentities.h"
#include "GpetPDFStandardsItems.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"

namespace {

// A restriction's data under "Variables" is a dictionary of bindings, and its "Enabled" entry
// names the variable that decides whether the restriction is on.
const char* const kProfileVariablesKey = "Variables";
const char* const kProfileEnabledAttribute = "Enabled";

long Major(GmProfile* profile) {
    long major = 0, minor = 0;
    profile->GetVersion(major, minor);
    return major;
}

// Calls f(category, index, array, item) for every item of the categories that are on
// (dictionaries that give no item are skipped).
template <class F>
void ForEachItem(GmProfile& profile, F&& f) {
    // The item exists only during the call of f, so a change made to it is lost unless f saves it
    // and writes the result back to the array. The index is the position in the array, counting
    // skipped dictionaries too: if entry 0 gives no item, the first call gets 1. That makes it
    // valid for array.Set.
    GpetProfileItemManager* manager = GetProfileItemManager();
    for (long category = kGpetFirstCategory; category <= kGpetLastCategory; ++category) {
        if (!profile.IsCategoryOn(category)) continue;
        GAArray array = profile.GetProblemsInCategory(category, false);
        if (!array.IsValid() || !array.IsArray()) continue;
        for (size_t j = 0; j < array.GetSize(); ++j) {
            GADict dict;
            if (!array.GetDict(j, dict)) continue;
            std::unique_ptr<GpetProfileItem> item(manager->CreateFromDict(GOVisitorSettings(GOPDFDict(dict))));
            if (item) f(category, j, array, *item);
        }
    }
}

void AppendBindings(const GOVariableAttributesDict* bindings, GTable<GOVariableAttribute>& out) {
    if (!bindings) return;
    GSet<GName> names;
    bindings->GetAllAttributeNames(names);
    for (const GName& name : names)
        if (const GOVariableAttribute* binding = bindings->GetAttribute(name)) out.Add(*binding);
}

// The variable bound to "Enabled" in an object-form attribute set, or an empty binding.
GOVariableAttribute EnabledVariable(const GAObject& object) {
    // Data that is not a dictionary, null included, means no binding. ApplyRestrictionVariable
    // relies on this when it clears a binding by storing null.
    if (!object.IsDict()) return GOVariableAttribute();
    GOVariableAttributesDict bindings = GOVariableAttributesDict::FromGAObject(object);
    const GOVariableAttribute* binding = bindings.GetAttribute(GName(kProfileEnabledAttribute));
    return binding ? *binding : GOVariableAttribute();
}

}  // namespace

bool HasCategoryRestriction(GmProfile* profile, long category, long id) {
    // Below major version 4 no restriction counts as present, whatever the id.
    // IsRestrictionEnabledOrAbsent then answers true and GetRestrictionVariable an empty binding,
    // so callers may use both on a version 3 profile.
    if (Major(profile) < 4) return false;
    GTable<long> ids;
    profile->GetCategoryRestrictions(category, ids);
    return ids.Find(id) >= 0;
}

bool IsRestrictionEnabledOrAbsent(GmProfile* profile, long category, long id) {
    return HasCategoryRestriction(profile, category, id) ? profile->IsCategoryRestrictionEnabled(category, id) : true;
}

GOVariableAttribute GetRestrictionVariable(GmProfile* profile, long category, long id) {
    if (!HasCategoryRestriction(profile, category, id)) return GOVariableAttribute();
    return EnabledVariable(profile->GetCategoryRestrictionData(category, id, kProfileVariablesKey));
}

// For each list, the bindings of its actions come first, then its enabled variable, then its
// restriction's. Nothing is merged: two lists under one bound restriction add that binding twice.
void CollectEmbeddedListVariables(GmProfile* profile, long section, GTable<GOVariableAttribute>& out) {
    GpetEmbeddedActionListsTool tool(GetSectionKind(section), profile);
    const bool version4 = Major(profile) >= 4;
    const long count = profile->GetNumberOfActionLists(section);
    for (long i = 0; i < count; ++i) {
        const bool enabled = profile->GetActionListEnabled(section, i);
        const GOVariableAttribute enabledVariable(tool.GetEnabledVariable(i));
        const long restriction = profile->GetActionListRestriction(section, i);
        const bool restrictionEnabled =
            !version4 || IsRestrictionEnabledOrAbsent(profile, kGpetCategoryEmbeddedLists, restriction);
        const GOVariableAttribute restrictionVariable =
            version4 ? GetRestrictionVariable(profile, kGpetCategoryEmbeddedLists, restriction) : GOVariableAttribute();
        // A list is skipped if it is off, or its restriction is off, with no variable that could
        // turn it on. A disabled list with an enabled variable stays in, because the value may
        // enable it later; a disabled list without one adds nothing, even when its actions have
        // bindings.
        if (!(enabled || !enabledVariable.IsEmpty()) || !(restrictionEnabled || !restrictionVariable.IsEmpty()))
            continue;
        GmActionList* list = profile->GetActionList(section, i);
        // A list that is missing or not usable adds no action bindings, but its enabled and
        // restriction variables are still collected below.
        if (list && profile->IsActionListUsable(section, i)) CollectActionListVariables(*list, out);
        if (!enabledVariable.IsEmpty()) out.Add(enabledVariable);
        if (!restrictionVariable.IsEmpty()) out.Add(restrictionVariable);
    }
}

// Lists of section 2 are taken whenever they are usable; no enabled state, restriction or category
// is consulted for them.
void CollectRestrictingListVariables(GmProfile* profile, GTable<GOVariableAttribute>& out) {
    const long restricting = profile->GetNumberOfActionLists(2);
    for (long i = 0; i < restricting; ++i) {
        GmActionList* list = profile->GetActionList(2, i);
        if (list && profile->IsActionListUsable(2, i)) CollectActionListVariables(*list, out);
    }
}

long GetSectionKind(long section) {
    return section == 0 ? 0 : section == 2 ? 2 : 1;
}

// A standards item carries fix items with bindings of their own, which the item's own attributes
// do not list, so they are gathered separately.
void CollectItemVariables(const GpetProfileItem& item, GTable<GOVariableAttribute>& out) {
    AppendBindings(item.GetVariableAttributes(), out);
    if (auto* standards = dynamic_cast<const GpetPDFStandardsProblemItem*>(&item))
        for (const GpetPDFStandardsFixesItem* fix : standards->GetFixes())
            AppendBindings(fix->GetVariableAttributes(), out);
}

void CollectProfileItemVariables(GmProfile* profile, long category, const GpetProfileItem& item,
                                 GTable<GOVariableAttribute>& out) {
    GOVariableAttribute restrictionVariable;
    if (Major(profile) >= 4) {
        const long restriction = item.GetRestrictionID();
        restrictionVariable = GetRestrictionVariable(profile, category, restriction);
        // An item whose restriction is off and has no variable cannot come into use through a
        // value, so its bindings are not asked for. A restriction that is off but bound keeps the
        // item in.
        if (!IsRestrictionEnabledOrAbsent(profile, category, restriction) && restrictionVariable.IsEmpty()) return;
    }
    CollectItemVariables(item, out);
    if (!restrictionVariable.IsEmpty()) out.Add(restrictionVariable);
}

void CollectProfileListVariables(GmProfile* profile, GTable<GOVariableAttribute>& out) {
    if (profile->IsCategoryOn(kGpetCategoryEmbeddedLists)) {
        CollectEmbeddedListVariables(profile, 0, out);
        CollectEmbeddedListVariables(profile, 1, out);
    }
    CollectRestrictingListVariables(profile, out);
}

void CollectProfileVariables(GmProfile* profile, GTable<GOVariableAttribute>& out) {
    // A null profile or one below major version 3 leaves the table as it was; entries already in
    // it are kept in all cases.
    if (!profile || Major(profile) < 3) return;
    ForEachItem(*profile, [&](long category, size_t, GAArray&, GpetProfileItem& item) {
        CollectProfileItemVariables(profile, category, item, out);
    });
    CollectProfileListVariables(profile, out);
}

GTable<GOVariableAttribute>* GetProfileVariables(GmProfile* profile) {
    // The result is never null: a profile without bindings gives an empty table, which the caller
    // must delete as well.
    auto* found = new GTable<GOVariableAttribute>;
    CollectProfileVariables(profile, *found);
    return found;
}

bool ProfileUsesVariables(GmProfile* profile) {
    GTable<GOVariableAttribute> found;
    CollectProfileVariables(profile, found);
    return !found.IsEmpty();
}

// Works on the item in memory only; the caller saves it. On 2 it stops at once, so some parameters
// may already be replaced, and the item should then be dropped rather than saved.
long ApplyItemVariables(GpetVariableContext* context, GpetProfileItem& item) {
    long answer = 0;
    if (GOVariableAttributesDict* bindings = item.GetVariableAttributes()) {
        GSet<GName> names;
        bindings->GetAllAttributeNames(names);
        for (const GName& name : names) {
            const GOVariableAttribute* binding = bindings->GetAttribute(name);
            if (!binding) continue;
            bool isNumber = false;
            // An item's binding is named by the parameter key in decimal digits: "12" binds
            // parameter 12. A name that is not a number, or a key without a current value, gives
            // 2.
            const long key = GString(name.GetString()).GetInt32(&isNumber);
            const GValue* current = isNumber ? item.GetParameter(key) : nullptr;
            if (!context || !current) return 2;
            // The type of the present value is requested, so that the parameter keeps its type
            // when the variable's value replaces it.
            std::unique_ptr<GValue> value = GetVariableValue(*context, binding->GetVariableName(), current->GetType());
            if (!value) return 2;
            item.SetParameter(key, *value);
            bindings->SetAttribute(name, nullptr);
            answer = 1;
        }
    }
    // Fix items go through the same function. A 2 from any of them decides the answer, while a 1
    // is kept even if later fixes have nothing bound.
    if (auto* standards = dynamic_cast<GpetPDFStandardsProblemItem*>(&item)) {
        for (GpetPDFStandardsFixesItem* fix : standards->GetFixes()) {
            const long fixAnswer = ApplyItemVariables(context, *fix);
            if (fixAnswer == 2) return 2;
            if (fixAnswer == 1) answer = 1;
        }
    }
    return answer;
}

long ApplyRestrictionVariable(GpetVariableContext* context, GmProfile* profile, long category, long id) {
    const GOVariableAttribute variable = GetRestrictionVariable(profile, category, id);
    if (variable.IsEmpty()) return 0;
    if (!context) return 2;
    std::unique_ptr<GValue> value = GetVariableValue(*context, variable.GetVariableName(), GValue::kBool);
    if (!value) return 2;
    // Only a boolean false turns the restriction off; a value of another type counts as on.
    const bool enabled = value->GetType() == GValue::kBool ? value->GetBool() : true;
    profile->SetCategoryRestrictionEnabled(category, id, enabled);
    // Clearing the binding makes the next call for this restriction return 0, so several items
    // sharing it have the value applied once, and the state just set is what later checks see.
    profile->SetCategoryRestrictionData(category, id, GName(kProfileVariablesKey), GAObject::Null());
    return 1;
}

long ApplyActionListVariable(GpetVariableContext* context, GmProfile* profile, long section, long index) {
    // Section 2 has no enabled variables to apply, which matches the collecting side, where none
    // are read for it.
    if (section == 2) return 0;
    GpetEmbeddedActionListsTool tool(GetSectionKind(section), profile);
    const GString variable = tool.GetEnabledVariable(index);
    if (variable.IsEmpty()) return 0;
    if (!context) return 2;
    std::unique_ptr<GValue> value = GetVariableValue(*context, variable, GValue::kBool);
    if (!value) return 2;
    const bool enabled = value->GetType() == GValue::kBool ? value->GetBool() : true;
    profile->EnableActionList(section, index, enabled);
    tool.SetEnabledVariable(index, GString());
    return 1;
}

// The stored list is touched only after its copy was resolved and saved. Any result other than
// kGpetResolveApplied returns early and leaves the original in the profile.
long ReplaceActionListWithoutVariables(GpetVariableContext* context, GmProfile* profile, long section, long index,
                                       long restriction, GmActionList& list, const GPathName& file) {
    GmActionListFile written(file, true);
    GmActionList* copy = written.GetActionList();
    if (!copy) return kGpetResolveFailed;
    copy->CopyFrom(list);
    copy->SetName(profile->GetActionListName(section, index));
    const long resolved = ResolveActionListVariables(context, *copy);
    if (resolved != kGpetResolveApplied) return resolved;
    if (!written.Save()) return kGpetResolveFailed;
    // The profile takes a copy of the file's content at once: the file is reused for the
    // next list. The new list replaced an enabled one and is enabled as well.
    profile->InsertActionList(section, index, restriction, file);
    // Inserting at index pushed the old list one place up, so that is the one to delete. With
    // three lists and index 1, the insertion makes four, the old list sits at 2, and deleting it
    // gives three again. Callers depend on the unchanged count and positions while they loop. The
    // list reference must not be used after this.
    profile->DeleteActionList(section, index + 1);
    return resolved;
}

namespace {

// A unique temporary file for rewritten lists, removed at the end of the scope.
struct RewriteFile {
    GPathName path = GmStoreFile::CreateTempFile("tmpActionListWoVars_XXXXXXX.tmp");
    ~RewriteFile() { GFileSystemBase::TryToRemoveFile(path); }
};

}  // namespace

bool ResolveEmbeddedActionLists(GpetVariableContext* context, GmProfile* profile, long section) {
    const long count = profile->GetNumberOfActionLists(section);
    // Leaving here avoids creating a temporary file for a section without lists.
    if (count == 0) return true;
    RewriteFile file;
    const bool version4 = Major(profile) >= 4;
    bool ok = true;
    for (long i = 0; i < count; ++i) {
        const long restriction = profile->GetActionListRestriction(section, i);
        // The order matters: the restriction's value is written first because the next check reads
        // it, and the list's own variable comes before GetActionListEnabled, which must see the
        // final state. Below major version 4 this call finds no restriction and does nothing.
        ApplyRestrictionVariable(context, profile, kGpetCategoryEmbeddedLists, restriction);
        if (!version4 || IsRestrictionEnabledOrAbsent(profile, kGpetCategoryEmbeddedLists, restriction))
            ApplyActionListVariable(context, profile, section, i);
        if (!profile->GetActionListEnabled(section, i)) continue;
        GmActionList* list = profile->GetActionList(section, i);
        if (!list || !profile->IsActionListUsable(section, i)) continue;
        // Only kGpetResolveFailed counts against the section; a list that needed no replacement is
        // fine. The loop goes on after a failure, so the other lists are still rewritten.
        if (ReplaceActionListWithoutVariables(context, profile, section, i, restriction, *list, file.path) ==
            kGpetResolveFailed)
            ok = false;
    }
    return ok;
}

// Unlike the embedded lists, these have no enabled state or restriction to settle first, so each
// usable list goes straight to the rewriting.
bool ResolveRestrictingActionLists(GpetVariableContext* context, GmProfile* profile) {
    const long count = profile->GetNumberOfActionLists(2);
    if (count == 0) return true;
    RewriteFile file;
    bool ok = true;
    for (long i = 0; i < count; ++i) {
        GmActionList* list = profile->GetActionList(2, i);
        if (!list || !profile->IsActionListUsable(2, i)) continue;
        if (ReplaceActionListWithoutVariables(context, profile, 2, i, -1, *list, file.path) == kGpetResolveFailed)
            ok = false;
    }
    return ok;
}

// A profile below major version 3 or without bindings succeeds even with a null context. Once
// values are being written, a failure does not stop the work or undo it, so after false the
// profile may be partly changed.
bool ApplyProfileVariables(GpetVariableContext* context, GmProfile& profile) {
    if (Major(&profile) < 3) return true;
    std::unique_ptr<GTable<GOVariableAttribute>> variables(GetProfileVariables(&profile));
    if (variables->IsEmpty()) return true;
    if (!context) return false;
    // The names must be in the context before it resolves, and resolving must succeed before any
    // value is written; a failure up to here leaves the profile unchanged.
    VariableContextAddNames(*context, *variables);
    if (!VariableContextResolve(*context)) return false;

    const bool version4 = Major(&profile) >= 4;
    bool ok = true;
    ForEachItem(profile, [&](long category, size_t j, GAArray& array, GpetProfileItem& item) {
        if (version4) {
            const long restriction = item.GetRestrictionID();
            // The restriction is settled before the item because its value may switch it off. The
            // item is then left with its bindings and does not affect the result.
            ApplyRestrictionVariable(context, &profile, category, restriction);
            if (!IsRestrictionEnabledOrAbsent(&profile, category, restriction)) return;
        }
        const long applied = ApplyItemVariables(context, item);
        if (applied == 2) {
            ok = false;
        } else if (applied == 1) {
            // The changed item is saved into a new dictionary made from the profile's document,
            // which takes the old one's place at the same index, so the walk over the array is not
            // disturbed. Items with nothing bound keep their dictionary, and failed ones are not
            // written.
            GOVisitorSettings settings{GOPDFDict(profile.GetDoc())};
            item.Save(settings);
            array.Set(j, settings.GetDict());
        }
    });
    // A list whose values cannot be bound fails the preparation like an item does: the list
    // must not run with the stored settings in place of the values.
    if (profile.IsCategoryOn(kGpetCategoryEmbeddedLists)) {
        // Each section is resolved in its own statement, so a failure in section 0 does not keep
        // section 1 from being processed.
        if (!ResolveEmbeddedActionLists(context, &profile, 0)) ok = false;
        if (!ResolveEmbeddedActionLists(context, &profile, 1)) ok = false;
    }
    // This stands outside the category check because the restricting lists are also collected when
    // the embedded lists' category is off.
    if (!ResolveRestrictingActionLists(context, &profile)) ok = false;
    return ok;
}
