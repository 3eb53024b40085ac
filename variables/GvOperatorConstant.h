#pragma once
#include <QList>
#include <QString>
#include <QVariant>

#include "GBuffer.h"
#include "GvOperator.h"

// An operator whose value is a constant, with the settings an editor needs: whether a
// value may be typed, whether predefined values are offered, and the predefined values.
class GvOperatorConstant : public GvOperator {
public:
    struct Item {
        QVariant value;
        QString label;
    };

    GvOperatorConstant() = default;
    GvOperatorConstant(const QVariant& value, bool allowKeyboardInput, bool allowPredefined,
                       const QList<Item>& predefined = QList<Item>());

    const QVariant& GetValue() const { return fValue; }
    bool GetAllowKeyboardInput() const { return fAllowKeyboardInput; }
    bool GetAllowPredefined() const { return fAllowPredefined; }
    const QList<Item>& GetPredefined() const { return fPredefined; }

    GName GetID() const override;
    void Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) override;
    std::unique_ptr<GvOperator> Clone() const override;
    bool HasData() const override;
    void WriteData(xmlTextWriterPtr writer, int& version) override;
    bool ReadData(xmlNode* element, int version) override;

private:
    void WriteTextElement(xmlTextWriterPtr writer, const char* name, const QString& text);
    void WritePredefined(xmlTextWriterPtr writer);

    QVariant fValue;
    bool fAllowKeyboardInput = true;
    bool fAllowPredefined = false;
    QList<Item> fPredefined;
};

// "Boolean", "Number", "String", or empty for a null value.
GBuffer GetConstantValueTypeName(const QVariant& value);
// A value from its text and type name, as the variable-set file stores constants.
QVariant MakeConstantValue(const QString& text, const QString& typeName);
// Whether a value's Qt type is one of the numeric ones (int, uint, 64-bit ints, double).
bool IsNumericVariant(const QVariant& value);
