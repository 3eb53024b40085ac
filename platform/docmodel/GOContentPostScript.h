#pragma once
#include <string>

#include "GOContent.h"

// PostScript passed through with the PS operator.
class GOInlinePS : public GOElement {
public:
    GOInlinePS(const GOGraphicState& state, QPDFObjectHandle code) : GOElement(state), fCode(code) {}
    GO_DECLARE_CONTENT_TYPE(GOInlinePS, kInlinePS)
    QPDFObjectHandle GetCode() const { return fCode; }

private:
    mutable QPDFObjectHandle fCode;
};

// A PostScript XObject drawn with Do.
class GOPSXObject : public GOXObjectReference {
public:
    GOPSXObject(const GOGraphicState& state, QPDFObjectHandle stream, const std::string& name)
        : GOXObjectReference(state, stream, name) {}
    GO_DECLARE_CONTENT_TYPE(GOPSXObject, kPSXObject)
};
