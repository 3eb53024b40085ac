#pragma once
#include "GContainers.h"

class GmActionList;
class GOVisitorBase;
struct GpetVariableContext;

// Turning stored action lists into visitors, as far as the profile compiler needs it: the
// actions of a list are created through the action registry and loaded from their
// dictionaries, and the selections of a restricting list are combined into one.

// Instantiation flags of an action (combined with OR over a list).
enum GpetActionFlags : long {
    kGpetActionNewer = 1,             // written by a newer version; loaded and used
    kGpetActionUnreadable = 2,        // settings unreadable; used with its defaults
    kGpetActionUnknownKind1 = 4,
    kGpetActionUnknownKind4 = 8,
    kGpetActionUnknownKind5 = 16,
    kGpetActionUnknownKind6 = 32,
    kGpetActionUnknownKind2 = 64,
    kGpetActionUnknownKind3 = 128,
    kGpetActionUnknown = 256,
    kGpetActionRetired = 512,         // ids 1006, 1211, 2093
    kGpetActionFilteredOut = 1024,
    kGpetActionBadBinding = 2048,     // a binding names an attribute the action lacks; removed
    kGpetActionVariablesFailed = 4096,
    kGpetActionSoftMask = 0x803,      // flags that still let the action be used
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
    long selectionBalance = 0;         // selections the list leaves on the selection stack
};

// Creates the action of one dictionary into out (which must be empty); answers its flags.
long InstantiateAction(const GmActionList& list, long index, GOVisitorBase*& out);
// Appends the used actions of the list to the table; answers the combined flags.
long InstantiateActions(const GmActionList& list, GTable<GOVisitorBase*>& visitors);

// The visitors of the used actions of a list, in order (owned by the caller, also when the
// result is not 0): 0 when every action was created and used, else the combined flags, or
// 4096 alone when the list binds variables that could not be evaluated.
long CreateActionListVisitors(const GmActionList& list, GpetVariableContext* context, GTable<GOVisitorBase*>& visitors);

// Whether any action of the list binds an attribute to a variable.
bool ActionListUsesVariables(const GmActionList& list);

void SummarizeVisitors(const GTable<GOVisitorBase*>& visitors, GmtActionListSummary& summary);
void SummarizeActionList(const GmActionList& list, GmtActionListSummary& summary);
bool SummaryChangesDocument(const GmtActionListSummary& summary);
long GetSelectionBalance(const GTable<GOVisitorBase*>& visitors);

// Makes the selections a restricting list leaves on the stack into one: with n >= 2 a roll
// (n, n - 1) and n - 1 joins are appended. False when the list leaves no selection.
bool CombineRestrictingSelections(GTable<GOVisitorBase*>& visitors);
