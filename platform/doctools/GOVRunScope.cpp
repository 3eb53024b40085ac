/*
 * Carries out structural edits of a page's content for visitors and records them, so that the run
 * can renumber the objects and carry selections over afterwards. Removal and replacement share one
 * detaching step; replacements and insertions are recorded in separate lists.
 */
#include "GOVRunScope.h"

#include <algorithm>

#include "GOContent.h"

GOVRunScope::GOVRunScope(GOVScopeObjects& objects, GOVSelectionState& state, GrReportDatabase* database)
    : fObjects(&objects), fState(&state), fDatabase(database) {}

GOVRunScope::~GOVRunScope() = default;

GOContent* GOVRunScope::TakeOut(long index, size_t& at) {
    GOContentObject* object = fObjects->GetContentObject(index);
    GOContent* parent = object ? object->GetParentContent() : nullptr;
    // A missing object, one without a parent and one its parent does not list all end as -1, and
    // nothing is marked changed.
    const long position = parent ? parent->IndexOf(object) : -1;
    if (position < 0) return nullptr;
    at = size_t(position);
    fRemoved.push_back(parent->Detach(at));
    fStructureChanged = true;
    MarkChanged();
    return parent;
}

bool GOVRunScope::RemoveContentObject(long index) {
    size_t at = 0;
    return TakeOut(index, at) != nullptr;
}

bool GOVRunScope::ReplaceContentObject(long index, std::vector<std::unique_ptr<GOContentObject>> replacements) {
    size_t position = 0;
    GOContent* parent = TakeOut(index, position);
    if (!parent) return false;
    for (auto& replacement : replacements) {
        if (!replacement) continue;
        GOContentObject* placed = replacement.get();
        // Each placed object moves the position on, which keeps the order: an object at 3 replaced
        // by two leaves them at 3 and 4. Null entries take no place, and an empty list just
        // removes.
        parent->Insert(position++, std::move(replacement));
        fReplacements.emplace_back(index, placed);
    }
    return true;
}

GOContentObject* GOVRunScope::InsertContentObject(GOContent& into, size_t position,
                                                  std::unique_ptr<GOContentObject> object) {
    if (!object) return nullptr;
    GOContentObject* placed = object.get();
    into.Insert(std::min(position, into.GetCount()), std::move(object));
    fInserted.push_back(placed);
    fStructureChanged = true;
    MarkChanged();
    return placed;
}
