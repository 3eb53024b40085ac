#pragma once
#include <cstdint>
#include <vector>

#include <QVariant>

#include "GBuffer.h"
#include "GName.h"
#include "GString.h"

struct GvVariable;

// Result types and source types of variables.
class GvVariableTypes {
public:
    enum Result : int32_t { kNumber = 0, kLength = 1, kString = 2, kBoolean = 3, kVariant = 4 };
    // A variable's source type id (what kind of definition it has).
    using Source = GName;
};

Q_DECLARE_METATYPE(GvVariableTypes::Result)

// Source type ids.
extern const GName kGvSourceTypeInvalid;            // "com.brenmoor.variabletype.invalid"
extern const GName kGvSourceTypeInline;             // "com.brenmoor.variabletype.inline"
extern const GName kGvSourceTypeRuleBased;          // "com.brenmoor.variabletype.rulebased"
extern const GName kGvSourceTypeExternalXml;        // "com.brenmoor.variabletype.externalxml"
extern const GName kGvSourceTypeDocumentXmp;        // "com.brenmoor.variabletype.documentxmp"
extern const GName kGvSourceTypeTextWithVariables;  // "com.brenmoor.variabletype.pellix.textwithvariables"
extern const GName kGvSourceTypeScriptExpression;   // "com.brenmoor.variabletype.pellix.scriptexpression"

// "Number", "Length", "String", "Boolean", "Variant"; empty for any other value.
GBuffer GetResultTypeName(int resultType);
// 0 to 4 for an exact, case-sensitive name; -1 otherwise.
int GetResultTypeFromName(const GBuffer& name);
// Number, Length, String, Boolean (Variant is not offered).
const std::vector<int>& GetSelectableResultTypes();
// The message id of a source type's display name, or null for types without one.
const int32_t* GetVariableSourceTypeNameId(const GName& sourceType);

// Conversion to a variable's result type (with its default unit for lengths), or to a bare
// result type (lengths without default unit).
QVariant ConvertToResultType(const QVariant& value, const GvVariable& variable);
QVariant ConvertToResultType(const QVariant& value, int resultType);
QVariant ConvertToNumber(const QVariant& value);
// An int when x is whole and fits 32 bits, a 64-bit int when whole and in range, else a double.
QVariant MakeNumberVariant(double x);
// A length in points from a number with an optional unit; raises GvException 4380115 for an
// unknown unit symbol.
QVariant ConvertVariableLength(const QVariant& value, const GString& defaultUnit);
bool IsVariableLength(const QVariant& value);
