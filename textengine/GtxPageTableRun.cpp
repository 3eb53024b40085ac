#include "GtxPageTableRun.h"

#include <map>
#include <memory>
#include <vector>

#include "GOVRunScope.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"

namespace {

// Numbers the page's objects anew after a visitor changed the content's structure and
// carries the selections of both states over (the run's and the table's own).
void Renumber(GOVRunScope& inner, GOVSelectionState& outer) {
    GOVScopeObjects& objects = inner.GetObjects();
    const std::vector<long> oldToNew = objects.Refresh();
    std::multimap<long, long> successors;
    for (const auto& [old, placed] : inner.GetReplacements())
        successors.emplace(old, objects.FindContentObject(placed));
    const GOVScopeExtent extent = objects.GetExtent();
    outer.RemapContents(oldToNew, extent, successors);
    inner.GetState().RemapContents(oldToNew, extent, successors);
    for (GOContentObject* added : inner.GetInsertedObjects()) {
        const long at = objects.FindContentObject(added);
        if (at < 0) continue;
        outer.NoteAdded(GOVObjectRef::Content(inner.GetPageIndex(), at));
        inner.GetState().NoteAdded(GOVObjectRef::Content(inner.GetPageIndex(), at));
    }
    inner.ClearStructureChange();
}

}  // namespace

void GtxRunTableOnPage(GOVTable& table, GOVRunScope& scope) {
    table.Expand();
    GOVSelectionState state = scope.GetState();
    // The table's scope keeps what the table takes out of the page alive until the table has
    // run; by then the page's numbering no longer holds those objects.
    auto inner = std::make_unique<GOVRunScope>(scope.GetObjects(), state, scope.GetDatabase());
    for (GOVisitorBase* v : table.GetVisitors()) {
        GOVRunScope* previous = v->GetRunScope();
        v->SetRunScope(inner.get());
        try {
            v->StartProcessing();
            inner->SetCurrentObject(scope.GetCurrentObject());
            v->RunPage(*inner);
            if (inner->IsStructureChanged()) Renumber(*inner, scope.GetState());
            v->StopProcessing();
        } catch (...) {
            if (inner->IsStructureChanged()) Renumber(*inner, scope.GetState());
            if (inner->IsChanged()) scope.MarkChanged();
            v->SetRunScope(previous);
            throw;
        }
        v->SetRunScope(previous);
    }
    if (inner->IsChanged()) scope.MarkChanged();
}
