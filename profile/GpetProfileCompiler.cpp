/*
 * Turns a profile into an ordered table of visitors that fix, check and report on a document.
 * Profiles of an older major version go to a separate builder; the others pass through the
 * compiler class. It first settles on a working profile with the variables applied, then prepares
 * the restriction selections, the category states and the item map, in that order, before any
 * visitor is made. The main pass gathers visitors in four lists, for fixes, checks, final fixes
 * and final checks, and appends them to the table in that sequence, followed by the informs. A
 * restriction that fails along the way is only remembered in a member flag, which decides the
 * result at the end.
 */
#include "GpetProfileCompiler.h"

#include <map>
#include <memory>
#include <set>

#include "GException.h"
#include "GOVInformFilterFormatCompr.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVariableAttributes.h"
#include "GOVisitorBase.h"
#include "GmActionList.h"
#include "GmProfile.h"
#include "GpetActionLists.h"
#include "GpetItemIdentities.h"
#include "GpetLegacyServices.h"
#include "GpetProfileItem.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "GpetProfileVariables.h"
#include "GpetReportOverrides.h"
#include "GpetRestriction.h"

namespace {

enum : long { kSectionChanges = 0, kSectionChecks = 1, kSectionRestricting = 2 };

// Null entries are allowed, since deleting a null pointer does nothing. Callers rely on this after
// moving single visitors out of a table and nulling their slots.
void DeleteVisitors(GTable<GOVisitorBase*>& visitors) {
    for (GOVisitorBase* visitor : visitors) delete visitor;
    visitors.Clear();
}

}  // namespace

// Major versions 1 and 2 take the legacy path, 3 and 4 the compiler; 0, negative numbers and 5
// upwards are refused. The output profile is optional and stays untouched when the version is
// refused, but it is filled even if the build itself reports an error.
long BuildVisitorTable(GOVTable& table, GmProfile* profile, GpetVariableContext* context, GmProfile* outProfile,
                       const GpetCompileFacts& facts) {
    if (!profile) return kGpetBuildBadVersion;
    long major = 0, minor = 0;
    profile->GetVersion(major, minor);
    if (major <= 0) return kGpetBuildBadVersion;
    if (major < 3) {
        const long result = GpetBuildLegacyVisitorTable(table, profile);
        if (outProfile) {
            outProfile->CopyFrom(*profile);
            outProfile->SetLastChangedDate(profile->GetLastChangedDate());
        }
        return result;
    }
    if (major > 4) return kGpetBuildBadVersion;
    GpetProfileCompiler compiler(profile, context, facts);
    const long result = compiler.Build(table);
    // The copy is taken while the compiler still exists, because the working profile may be a copy
    // that the compiler owns.
    if (outProfile) compiler.CopyCompiledProfile(*outProfile);
    return result;
}

GpetProfileCompiler::GpetProfileCompiler(GmProfile* profile, GpetVariableContext* context,
                                         const GpetCompileFacts& facts)
    : fProfile(profile), fVariableContext(context), fFacts(facts) {}

GpetProfileCompiler::~GpetProfileCompiler() {
    // Build has normally emptied the map already, and a second call then finds nothing to delete.
    // The restriction selections, in contrast, are kept until here.
    DeleteItemMap();
    for (auto& entry : fRestrictionSelections) DestroyRestrictionSelection(*entry.second);
}

// Can be called repeatedly: once a working profile is set, later calls return at once. After a
// failure the pointer stays null, so the next call tries again from the start.
bool GpetProfileCompiler::PrepareWorkingProfile() {
    if (fWorkingProfile) return true;
    // Without variables the copy would hold what the profile holds.
    if (fFacts.withoutVariables) {
        fWorkingProfile = fProfile;
        return true;
    }
    auto copy = std::make_unique<GmProfile>();
    try {
        copy->CopyFrom(*fProfile);
        if (!ApplyProfileVariables(fVariableContext, *copy)) return false;
    } catch (const GException&) {
        return false;
    }
    // The copy is adopted only after the variables have been applied, so a failure halfway never
    // leaves a partly changed working profile behind.
    fWorkingCopy = std::move(copy);
    fWorkingProfile = fWorkingCopy.get();
    return true;
}

bool GpetProfileCompiler::CopyCompiledProfile(GmProfile& out) {
    // The result is not tested here because the next line falls back to the source profile. The
    // return value tells the caller whether the working profile was the one copied.
    PrepareWorkingProfile();
    out.CopyFrom(fWorkingProfile ? *fWorkingProfile : *fProfile);
    // The date comes from the source profile, whichever of the two profiles was copied.
    out.SetLastChangedDate(fProfile->GetLastChangedDate());
    return fWorkingProfile != nullptr;
}

// Without an entry both output tables are left as they were, so callers pass in empty ones. The
// item map goes on owning the items: callers may read them but must not delete them, nor use them
// after DeleteItemMap.
void GpetProfileCompiler::GetItemMapEntry(long category, long typeId, GTable<GpetProfileItem*>& working,
                                          GTable<GpetProfileItem*>& source) const {
    auto it = fItemMap.find(ItemKey(category, typeId));
    if (it == fItemMap.end()) return;
    working = it->second.working;
    source = ReadsSourceItself() ? it->second.working : it->second.source;
}

long GpetProfileCompiler::Build(GOVTable& table) {
    if (!PrepareWorkingProfile()) return kGpetBuildWorkingCopyFailed;
    // The caller's answer describes the source profile, so it is used only when that profile is
    // compiled directly. After variables have been applied to a copy, the question is asked again
    // for the copy.
    const bool supported =
        ReadsSourceItself() && fFacts.supported ? *fFacts.supported : IsProfileSupported(fWorkingProfile, false, true);
    // A restriction that cannot be made ready fails the compilation only when a run uses it
    // (FindRestriction).
    BuildRestrictionSelections();
    DecideCategories();
    FillItemMap();
    const long main = CompileItems(table);
    const long informs = AddInforms(table);
    // The map must last until after AddInforms, which still makes its general checks from the
    // items in it.
    DeleteItemMap();
    // This is tested last because the restriction flag can be set by any of the item passes. The
    // table has been filled by then, so the return value and not the table's content tells whether
    // the build succeeded.
    if (!supported || fRestrictionFailed) return kGpetBuildUnsupported;
    return main != 0 ? main : informs;
}

namespace {
// The types the compilation runs, by category: the execution order's, the general item and
// colour management.
const std::map<long, std::set<long>>& CompiledTypes() {
    // Built on the first call and shared by later ones. The sets drop duplicates, so it does no
    // harm if the execution order already lists one of the two types added below.
    static const std::map<long, std::set<long>> types = [] {
        std::map<long, std::set<long>> byCategory;
        for (const auto& pair : GpetGetExecutionOrder()) byCategory[pair.first].insert(pair.second);
        byCategory[kGpetCategoryGeneral].insert(kGpetItemGeneral);
        byCategory[kGpetCategoryColourManagement].insert(kGpetItemColourManagement);
        return byCategory;
    }();
    return types;
}
}  // namespace

void GpetProfileCompiler::DecideCategories() {
    fCategoryOn.clear();
    // The caller's reading of the profile as it is saw the states already.
    const GpetReadItems* read = ReadsSourceItself() ? fFacts.readItems : nullptr;
    for (long category = kGpetFirstCategory; category <= kGpetLastCategory; ++category) {
        bool on = false;
        // The profile is asked only when there is no earlier reading or that reading has no state
        // for this category.
        if (!read || !read->GetCategoryOn(category, on)) on = fWorkingProfile->IsCategoryOn(category);
        fCategoryOn[category] = on;
    }
    // These are set after the loop so that a state read from the profile cannot switch them off in
    // the map.
    fCategoryOn[kGpetCategoryColourManagement] = true;
    fCategoryOn[kGpetCategoryGeneral] = true;
    fCategoryOn[kGpetCategoryRestrictions] = true;
}

void GpetProfileCompiler::FillItemMap() {
    // Each category's array is read once, or not at all when the caller read it already; the
    // items of a category the compilation leaves out are never asked for.
    for (const auto& [category, ids] : CompiledTypes()) {
        const auto on = fCategoryOn.find(category);
        if (on == fCategoryOn.end() || !on->second) continue;
        const bool read = ReadsSourceItself() && fFacts.readItems && fFacts.readItems->HasCategory(category);
        std::map<long, GTable<GpetProfileItem*>> working =
            read ? fFacts.readItems->Take(category, ids) : FindProfileItemsOfTypes(category, ids, fWorkingProfile);
        std::map<long, GTable<GpetProfileItem*>> source;
        // AddItemRun uses the source items to see whether variables are attached, and pairs them
        // with the working items by position. When the source profile is compiled directly, one
        // table serves both purposes and this one stays empty.
        if (!ReadsSourceItself()) source = FindProfileItemsOfTypes(category, ids, fProfile);
        // Types without items get no entry: a missing entry reads as empty tables.
        for (auto& [type, items] : working)
            if (!items.IsEmpty()) fItemMap[ItemKey(category, type)].working = std::move(items);
        for (auto& [type, items] : source)
            if (!items.IsEmpty()) fItemMap[ItemKey(category, type)].source = std::move(items);
    }
}

// No item is deleted twice: the source tables are filled only when the source profile is read
// separately, and then they hold items of their own.
void GpetProfileCompiler::DeleteItemMap() {
    for (auto& entry : fItemMap) {
        for (GpetProfileItem* item : entry.second.working) delete item;
        for (GpetProfileItem* item : entry.second.source) delete item;
    }
    fItemMap.clear();
}

// ---------------------------------------------------------------------------------------
// Restrictions

bool GpetProfileCompiler::BuildRestrictionSelections() {
    // The return value says whether every restriction became usable. A restriction that yields no
    // selection still gets a record with an empty list, and FindRestriction treats that the same
    // as having no record.
    bool allReady = true;
    GpetOwnedItems restrictions(FindProfileItems(kGpetCategoryRestrictions, kGpetItemRestriction, fWorkingProfile));
    for (GpetProfileItem* item : restrictions.items) {
        auto* restriction = dynamic_cast<GpetRestriction*>(item);
        if (!restriction) {
            allReady = false;  // a restriction dictionary this build cannot read
            continue;
        }
        const long id = restriction->GetRestrictionID();
        auto record = std::make_unique<GpetRestrictionSelection>();
        if (id == -1) {
            // The id -1 stands for no restriction, so its record selects everything.
            VisitorListAppendSelect(record->selection, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        } else {
            record->contextName = restriction->GetName() + GString(": %Context%");
            GTable<GOVisitorBase*> visitors;
            const long index = restriction->GetActionListIndex();
            // A negative index means that no action list is attached. The record then stays empty
            // and counts as not ready.
            GmActionList* list = index >= 0 ? fWorkingProfile->GetActionList(kSectionRestricting, index) : nullptr;
            if (list && fWorkingProfile->IsActionListUsable(kSectionRestricting, index) &&
                CreateActionListVisitors(*list, fVariableContext, visitors) == 0) {
                if (CombineRestrictingSelections(visitors) && !visitors.IsEmpty()) {
                    // The save comes after the selections are combined, so that a later
                    // restore brings back the combined selection the first use made.
                    if (restriction->GetSaveSelection()) {
                        visitors.Add(new GOVSelectSave());
                        // The save operator has to be the last entry at this point, since
                        // NameSavedSelection looks for it there. That call may also take it out
                        // again when no more names are available.
                        record->savedSelectionName = NameSavedSelection(visitors);
                    }
                    for (GOVisitorBase*& visitor : visitors) {
                        if (visitor->GetType() == GOVisitorBase::kSelect) {
                            VisitorListAppend(record->selection, visitor);
                            // Nulling the slot hands the visitor over: DeleteVisitors below then
                            // frees only what was not moved, such as visitors that are not
                            // selections.
                            visitor = nullptr;
                        }
                    }
                }
            }
            DeleteVisitors(visitors);
            // An empty selection would let the restricted runs work on the whole document.
            if (record->selection.visitors.IsEmpty()) {
                // The name is cleared as well, so that an empty record does not refer to a saved
                // selection.
                record->savedSelectionName = GString();
                allReady = false;
            }
        }
        fRestrictionSelections[id] = std::move(record);
    }
    return allReady;
}

// Gives the trailing save operator a name that is unique within this compiler, as the counter runs
// across all restrictions: the first is the prefix followed by 1, the second the prefix followed
// by 2. At the limit the operator is removed from the table and deleted, and the empty name tells
// the caller that nothing is saved.
GString GpetProfileCompiler::NameSavedSelection(GTable<GOVisitorBase*>& visitors) {
    if (visitors.IsEmpty()) return GString();
    auto* save = dynamic_cast<GOVSelectSave*>(visitors.Last());
    if (!save) return GString();
    if (fSavedSelectionCount < kGpetMaxSavedSelections) {
        ++fSavedSelectionCount;
        GString name = GString(kGpetSavedSelectionPrefix) + GString(fSavedSelectionCount);
        save->SetSelectionName(name);
        return name;
    }
    visitors.RemoveAt(visitors.GetCount() - 1);
    delete save;
    return GString();
}

// Null has two meanings: for -1 no restriction is wanted, while for any other id the restriction
// is unusable and the failure flag is set. The flag stays set, and Build turns it into
// kGpetBuildUnsupported.
GpetRestrictionSelection* GpetProfileCompiler::FindRestriction(long restrictionId) {
    if (restrictionId == -1) return nullptr;
    auto it = fRestrictionSelections.find(restrictionId);
    if (it == fRestrictionSelections.end() || it->second->selection.visitors.IsEmpty()) {
        // Running the restricted visitors unrestricted would act on the whole document.
        fRestrictionFailed = true;
        return nullptr;
    }
    return it->second.get();
}

void GpetProfileCompiler::ApplyRestrictionTo(long restrictionId, GpetVisitorList& list) {
    // A list without visitors uses no restriction, so a broken one does not matter to it.
    if (restrictionId == -1 || list.visitors.IsEmpty()) return;
    if (GpetRestrictionSelection* restriction = FindRestriction(restrictionId)) ApplyRestriction(list, *restriction);
}

// Suppose a category lists the restrictions 4 and 9. An item with 4 takes part if 4 is enabled for
// the category, while an item with 7 does not. An item with -1 is left out too unless -1 is itself
// listed.
bool GpetProfileCompiler::RestrictionTakesPart(long category, long restrictionId) const {
    GTable<long> ids;
    fWorkingProfile->GetCategoryRestrictions(category, ids);
    // Without restrictions the item's own category state decides, as the profile stores it:
    // the categories the compiler always visits (colour management, general, restrictions)
    // still leave out the items of a category the user turned off.
    if (ids.IsEmpty()) return restrictionId == -1 && fWorkingProfile->IsCategoryOn(category);
    if (ids.Find(restrictionId) < 0) return false;
    return fWorkingProfile->IsCategoryRestrictionEnabled(category, restrictionId);
}

// ---------------------------------------------------------------------------------------
// Main pass

long GpetProfileCompiler::CompileItems(GOVTable& table) {
    VisitorListClear(fFixList);
    VisitorListClear(fCheckList);
    VisitorListClear(fFinalFixList);
    VisitorListClear(fFinalCheckList);

    // Both settings stay off unless there is exactly one general item; with none or with two, the
    // profile is compiled without fixing.
    bool fixingEnabled = false;
    bool logFixes = false;
    {
        GTable<GpetProfileItem*> working, source;
        GetItemMapEntry(kGpetCategoryGeneral, kGpetItemGeneral, working, source);
        if (working.GetCount() == 1 && working[0]) {
            fixingEnabled = working[0]->GetBoolParameter(kGpetParamFixingEnabled, false);
            logFixes = working[0]->GetBoolParameter(kGpetParamLogFixes, false);
        }
    }
    // The items that ask whether fixing is on get the answer of the general item read above
    // (the same one IsFixingEnabled would read again).
    const GpetProfileItem::FixingEnabledHint fixingHint(fWorkingProfile, fixingEnabled);

    // Passing true makes these fixes independent of the general fixing switch, and calling this
    // first puts them at the head of the fix list.
    AddItemFixes(kGpetCategoryColourManagement, kGpetItemColourManagement, true, logFixes);

    // Forgets the selection group that colour management left behind, so that its preselection is
    // not taken as valid for the items that follow the embedded lists.
    fLastCheckGroup = -1;
    fLastFixGroup = -1;

    // A failed embedded list does not stop the pass. The remaining lists and items are still
    // compiled, and the failure shows only in the result.
    bool failed = false;
    if (fCategoryOn[kGpetCategoryEmbeddedLists] && !AddEmbeddedLists(kSectionChanges, fixingEnabled, logFixes))
        failed = true;

    const auto& order = GpetGetExecutionOrder();
    // Holds the length of the fix list just after the clean-up added its visitors, or 0 if it
    // added none. If the list grows from 10 to 13 there and ends at 18, the clean-up is added
    // again below; if it ends at 13, nothing followed and one run is enough.
    size_t afterUnusedDestinations = 0;
    for (const auto& pair : order) {
        const size_t before = fFixList.visitors.GetCount();
        AddItemFixes(pair.first, pair.second, fixingEnabled, logFixes);
        if (pair == GpetCategoryTypePair(kGpetCategoryOtherObjects, kGpetItemUnusedDestinations) &&
            fFixList.visitors.GetCount() > before)
            afterUnusedDestinations = fFixList.visitors.GetCount();
    }
    // Fixes after the unused-destination clean-up (annotations in the printable area, trap
    // networks, security items) may remove the links that used a destination: the clean-up
    // runs once more after them, so that the run leaves no destination its own check reports.
    if (afterUnusedDestinations > 0 && fFixList.visitors.GetCount() > afterUnusedDestinations)
        AddItemFixes(kGpetCategoryOtherObjects, kGpetItemUnusedDestinations, fixingEnabled, logFixes);
    AddItemChecks(kGpetCategoryColourManagement, kGpetItemColourManagement);
    for (const auto& pair : order) AddItemChecks(pair.first, pair.second);

    // Embedded checks come after the item checks, whereas embedded changes go in before the fixes
    // of the execution order.
    if (fCategoryOn[kGpetCategoryEmbeddedLists] && !AddEmbeddedLists(kSectionChecks, fixingEnabled, logFixes))
        failed = true;

    for (const auto& pair : order) AddItemFinalFixes(pair.first, pair.second, fixingEnabled, logFixes);
    for (const auto& pair : order) AddItemFinalChecks(pair.first, pair.second, fixingEnabled);

    // The order of these four calls fixes the order in the table, so the checks come after the
    // fixes and the final checks after the final fixes. The order in which the lists were filled
    // matters only within each list.
    table.Append(VisitorListRelease(fFixList));
    table.Append(VisitorListRelease(fCheckList));
    table.Append(VisitorListRelease(fFinalFixList));
    table.Append(VisitorListRelease(fFinalCheckList));
    return failed ? kGpetBuildUnsupported : kGpetBuildOK;
}

bool GpetProfileCompiler::AddEmbeddedLists(long section, bool fixingEnabled, bool logFixes) {
    const bool changes = section == kSectionChanges;
    GTable<long> restrictions;
    fWorkingProfile->GetCategoryRestrictions(kGpetCategoryEmbeddedLists, restrictions);
    const bool allEnabled = restrictions.IsEmpty();
    // A category without restrictions gets one round with -1, which picks up the action lists that
    // carry no restriction.
    if (allEnabled) restrictions.Add(-1);

    bool ok = true;
    const long count = fWorkingProfile->GetNumberOfActionLists(section);
    for (long restriction : restrictions) {
        if (!allEnabled && !fWorkingProfile->IsCategoryRestrictionEnabled(kGpetCategoryEmbeddedLists, restriction))
            continue;
        // The action lists that share a restriction are gathered in one list, so that the
        // restriction is applied to them once, as a group.
        GpetVisitorList list;
        for (long k = 0; k < count; ++k) {
            if (!fWorkingProfile->GetActionListEnabled(section, k)) continue;
            if (fWorkingProfile->GetActionListRestriction(section, k) != restriction) continue;
            GmActionList* actionList = fWorkingProfile->GetActionList(section, k);
            if (!actionList || !fWorkingProfile->IsActionListUsable(section, k)) continue;
            GTable<GOVisitorBase*> visitors;
            if (CreateActionListVisitors(*actionList, fVariableContext, visitors) != 0) {
                ok = false;
                // Creation may have stopped partway, so the visitors made up to then are freed.
                // The other action lists are still tried, but the section reports failure.
                DeleteVisitors(visitors);
                continue;
            }
            if (!changes || fixingEnabled) {
                // Logging can only be reduced here: a visitor that does not log by itself stays
                // silent even when fixes are logged. Checks keep their own setting.
                if (changes)
                    for (GOVisitorBase* visitor : visitors) visitor->SetLogging(logFixes && visitor->GetLogging());
                VisitorListAppendTable(list, visitors);
            } else {
                // With fixing off a change list still contributes its run settings.
                for (GOVisitorBase* visitor : visitors)
                    if (visitor->GetType() == GOVisitorBase::kSettings) VisitorListAppend(list, visitor->CreateClone());
                // The list received clones, so the originals can all be freed here.
                DeleteVisitors(visitors);
            }
        }
        VisitorListEnsureLeadingSelect(list);
        if (restriction != -1) ApplyRestrictionTo(restriction, list);
        VisitorListAppendMoved(changes ? fFixList : fCheckList, list);
    }
    return ok;
}

void GpetProfileCompiler::AddItemFixes(long category, long type, bool fixingEnabled, bool logging) {
    // The switch is tested in these small wrappers and not in AddItemRun, which lets colour
    // management pass true while ordinary fixes follow the general item.
    if (!fixingEnabled) return;
    AddItemRun(Run::kFix, category, type, logging);
}

void GpetProfileCompiler::AddItemChecks(long category, long type) {
    AddItemRun(Run::kCheck, category, type, false);
}

void GpetProfileCompiler::AddItemFinalFixes(long category, long type, bool fixingEnabled, bool logging) {
    if (!fixingEnabled) return;
    AddItemRun(Run::kFinalFix, category, type, logging);
}

void GpetProfileCompiler::AddItemFinalChecks(long category, long type, bool fixingEnabled) {
    // Final checks belong to the final fixes, so they are left out with fixing off, unlike the
    // ordinary checks.
    if (!fixingEnabled) return;
    AddItemRun(Run::kFinalCheck, category, type, false);
}

void GpetProfileCompiler::AddItemRun(Run run, long category, long type, bool logging) {
    // Most (category, type) pairs of the order have no items: the item map is asked first.
    auto entry = fItemMap.find(ItemKey(category, type));
    if (entry == fItemMap.end()) return;
    auto on = fCategoryOn.find(category);
    if (on == fCategoryOn.end() || !on->second) return;
    ItemTables& tables = entry->second;

    for (size_t i = 0; i < tables.working.GetCount(); ++i) {
        GpetProfileItem* item = tables.working[i];
        if (!item) continue;
        // If the source table is shorter than the working one, the item has no counterpart and
        // counts as using no variables.
        GpetProfileItem* source = ReadsSourceItself()            ? item
                                  : i < tables.source.GetCount() ? tables.source[i]
                                                                 : nullptr;
        const long restriction = item->GetRestrictionID();
        if (!RestrictionTakesPart(category, restriction)) {
            // A restriction the category does not list leaves the item without a state;
            // skipping it would silently drop a check or fix of the profile.
            GTable<long> ids;
            fWorkingProfile->GetCategoryRestrictions(category, ids);
            // An item with restriction 7 in a category that lists only 4 fails the build. A listed
            // but disabled restriction is skipped quietly, and so is an unrestricted item in a
            // category without restrictions, because there the category is merely off.
            if (ids.Find(restriction) < 0 && !(ids.IsEmpty() && restriction == -1)) fRestrictionFailed = true;
            continue;
        }
        // The source item is asked because it still stands as it was before the variables were
        // applied to the working copy.
        const bool variablesUsed =
            source && source->GetVariableAttributes() && source->GetVariableAttributes()->HasAttributes();

        GpetVisitorList list;
        if (run == Run::kFix)
            item->CreateFixVisitors(fWorkingProfile, logging, list);
        else if (run == Run::kCheck)
            item->CreateCheckVisitors(fWorkingProfile, list);
        else if (run == Run::kFinalFix)
            item->CreateFinalFixVisitors(fWorkingProfile, logging, list);
        else
            item->CreateFinalCheckVisitors(fWorkingProfile, list);
        if (run == Run::kFix || run == Run::kCheck) {
            // Leaving before the group test matters: an item without visitors adds no preselection
            // and does not change the remembered group for the next item.
            if (list.visitors.IsEmpty()) continue;
            const bool fix = run == Run::kFix;
            const long group = fix ? item->GetFixSelectionGroup() : item->GetCheckSelectionGroup();
            long& lastGroup = fix ? fLastFixGroup : fLastCheckGroup;
            long& lastRestriction = fix ? fLastFixRestriction : fLastCheckRestriction;
            // Neighbouring items with the same group and restriction share one preselection. For
            // the groups 2, 2 and 5 under one restriction, it is added before the first and the
            // third item; a change of restriction alone also calls for a new one.
            if (group != lastGroup || restriction != lastRestriction) {
                GpetVisitorList preselection;
                GetProfileItemManager()->AddPreSelection(group, preselection);
                ApplyRestrictionTo(restriction, preselection);
                VisitorListAppendMoved(fix ? fFixList : fCheckList, preselection);
                lastGroup = group;
                lastRestriction = restriction;
            }
        }
        // The final runs have no preselection, so this call is the only place where their visitors
        // are restricted.
        ApplyRestrictionTo(restriction, list);
        ApplyItemReportOverrides(list, *item, variablesUsed);
        // The item's visitors themselves go on: the list was made for this run only.
        switch (run) {
            case Run::kFix:
                VisitorListAppendMoved(fFixList, list);
                break;
            case Run::kCheck:
                VisitorListAppendMoved(fCheckList, list);
                break;
            case Run::kFinalFix:
                VisitorListAppendMoved(fFinalFixList, list);
                break;
            case Run::kFinalCheck:
                VisitorListAppendMoved(fFinalCheckList, list);
                break;
        }
    }
}

void GpetProfileCompiler::ApplyItemReportOverrides(GpetVisitorList& list, GpetProfileItem& item, bool variablesUsed) {
    GpetApplyReportOverrides(list, item, variablesUsed);
}

// ---------------------------------------------------------------------------------------
// Inform pass

void GpetProfileCompiler::AppendLoggedInforms(GOVTable& table) {
    // Starts again from the whole document, so that a selection left by the last check does not
    // narrow what the informs report.
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    auto pages = std::make_unique<GOVInformPages>();
    pages->SetLogging(true);
    table.Append(std::move(pages));
    auto filters = std::make_unique<GOVInformFilterFormatCompr>();
    filters->SetLogging(true);
    table.Append(std::move(filters));
}

long GpetProfileCompiler::AddInforms(GOVTable& table) {
    AppendLoggedInforms(table);
    // The main pass has already released its visitors to the table. The lists are emptied and
    // marked as owners before they take new ones.
    VisitorListClear(fFixList);
    VisitorListClear(fCheckList);
    VisitorListClear(fFinalFixList);
    VisitorListClear(fFinalCheckList);
    fFixList.ownsVisitors = fCheckList.ownsVisitors = fFinalFixList.ownsVisitors = fFinalCheckList.ownsVisitors = true;
    fCategoryOn[kGpetCategoryGeneral] = true;
    AddItemChecks(kGpetCategoryGeneral, kGpetItemGeneral);
    // Only the check list is appended, because the call above adds to no other list.
    table.Append(VisitorListRelease(fCheckList));
    return 0;
}
