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
    GO_DECLARE_CONTENT_TYPE(GORawOperator, kRawOperator)
    const std::string& GetOperator() const { return fOperator; }
    const std::vector<QPDFObjectHandle>& GetOperands() const { return fOperands; }

private:
    std::string fOperator;
    std::vector<QPDFObjectHandle> fOperands;
};
