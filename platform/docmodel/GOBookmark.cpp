/*
 * Edits a PDF outline tree directly in its dictionaries: siblings form a doubly linked chain, and
 * a parent points to both ends of it. Nothing is cached, so links and counts are read from the
 * dictionaries each time. Insertion first detaches the item and then links it in, and both steps
 * finish with UpdateCounts, which recomputes /Count from an item up through its parents. The child
 * walk and the count walk remember object numbers, so circular links end them.
 */
#include "GOBookmark.h"

#include <set>

#include "GAArray.h"
#include "GODestination.h"
#include "GODocErrors.h"

namespace {
// Outline chains longer than this are damaged or hostile.
constexpr size_t kMaxItems = 1000000;
// Bounds the recursion of CountVisible; levels below this depth add nothing to the count.
constexpr int kMaxDepth = 256;

// The number of items shown below an item when it is open: its children, and the
// shown items of its open children.
long CountVisible(const GOBookmark& item, int depth, std::set<int>& seen) {
    if (depth > kMaxDepth) return 0;
    long count = 0;
    for (const GOBookmark& child : item.GetChildren()) {
        // One set serves the whole recursion, so an item reachable twice counts once and a loop
        // ends.
        if (!seen.insert(child.GetDict().GetObjNum()).second) continue;
        ++count;
        // A closed child counts as 1 however many items it holds. With two children, one of them
        // open and showing 3 items, the result is 2 + 3 = 5.
        if (child.IsOpen()) count += CountVisible(child, depth + 1, seen);
    }
    return count;
}
}  // namespace

GOBookmark::GOBookmark(const GADoc& doc, const GString& title) : fDict(doc, GAPersistentObject::kIndirect) {
    fDict.PutText("Title", title);
}

GString GOBookmark::GetTitle() const {
    return fDict.GetTextValue("Title");
}

void GOBookmark::SetTitle(const GString& title) {
    fDict.PutText("Title", title);
}

// A missing or non-dictionary entry gives an invalid bookmark, which is the end condition of the
// walks over siblings and parents.
GOBookmark GOBookmark::Link(const char* key) const {
    if (!fDict.IsValid()) return GOBookmark();
    GAObject o = fDict.Get(key);
    return o.IsDict() ? GOBookmark(GADict(o)) : GOBookmark();
}

std::vector<GOBookmark> GOBookmark::GetChildren() const {
    std::vector<GOBookmark> children;
    std::set<int> seen;
    for (GOBookmark c = GetFirstChild(); c.IsValid() && children.size() < kMaxItems; c = c.GetNext()) {
        if (!seen.insert(c.fDict.GetObjNum()).second) break;
        children.push_back(c);
    }
    return children;
}

void GOBookmark::Detach() {
    // The parent and both neighbours are read first, since the links that lead to them are removed
    // below.
    GOBookmark parent = GetParent();
    GOBookmark prev = GetPrev(), next = GetNext();
    if (prev.IsValid()) {
        if (next.IsValid())
            prev.fDict.Put("Next", next.fDict);
        else
            prev.fDict.Remove("Next");
    }
    if (next.IsValid()) {
        if (prev.IsValid())
            next.fDict.Put("Prev", prev.fDict);
        else
            next.fDict.Remove("Prev");
    }
    if (parent.IsValid()) {
        // An only child is both first and last, so both tests apply and the parent loses /First
        // and /Last.
        if (parent.GetFirstChild().IsEqual(*this)) {
            if (next.IsValid())
                parent.fDict.Put("First", next.fDict);
            else
                parent.fDict.Remove("First");
        }
        if (parent.GetLastChild().IsEqual(*this)) {
            if (prev.IsValid())
                parent.fDict.Put("Last", prev.fDict);
            else
                parent.fDict.Remove("Last");
        }
    }
    fDict.Remove("Parent");
    fDict.Remove("Prev");
    fDict.Remove("Next");
    // Counting comes last because it walks the parent's chain, which must no longer hold the item.
    if (parent.IsValid()) parent.UpdateCounts();
}

void GOBookmark::InsertChild(GOBookmark child, bool atEnd) {
    if (!child.IsValid() || !fDict.IsValid()) throw GException(kGOErrBadOutline, {GString("no bookmark")});
    if (child.IsEqual(*this)) throw GException(kGOErrBadOutline, {GString("a bookmark cannot be its own child")});
    // Hanging an ancestor below this item would close the tree into a loop, so the whole parent
    // chain is checked before anything changes.
    for (GOBookmark a = GetParent(); a.IsValid(); a = a.GetParent())
        if (a.IsEqual(child)) throw GException(kGOErrBadOutline, {GString("a bookmark cannot hold its ancestor")});
    // Must come before the end of the list is read: if the child is already at that end, its
    // neighbour has to be the item next to it, not the child itself.
    child.Detach();
    child.fDict = GADict(child.fDict.MakeIndirect());
    child.fDict.Put("Parent", fDict);
    // Link the item next to the current end of the list on its side.
    const char* const end = atEnd ? "Last" : "First";
    const char* const otherEnd = atEnd ? "First" : "Last";
    const char* const toNeighbour = atEnd ? "Prev" : "Next";
    const char* const fromNeighbour = atEnd ? "Next" : "Prev";
    GOBookmark neighbour = Link(end);
    if (neighbour.IsValid()) {
        neighbour.fDict.Put(fromNeighbour, child.fDict);
        child.fDict.Put(toNeighbour, neighbour.fDict);
    } else {
        // The list was empty, so the child becomes both ends.
        fDict.Put(otherEnd, child.fDict);
    }
    fDict.Put(end, child.fDict);
    UpdateCounts();
}

void GOBookmark::SetLastChild(GOBookmark child) {
    InsertChild(child, true);
}

void GOBookmark::SetFirstChild(GOBookmark child) {
    InsertChild(child, false);
}

void GOBookmark::RemoveFirstChild() {
    GOBookmark first = GetFirstChild();
    if (first.IsValid()) first.Detach();
}

void GOBookmark::MoveChildrenTo(GOBookmark target) {
    // GetChildren returns a separate list, so relinking does not disturb the loop. If the target
    // is this same item, A B C becomes B C A, then C A B, then A B C again.
    for (GOBookmark child : GetChildren()) target.SetLastChild(child);
}

bool GOBookmark::IsOpen() const {
    long count = 0;
    // The outline root has no sign; it always shows its children.
    if (!fDict.Has("Parent")) return true;
    return fDict.GetInteger("Count", count) && count > 0;
}

void GOBookmark::SetOpen(bool open) {
    long count = 0;
    fDict.GetInteger("Count", count);
    // The sign of /Count holds the state. Closing an item that has a parent and /Count 3 writes
    // -3, and the recount below keeps the minus sign.
    if ((count > 0) != open) {
        // Keep the magnitude; a leaf item keeps its state until it has children.
        fDict.PutInteger("Count", open ? (count < 0 ? -count : 1) : -(count > 0 ? count : 1));
    }
    UpdateCounts();
}

void GOBookmark::UpdateCounts() const {
    std::set<int> walked;
    // Goes upwards from the item, because a parent's count depends on whether its children are
    // open, which IsOpen reads from their /Count.
    for (GOBookmark item = *this; item.IsValid(); item = item.GetParent()) {
        if (!walked.insert(item.fDict.GetObjNum()).second) break;
        std::set<int> seen;
        const long visible = CountVisible(item, 0, seen);
        const bool root = !item.fDict.Has("Parent");
        if (visible == 0) {
            if (root)
                item.fDict.PutInteger("Count", 0);
            else
                item.fDict.Remove("Count");
            continue;
        }
        long old = 0;
        // Only the sign of the old value is used: an item at -2 that now has 3 items to show gets
        // -3, and one without /Count becomes open.
        const bool wasClosed = item.fDict.GetInteger("Count", old) && old < 0;
        item.fDict.PutInteger("Count", (!root && wasClosed) ? -visible : visible);
    }
}

long GOBookmark::GetFlags() const {
    return fDict.GetIntegerValue("F");
}

void GOBookmark::SetFlags(long flags) {
    fDict.PutInteger("F", flags);
}

std::vector<double> GOBookmark::GetColor() const {
    return fDict.GetRealsValue("C");
}

void GOBookmark::SetColor(double r, double g, double b) {
    fDict.Put("C", GAArray::FromReals(fDict.GetDoc(), {r, g, b}));
}

GADict GOBookmark::GetAction() const {
    return fDict.GetDictValue("A");
}

void GOBookmark::SetAction(const GADict& action) {
    // An item holds either a destination or an action, so setting one removes the other.
    fDict.Remove("Dest");
    fDict.Put("A", action);
}

void GOBookmark::SetDestination(long pageIndex, const GPoint& point) {
    // Built before /A is removed, so an exception here leaves the old action in place.
    GAArray dest = GODestination::MakeXYZ(fDict.GetDoc(), pageIndex, point);
    fDict.Remove("A");
    fDict.Put("Dest", dest);
}

long GOBookmark::GetDestinationPageIndex() const {
    return GODestination::GetPageIndex(fDict);
}
