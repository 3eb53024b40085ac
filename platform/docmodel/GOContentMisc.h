/*
 * Content objects for four constructs: PostScript passed through, PostScript XObjects,
 * marked-content points and operators kept raw. The two PostScript classes extend GOElement and
 * carry a graphics state; the other two extend GOContentObject directly and take none. Each class
 * returns the same value from its static GetClassType and its virtual GetObjectType, so code
 * holding a base pointer can compare the two before it casts down. Values are set in the
 * constructors and have no setters here.
 */
#pragma once
#include <string>
#include <vector>

#include "GOContent.h"

// PostScript passed through with the PS operator.
class GOInlinePS : public GOElement {
public:
    GOInlinePS(const GOGraphicState& state, QPDFObjectHandle code) : GOElement(state), fCode(code) {}
    static GOObjectType GetClassType() { return GOClassBits::Type(GOClassBits::kInlinePS); }
    GOObjectType GetObjectType() const override { return GetClassType(); }
    // The copy constructor copies the handle, not the PDF object behind it, so the clone and its
    // source refer to the same qpdf object.
    std::unique_ptr<GOContentObject> Clone() const override { return std::unique_ptr<GOContentObject>(new GOInlinePS(*this)); }
    QPDFObjectHandle GetCode() const { return fCode; }

private:
    mutable QPDFObjectHandle fCode;
};

// A PostScript XObject drawn with Do.
class GOPSXObject : public GOElement {
public:
    GOPSXObject(const GOGraphicState& state, QPDFObjectHandle stream, const std::string& name) : GOElement(state), fStream(stream), fName(name) {}
    static GOObjectType GetClassType() { return GOClassBits::Type(GOClassBits::kPSXObject); }
    GOObjectType GetObjectType() const override { return GetClassType(); }
    std::unique_ptr<GOContentObject> Clone() const override { return std::unique_ptr<GOContentObject>(new GOPSXObject(*this)); }
    QPDFObjectHandle GetStream() const { return fStream; }
    const std::string& GetResourceName() const { return fName; }

private:
    mutable QPDFObjectHandle fStream;
    std::string fName;
};

// A marked-content point (MP or DP).
class GOMarkedContentPoint : public GOContentObject {
public:
    // The flag is stored as passed, not derived from the name or the handle, so the caller must
    // keep the three consistent. In PDF syntax MP has a tag alone, while DP adds a property list,
    // written in place or named.
    GOMarkedContentPoint(const std::string& tag, bool hasProperties, const std::string& propertiesName, QPDFObjectHandle properties)
        : fTag(tag), fHasProperties(hasProperties), fPropertiesName(propertiesName), fProperties(properties) {}
    static GOObjectType GetClassType() { return GOClassBits::Type(GOClassBits::kMarkedContentPoint); }
    GOObjectType GetObjectType() const override { return GetClassType(); }
    std::unique_ptr<GOContentObject> Clone() const override { return std::unique_ptr<GOContentObject>(new GOMarkedContentPoint(*this)); }
    const std::string& GetTag() const { return fTag; }
    bool HasProperties() const { return fHasProperties; }
    const std::string& GetPropertiesName() const { return fPropertiesName; }
    QPDFObjectHandle GetProperties() const { return fProperties; }

private:
    std::string fTag;
    bool fHasProperties;
    std::string fPropertiesName;
    mutable QPDFObjectHandle fProperties;
};

// An operator the content model does not interpret (unknown operators, Type 3 glyph metrics),
// kept with its operands so that writing the content back does not lose it.
class GORawOperator : public GOContentObject {
public:
    // The vector is taken by value and moved into the member: a caller passing a temporary avoids
    // copying it, and one passing a variable keeps its own.
    GORawOperator(const std::string& op, std::vector<QPDFObjectHandle> operands) : fOperator(op), fOperands(std::move(operands)) {}
    static GOObjectType GetClassType() { return GOClassBits::Type(GOClassBits::kRawOperator); }
    GOObjectType GetObjectType() const override { return GetClassType(); }
    std::unique_ptr<GOContentObject> Clone() const override { return std::unique_ptr<GOContentObject>(new GORawOperator(*this)); }
    const std::string& GetOperator() const { return fOperator; }
    // Operands stay in the order given; the reference is valid only while this object lives.
    const std::vector<QPDFObjectHandle>& GetOperands() const { return fOperands; }

private:
    std::string fOperator;
    std::vector<QPDFObjectHandle> fOperands;
};
