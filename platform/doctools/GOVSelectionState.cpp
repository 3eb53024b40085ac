/*
 * Evaluates a postfix selection program on a stack of object sets, beside named copies and a
 * record of added objects. Each set on the stack and each saved set is kept in the state's present
 * extent: Push fits what comes in, while SetExtent and RemapContents convert what is already held.
 * The binary operators are built from Pop and Push, so a missing operand becomes the universe.
 * Renumbering also updates the map that ToFindingsIndex reads.
 */
#include "GOVSelectionState.h"

#include <algorithm>

GOVObjectSet GOVSelectionState::Fit(const GOVObjectSet& set) const {
    if (set.GetExtent() == fExtent) return set;
    // Carry the objects that exist in both extents over by their identity.
    GOVObjectSet out(fExtent);
    for (const GOVObjectRef& ref : set.GetObjects()) {
        GOVObjectRef r = ref;
        // These kinds take the page index of the new extent; references of other kinds are added
        // unchanged.
        if (r.kind == GOVObjectKind::kPage || r.kind == GOVObjectKind::kAnnotation || r.kind == GOVObjectKind::kContent)
            r.pageIndex = fExtent.pageIndex;
        out.Add(r);
    }
    return out;
}

void GOVSelectionState::SetExtent(const GOVScopeExtent& extent) {
    if (extent == fExtent) return;
    // The new extent must be in place first, because Fit converts to fExtent.
    fExtent = extent;
    for (auto& s : fStack) s = Fit(s);
    for (auto& e : fSaved) e.second = Fit(e.second);
    // A record that was never started has an empty extent and stays that way; NoteAdded starts it
    // on first use.
    if (fLastAdded.GetExtent().GetSize() != 0) fLastAdded = Fit(fLastAdded);
}

GOVObjectSet GOVSelectionState::GetCurrent() const {
    return fStack.empty() ? Universe() : fStack.back();
}

bool GOVSelectionState::IsSelected(const GOVObjectRef& ref) const {
    // With an empty stack, membership in the extent decides, without building the universe.
    return fStack.empty() ? fExtent.BitOf(ref) >= 0 : fStack.back().Contains(ref);
}

GOVObjectSet GOVSelectionState::Peek(size_t i) const {
    return i < fStack.size() ? fStack[fStack.size() - 1 - i] : Universe();
}

void GOVSelectionState::Push(GOVObjectSet set) {
    fStack.push_back(Fit(set));
    // The 65th set pushes out the oldest one, so the depth stays at 64.
    if (fStack.size() > kMaxDepth) fStack.erase(fStack.begin());
}

GOVObjectSet GOVSelectionState::Pop() {
    if (fStack.empty()) return Universe();
    GOVObjectSet top = std::move(fStack.back());
    fStack.pop_back();
    return top;
}

void GOVSelectionState::PushAll() {
    fStack.clear();
    fStack.push_back(Universe());
}

// With one set on the stack the missing operand is the universe, so the result is the universe and
// the depth stays 1.
void GOVSelectionState::Union() {
    GOVObjectSet a = Pop();
    GOVObjectSet b = Pop();
    b.UnionWith(a);
    Push(std::move(b));
}

void GOVSelectionState::Intersect() {
    GOVObjectSet a = Pop();
    GOVObjectSet b = Pop();
    b.IntersectWith(a);
    Push(std::move(b));
}

void GOVSelectionState::Complement() {
    GOVObjectSet a = Pop();
    a.Complement();
    Push(std::move(a));
}

void GOVSelectionState::Join() {
    Intersect();
}

void GOVSelectionState::Duplicate() {
    Push(GetCurrent());
}

void GOVSelectionState::Roll(long n, long k) {
    // A roll deeper than the deepest stack kept works on all of it (stored settings may ask
    // for any count).
    n = std::min<long>(n, long(kMaxDepth));
    // Also keeps zero and negative counts from the modulo and the unsigned cast below.
    if (n <= 1) return;
    // Missing sets below the stack count as the universe.
    while (fStack.size() < size_t(n)) fStack.insert(fStack.begin(), Universe());
    // Brings any k into 0..n-1, negative ones included: n 3, k -1 gives 2, which turns (a b c)
    // into (b c a).
    long shift = ((k % n) + n) % n;
    if (shift == 0) return;
    // Taken only after the padding, since inserting into the vector invalidates iterators.
    auto first = fStack.end() - n;
    // Towards the top: the last `shift` sets come to the front of the group.
    std::rotate(first, fStack.end() - shift, fStack.end());
}

void GOVSelectionState::Save(const GString& name) {
    fSaved[name] = GetCurrent();
}

void GOVSelectionState::Restore(const GString& name) {
    auto it = fSaved.find(name);
    Push(it == fSaved.end() ? Universe() : it->second);
}

void GOVSelectionState::SetLastAddedTracking(bool keep) {
    // Even with keep, a record made for another extent is emptied.
    if (!keep || fLastAdded.GetExtent() != fExtent) fLastAdded = GOVObjectSet(fExtent);
}

void GOVSelectionState::NoteAdded(const GOVObjectRef& ref) {
    if (fLastAdded.GetExtent() != fExtent) fLastAdded = GOVObjectSet(fExtent);
    fLastAdded.Add(ref);
}

void GOVSelectionState::PushLastAdded() {
    // A record of another extent counts as empty, but a set is still pushed, so the depth grows by
    // one either way.
    Push(fLastAdded.GetExtent() == fExtent ? fLastAdded : GOVObjectSet(fExtent));
}

// With oldToNew {0, -1, 1} and the successor pair 1 -> 2, a set holding old object 1 holds new
// object 2 afterwards. A new object without such a pair joins no set, not even one that held
// everything.
void GOVSelectionState::RemapContents(const std::vector<long>& oldToNew, const GOVScopeExtent& extent,
                                      const std::multimap<long, long>& successors) {
    auto remap = [&](const GOVObjectSet& set) {
        GOVObjectSet out(extent);
        for (const GOVObjectRef& ref : set.GetObjects()) {
            if (ref.kind != GOVObjectKind::kContent) {
                out.Add(ref);
                continue;
            }
            const long to = ref.index < long(oldToNew.size()) ? oldToNew[size_t(ref.index)] : -1;
            if (to >= 0) out.Add(GOVObjectRef::Content(ref.pageIndex, to));
            const auto range = successors.equal_range(ref.index);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second >= 0) out.Add(GOVObjectRef::Content(ref.pageIndex, it->second));
        }
        return out;
    };
    for (auto& s : fStack) s = remap(s);
    for (auto& e : fSaved) e.second = remap(e.second);
    if (fLastAdded.GetExtent() == fExtent) fLastAdded = remap(fLastAdded);
    if (fFindingsNumbering) {
        // Inverts oldToNew and chains it with the earlier map: from identity, {0, -1, 1} with
        // three new objects gives {0, 2, -1}, where -1 marks the object that was put in.
        std::vector<long> toFindings(size_t(std::max(extent.numContents, 0L)), -1);
        for (size_t from = 0; from < oldToNew.size(); ++from) {
            const long to = oldToNew[from];
            if (to < 0 || size_t(to) >= toFindings.size()) continue;
            toFindings[size_t(to)] =
                fFindingsIdentity ? long(from) : (from < fToFindings.size() ? fToFindings[from] : -1);
        }
        fToFindings = std::move(toFindings);
        fFindingsIdentity = false;
    }
    // Changed last, because the test on fLastAdded above compares with the old extent.
    fExtent = extent;
}

long GOVSelectionState::ToFindingsIndex(long index) const {
    if (!fFindingsNumbering || fFindingsIdentity) return index;
    return index >= 0 && size_t(index) < fToFindings.size() ? fToFindings[size_t(index)] : -1;
}
