/*
 * Maps result types and source types to names and converts QVariant values to the result type a
 * variable declares. ConvertToResultType selects the conversion; lengths go to
 * ConvertVariableLength, which splits the text with MatchLength, gets the unit's code and factor
 * from GUnitSupport and has ConvertToNumber read the figure. MakeNumberVariant then decides
 * whether a converted number is held as an int, a 64-bit int or a double. The functions share no
 * changing state, just constants and tables built at first use.
 */
#include "GvVariableTypes.h"

#include <cmath>
#include <limits>
#include <map>

#include <QRegExp>

#include "GUnitSupport.h"
#include "GvException.h"
#include "GvOperatorConstant.h"
#include "GvQtBridge.h"
#include "GvVariableSet.h"

const GName kGvSourceTypeInvalid("com.brenmoor.variabletype.invalid");
const GName kGvSourceTypeInline("com.brenmoor.variabletype.inline");
const GName kGvSourceTypeRuleBased("com.brenmoor.variabletype.rulebased");
const GName kGvSourceTypeExternalXml("com.brenmoor.variabletype.externalxml");
const GName kGvSourceTypeDocumentXmp("com.brenmoor.variabletype.documentxmp");
const GName kGvSourceTypeTextWithVariables("com.brenmoor.variabletype.pellix.textwithvariables");
const GName kGvSourceTypeScriptExpression("com.brenmoor.variabletype.pellix.scriptexpression");

namespace {
// Indexed by GvVariableTypes::Result, so the order must follow the enum's values 0 to 4.
const char* const kResultTypeNames[] = {"Number", "Length", "String", "Boolean", "Variant"};

const QRegExp& LengthExpression() {
    static const QRegExp expression(QStringLiteral("^ *([0-9,\\.\\,\\-e\\+]+) *([a-z]+) *$"), Qt::CaseInsensitive);
    return expression;
}

// Splits a length text into number and unit; false when it is no such text.
bool MatchLength(const QString& text, QString& number, QString& unit) {
    // QRegExp keeps its captures in the object itself, so each call matches on its own copy and
    // leaves the shared expression alone.
    QRegExp expression = LengthExpression();
    if (!expression.exactMatch(text)) return false;
    number = expression.cap(1);
    unit = expression.cap(2);
    return !number.isEmpty() && !unit.isEmpty();
}

int32_t UnitCodeOrThrow(const GBuffer& symbol, const GString& shown) {
    int32_t code = GUnitSupport::GetUnitCodeForSymbol(symbol);
    if (code < 0) throw GvException(kGvMsgUnsupportedUnit, shown);
    return code;
}
}  // namespace

GBuffer GetResultTypeName(int resultType) {
    if (resultType < 0 || resultType > 4) return GBuffer();
    return GBuffer(kResultTypeNames[resultType]);
}

int GetResultTypeFromName(const GBuffer& name) {
    for (int i = 0; i < 5; ++i)
        if (name == kResultTypeNames[i]) return i;
    return -1;
}

const std::vector<int>& GetSelectableResultTypes() {
    static const std::vector<int> types{GvVariableTypes::kNumber, GvVariableTypes::kLength, GvVariableTypes::kString,
                                        GvVariableTypes::kBoolean};
    return types;
}

const int32_t* GetVariableSourceTypeNameId(const GName& sourceType) {
    static const std::map<GName, int32_t> names{{kGvSourceTypeExternalXml, kGvMsgTypeJobTicket},
                                                {kGvSourceTypeTextWithVariables, kGvMsgTypeTextWithVariables},
                                                {kGvSourceTypeScriptExpression, kGvMsgTypeScriptExpression}};
    auto it = names.find(sourceType);
    // The pointer refers into the static map, so callers may keep it and must not free it.
    return it == names.end() ? nullptr : &it->second;
}

QVariant MakeNumberVariant(double x) {
    // Only finite values inside the 64-bit range are tested for a fractional part, so that
    // NaN, infinities and huge values never reach an integer conversion.
    constexpr double kTwo63 = 9223372036854775808.0;
    // The upper bound is excluded because 2^63 itself does not fit a signed 64-bit integer, while
    // -2^63 does.
    if (!std::isfinite(x) || x < -kTwo63 || x >= kTwo63) return QVariant(x);
    const long long whole = static_cast<long long>(x);
    // The cast drops the fraction, so 2.5 becomes 2, differs from x and stays a double. By
    // contrast 5.0 ends as an int and 3000000000.0 as a 64-bit int.
    if (static_cast<double>(whole) != x) return QVariant(x);
    if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
        return QVariant(static_cast<int>(whole));
    return QVariant(whole);
}

QVariant ConvertToNumber(const QVariant& value) {
    // Values that are already numeric keep their type and are not narrowed.
    if (IsNumericVariant(value)) return value;
    if (value.type() == QVariant::String) return MakeNumberVariant(QStringToGBuffer(value.toString()).GetReal());
    return MakeNumberVariant(value.toDouble());
}

QVariant ConvertVariableLength(const QVariant& input, const GString& defaultUnit) {
    int32_t unit = 0;
    // The default unit is looked up first, so an unknown one raises even when the text carries a
    // unit of its own.
    if (!defaultUnit.IsEmpty()) unit = UnitCodeOrThrow(defaultUnit.GetBuffer(), defaultUnit);
    QVariant value = input;
    if (value.type() == QVariant::String) {
        const QString text = value.toString();
        bool whole = false;
        text.toDouble(&whole);
        QString number, symbol;
        // Text that is a number throughout, such as "12", keeps the default unit. For "10 MM" the
        // figure is 10, and the unit "mm" replaces the default.
        if (!whole && MatchLength(text, number, symbol)) {
            value = QVariant(number);
            bool ok = false;
            number.toDouble(&ok);
            if (ok) {
                const QString lower = symbol.toLower();
                unit = UnitCodeOrThrow(QStringToGBuffer(lower), QStringToGString(lower, true));
            }
        }
    }
    return QVariant(ConvertToNumber(value).toDouble() * GUnitSupport::GetFactorForUnitCode(unit));
}

// Applies the same tests as ConvertVariableLength but does not look the unit up. "12" gives false
// and "12 mm" true, and a made-up unit also gives true although converting it raises.
bool IsVariableLength(const QVariant& value) {
    if (value.type() != QVariant::String) return false;
    const QString text = value.toString();
    bool whole = false;
    text.toDouble(&whole);
    if (whole) return false;
    QString number, unit;
    if (!MatchLength(text, number, unit)) return false;
    bool ok = false;
    number.toDouble(&ok);
    return ok;
}

QVariant ConvertToResultType(const QVariant& value, int resultType) {
    switch (resultType) {
        case GvVariableTypes::kNumber:
            return ConvertToNumber(value);
        case GvVariableTypes::kLength:
            return ConvertVariableLength(value, GString());
        case GvVariableTypes::kString:
            return QVariant(value.toString());
        case GvVariableTypes::kBoolean:
            return QVariant(value.toBool());
        // kVariant and unknown type codes leave the value unchanged.
        default:
            return value;
    }
}

QVariant ConvertToResultType(const QVariant& value, const GvVariable& variable) {
    // Lengths are handled here because the overload for a bare result type has no default unit to
    // pass on.
    if (variable.resultType == GvVariableTypes::kLength) return ConvertVariableLength(value, variable.defaultUnit);
    return ConvertToResultType(value, variable.resultType);
}
