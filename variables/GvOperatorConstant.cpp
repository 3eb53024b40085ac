/*
 * An operator that evaluates to a stored value and also holds two input flags and a list of
 * predefined items. In XML a value is text plus a type name, and MakeConstantValue turns the pair
 * back into a variant; numbers of whatever type return as double. WriteData leaves out what equals
 * the defaults and picks the data version from what remains, while ReadData first restores those
 * same defaults, so the two must be changed together.
 */
#include "GvOperatorConstant.h"

#include "GlxTreeSupport.h"
#include "GvQtBridge.h"

namespace {
const xmlChar* ConstantXml(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// Ends an element when the scope is left; the result is not looked at.
class ElementEnder {
public:
    explicit ElementEnder(xmlTextWriterPtr writer) : fWriter(writer) {}
    // May run while an exception from CheckWriteResult is unwinding, when a second throw would end
    // the program; hence no check here.
    ~ElementEnder() { xmlTextWriterEndElement(fWriter); }
    ElementEnder(const ElementEnder&) = delete;
    ElementEnder& operator=(const ElementEnder&) = delete;

private:
    xmlTextWriterPtr fWriter;
};

QString ReadQText(const xmlNode* node, bool trim) {
    return GStringToQString(GlxTreeSupport::ReadText(node, trim));
}
}  // namespace

// Bool is not a number here; GetConstantValueTypeName gives it a name of its own.
bool IsNumericVariant(const QVariant& value) {
    switch (static_cast<int>(value.type())) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

// An invalid value has no type name, so the writers omit "ValueType" for it. Whatever is neither
// Boolean nor one of the listed numeric types counts as "String".
GBuffer GetConstantValueTypeName(const QVariant& value) {
    if (!value.isValid()) return GBuffer();
    if (value.type() == QVariant::Bool) return GBuffer("Boolean");
    if (IsNumericVariant(value)) return GBuffer("Number");
    return GBuffer("String");
}

// A type name decides alone: "12" with "String" stays text, "abc" with "Number" becomes 0, and
// with "Boolean" everything but "true" in any case is false. A name not known here gives text.
QVariant MakeConstantValue(const QString& text, const QString& typeName) {
    if (typeName == QLatin1String("Boolean")) return QVariant(text.trimmed().toLower() == QLatin1String("true"));
    if (typeName == QLatin1String("Number")) return QVariant(text.trimmed().toDouble());
    if (!typeName.isEmpty()) return QVariant(text);
    // From here on there is no type name and the type is inferred from the text: "True" becomes a
    // Boolean, " 12 " the number 12, and "12 pt" stays text with its blanks kept.
    if (text.isEmpty()) return QVariant();
    const QString lower = text.trimmed().toLower();
    if (lower == QLatin1String("false")) return QVariant(false);
    if (lower == QLatin1String("true")) return QVariant(true);
    bool ok = false;
    double number = text.trimmed().toDouble(&ok);
    if (ok) return QVariant(number);
    return QVariant(text);
}

GvOperatorConstant::GvOperatorConstant(const QVariant& value, bool allowKeyboardInput, bool allowPredefined,
                                       const QList<Item>& predefined)
    : fValue(value),
      fAllowKeyboardInput(allowKeyboardInput),
      fAllowPredefined(allowPredefined),
      fPredefined(predefined) {}

GName GvOperatorConstant::GetID() const {
    return kGvConstantOperatorID;
}

void GvOperatorConstant::Evaluate(QVariant& out, GvEnvironment*, GvArguments*) {
    out = fValue;
}

std::unique_ptr<GvOperator> GvOperatorConstant::Clone() const {
    return std::make_unique<GvOperatorConstant>(fValue, true, false);
}

// False just for the state that ReadData sets up for a null element. A null value with keyboard
// input switched off still counts as data.
bool GvOperatorConstant::HasData() const {
    return !(fValue.isNull() && fAllowKeyboardInput && !fAllowPredefined && fPredefined.isEmpty());
}

void GvOperatorConstant::WriteTextElement(xmlTextWriterPtr writer, const char* name, const QString& text) {
    // The byte array needs a name, as the pointer passed to the writer is valid only while the
    // array lives.
    const QByteArray utf8 = text.toUtf8();
    CheckWriteResult(xmlTextWriterWriteElement(writer, ConstantXml(name), ConstantXml(utf8.constData())));
}

void GvOperatorConstant::WriteData(xmlTextWriterPtr writer, int& version) {
    if (!fValue.isNull()) {
        const QString text = fValue.toString();
        if (!text.isEmpty()) WriteTextElement(writer, "Value", text);
        // Written even when the text is empty: without "ValueType", an empty string would be read
        // back as an invalid value.
        const GBuffer typeName = GetConstantValueTypeName(fValue);
        if (!typeName.IsEmpty()) WriteTextElement(writer, "ValueType", QString::fromUtf8(typeName.GetData()));
    }
    // A value alone fits version 1. The number 5 with default flags and no items is version 1; the
    // same value with fAllowPredefined set is version 2.
    if (fAllowKeyboardInput && !fAllowPredefined && fPredefined.isEmpty()) {
        version = 1;
        return;
    }
    version = 2;
    // Each flag is written only when it differs from the default that ReadData assumes for a
    // missing element.
    if (!fAllowKeyboardInput) WriteTextElement(writer, "AllowKeyboardInput", QStringLiteral("false"));
    if (fAllowPredefined) WriteTextElement(writer, "AllowPredefined", QStringLiteral("true"));
    WritePredefined(writer);
}

void GvOperatorConstant::WritePredefined(xmlTextWriterPtr writer) {
    if (fPredefined.isEmpty()) return;
    CheckWriteResult(xmlTextWriterStartElement(writer, ConstantXml("Predefined")));
    ElementEnder endPredefined(writer);
    for (const Item& item : fPredefined) {
        CheckWriteResult(xmlTextWriterStartElement(writer, ConstantXml("Item")));
        // Destroyed at the end of each round, so every "Item" is closed before the next one starts
        // and before endPredefined closes the list, also when a write throws.
        ElementEnder endItem(writer);
        const QString text = item.value.toString();
        if (!text.isEmpty()) WriteTextElement(writer, "Value", text);
        const GBuffer typeName = GetConstantValueTypeName(item.value);
        if (!typeName.IsEmpty()) WriteTextElement(writer, "ValueType", QString::fromUtf8(typeName.GetData()));
        if (!item.label.isEmpty()) WriteTextElement(writer, "Label", item.label);
    }
}

bool GvOperatorConstant::ReadData(xmlNode* element, int version) {
    // Everything is reset first, so elements missing from the data mean defaults and not leftovers
    // of an earlier read.
    fValue = QVariant();
    fAllowKeyboardInput = true;
    fAllowPredefined = false;
    fPredefined.clear();
    if (element) {
        // Text and type are only collected in the loop and combined after it, so "Value" and
        // "ValueType" may come in either order.
        QString text, typeName;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            if (GlxTreeSupport::IsElement(child, "Value")) {
                text = ReadQText(child, false);
            } else if (GlxTreeSupport::IsElement(child, "ValueType")) {
                typeName = ReadQText(child, true);
            } else if (GlxTreeSupport::IsElement(child, "AllowKeyboardInput")) {
                // Only the exact text "true" switches the flag on; "TRUE" or "1" switches it off.
                fAllowKeyboardInput = ReadQText(child, true) == QLatin1String("true");
            } else if (GlxTreeSupport::IsElement(child, "AllowPredefined")) {
                fAllowPredefined = ReadQText(child, true) == QLatin1String("true");
            } else if (GlxTreeSupport::IsElement(child, "Predefined")) {
                // If the element occurs twice, the items of the last one count.
                fPredefined.clear();
                for (xmlNode* item = child->children; item; item = item->next) {
                    if (!GlxTreeSupport::IsElement(item, "Item")) continue;
                    QString itemText, itemType, label;
                    for (xmlNode* part = item->children; part; part = part->next) {
                        if (GlxTreeSupport::IsElement(part, "Value"))
                            itemText = ReadQText(part, false);
                        else if (GlxTreeSupport::IsElement(part, "ValueType"))
                            itemType = ReadQText(part, true);
                        else if (GlxTreeSupport::IsElement(part, "Label"))
                            label = ReadQText(part, false);
                    }
                    // An item without "ValueType" gets its type inferred from its text, like the
                    // main value.
                    fPredefined.append(Item{MakeConstantValue(itemText, itemType), label});
                }
            } else if (GlxTreeSupport::IsElement(child, "OperatorType")) {
                // The whole "Operator" element of the older layout: never write it back verbatim.
                SetChanged();
            }
        }
        fValue = MakeConstantValue(text, typeName);
    }
    // Versions 1 and 2 are understood. For a later one the known elements have still been read,
    // but the operator is marked unsupported and its kept element can be written back as it was.
    return version < 3;
}
