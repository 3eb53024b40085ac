#pragma once
#include <string>

#include "GOContent.h"

// PostScript passed through with the PS operator.
class GOInlinePS : public GOElement {
public:
    GOInlinePS(const GOGraphicState& state, QPDFObjectHandle code) : GOElement(state), fCode(code) {}
    static GOObjectType GetClassType() { return GOClassBits::Type(GOClassBits::kInlinePS); }
    GOObjectType GetObjectType() const override { return GetClassType(); }
    std::unique_ptr<GOContentObject> Clone() const override {
        return std::unique_ptr<GOContentObject>(new GOInlinePS(*this));
    }
    QPDFObjectHandle GetCode() const { return fCode; }

private:
    mutable QPDFObjectHandle fCode;
};

// A PostScript XObject drawn with Do.
class GOPSXObject : public GOElement {
public:
    GOPSXObject(const GOGraphicState& state, QPDFObjectHandle stream, const std::string& name)
        : GOElement(state), fStream(stream), fName(name) {}
    static GOObjectType GetClassType() { return GOClassBits::Type(GOClassBits::kPSXObject); }
    GOObjectType GetObjectType() const override { return GetClassType(); }
    std::unique_ptr<GOContentObject> Clone() const override {
        return std::unique_ptr<GOContentObject>(new GOPSXObject(*this));
    }
    QPDFObjectHandle GetStream() const { return fStream; }
    const std::string& GetResourceName() const { return fName; }

private:
    mutable QPDFObjectHandle fStream;
    std::string fName;
};
