#pragma once
#include <string>
#include <vector>

#include "GOContent.h"

// An operator the content model does not interpret (unknown operators, Type 3 glyph metrics),
// kept with its operands so that writing the content back does not lose it.
class GORawOperator : public GOContentObject {
public:
    GORawOperator(const std::string& op, std::vector<QPDFObjectHandle> operands)
        : fOperator(op), fOperands(std::move(operands)) {}
    static GOObjectType GetClassType() { return GOClassBits::Type(GOClassBits::kRawOperator); }
    GOObjectType GetObjectType() const override { return GetClassType(); }
    std::unique_ptr<GOContentObject> Clone() const override {
        return std::unique_ptr<GOContentObject>(new GORawOperator(*this));
    }
    const std::string& GetOperator() const { return fOperator; }
    const std::vector<QPDFObjectHandle>& GetOperands() const { return fOperands; }

private:
    std::string fOperator;
    std::vector<QPDFObjectHandle> fOperands;
};
