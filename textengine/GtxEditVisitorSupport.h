// What the edit visitors share: the object types their walks descend into and the way they
// reach clip texts, which are no objects of a page's numbering but clip objects of the
// elements they clip.
#pragma once

#include <functional>
#include <set>

#include "GOContent.h"
#include "GOPath.h"
#include "GOText.h"

// Form contents and clip objects.
inline GOObjectType GtxEditVisitorTypeSet() {
    GOObjectType types = GOFormContent::GetClassType();
    types |= GOClippingObject::GetClassType();
    return types;
}

// Calls visit for each text clipping group among the clip objects of an element that is not
// in `seen` yet (and enters it there).
inline void GtxForEachNewClippingGroup(GOContentObject& object, std::set<const GOContentObject*>& seen,
                                       const std::function<void(GOTextClippingGroup&)>& visit) {
    auto* element = dynamic_cast<GOElement*>(&object);
    if (!element) return;
    for (const auto& clip : element->GetClipObjects()) {
        auto* group = dynamic_cast<GOTextClippingGroup*>(clip.get());
        if (group && seen.insert(group).second) visit(*group);
    }
}
