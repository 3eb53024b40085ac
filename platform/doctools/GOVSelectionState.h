#pragma once
#include <map>
#include <vector>

#include "GOVObjectSet.h"
#include "GString.h"

// The selection engine.
//
// Selection model. A table of visitors selects with a postfix program over object sets: every
// select visitor works on a stack of sets (GOVSelectionState) and the set on top of the stack
// is the selection in force for every check, change, remove and inform visitor that follows,
// until the next select visitor changes the stack. An empty stack selects everything.
//
// - A selecting visitor (GOVDefaultSelect: by type, by property, by page ...) tests every
//   object of the scope (the "universe", see GOVObjectSet.h) and pushes the set of those it
//   selects. It selects from the universe, not from the set below it, so that consecutive
//   selections can be combined freely by the operators. Deriving selections (parent objects,
//   contents of forms ...) take the top set as their input and push their result.
// - GOVSelectOperator codes (GOVSelectOperator::Operation):
//     1 start a new selection of everything: the stack is emptied and the universe pushed;
//     3 union: the two latest sets are replaced by their union;
//     4 intersection: the two latest sets are replaced by their intersection (a restriction's
//       selection on top combined with the selection it restricts);
//     5 complement: the latest set is replaced by its complement within the universe;
//     7 join: the two latest sets are joined into the selection that satisfies both
//       (the selections of a restricting action list; the same set as 4);
//     8 duplicate: the latest set is pushed once more, so that a deriving selection can
//       extend a copy of it while the original stays available.
//   An operator short of operands treats a missing set as the universe (an empty stack
//   selects everything), so no table can make the engine fail.
// - GOVSelectOperatorRoll(n, k) rotates the n latest sets by k positions towards the top, as
//   the PostScript roll does: (a b c) with n 3, k 1 gives (c a b).
// - GOVSelectSave(name) keeps a copy of the top set under a name; GOVSelectRestore(name) pushes
//   the kept set again (the universe when nothing was kept under that name).
// - GOVSetLastAdded(keep) starts (false) or continues (true) the record of objects that add
//   visitors put into the content (GOVRunScope::InsertContentObject); GOVSelectLastAdded
//   pushes that record.
// - When a visitor puts objects into a page's content or takes them out, the run numbers
//   the page's objects anew and carries every set of the page's state over by identity
//   (objects taken out leave the sets).
// - The balance a select visitor leaves on the stack is 1 - GetRemovedPreviousSelections():
//   selecting visitors remove 0 (balance +1), operators 3, 4, 7 remove 2, 5 removes 1, 8
//   removes 0; roll, save and set-last-added leave the depth as it is and report 1
//   (balance 0); code 1 reports -1 (all removed: the balance starts again from 0).
//
// A state exists per scope: one for the document scope and one for each page. All states
// of a run see the same select visitors in the same order, so their stacks have the same
// depth; their contents differ. This is what lets the run go page by page (see GOVActor.h):
// the state of a page lives only as long as the pages' states are needed.
//
// The report contexts (GOVSetReportContext / GOVResetReportContext) are a stack held in the
// same state, so a finding made on a page carries the context in force on that page.
class GOVSelectionState {
public:
    // The deepest stack kept. Deeper sets are dropped from the bottom; the tables that the
    // system builds never reach further back than a few sets.
    static constexpr size_t kMaxDepth = 64;

    GOVSelectionState() = default;
    explicit GOVSelectionState(const GOVScopeExtent& extent) : fExtent(extent) {}

    const GOVScopeExtent& GetExtent() const { return fExtent; }
    // Gives the state a new extent (the page was parsed anew with another number of objects):
    // the stack, the saved sets and the record are carried over where the objects remain.
    void SetExtent(const GOVScopeExtent& extent);

    // Carries every set over to a new extent after the content was renumbered: oldToNew
    // gives each old content position its new one (-1: the object is gone).
    // Objects that took the place of others (successors: old position -> new position, one
    // pair per new object) join every set that held the object they replaced.
    void RemapContents(const std::vector<long>& oldToNew, const GOVScopeExtent& extent,
                       const std::multimap<long, long>& successors = {});

    // The selection in force: the top set, or the universe when the stack is empty.
    GOVObjectSet GetCurrent() const;
    bool IsSelected(const GOVObjectRef& ref) const;
    size_t GetDepth() const { return fStack.size(); }
    // The set at depth i from the top (0 = the top); the universe when the stack is shorter.
    GOVObjectSet Peek(size_t i) const;

    void Push(GOVObjectSet set);
    GOVObjectSet Pop();
    void Clear() { fStack.clear(); }

    // The operations of GOVSelectOperator and its relatives (see above).
    void PushAll();
    void Union();
    void Intersect();
    void Complement();
    void Join();
    void Duplicate();
    void Roll(long n, long k);
    void Save(const GString& name);
    void Restore(const GString& name);
    void SetLastAddedTracking(bool keep);
    void NoteAdded(const GOVObjectRef& ref);
    void PushLastAdded();

    // Report contexts by string-pool id: the innermost context in force (0 when none).
    void PushContext(int32_t contextID) { fContexts.push_back(contextID); }
    void PopContext() {
        if (!fContexts.empty()) fContexts.pop_back();
    }
    int32_t GetContext() const { return fContexts.empty() ? 0 : fContexts.back(); }
    const std::vector<int32_t>& GetContexts() const { return fContexts; }

    GOVObjectSet Universe() const { return GOVObjectSet::All(fExtent); }

    // The numbering in which findings name the page's content objects: the page's numbering
    // when the findings kept its signature (the reports match that signature against the
    // page as it ends up). Renumberings after that are carried into it, so that an object
    // keeps the position it had then; an object put in afterwards has none (-1).
    bool HasFindingsNumbering() const { return fFindingsNumbering; }
    void StartFindingsNumbering() {
        fFindingsNumbering = true;
        fToFindings.clear();
        fFindingsIdentity = true;
    }
    long ToFindingsIndex(long index) const;

    // Lets go of the room the stack and the lists grew into beyond what they hold: a run keeps
    // the state of every page across its segments.
    void Compact() {
        fStack.shrink_to_fit();
        fContexts.shrink_to_fit();
        fToFindings.shrink_to_fit();
    }

private:
    GOVObjectSet Fit(const GOVObjectSet& set) const;

    GOVScopeExtent fExtent;
    std::vector<GOVObjectSet> fStack;
    std::map<GString, GOVObjectSet> fSaved;
    GOVObjectSet fLastAdded;
    std::vector<int32_t> fContexts;
    bool fFindingsNumbering = false;
    bool fFindingsIdentity = true;
    std::vector<long> fToFindings;  // present position -> findings position (unless identity)
};
