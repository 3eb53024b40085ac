#include "GpetActionLists.h"

#include <memory>

#include "GException.h"
#include "GOActionRegistry.h"
#include "GOVSelectOperators.h"
#include "GOVariableAttributes.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GmActionList.h"

namespace {

constexpr long kActionRemovesSealmarkInfo = 2101;
constexpr long kAction2095 = 2095;

bool IsUsed(long flags)
{
    return (flags & ~static_cast<long>(kGpetActionSoftMask)) == 0;
}

long UnknownActionFlags(long id, const GADict& dict)
{
    if (id == 1006 || id == 1211 || id == 2093) return kGpetActionRetired;
    long flags = GOActionRegistry::IsActionIDFilteredOut(id) ? static_cast<long>(kGpetActionFilteredOut) : 0L;
    long kind = -1;
    dict.GetInteger(GOVisitorBase::kKeyFallbackKind, kind);
    switch (kind) {
    case 1: return flags | kGpetActionUnknownKind1;
    case 2: return flags | kGpetActionUnknownKind2;
    case 3: return flags | kGpetActionUnknownKind3;
    case 4: return flags | kGpetActionUnknownKind4;
    case 5: return flags | kGpetActionUnknownKind5;
    case 6: return flags | kGpetActionUnknownKind6;
    default: return flags | kGpetActionUnknown;
    }
}

long InstantiateDict(const GADict& stored, GRepository* repository, GOVisitorBase*& out)
{
    GOPDFDict dict(stored);
    long id = -1;
    dict.GetInteger(GOVisitorBase::kKeyActionID, id);
    std::unique_ptr<GOVisitorBase> visitor(GOActionRegistry::GetActionWithID(id));
    if (!visitor) return UnknownActionFlags(id, dict);

    long flags = 0;
    const long readable = visitor->GetLatestReadableVersion(dict);
    XGVersionTable versions;
    if (readable < 0) {
        flags |= kGpetActionUnreadable;
    } else if (!visitor->GetVersionsFromDict(dict, versions) && readable != 0) {
        flags |= kGpetActionUnreadable;
    } else {
        if (readable != 0 && !versions.IsEmpty() && versions.Last() > visitor->GetVersion()) flags |= kGpetActionNewer;
        try {
            visitor->Load(GOVisitorSettings(dict, repository));
        } catch (const GException&) {
            flags |= kGpetActionUnreadable;
        }
    }
    // A binding of an attribute the action does not have cannot be honoured: drop it.
    if (GOVariableAttributesDict* bindings = visitor->GetVariableAttributes()) {
        GSet<GName> names;
        bindings->GetAllAttributeNames(names);
        for (const GName& name : names) {
            if (!visitor->HasAttribute(name)) {
                flags |= kGpetActionBadBinding;
                bindings->SetAttribute(name, nullptr);
            }
        }
    }
    out = visitor.release();
    return flags;
}

}  // namespace

long InstantiateAction(const GmActionList& list, long index, GOVisitorBase*& out)
{
    out = nullptr;
    GADict dict;
    if (!list.GetActionDict(index, dict)) return kGpetActionUnknown;
    return InstantiateDict(dict, list.GetRepository(), out);
}

long InstantiateActions(const GmActionList& list, GTable<GOVisitorBase*>& visitors)
{
    long combined = 0;
    for (long i = 0; i < list.GetNumActions(); ++i) {
        GOVisitorBase* visitor = nullptr;
        long flags = 0;
        try {
            flags = InstantiateAction(list, i, visitor);
        } catch (const GException&) {
            flags = kGpetActionUnreadable;  // the dictionary itself could not be read
        }
        combined |= flags;
        if (visitor && IsUsed(flags))
            visitors.Add(visitor);
        else
            delete visitor;
    }
    return combined;
}

bool ActionListUsesVariables(const GmActionList& list)
{
    GTable<GOVisitorBase*> visitors;
    InstantiateActions(list, visitors);
    bool uses = false;
    for (GOVisitorBase* visitor : visitors) {
        if (visitor->GetVariableAttributes() && visitor->GetVariableAttributes()->HasAttributes()) uses = true;
        delete visitor;
    }
    return uses;
}

long CreateActionListVisitors(const GmActionList& list, GpetVariableContext* context, GTable<GOVisitorBase*>& visitors)
{
    // Binding variable values into actions is the variable binding's work; a list that
    // needs values cannot be run without them.
    if (ActionListUsesVariables(list)) return kGpetActionVariablesFailed;
    return InstantiateActions(list, visitors);
}

void SummarizeVisitors(const GTable<GOVisitorBase*>& visitors, GmtActionListSummary& summary)
{
    summary = GmtActionListSummary();
    for (const GOVisitorBase* visitor : visitors) {
        switch (visitor->GetType()) {
        case GOVisitorBase::kChange: summary.hasChange = true; break;
        case GOVisitorBase::kCheck: summary.hasCheck = true; break;
        case GOVisitorBase::kInform: summary.hasInform = true; break;
        case GOVisitorBase::kAdd: summary.hasType5 = true; break;
        case GOVisitorBase::kRemove: summary.hasType6 = true; break;
        case GOVisitorBase::kSettings: summary.hasSettings = true; break;
        case GOVisitorBase::kSelect: {
            summary.hasSelect = true;
            const long removed = visitor->GetRemovedPreviousSelections();
            if (removed == -1)
                summary.selectionBalance = 0;
            else
                summary.selectionBalance += 1 - removed;
            break;
        }
        default: break;
        }
        if (visitor->GetID() == kActionRemovesSealmarkInfo)
            summary.removesSealmarkInfo = true;
        else if (visitor->GetID() == kAction2095)
            summary.hasAction2095 = true;
    }
}

void SummarizeActionList(const GmActionList& list, GmtActionListSummary& summary)
{
    GTable<GOVisitorBase*> visitors;
    InstantiateActions(list, visitors);
    SummarizeVisitors(visitors, summary);
    for (GOVisitorBase* visitor : visitors) delete visitor;
}

bool SummaryChangesDocument(const GmtActionListSummary& summary)
{
    return summary.hasChange || summary.hasType5 || summary.hasType6 || summary.removesSealmarkInfo;
}

long GetSelectionBalance(const GTable<GOVisitorBase*>& visitors)
{
    GmtActionListSummary summary;
    SummarizeVisitors(visitors, summary);
    return summary.selectionBalance;
}

bool CombineRestrictingSelections(GTable<GOVisitorBase*>& visitors)
{
    const long n = GetSelectionBalance(visitors);
    if (n < 1) return false;
    if (n == 1) return true;
    visitors.Add(new GOVSelectOperatorRoll(n, n - 1));
    for (long i = 0; i < n - 1; ++i) visitors.Add(new GOVSelectOperator(GOVSelectOperator::kJoin));
    return true;
}
