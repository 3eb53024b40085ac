#pragma once
#include "GContainers.h"
#include "GString.h"

class GADict;
class GmActionList;
class GOVariableAttribute;
class GOVisitorBase;
class GOVisitorSharedData;
class GOVTable;
class GRepository;
struct GpetVariableContext;

// Stored action lists as visitors: the actions of a list are created through the action
// registry and loaded from their dictionaries, cosmetic groups arrange them into a tree,
// variable values are bound into their settings, and a list's contents decide where in a
// profile it may be placed.

// Instantiation flags of an action (combined with OR over a list).
enum GpetActionFlags : long {
    kGpetActionNewer = 1,       // written by a newer version; loaded and used
    kGpetActionUnreadable = 2,  // settings unreadable; used with its defaults
    kGpetActionUnknownKind1 = 4,
    kGpetActionUnknownKind4 = 8,
    kGpetActionUnknownKind5 = 16,
    kGpetActionUnknownKind6 = 32,
    kGpetActionUnknownKind2 = 64,
    kGpetActionUnknownKind3 = 128,
    kGpetActionUnknown = 256,
    kGpetActionRetired = 512,  // ids 1006, 1211, 2093
    kGpetActionFilteredOut = 1024,
    kGpetActionBadBinding = 2048,  // a binding names an attribute the action lacks; removed
    kGpetActionVariablesFailed = 4096,
    kGpetActionSoftMask = 0x803,  // flags that still let the action be used
};

// Action ids with a fixed meaning for action lists.
enum GpetActionIDs : long {
    kGpetActionCosmeticGroup = 4724,
    kGpetActionNewListDefault = 1215,  // the one action of a new list
    kGpetActionRemovesSealmarkInfo = 2101,
    kGpetActionNotInRestricting = 2095,
    kGpetActionDroppedInRestrictingValidation = 4830,
};

// Placement kinds: the section of a profile a list goes into.
enum GpetPlacementKind : long { kGpetPlaceChanges = 0, kGpetPlaceChecks = 1, kGpetPlaceRestricting = 2 };

// Placement codes and their messages (texts of the action-tools layer).
enum GpetPlacementCode : long {
    kGpetPlacementOK = 0,
    kGpetPlacementNewerOrInvalid = 2,    // 11022034
    kGpetPlacementChecksInChanges = 3,   // 11022030
    kGpetPlacementInformsInChanges = 4,  // 11022031
    kGpetPlacementChangesInChecks = 5,   // 11022032
    kGpetPlacementRemovesSealmark = 6,   // 11022033
    kGpetPlacementNoSelect = 7,          // 11022036
    kGpetPlacementNotOnlySelects = 8,    // 11022035
    kGpetPlacementAddsNoSelection = 9,   // 11022037
};

// Results of ResolveActionListVariables.
enum GpetResolveResult : long {
    kGpetResolveNoVariables = 0,
    kGpetResolveApplied = 1,
    kGpetResolveFailed = 2,
    kGpetResolveInstantiationFlags = 3,
};

// The kinds of actions a list holds.
struct GmtActionListSummary {
    bool hasChange = false;
    bool hasCheck = false;
    bool hasInform = false;
    bool hasSelect = false;
    bool hasType5 = false;
    bool hasType6 = false;
    bool hasSettings = false;
    bool removesSealmarkInfo = false;  // action 2101
    bool hasAction2095 = false;
    long selectionBalance = 0;  // selections the list leaves on the selection stack
};

// One node of an action tree: the root holds no visitor; cosmetic groups hold the actions
// grouped under them. A node deletes its child nodes, never the visitors (see
// DeleteActionTreeVisitors).
struct GmtActionTreeNode {
    GmtActionTreeNode() = default;
    GmtActionTreeNode(GmtActionTreeNode* parentNode, GOVisitorBase* nodeVisitor)
        : parent(parentNode), visitor(nodeVisitor) {}
    ~GmtActionTreeNode();
    GmtActionTreeNode(const GmtActionTreeNode&) = delete;
    GmtActionTreeNode& operator=(const GmtActionTreeNode&) = delete;

    GmtActionTreeNode* AddChild(GOVisitorBase* childVisitor);

    GmtActionTreeNode* parent = nullptr;
    GOVisitorBase* visitor = nullptr;
    GTable<GmtActionTreeNode*> children;
};

// Walks a tree depth first in pre-order (a node, then its children in order), root first.
class GmtActionTreeIterator {
public:
    explicit GmtActionTreeIterator(GmtActionTreeNode* root);
    // The next node, null at the end.
    GmtActionTreeNode* Next();

private:
    GTable<GmtActionTreeNode*> fStack;
};

// Deletes the visitors of a tree (pre-order) and its child nodes; the root stays.
void DeleteActionTreeVisitors(GmtActionTreeNode* root);

// A tree whose visitors are deleted when it goes out of scope.
class GmtActionTree {
public:
    GmtActionTree() = default;
    ~GmtActionTree() { DeleteActionTreeVisitors(&fRoot); }
    GmtActionTree(const GmtActionTree&) = delete;
    GmtActionTree& operator=(const GmtActionTree&) = delete;
    GmtActionTreeNode* GetRoot() { return &fRoot; }

private:
    GmtActionTreeNode fRoot;
};

// The visitors of every node below the root, in pre-order.
void GetActionTreeVisitors(GmtActionTreeNode* root, GTable<GOVisitorBase*>& visitors);
void SetActionTreeSharedData(GmtActionTreeNode* root, GOVisitorSharedData* data);

// Creates the action of one dictionary into out (deleting what it held); answers its flags.
long InstantiateAction(GRepository* repository, const GADict& dict, GOVisitorBase*& out);
// The same for action i of the list.
long InstantiateAction(const GmActionList& list, long index, GOVisitorBase*& out);
// Appends the used actions of the list to the table; answers the combined flags.
long InstantiateActions(const GmActionList& list, GTable<GOVisitorBase*>& visitors);
// Fills the root with the list's action tree (cosmetic groups placed by their stored
// location, holding their children); answers the flags of actions and cosmetics.
// groupPlaced, when given, tells whether a cosmetic group was placed.
long InstantiateActionList(const GmActionList& list, GmtActionTreeNode* root, bool* groupPlaced = nullptr);
// Appends clones of the visitors below the root (pre-order, groups too); answers the count.
long AppendActionListVisitors(GmtActionTreeNode* root, GOVTable& table);
long GetActionListFlags(const GmActionList& list);
// No flag at all, soft ones included.
bool IsActionListValid(const GmActionList& list);
// Replaces the list's actions and cosmetics by the visitors of the tree (the inverse of
// InstantiateActionList).
void WriteActionTree(GmtActionTreeNode* root, GmActionList& list);

// Writes the values of the visitor's bound variables into its attributes and removes the
// bindings. False when a value cannot be had or does not fit its attribute.
bool ApplyVariableValues(GpetVariableContext* context, GOVisitorBase& visitor);
// Evaluates the variables of the list's actions and writes their values into the list
// (GpetResolveResult). A value that cannot be had or converted fails the list (2).
long ResolveActionListVariables(GpetVariableContext* context, GmActionList& list);

// The visitors of the used actions of a list, in order (owned by the caller, also when the
// result is not 0): 0 when every action was created and used, else the combined flags, or
// 4096 alone when the list binds variables whose values could not be bound. The list
// itself is not changed.
long CreateActionListVisitors(const GmActionList& list, GpetVariableContext* context, GTable<GOVisitorBase*>& visitors);

// Appends a copy of every binding of every used action (cosmetics not included).
void CollectActionListVariables(const GmActionList& list, GTable<GOVariableAttribute>& out);
bool ActionListUsesVariables(const GmActionList& list);

void SummarizeVisitors(const GTable<GOVisitorBase*>& visitors, GmtActionListSummary& summary);
void SummarizeActionList(const GmActionList& list, GmtActionListSummary& summary);
bool SummaryChangesDocument(const GmtActionListSummary& summary);
long GetSelectionBalance(const GTable<GOVisitorBase*>& visitors);

// Whether the list may be placed into the section of the kind (GpetPlacementCode).
long CheckActionListPlacement(long kind, const GmActionList& list);
long GetRestrictingListCode(const GmtActionListSummary& summary);
// The message of a placement code (empty for 0 and unknown codes).
void GetPlacementMessage(long code, GString& message);

// Makes the selections a restricting list leaves on the stack into one: with n >= 2 a roll
// (n, n - 1) and n - 1 joins are appended. False when the list leaves no selection.
bool CombineRestrictingSelections(GTable<GOVisitorBase*>& visitors);
