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
#include "GpetItemIdentities.h"
#include "GpetPDFStandardsItems.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"

namespace {

const char* const kVariablesKey = "Variables";
const char* const kEnabledAttribute = "Enabled";

long Major(GmProfile* profile)
{
    long major = 0, minor = 0;
    profile->GetVersion(major, minor);
    return major;
}

void AppendBindings(const GOVariableAttributesDict* bindings, GTable<GOVariableAttribute>& out)
{
    if (!bindings) return;
    GSet<GName> names;
    bindings->GetAllAttributeNames(names);
    for (const GName& name : names)
        if (const GOVariableAttribute* binding = bindings->GetAttribute(name)) out.Add(*binding);
}

// The variable bound to "Enabled" in an object-form attribute set, or an empty binding.
GOVariableAttribute EnabledVariable(const GAObject& object)
{
    if (!object.IsDict()) return GOVariableAttribute();
    GOVariableAttributesDict bindings = GOVariableAttributesDict::FromGAObject(object);
    const GOVariableAttribute* binding = bindings.GetAttribute(GName(kEnabledAttribute));
    return binding ? *binding : GOVariableAttribute();
}

// The object-form bindings kept with an embedded list (the null object when none).
GAObject ListVariables(GmProfile* profile, long section, long index)
{
    GAStream stream = profile->GetActionListStream(section, index);
    if (!stream.IsValid() || !stream.IsStream()) return GAObject::Null();
    return stream.GetDict().Get(kVariablesKey);
}

bool HasCategoryRestriction(GmProfile* profile, long category, long id)
{
    if (Major(profile) < 4) return false;
    GTable<long> ids;
    profile->GetCategoryRestrictions(category, ids);
    return ids.Find(id) >= 0;
}

bool IsRestrictionEnabledOrAbsent(GmProfile* profile, long category, long id)
{
    return HasCategoryRestriction(profile, category, id) ? profile->IsCategoryRestrictionEnabled(category, id) : true;
}

GOVariableAttribute GetRestrictionVariable(GmProfile* profile, long category, long id)
{
    if (!HasCategoryRestriction(profile, category, id)) return GOVariableAttribute();
    return EnabledVariable(profile->GetCategoryRestrictionData(category, id, kVariablesKey));
}

void CollectActionListVariables(const GmActionList& list, GTable<GOVariableAttribute>& out)
{
    GTable<GOVisitorBase*> visitors;
    InstantiateActions(list, visitors);
    for (GOVisitorBase* visitor : visitors) {
        AppendBindings(visitor->GetVariableAttributes(), out);
        delete visitor;
    }
}

void CollectEmbeddedListVariables(GmProfile* profile, long section, GTable<GOVariableAttribute>& out)
{
    const bool version4 = Major(profile) >= 4;
    const long count = profile->GetNumberOfActionLists(section);
    for (long i = 0; i < count; ++i) {
        const bool enabled = profile->GetActionListEnabled(section, i);
        const GOVariableAttribute enabledVariable = EnabledVariable(ListVariables(profile, section, i));
        const long restriction = profile->GetActionListRestriction(section, i);
        const bool restrictionEnabled = !version4 || IsRestrictionEnabledOrAbsent(profile, kGpetCategoryEmbeddedLists, restriction);
        const GOVariableAttribute restrictionVariable =
            version4 ? GetRestrictionVariable(profile, kGpetCategoryEmbeddedLists, restriction) : GOVariableAttribute();
        if (!(enabled || !enabledVariable.IsEmpty()) || !(restrictionEnabled || !restrictionVariable.IsEmpty())) continue;
        GmActionList* list = profile->GetActionList(section, i);
        if (list && profile->IsActionListUsable(section, i)) CollectActionListVariables(*list, out);
        if (!enabledVariable.IsEmpty()) out.Add(enabledVariable);
        if (!restrictionVariable.IsEmpty()) out.Add(restrictionVariable);
    }
}

}  // namespace

void CollectItemVariables(const GpetProfileItem& item, GTable<GOVariableAttribute>& out)
{
    AppendBindings(item.GetVariableAttributes(), out);
    if (auto* standards = dynamic_cast<const GpetPDFStandardsProblemItem*>(&item))
        for (const GpetPDFStandardsFixesItem* fix : standards->GetFixes()) AppendBindings(fix->GetVariableAttributes(), out);
}

void CollectProfileVariables(GmProfile* profile, GTable<GOVariableAttribute>& out)
{
    if (!profile || Major(profile) < 3) return;
    const bool version4 = Major(profile) >= 4;
    GpetProfileItemManager* manager = GetProfileItemManager();
    for (long category = kGpetFirstCategory; category <= kGpetLastCategory; ++category) {
        if (!profile->IsCategoryOn(category)) continue;
        GAArray array = profile->GetProblemsInCategory(category, false);
        if (!array.IsValid() || !array.IsArray()) continue;
        for (size_t j = 0; j < array.GetSize(); ++j) {
            GADict dict;
            if (!array.GetDict(j, dict)) continue;
            std::unique_ptr<GpetProfileItem> item(manager->CreateFromDict(GOVisitorSettings(GOPDFDict(dict))));
            if (!item) continue;
            GOVariableAttribute restrictionVariable;
            if (version4) {
                const long restriction = item->GetRestrictionID();
                restrictionVariable = GetRestrictionVariable(profile, category, restriction);
                if (!IsRestrictionEnabledOrAbsent(profile, category, restriction) && restrictionVariable.IsEmpty())
                    continue;
            }
            CollectItemVariables(*item, out);
            if (!restrictionVariable.IsEmpty()) out.Add(restrictionVariable);
        }
    }
    if (profile->IsCategoryOn(kGpetCategoryEmbeddedLists)) {
        CollectEmbeddedListVariables(profile, 0, out);
        CollectEmbeddedListVariables(profile, 1, out);
    }
    const long restricting = profile->GetNumberOfActionLists(2);
    for (long i = 0; i < restricting; ++i) {
        GmActionList* list = profile->GetActionList(2, i);
        if (list && profile->IsActionListUsable(2, i)) CollectActionListVariables(*list, out);
    }
}

bool ProfileUsesVariables(GmProfile* profile)
{
    GTable<GOVariableAttribute> found;
    CollectProfileVariables(profile, found);
    return !found.IsEmpty();
}

bool ApplyProfileVariables(GpetVariableContext* context, GmProfile& profile)
{
    // Binding variable values is the variable binding's work: until it is part of this
    // build, a profile without bindings needs nothing and one with bindings cannot be
    // prepared.
    return !ProfileUsesVariables(&profile);
}
