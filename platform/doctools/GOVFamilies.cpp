/*
 * Builds the selection of one scope by asking the matching Select overload about its objects, then
 * pushes the resulting set on the run's selection stack. The object under test is made the scope's
 * current one first, so an override can rely on that. A set is pushed on both paths, even when
 * nothing was selected.
 */
#include "GOVFamilies.h"

#include "GOVRunScope.h"

void GOVDefaultSelect::ApplySelection(GOVRunScope& scope) {
    GOVScopeObjects& objects = scope.GetObjects();
    const GOVScopeExtent extent = objects.GetExtent();
    GOVObjectSet selected(extent);
    if (extent.IsDocument()) {
        scope.SetCurrentObject(GOVObjectRef::Document());
        if (GODocument* doc = objects.GetDocument(); doc && Select(*doc)) selected.SetBit(0, true);
        scope.GetState().Push(std::move(selected));
        return;
    }
    GOPage* page = objects.GetPage();
    if (page) {
        scope.SetCurrentObject(GOVObjectRef::Page(extent.pageIndex));
        if (Select(*page)) selected.SetBit(0, true);
    }
    if (WantsAnnotations()) {
        for (long i = 0; i < extent.numAnnotations; ++i) {
            if (GOAnnotation* a = objects.GetAnnotation(i)) {
                scope.SetCurrentObject(GOVObjectRef::Annotation(extent.pageIndex, i));
                if (Select(*a)) selected.SetBit(size_t(1 + i), true);
            }
        }
    }
    if (WantsContent()) {
        for (long i = 0; i < extent.numContents; ++i) {
            if (GOContentObject* o = objects.ContentObjectAt(i)) {
                scope.SetCurrentObject(GOVObjectRef::Content(extent.pageIndex, i));
                // Content bits come after the page bit and all annotation bits, even if
                // annotations were not tested: with 2 annotations, content object 0 is bit 3.
                if (Select(*o)) selected.SetBit(size_t(1 + extent.numAnnotations + i), true);
            }
        }
    }
    // The loops may have left another object current, so the page is set again for EndSelect.
    if (page) {
        scope.SetCurrentObject(GOVObjectRef::Page(extent.pageIndex));
        EndSelect(*page);
    }
    scope.GetState().Push(std::move(selected));
}
