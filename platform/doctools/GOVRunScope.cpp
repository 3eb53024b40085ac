#include "GOVRunScope.h"

#include <algorithm>

#include "GOContent.h"
#include "GOForm.h"
#include "GOVDocModelAccess.h"

GOVRunScope::GOVRunScope(GOVScopeObjects& objects, GOVSelectionState& state, GrReportDatabase* database)
    : fObjects(&objects), fState(&state), fDatabase(database) {}

GOVRunScope::~GOVRunScope() = default;

bool GOVRunScope::RemoveContentObject(long index) {
    GOContentObject* object = fObjects->GetContentObject(index);
    if (!object)
        return false;
    GOContent* parent = object->GetParentContent();
    const long at = parent ? parent->IndexOf(object) : -1;
    if (at < 0)
        return false;
    // The objects of a form's content follow the form in the numbering and go with it.
    std::vector<GOContentObject*> inner;
    if (auto* form = dynamic_cast<GOForm*>(object))
        if (form->GetContent())
            GOVDocModelAccess::FlattenContent(*form->GetContent(), inner);
    for (size_t k = 0; k <= inner.size(); ++k)
        fRemovedPositions.push_back(index + long(k));
    std::sort(fRemovedPositions.begin(), fRemovedPositions.end());
    fRemovedPositions.erase(std::unique(fRemovedPositions.begin(), fRemovedPositions.end()), fRemovedPositions.end());
    fRemoved.push_back(parent->Detach(size_t(at)));
    MarkChanged();
    return true;
}
