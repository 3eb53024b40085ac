#pragma once
#include <memory>

#include "GString.h"
#include "GvOperator.h"

// An operator whose behaviour is one function of a JavaScript source.
class GvOperatorJavascript : public GvOperator {
public:
    GvOperatorJavascript(const GName& id, const GString& functionName, const GString& source)
        : fOperatorId(id), fFunctionName(functionName), fSource(source) {}
    GName GetID() const override { return fOperatorId; }
    GName GetEnvironmentID() const override { return kGvJavascriptEnvironmentID; }
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
    std::unique_ptr<GvOperator> Clone() const override {
        return std::make_unique<GvOperatorJavascript>(fOperatorId, fFunctionName, fSource);
    }
    const GString& GetFunctionName() const { return fFunctionName; }
    const GString& GetSource() const { return fSource; }

private:
    GName fOperatorId;
    GString fFunctionName;
    GString fSource;
};

// Stands in for an operator id nobody registered: it keeps the id and its data (written
// back unchanged) and fails when evaluated (GvException 4380103).
class GvOperatorUnknown : public GvOperator {
public:
    explicit GvOperatorUnknown(const GName& id) : fOperatorId(id) {}
    GName GetID() const override { return fOperatorId; }
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<GvOperatorUnknown>(fOperatorId); }
    bool ReadData(xmlNode*, int) override { return true; }

private:
    GName fOperatorId;
};

// Registers the 25 built-in operators, then the older ids under which some are known.
void RegisterBuiltInOperators();
// A new operator of the id in a shared pointer; never null.
GvOperatorPtr CreateSharedVariableOperator(const GName& id);

// Factories of the built-in operators.
GvOperatorPtr CreateBeginsWithOperator();
GvOperatorPtr CreateContainsOperator();
GvOperatorPtr CreateEndsWithOperator();
GvOperatorPtr CreateEqualsOperator();
GvOperatorPtr CreateGreaterThanOperator();
GvOperatorPtr CreateLessThanOperator();
GvOperatorPtr CreateMatchRegExpOperator();
GvOperatorPtr CreateMultipleOfOperator();
GvOperatorPtr CreateAndOperator();
GvOperatorPtr CreateOrOperator();
GvOperatorPtr CreateNotOperator();
GvOperatorPtr CreateIfOperator();
GvOperatorPtr CreateFirstOperator();
GvOperatorPtr CreateToLowerCaseOperator();
GvOperatorPtr CreateToUpperCaseOperator();
GvOperatorPtr CreateTrimLeadingWhitespaceOperator();
GvOperatorPtr CreateTrimTrailingWhitespaceOperator();
GvOperatorPtr CreateTrimWhitespaceOperator();
GvOperatorPtr CreateSimplifyWhitespaceOperator();
GvOperatorPtr CreateNormalizeWhitespaceOperator();
GvOperatorPtr CreateSubstringOperator();
GvOperatorPtr CreateSubstringAfterOperator();
GvOperatorPtr CreateSubstringBeforeOperator();
GvOperatorPtr CreateSearchRegExpOperator();
GvOperatorPtr CreateMultiplyOperator();

// The script function of a built-in script operator by its function name ("BeginsWith"),
// empty for others. Used by tests to run the same sources elsewhere.
GString GetBuiltInScriptSource(const GString& functionName);

// Ids of the built-in operators.
namespace GvOperatorIds {
extern const GName kBeginsWith, kContains, kEndsWith, kEquals, kGreaterThan, kLessThan, kMatchRegExp, kMultipleOf, kAnd,
    kOr, kNot, kIf, kFirst, kToLowerCase, kToUpperCase, kTrimLeading, kTrimTrailing, kTrim, kSimplify, kNormalize,
    kSubstring, kSubstringAfter, kSubstringBefore, kSearchRegExp, kMultiply;
}
