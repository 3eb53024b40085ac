/*
 * Removes those selected content objects of a scope for which the caller's pick returns a
 * function, logging each removal as a change.
 */
#include "GOVRemoveSelectedContent.h"

#include "GOContent.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"

void GOVRemoveSelectedContent(GOVisitorBase& visitor, GOVRunScope& scope,
                              const std::function<std::function<void()>(GOContentObject&)>& pick) {
    GOVScopeObjects& objects = scope.GetObjects();
    const GOVScopeExtent extent = objects.GetExtent();
    // Held by value, so the loop tests against the selection as it stood before the first removal.
    const GOVObjectSet selected = scope.GetState().GetCurrent();
    for (long i = 0; i < extent.numContents; ++i) {
        if (!selected.ContainsContent(i)) continue;
        GOContentObject* object = objects.GetContentObject(i);
        const std::function<void()> removed = object ? pick(*object) : std::function<void()>();
        if (!removed) continue;
        // Read before the removal, while the object is still in place.
        const GRect before = object->GetBoundingBox(1);
        scope.SetCurrentObject(GOVObjectRef::Content(extent.pageIndex, i));
        // A failed removal is not logged, and its function is not called.
        if (!scope.RemoveContentObject(i)) continue;
        GOVChangeLogger::GetInstance()->LogChange(visitor, before, GRect());
        removed();
    }
}
