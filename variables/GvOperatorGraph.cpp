/*
 * Keeps a variable's operators as a vector of entries, each with its ordered children, beside a
 * hash index from operator address to entry position. Edits go through Enter, ChildrenOf and
 * RemoveEntry, which keep vector and index in step, and end in NotifyChanged, which emits the
 * signal or holds it back while updates are blocked. A child may be listed without an entry of its
 * own; it then counts as childless. ChildrenOf and GetChildren lead into the vector, so their
 * results must be copied or dropped before an edit that adds or removes entries.
 */
#include "GvOperatorGraph.h"

#include <algorithm>
#include <functional>
#include <map>

#include "GvException.h"

namespace {
// Gives GetChildren something to refer to for an operator without an entry. The list is allocated
// once and not freed, so the reference holds even while static objects are being destroyed.
const GvOperatorList& EmptyList() {
    static const GvOperatorList* empty = new GvOperatorList;
    return *empty;
}
}  // namespace

GvOperatorGraph::GvOperatorGraph() = default;

// The index can be copied as it stands, because it maps operator addresses to positions and both
// graphs hold the same operators in the same order. The block count and the pending change start
// fresh.
GvOperatorGraph::GvOperatorGraph(const GvOperatorGraph& other)
    : QObject(nullptr), fEntries(other.fEntries), fIndex(other.fIndex) {}

GvOperatorGraph::~GvOperatorGraph() = default;

void GvOperatorGraph::Assign(const GvOperatorGraph& other) {
    if (&other == this) return;
    fEntries = other.fEntries;
    fIndex = other.fIndex;
    NotifyChanged();
}

long GvOperatorGraph::Find(const GvOperatorPtr& op) const {
    if (!op) return -1;
    auto it = fIndex.find(op.get());
    return it == fIndex.end() ? -1 : static_cast<long>(it->second);
}

// Needed after an erase, since the entries behind the erased one move down by one position.
void GvOperatorGraph::Reindex() {
    fIndex.clear();
    for (size_t i = 0; i < fEntries.size(); ++i) fIndex[fEntries[i].op.get()] = i;
}

bool GvOperatorGraph::Enter(const GvOperatorPtr& op) {
    if (!op || Find(op) >= 0) return false;
    // Recorded before push_back, while the size is still the position the new entry will get.
    fIndex[op.get()] = fEntries.size();
    fEntries.push_back(Entry{op, {}});
    return true;
}

GvOperatorList* GvOperatorGraph::ChildrenOf(const GvOperatorPtr& op) {
    long i = Find(op);
    return i < 0 ? nullptr : &fEntries[static_cast<size_t>(i)].children;
}

// Drops the entry alone. Places in other children lists that name the operator stay, so callers
// deal with those themselves.
void GvOperatorGraph::RemoveEntry(const GvOperatorPtr& op) {
    long i = Find(op);
    if (i < 0) return;
    fEntries.erase(fEntries.begin() + i);
    Reindex();
}

void GvOperatorGraph::NotifyChanged() {
    if (fBlockCount > 0) {
        fPendingChange = true;
        return;
    }
    fPendingChange = false;
    emit Changed();
}

void GvOperatorGraph::BlockUpdates() {
    ++fBlockCount;
}

// Blocks nest: with two open, the first call lowers the count and the second emits. A call without
// an open block is ignored, so the count cannot fall below zero.
void GvOperatorGraph::UnblockUpdates() {
    if (fBlockCount == 0) return;
    if (--fBlockCount == 0 && fPendingChange) {
        fPendingChange = false;
        emit Changed();
    }
}

void GvOperatorGraph::AddOperator(const GvOperatorPtr& op) {
    if (Enter(op)) NotifyChanged();
}

// The child is listed without being entered, and it may be null or already stand in a list.
void GvOperatorGraph::AddChild(const GvOperatorPtr& parent, const GvOperatorPtr& child) {
    if (!parent) return;
    Enter(parent);
    ChildrenOf(parent)->push_back(child);
    NotifyChanged();
}

void GvOperatorGraph::InsertChild(const GvOperatorPtr& parent, int index, const GvOperatorPtr& child) {
    if (!parent) return;
    Enter(parent);
    GvOperatorList& list = *ChildrenOf(parent);
    // Clamps the place: in a list of two, index -3 inserts at 0 and index 9 at 2.
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), list.size());
    list.insert(list.begin() + static_cast<long>(at), child);
    NotifyChanged();
}

void GvOperatorGraph::SetChild(const GvOperatorPtr& parent, int index, const GvOperatorPtr& child) {
    // A null child takes the place away, so later children move down by one.
    if (!child) {
        RemoveChild(parent, index);
        return;
    }
    if (!parent || index < 0) return;
    const bool enteredNow = Enter(parent);
    GvOperatorList& list = *ChildrenOf(parent);
    // Fills the gap with null places: index 3 in a list of one adds places 1, 2 and 3, of which 1
    // and 2 stay null.
    if (static_cast<size_t>(index) >= list.size()) list.resize(static_cast<size_t>(index) + 1);
    GvOperatorPtr former = list[static_cast<size_t>(index)];
    if (former != child) {
        list[static_cast<size_t>(index)] = child;
        // Runs after the place holds the new child; before that the former child would still count
        // as referenced and be kept.
        PruneOperator(former);
        NotifyChanged();
    } else if (enteredNow) {
        NotifyChanged();
    }
}

void GvOperatorGraph::RemoveChild(const GvOperatorPtr& parent, int index) {
    GvOperatorList* list = ChildrenOf(parent);
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return;
    // Holds the operator past the erase, so that pruning can still work on it.
    GvOperatorPtr removed = (*list)[static_cast<size_t>(index)];
    list->erase(list->begin() + index);
    PruneOperator(removed);
    NotifyChanged();
}

// The recursion stops at operators that some list still names. If A lists B and C, and B lists C,
// removing B from A drops B's entry but keeps C.
void GvOperatorGraph::PruneOperator(const GvOperatorPtr& op) {
    if (!op || IsReferenced(op)) return;
    GvOperatorList children;
    // Copied first, because RemoveEntry destroys the list.
    if (GvOperatorList* list = ChildrenOf(op)) children = *list;
    RemoveEntry(op);
    for (const GvOperatorPtr& child : children) PruneOperator(child);
}

bool GvOperatorGraph::RemoveAllReferences(const GvOperatorPtr& op) {
    bool removed = false;
    for (Entry& e : fEntries) {
        // Runs backwards, so an erase shifts only places already checked and repeated references
        // are all found.
        for (size_t i = e.children.size(); i-- > 0;) {
            if (e.children[i] == op) {
                e.children.erase(e.children.begin() + static_cast<long>(i));
                removed = true;
            }
        }
    }
    return removed;
}

// Also works for an operator that is listed as a child but has no entry. Its children are pruned
// once its own entry is gone, so those listed elsewhere stay.
void GvOperatorGraph::RemoveOperator(const GvOperatorPtr& op) {
    if (!op) return;
    bool changed = false;
    GvOperatorList children;
    if (GvOperatorList* list = ChildrenOf(op)) {
        children = *list;
        RemoveEntry(op);
        changed = true;
    }
    if (RemoveAllReferences(op)) changed = true;
    for (const GvOperatorPtr& child : children) PruneOperator(child);
    if (changed) NotifyChanged();
}

// The operator keeps its entry and children, so an entered one becomes a root.
void GvOperatorGraph::RemoveReferences(const GvOperatorPtr& op) {
    if (op && RemoveAllReferences(op)) NotifyChanged();
}

// The new operator takes over the old one's children, in place of any it had, and the old one's
// places in other lists.
void GvOperatorGraph::ReplaceOperator(const GvOperatorPtr& oldOp, const GvOperatorPtr& newOp) {
    if (!newOp) {
        RemoveOperator(oldOp);
        return;
    }
    if (oldOp == newOp || !oldOp) return;
    bool changed = false;
    if (GvOperatorList* list = ChildrenOf(oldOp)) {
        // Copied because Enter may grow the vector and leave the pointer dangling.
        GvOperatorList children = *list;
        Enter(newOp);
        *ChildrenOf(newOp) = children;
        RemoveEntry(oldOp);
        changed = true;
    }
    for (Entry& e : fEntries) {
        for (GvOperatorPtr& c : e.children) {
            if (c == oldOp) {
                c = newOp;
                changed = true;
            }
        }
    }
    if (changed) NotifyChanged();
}

// Puts op between a parent and the child at the position, which becomes op's last child. The order
// matters: once op lists the child, SetChild finds it referenced and does not prune it.
void GvOperatorGraph::InsertParent(const GvOperatorPosition& position, const GvOperatorPtr& op) {
    if (!op) return;
    UpdateBlock block(*this);
    const GvOperatorList* list = ChildrenOf(position.parent);
    if (list && position.index >= 0 && static_cast<size_t>(position.index) < list->size())
        AddChild(op, (*list)[static_cast<size_t>(position.index)]);
    SetChild(position.parent, position.index, op);
}

// Lets op stand for both a parent and its child at the position, with the child's children spliced
// in where the child stood. A parent with [a, c, b] and c with [x, y] give op [a, x, y, b].
void GvOperatorGraph::MergeIntoParent(const GvOperatorPosition& position, const GvOperatorPtr& op) {
    const GvOperatorPtr& p = position.parent;
    const int i = position.index;
    GvOperatorList* list = ChildrenOf(p);
    // Without a child at the position there is nothing to merge, so op simply replaces the parent.
    if (!list || i < 0 || static_cast<size_t>(i) >= list->size()) {
        ReplaceOperator(p, op);
        return;
    }
    GvOperatorPtr c = (*list)[static_cast<size_t>(i)];
    if (!c) {
        list->erase(list->begin() + i);
        ReplaceOperator(p, op);
        return;
    }
    if (!op) return;
    // Redirects every reference to either operator, including the parent's own place i, which is
    // overwritten or erased in the merged list below.
    for (Entry& e : fEntries)
        for (GvOperatorPtr& x : e.children)
            if (x == p || x == c) x = op;
    GvOperatorList merged = *ChildrenOf(p);
    const GvOperatorList* cChildren = ChildrenOf(c);
    if (!cChildren || cChildren->empty()) {
        merged.erase(merged.begin() + i);
    } else {
        // The first grandchild reuses place i and the rest follow it, which keeps their order.
        merged[static_cast<size_t>(i)] = (*cChildren)[0];
        merged.insert(merged.begin() + i + 1, cChildren->begin() + 1, cChildren->end());
    }
    // Entries go only now, because cChildren points into the vector. Removing op's own entry too
    // gives it a new one at the end.
    RemoveEntry(p);
    RemoveEntry(c);
    RemoveEntry(op);
    Enter(op);
    *ChildrenOf(op) = merged;
    NotifyChanged();
}

void GvOperatorGraph::Clear() {
    if (fEntries.empty()) return;
    fEntries.clear();
    fIndex.clear();
    NotifyChanged();
}

GvOperatorPtr GvOperatorGraph::CopySubtree(const GvOperatorPtr& op) {
    UpdateBlock block(*this);
    // An operator is mapped before its children are copied, so a cycle in a damaged graph
    // is copied as a cycle instead of being followed without end.
    std::map<GvOperator*, GvOperatorPtr> copies;
    // The map also keeps sharing: an operator reached by two ways is cloned once, and both copied
    // lists name that clone.
    std::function<GvOperatorPtr(const GvOperatorPtr&)> copy = [&](const GvOperatorPtr& x) -> GvOperatorPtr {
        if (!x) return nullptr;
        auto found = copies.find(x.get());
        if (found != copies.end()) return found->second;
        GvOperatorPtr clone(x->Clone());
        copies[x.get()] = clone;
        // Held by value, since the recursive calls enter clones and may move the entries.
        const GvOperatorList children = GetChildren(x);
        GvOperatorList copiedChildren;
        for (const GvOperatorPtr& child : children) copiedChildren.push_back(copy(child));
        // A childless clone is returned without an entry. One with children is entered, and the
        // top one has no parent until the caller places it.
        if (!copiedChildren.empty()) {
            Enter(clone);
            *ChildrenOf(clone) = copiedChildren;
            NotifyChanged();
        }
        return clone;
    };
    return copy(op);
}

// Returns null for an empty graph, and also when every entered operator is some other's child, as
// in a pure cycle.
GvOperatorPtr GvOperatorGraph::GetRoot() const {
    std::set<GvOperator*> children;
    for (const Entry& e : fEntries)
        for (const GvOperatorPtr& c : e.children)
            if (c) children.insert(c.get());
    GvOperatorPtr root;
    for (const Entry& e : fEntries) {
        if (children.count(e.op.get())) continue;
        if (root) throw GvException(kGvMsgMoreThanOneRoot);
        root = e.op;
    }
    return root;
}

void GvOperatorGraph::GetRoots(GvOperatorList& out) const {
    std::set<GvOperator*> children;
    for (const Entry& e : fEntries)
        for (const GvOperatorPtr& c : e.children)
            if (c) children.insert(c.get());
    out.clear();
    for (const Entry& e : fEntries)
        if (!children.count(e.op.get())) out.push_back(e.op);
}

// Walks down from the root and replaces each second meeting with an operator by a clone. Without a
// root it does nothing, and operators not reachable from the root are left as they are.
void GvOperatorGraph::MakeTree() {
    GvOperatorPtr root = GetRoot();
    if (!root) return;
    bool changed = false;
    std::set<GvOperator*> path, visited;
    std::function<void(const GvOperatorPtr&)> walk = [&](const GvOperatorPtr& x) {
        path.insert(x.get());
        visited.insert(x.get());
        // A copy, because entering clones may move the entries during the loop.
        const GvOperatorList children = GetChildren(x);
        for (size_t i = 0; i < children.size(); ++i) {
            GvOperatorPtr y = children[i];
            if (!y) continue;
            // Checked before the visited set, since operators on the current path are in both sets
            // and would otherwise be cloned without end.
            if (path.count(y.get())) throw GvException(kGvMsgGraphHasCycle);
            if (visited.count(y.get())) {
                // The clone first lists the same children. Walking it finds them visited and
                // clones them too, so the whole shared subtree is duplicated level by level.
                GvOperatorPtr clone(y->Clone());
                if (const GvOperatorList* yChildren = ChildrenOf(y)) {
                    GvOperatorList copy = *yChildren;
                    Enter(clone);
                    *ChildrenOf(clone) = copy;
                }
                (*ChildrenOf(x))[i] = clone;
                changed = true;
                y = clone;
            }
            walk(y);
        }
        path.erase(x.get());
    };
    // The destructor also runs when the walk throws on a cycle, so clones placed before that are
    // still announced.
    struct NotifyAtEnd {
        GvOperatorGraph* graph;
        bool& changed;
        ~NotifyAtEnd() {
            if (changed) graph->NotifyChanged();
        }
    } notify{this, changed};
    walk(root);
}

const GvOperatorList& GvOperatorGraph::GetChildren(const GvOperatorPtr& op) const {
    long i = Find(op);
    return i < 0 ? EmptyList() : fEntries[static_cast<size_t>(i)].children;
}

// Null stands both for a place outside the list and for a place that holds no operator.
GvOperatorPtr GvOperatorGraph::GetChild(const GvOperatorPtr& parent, int index) const {
    const GvOperatorList& list = GetChildren(parent);
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)];
}

void GvOperatorGraph::GetParents(const GvOperatorPtr& op, GvOperatorSet& out) const {
    out.clear();
    if (!op) return;
    for (const Entry& e : fEntries)
        if (std::find(e.children.begin(), e.children.end(), op) != e.children.end()) out.insert(e.op);
}

// Null when there is no parent or more than one; a parent that lists the operator twice still
// counts once.
GvOperatorPtr GvOperatorGraph::GetParent(const GvOperatorPtr& op) const {
    GvOperatorSet parents;
    GetParents(op, parents);
    return parents.size() == 1 ? *parents.begin() : nullptr;
}

// Needs a single place: an operator listed twice, even by one parent, gives (null, -1).
GvOperatorPosition GvOperatorGraph::GetPosition(const GvOperatorPtr& op) const {
    GvOperatorPtr parent = GetParent(op);
    if (!parent) return GvOperatorPosition();
    const GvOperatorList& list = GetChildren(parent);
    if (std::count(list.begin(), list.end(), op) != 1) return GvOperatorPosition();
    return GvOperatorPosition(parent, static_cast<int>(std::find(list.begin(), list.end(), op) - list.begin()));
}

// Null is reported as unreferenced even when lists hold null places.
bool GvOperatorGraph::IsReferenced(const GvOperatorPtr& op) const {
    if (!op) return false;
    for (const Entry& e : fEntries)
        if (std::find(e.children.begin(), e.children.end(), op) != e.children.end()) return true;
    return false;
}

GvOperatorList GvOperatorGraph::GetOperators() const {
    GvOperatorList out;
    for (const Entry& e : fEntries) out.push_back(e.op);
    return out;
}
