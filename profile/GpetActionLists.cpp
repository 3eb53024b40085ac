/*
 * Turns stored action lists into visitor objects and back, binds variable values into them, and
 * judges a list by the kinds of its actions. InstantiateAction makes one visitor from a
 * dictionary; the list functions build a flat table or a tree from such visitors and pass problems
 * on as OR-ed flags. WriteActionTree is the way back and stores the child counts and locations
 * from which the tree is rebuilt. Variables are resolved on a tree, which is written to the list
 * only when every value fits. Tables hold plain pointers and delete nothing, while GmtActionTree
 * deletes its visitors.
 */
#include "GpetActionLists.h"

#include <algorithm>
#include <memory>

#include "GException.h"
#include "GOActionRegistry.h"
#include "GOVCosmeticGroup.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVariableAttributes.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GStringPool.h"
#include "GmActionList.h"
#include "GmActionListFile.h"
#include "GpetVariableBinding.h"

namespace {

// True when no flag outside the soft mask is set. The mask 0x803 is 1 + 2 + 2048, so flags 2049
// (newer, bad binding) pass, while 257 fails because 256 is left over.
bool IsUsed(long flags) {
    return (flags & ~static_cast<long>(kGpetActionSoftMask)) == 0;
}

bool IsCosmeticGroup(const GOVisitorBase* visitor) {
    return visitor && visitor->GetID() == kGpetActionCosmeticGroup;
}

// Flags for an id the registry has no visitor for. A retired id answers at once, without the other
// flags. Otherwise the fallback kind in the dictionary picks one flag, and a missing or unlisted
// kind gives kGpetActionUnknown. A filtered-out action of kind 4 gives 1024 | 8 = 1032.
long UnknownActionFlags(long id, const GOPDFDict& dict) {
    if (id == 1006 || id == 1211 || id == 2093) return kGpetActionRetired;
    long flags = GOActionRegistry::IsActionIDFilteredOut(id) ? static_cast<long>(kGpetActionFilteredOut) : 0L;
    long kind = -1;
    dict.GetInteger(GOVisitorBase::kKeyFallbackKind, kind);
    switch (kind) {
        case 1:
            return flags | kGpetActionUnknownKind1;
        case 2:
            return flags | kGpetActionUnknownKind2;
        case 3:
            return flags | kGpetActionUnknownKind3;
        case 4:
            return flags | kGpetActionUnknownKind4;
        case 5:
            return flags | kGpetActionUnknownKind5;
        case 6:
            return flags | kGpetActionUnknownKind6;
        default:
            return flags | kGpetActionUnknown;
    }
}

// The bound attribute names of a visitor.
GSet<GName> BoundNames(const GOVisitorBase& visitor) {
    // The names go into a set of their own, so callers can remove bindings while they loop over
    // it.
    GSet<GName> names;
    if (const GOVariableAttributesDict* bindings = visitor.GetVariableAttributes())
        bindings->GetAllAttributeNames(names);
    return names;
}

bool HasBindings(const GOVisitorBase& visitor) {
    return visitor.GetVariableAttributes() && visitor.GetVariableAttributes()->HasAttributes();
}

void DeleteAll(GTable<GOVisitorBase*>& visitors) {
    for (GOVisitorBase* visitor : visitors) delete visitor;
    visitors.Clear();
}

// Fills the node with at most limit elements taken from the front of the sequence; a group
// first takes its own children.
void FillNode(GmtActionTreeNode* node, unsigned long limit, const GTable<GOVisitorBase*>& sequence, size_t& next) {
    // The limit counts direct children only, because the recursive call moves the shared position
    // past a group's own children. With A, G, B, C, D in the sequence and a count of 2 for group
    // G, the root gets A, G and D, and G gets B and C. A count larger than what is left just ends
    // with the sequence.
    for (unsigned long taken = 0; taken < limit && next < sequence.GetSize(); ++taken) {
        GOVisitorBase* visitor = sequence[next++];
        GmtActionTreeNode* child = node->AddChild(visitor);
        if (IsCosmeticGroup(visitor)) {
            // Compared without sign: a negative count takes all that is left.
            const long count = static_cast<const GOVCosmeticGroup*>(visitor)->GetNumberOfChildren();
            FillNode(child, static_cast<unsigned long>(count), sequence, next);
        }
    }
}

}  // namespace

// ---- action tree ----

GmtActionTreeNode::~GmtActionTreeNode() {
    for (GmtActionTreeNode* child : children) delete child;
}

GmtActionTreeNode* GmtActionTreeNode::AddChild(GOVisitorBase* childVisitor) {
    auto* child = new GmtActionTreeNode(this, childVisitor);
    children.Add(child);
    return child;
}

GmtActionTreeIterator::GmtActionTreeIterator(GmtActionTreeNode* root) {
    if (root) fStack.Add(root);
}

GmtActionTreeNode* GmtActionTreeIterator::Next() {
    if (fStack.IsEmpty()) return nullptr;
    GmtActionTreeNode* node = fStack.Last();
    fStack.RemoveAt(fStack.GetSize() - 1);
    // Pushed last to first, so that the first child is on top and comes out next. The children are
    // read before the node is handed out; ones added to it later are not visited.
    for (size_t i = node->children.GetSize(); i > 0; --i) fStack.Add(node->children[i - 1]);
    return node;
}

void DeleteActionTreeVisitors(GmtActionTreeNode* root) {
    if (!root) return;
    GmtActionTreeIterator it(root);
    while (GmtActionTreeNode* node = it.Next()) {
        delete node->visitor;
        // The root outlives this call, so its pointer must not be left dangling; a second call
        // then finds nothing to delete.
        node->visitor = nullptr;
    }
    for (GmtActionTreeNode* child : root->children) delete child;
    // The root's destructor deletes whatever is still in this table, so the deleted nodes have to
    // be taken out.
    root->children.Clear();
}

void GetActionTreeVisitors(GmtActionTreeNode* root, GTable<GOVisitorBase*>& visitors) {
    // The table only borrows the visitors; they still belong to the tree and must not be deleted
    // through it.
    GmtActionTreeIterator it(root);
    while (GmtActionTreeNode* node = it.Next())
        if (node != root && node->visitor) visitors.Add(node->visitor);
}

void SetActionTreeSharedData(GmtActionTreeNode* root, GOVisitorSharedData* data) {
    GmtActionTreeIterator it(root);
    while (GmtActionTreeNode* node = it.Next())
        if (node->visitor) node->visitor->SetSharedData(data);
}

// ---- instantiation ----

long InstantiateAction(GRepository* repository, const GADict& stored, GOVisitorBase*& out) {
    // The caller must pass null or a visitor it owns, because the old one is deleted before
    // anything is read.
    delete out;
    out = nullptr;
    GOPDFDict dict(stored);
    long id = -1;
    dict.GetInteger(GOVisitorBase::kKeyActionID, id);
    // Held by a smart pointer until the end, so an exception thrown while reading the dictionary
    // frees the visitor and leaves out null.
    std::unique_ptr<GOVisitorBase> visitor(GOActionRegistry::GetActionWithID(id));
    if (!visitor) return UnknownActionFlags(id, dict);

    long flags = 0;
    // A negative result marks the settings unreadable and skips loading. A positive one needs a
    // readable version table, whose last entry is compared with the visitor's own version. Zero
    // skips both version tests and goes straight to loading.
    const long readable = visitor->GetLatestReadableVersion(dict);
    XGVersionTable versions;
    if (readable < 0) {
        flags |= kGpetActionUnreadable;
    } else if (!visitor->GetVersionsFromDict(dict, versions) && readable != 0) {
        flags |= kGpetActionUnreadable;
    } else {
        // An empty version table gives nothing to compare: not newer.
        if (readable != 0 && !versions.IsEmpty() && versions.Last() > visitor->GetVersion()) flags |= kGpetActionNewer;
        try {
            visitor->Load(GOVisitorSettings(dict, repository));
        } catch (const GException&) {
            // A failed load does not drop the visitor: the flag is a soft one, so list functions
            // still use the action.
            flags |= kGpetActionUnreadable;
        }
    }
    // A binding of an attribute the action does not have cannot be honoured: drop it.
    if (GOVariableAttributesDict* bindings = visitor->GetVariableAttributes()) {
        for (const GName& name : BoundNames(*visitor)) {
            if (!visitor->HasAttribute(name)) {
                flags |= kGpetActionBadBinding;
                bindings->SetAttribute(name, nullptr);
            }
        }
    }
    out = visitor.release();
    return flags;
}

long InstantiateAction(const GmActionList& list, long index, GOVisitorBase*& out) {
    GADict dict;
    if (!list.GetActionDict(index, dict)) {
        delete out;
        out = nullptr;
        return kGpetActionUnknown;
    }
    return InstantiateAction(list.GetRepository(), dict, out);
}

namespace {

// One stored dictionary made into a visitor; a dictionary that cannot even be read counts
// as unreadable settings without a visitor.
long InstantiateGuarded(GRepository* repository, const GADict& dict, GOVisitorBase*& out) {
    try {
        return InstantiateAction(repository, dict, out);
    } catch (const GException&) {
        delete out;
        out = nullptr;
        return kGpetActionUnreadable;
    }
}

// Action or cosmetic i of the list made into a visitor; a missing dictionary counts as an
// unknown action.
long InstantiateStored(const GmActionList& list, bool cosmetic, long index, GOVisitorBase*& visitor) {
    GADict dict;
    const bool found = cosmetic ? list.GetCosmeticsDict(index, dict) : list.GetActionDict(index, dict);
    // The visitor is left untouched when there is no dictionary, so callers must start with a null
    // pointer.
    return found ? InstantiateGuarded(list.GetRepository(), dict, visitor) : static_cast<long>(kGpetActionUnknown);
}

}  // namespace

long InstantiateActions(const GmActionList& list, GTable<GOVisitorBase*>& visitors) {
    long combined = 0;
    for (long i = 0; i < list.GetNumActions(); ++i) {
        GOVisitorBase* visitor = nullptr;
        const long flags = InstantiateStored(list, false, i, visitor);
        // Flags of actions that are left out below count too; they are the caller's only sign that
        // the table is shorter than the list.
        combined |= flags;
        if (visitor && IsUsed(flags))
            visitors.Add(visitor);
        else
            delete visitor;
    }
    return combined;
}

long InstantiateActionList(const GmActionList& list, GmtActionTreeNode* root, bool* groupPlaced) {
    if (groupPlaced) *groupPlaced = false;
    GTable<GOVisitorBase*> sequence;
    const long actionFlags = InstantiateActions(list, sequence);

    long cosmeticFlags = 0;
    // Each location refers to the sequence as it stands with the earlier groups already inserted,
    // so the stored order matters. With actions A, B, C and groups G at 0 and H at 2, the steps
    // give G, A, B, C and then G, A, H, B, C. Cosmetics other than groups are deleted here, but
    // their flags still count.
    for (long i = 0; i < list.GetNumCosmetics(); ++i) {
        GOVisitorBase* visitor = nullptr;
        const long flags = InstantiateStored(list, true, i, visitor);
        cosmeticFlags |= flags;
        if (visitor && IsUsed(flags) && IsCosmeticGroup(visitor)) {
            // A stored location beyond the end places the group at the end; a negative one
            // at the front.
            const long location = static_cast<GOVCosmeticGroup*>(visitor)->GetLocationInActionList();
            const size_t at = location < 0 ? 0 : std::min(static_cast<size_t>(location), sequence.GetSize());
            sequence.Insert(at, visitor);
            if (groupPlaced) *groupPlaced = true;
        } else {
            delete visitor;
        }
    }

    // Only cosmetic flags decide here. An action that cannot be used is merely absent from the
    // tree, but a cosmetic with a hard flag leaves the root without children, and the visitors,
    // which no node owns yet, have to be deleted.
    if (IsUsed(cosmeticFlags)) {
        size_t next = 0;
        FillNode(root, 0x7fffffffUL, sequence, next);
    } else {
        DeleteAll(sequence);
    }
    return actionFlags | cosmeticFlags;
}

long AppendActionListVisitors(GmtActionTreeNode* root, GOVTable& table) {
    GTable<GOVisitorBase*> visitors;
    GetActionTreeVisitors(root, visitors);
    // Clones are appended because the tree keeps its visitors and may delete them before the table
    // is used.
    for (GOVisitorBase* visitor : visitors) table.Append(visitor->CreateClone());
    return static_cast<long>(visitors.GetSize());
}

long GetActionListFlags(const GmActionList& list) {
    GmtActionTree tree;
    return InstantiateActionList(list, tree.GetRoot());
}

bool IsActionListValid(const GmActionList& list) {
    return GetActionListFlags(list) == 0;
}

void WriteActionTree(GmtActionTreeNode* root, GmActionList& list) {
    // The counts must be set before any visitor is saved, since FillNode rebuilds the nesting from
    // them. They cover direct children only, just as FillNode counts them.
    GmtActionTreeIterator groups(root);
    while (GmtActionTreeNode* node = groups.Next()) {
        if (node->visitor && node->visitor->GetType() == GOVisitorBase::kCosmetic && IsCosmeticGroup(node->visitor))
            static_cast<GOVCosmeticGroup*>(node->visitor)
                ->SetNumberOfChildren(static_cast<long>(node->children.GetSize()));
    }
    GTable<GOVisitorBase*> visitors;
    GetActionTreeVisitors(root, visitors);

    list.RemoveAllActions();
    list.RemoveAllCosmetics();
    for (size_t i = 0; i < visitors.GetSize(); ++i) {
        GOVisitorBase* visitor = visitors[i];
        GADict dict;
        if (visitor->GetType() == GOVisitorBase::kCosmetic) {
            // The location is the index in the pre-order walk, groups included, which is where
            // InstantiateActionList inserts the group again. For a root with A and a group G
            // holding B, the walk is A, G, B: G is saved with location 1 and count 1, and reading
            // inserts it between A and B.
            if (IsCosmeticGroup(visitor))
                static_cast<GOVCosmeticGroup*>(visitor)->SetLocationInActionList(static_cast<long>(i));
            list.AddCosmeticsDict(list.NewDict());
            // Fetched back from the end of the list, so that Save below writes into the entry just
            // added.
            list.GetCosmeticsDict(list.GetNumCosmetics() - 1, dict);
        } else {
            list.AddActionDict(list.NewDict());
            list.GetActionDict(list.GetNumActions() - 1, dict);
        }
        GOVisitorSettings settings(GOPDFDict(dict), list.GetRepository());
        visitor->Save(settings);
    }
    list.SetHasChanged();
}

// ---- variables ----

bool ApplyVariableValues(GpetVariableContext* context, GOVisitorBase& visitor) {
    const GSet<GName> names = BoundNames(visitor);
    // Without bindings the visitor is left as it is, and no context is needed.
    if (names.empty()) return true;
    if (!context) return false;
    visitor.ReinitializeAttributes();
    GOVariableAttributesDict* bindings = visitor.GetVariableAttributes();
    for (const GName& name : names) {
        const GOVariableAttribute* binding = bindings->GetAttribute(name);
        if (!binding) continue;
        const GString variable = binding->GetVariableName();
        const long declaredType = visitor.GetAttribute(name).GetType();
        // The value is asked for in the type the attribute has now, so the type is read before the
        // attribute is set.
        std::unique_ptr<GValue> value = GetVariableValue(*context, variable, declaredType);
        // A value the attribute does not take fails like a missing one: the action must not
        // run with its stored setting in place of the variable's value.
        if (!value || !visitor.SetAttribute(name, *value)) return false;
        // Removed only after the value is in place. When a later name fails, the earlier ones keep
        // their new values and have lost their bindings, so a visitor is half changed on false and
        // should be dropped, as ResolveActionListVariables does with its whole tree.
        bindings->SetAttribute(name, nullptr);
    }
    visitor.UpdateSelf();
    return true;
}

long ResolveActionListVariables(GpetVariableContext* context, GmActionList& list) {
    GmtActionTree tree;
    // Soft flags stop the work too: a list with just one newer action (flag 1) is left unresolved
    // and unchanged.
    if (InstantiateActionList(list, tree.GetRoot()) != 0) return kGpetResolveInstantiationFlags;

    GTable<GOVisitorBase*> visitors;
    GetActionTreeVisitors(tree.GetRoot(), visitors);
    GTable<GOVariableAttribute> attributes;
    for (GOVisitorBase* visitor : visitors)
        if (const GOVariableAttributesDict* bindings = visitor->GetVariableAttributes())
            for (const GName& name : BoundNames(*visitor))
                if (const GOVariableAttribute* binding = bindings->GetAttribute(name)) attributes.Add(*binding);
    // Tested before the context, so a list without variables succeeds even with a null context.
    if (attributes.IsEmpty()) return kGpetResolveNoVariables;

    if (!context) return kGpetResolveFailed;
    // The names have to be in the context before it is resolved, and it has to be resolved before
    // ApplyVariableValues asks for values.
    VariableContextAddNames(*context, attributes);
    if (!VariableContextResolve(*context)) return kGpetResolveFailed;
    for (GOVisitorBase* visitor : visitors)
        if (!ApplyVariableValues(context, *visitor)) return kGpetResolveFailed;
    // The first change to the list. Each failure above returns before it, so the list holds either
    // all values or none of them.
    WriteActionTree(tree.GetRoot(), list);
    return kGpetResolveApplied;
}

long CreateActionListVisitors(const GmActionList& list, GpetVariableContext* context,
                              GTable<GOVisitorBase*>& visitors) {
    GmAcquiredActionList copy;
    GmActionList* own = copy.GetActionList();
    if (!own) return kGpetActionUnreadable;
    // Resolving rewrites the list it is given, so it works on a copy and the caller's list stays
    // as it was.
    own->CopyFrom(list);
    const long resolved = ResolveActionListVariables(context, *own);
    switch (resolved) {
        case kGpetResolveNoVariables:
        case kGpetResolveApplied:
        case kGpetResolveInstantiationFlags: {
            GTable<GOVisitorBase*> made;
            // Made anew from the copy, because the visitors used for resolving were deleted with
            // their tree. After kGpetResolveApplied the dictionaries already hold the values. The
            // local table keeps the caller's table untouched until the check for leftover bindings
            // has passed.
            const long flags = InstantiateActions(*own, made);
            // A list whose instantiation raised a flag is not resolved; an action of it that
            // still holds a binding would run with its stored setting instead of the value.
            for (GOVisitorBase* visitor : made) {
                if (HasBindings(*visitor)) {
                    DeleteAll(made);
                    return kGpetActionVariablesFailed;
                }
            }
            for (GOVisitorBase* visitor : made) visitors.Add(visitor);
            return flags;
        }
        case kGpetResolveFailed:
            return kGpetActionVariablesFailed;
        default:
            return kGpetActionUnreadable;
    }
}

void CollectActionListVariables(const GmActionList& list, GTable<GOVariableAttribute>& out) {
    GTable<GOVisitorBase*> visitors;
    InstantiateActions(list, visitors);
    for (GOVisitorBase* visitor : visitors) {
        if (const GOVariableAttributesDict* bindings = visitor->GetVariableAttributes())
            for (const GName& name : BoundNames(*visitor))
                if (const GOVariableAttribute* binding = bindings->GetAttribute(name)) out.Add(*binding);
    }
    // The visitors can go now, since the output table holds the bindings by value.
    DeleteAll(visitors);
}

bool ActionListUsesVariables(const GmActionList& list) {
    GTable<GOVariableAttribute> found;
    CollectActionListVariables(list, found);
    return !found.IsEmpty();
}

// ---- summaries and placement ----

namespace {
// The summary flag each kind of visitor sets (selections are counted apart).
struct GpetSummaryFlagRow {
    long type;
    bool GmtActionListSummary::*flag;
};
// Member pointers let one loop in SummarizeVisitors set the right flag for a type. A type without
// a row here sets none, so a new kind of action needs its own row.
const GpetSummaryFlagRow kGpetSummaryFlags[] = {
    {GOVisitorBase::kChange, &GmtActionListSummary::hasChange},
    {GOVisitorBase::kCheck, &GmtActionListSummary::hasCheck},
    {GOVisitorBase::kInform, &GmtActionListSummary::hasInform},
    {GOVisitorBase::kAdd, &GmtActionListSummary::hasType5},
    {GOVisitorBase::kRemove, &GmtActionListSummary::hasType6},
    {GOVisitorBase::kSettings, &GmtActionListSummary::hasSettings},
    {GOVisitorBase::kSelect, &GmtActionListSummary::hasSelect},
};
}  // namespace

void SummarizeVisitors(const GTable<GOVisitorBase*>& visitors, GmtActionListSummary& summary) {
    summary = GmtActionListSummary();
    for (const GOVisitorBase* visitor : visitors) {
        const long type = visitor->GetType();
        for (const GpetSummaryFlagRow& row : kGpetSummaryFlags)
            if (row.type == type) summary.*row.flag = true;
        if (type == GOVisitorBase::kSelect) {
            // A selection adds itself and takes away the number it removes, so three that remove
            // 0, 0 and 2 give 1, 2 and then 1. The value -1 sets the balance to 0 whatever came
            // before, and later selections count on from there.
            const long removed = visitor->GetRemovedPreviousSelections();
            if (removed == -1)
                summary.selectionBalance = 0;
            else
                summary.selectionBalance += 1 - removed;
        }
        if (visitor->GetID() == kGpetActionRemovesSealmarkInfo)
            summary.removesSealmarkInfo = true;
        else if (visitor->GetID() == kGpetActionNotInRestricting)
            summary.hasAction2095 = true;
    }
}

void SummarizeActionList(const GmActionList& list, GmtActionListSummary& summary) {
    GTable<GOVisitorBase*> visitors;
    // Only used actions are handed over, so the summary says nothing about dropped ones;
    // CheckActionListPlacement therefore tests the flags first.
    InstantiateActions(list, visitors);
    SummarizeVisitors(visitors, summary);
    DeleteAll(visitors);
}

bool SummaryChangesDocument(const GmtActionListSummary& summary) {
    return summary.hasChange || summary.hasType5 || summary.hasType6 || summary.removesSealmarkInfo;
}

long GetSelectionBalance(const GTable<GOVisitorBase*>& visitors) {
    GmtActionListSummary summary;
    SummarizeVisitors(visitors, summary);
    return summary.selectionBalance;
}

long GetRestrictingListCode(const GmtActionListSummary& s) {
    // Tested first, so a list with both a check and a selection gets this code whatever its
    // balance is.
    if (s.hasType6 || s.hasChange || s.hasCheck || s.hasAction2095 || s.hasInform || s.hasType5 || s.hasSettings ||
        s.removesSealmarkInfo)
        return kGpetPlacementNotOnlySelects;
    if (!s.hasSelect) return kGpetPlacementNoSelect;
    // Reached when selections take away as many as they add, such as one that removes 0 followed
    // by one that removes 1: 1 + 0 = 1 passes, but with 2 removed the balance is 0.
    if (s.selectionBalance < 1) return kGpetPlacementAddsNoSelection;
    return kGpetPlacementOK;
}

long CheckActionListPlacement(long kind, const GmActionList& list) {
    // Any flag refuses the list, soft ones included, although such a list could still be
    // instantiated.
    if (!IsActionListValid(list)) return kGpetPlacementNewerOrInvalid;
    GmtActionListSummary s;
    SummarizeActionList(list, s);
    switch (kind) {
        case kGpetPlaceChanges:
            // The first match decides the code, so a list with both checks and informs is reported
            // for its checks.
            if (s.hasCheck) return kGpetPlacementChecksInChanges;
            if (s.hasInform) return kGpetPlacementInformsInChanges;
            if (s.removesSealmarkInfo) return kGpetPlacementRemovesSealmark;
            return kGpetPlacementOK;
        case kGpetPlaceChecks:
            return (s.hasChange || s.hasType5 || s.hasType6) ? kGpetPlacementChangesInChecks : kGpetPlacementOK;
        case kGpetPlaceRestricting:
            return GetRestrictingListCode(s);
        default:
            return kGpetPlacementNewerOrInvalid;
    }
}

void GetPlacementMessage(long code, GString& message) {
    message = GString();
    // Indexed by placement code, with two fillers for 0 and 1: code 2 gives 11022034 and code 9
    // gives 11022037. A new code needs its text at the same position and a wider range test below.
    static const int32_t kTexts[] = {0,        0,        11022034, 11022030, 11022031,
                                     11022032, 11022033, 11022036, 11022035, 11022037};
    if (code < 2 || code > 9) return;
    message = GStringPool::GetInstance().GetString(kTexts[code]);
}

bool CombineRestrictingSelections(GTable<GOVisitorBase*>& visitors) {
    // The balance covers the whole table, so the operators must be appended after all of the
    // list's own visitors.
    const long n = GetSelectionBalance(visitors);
    if (n < 1) return false;
    if (n == 1) return true;
    // For n = 3 this appends a roll (3, 2) and two joins, since each join makes one selection out
    // of two. The new visitors belong to the owner of the table, who deletes them with the others.
    visitors.Add(new GOVSelectOperatorRoll(n, n - 1));
    for (long i = 0; i < n - 1; ++i) visitors.Add(new GOVSelectOperator(GOVSelectOperator::kJoin));
    return true;
}
