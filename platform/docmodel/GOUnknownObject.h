#pragma once
#include <string>

#include "GOContent.h"

// An object drawn with Do whose XObject is of a subtype the model does not know (neither
// Image, Form nor PS). Kept with its stream and resource name, so that writing the content
// back keeps the Do; it has no extent of its own.
class GOUnknownObject : public GOXObjectReference {
public:
    GOUnknownObject(const GOGraphicState& state, QPDFObjectHandle stream, const std::string& name)
        : GOXObjectReference(state, stream, name) {}
    GO_DECLARE_CONTENT_TYPE(GOUnknownObject, kUnknownObject)
    // The XObject's /Subtype (empty when it has none).
    std::string GetSubtype() const;
};
