#include "GOVRunScope.h"

#include <algorithm>

#include "GOContent.h"

GOVRunScope::GOVRunScope(GOVScopeObjects& objects, GOVSelectionState& state, GrReportDatabase* database)
    : fObjects(&objects), fState(&state), fDatabase(database) {}

GOVRunScope::~GOVRunScope() = default;

bool GOVRunScope::RemoveContentObject(long index) {
    GOContentObject* object = fObjects->GetContentObject(index);
    if (!object) return false;
    GOContent* parent = object->GetParentContent();
    const long at = parent ? parent->IndexOf(object) : -1;
    if (at < 0) return false;
    fRemoved.push_back(parent->Detach(size_t(at)));
    fStructureChanged = true;
    MarkChanged();
    return true;
}

bool GOVRunScope::ReplaceContentObject(long index, std::vector<std::unique_ptr<GOContentObject>> replacements) {
    GOContentObject* object = fObjects->GetContentObject(index);
    if (!object) return false;
    GOContent* parent = object->GetParentContent();
    const long at = parent ? parent->IndexOf(object) : -1;
    if (at < 0) return false;
    fRemoved.push_back(parent->Detach(size_t(at)));
    size_t position = size_t(at);
    for (auto& replacement : replacements) {
        if (!replacement) continue;
        GOContentObject* placed = replacement.get();
        parent->Insert(position++, std::move(replacement));
        fReplacements.emplace_back(index, placed);
    }
    fStructureChanged = true;
    MarkChanged();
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
