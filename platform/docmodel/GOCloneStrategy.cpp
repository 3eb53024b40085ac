/*
 * Clones the PDF object behind a font or colour space into the target document and builds a
 * resource from the copy.
 */
#include "GOCloneStrategy.h"

#include "GOColor.h"
#include "GOFontResource.h"

std::shared_ptr<GOFontResource> GOCloneStrategy::CloneFont(const GOFontResource& font) {
    return GOFontResource::Create(Clone(GAObject(font.GetObject())).GetHandle());
}

std::shared_ptr<GOColorSpaceResource> GOCloneStrategy::CloneColorSpace(const GOColorSpaceResource& space) {
    // A name refers to no other object, so there is nothing to clone.
    if (space.GetObject().isName()) return GOColorSpaceResource::Create(space.GetObject());
    return GOColorSpaceResource::Create(Clone(GAObject(space.GetObject())).GetHandle());
}
