#pragma once
#include <utility>

#include "GOVObjectSet.h"
#include "GOVRunScope.h"

// The frame of a selection that picks among the content objects of a page: mark(objects,
// extent, selected) sets the bits of the chosen objects in a set of the scope's extent (it is
// not called when the scope is the document alone, which selects nothing), and the set becomes
// the scope's current selection.
template <class Mark>
void GOVPushContentSelection(GOVRunScope& scope, Mark&& mark) {
    GOVScopeObjects& objects = scope.GetObjects();
    const GOVScopeExtent extent = objects.GetExtent();
    GOVObjectSet selected(extent);
    if (!extent.IsDocument()) mark(objects, extent, selected);
    scope.GetState().Push(std::move(selected));
}
