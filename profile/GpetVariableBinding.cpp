#include "GpetVariableBinding.h"

#include <QVariant>

#include "GException.h"
#include "GOVariableAttributes.h"
#include "GRange.h"
#include "GvQtBridge.h"
#include "GvVariableEngine.h"
#include "GvVariableTypes.h"

namespace {

std::unique_ptr<GpetVariableResolveHandler>& ResolveHandler() {
    static std::unique_ptr<GpetVariableResolveHandler> handler;
    return handler;
}

bool HasCachedValue(GvVariableEngine& engine, const GString& name) {
    const auto& values = engine.GetValueCache().values;
    return values.find(name) != values.end();
}

// A number as a length converted to points when the value is a number with a unit.
QVariant NumberOrLength(const QVariant& value) {
    if (IsVariableLength(value)) return ConvertVariableLength(value, GString());
    return value;
}

}  // namespace

void VariableContextInit(GpetVariableContext& context, bool useApplied) {
    context.engine = new GvVariableEngine(useApplied);
    context.ownsEngine = true;
    context.names.Clear();
}

void VariableContextInitWithSet(GpetVariableContext& context, GvVariableSet* set) {
    context.engine = new GvVariableEngine(set);
    context.ownsEngine = true;
    context.names.Clear();
}

void VariableContextDestroy(GpetVariableContext& context) {
    context.names.Clear();
    if (context.ownsEngine) delete context.engine;
    context.engine = nullptr;
    context.ownsEngine = false;
}

GvVariableEngine* VariableContextGetEngine(GpetVariableContext& context) {
    return context.engine;
}

void VariableContextAddName(GpetVariableContext& context, const GString& name) {
    if (name.IsEmpty() || context.names.Find(name) >= 0) return;
    context.names.Add(name);
}

void VariableContextAddNames(GpetVariableContext& context, const GTable<GOVariableAttribute>& attributes) {
    for (const GOVariableAttribute& attribute : attributes)
        VariableContextAddName(context, attribute.GetVariableName());
}

bool VariableContextResolve(GpetVariableContext& context) {
    if (context.names.IsEmpty()) return true;
    if (!context.engine) return false;
    GTable<GString> missing;
    for (const GString& name : context.names)
        if (!HasCachedValue(*context.engine, name)) missing.Add(name);
    if (missing.IsEmpty()) return true;

    bool handlerAnswer = true;
    GpetVariableResolveHandler* handler = ResolveHandler().get();
    if (handler) handlerAnswer = handler->Resolve(context.names, *context.engine);

    bool failed = false;
    for (const GString& name : missing) {
        try {
            context.engine->EvaluateVariable(name);
        } catch (const GException&) {
            failed = true;
        } catch (...) {
            // Foreign failures of an evaluation count as failures of that variable.
            failed = true;
        }
    }
    return handler ? handlerAnswer : !failed;
}

std::unique_ptr<GValue> GetVariableValue(GpetVariableContext& context, const GString& name, long declaredType) {
    VariableContextAddName(context, name);
    VariableContextResolve(context);
    if (!context.engine) return nullptr;
    return ConvertVariableToGValue(*context.engine, name, declaredType);
}

std::unique_ptr<GValue> ConvertVariableToGValue(GvVariableEngine& engine, const GString& name, long declaredType) {
    try {
        const QVariant value = engine.EvaluateVariable(name);
        switch (declaredType) {
            case GValue::kBool:
                return std::make_unique<GValue>(value.toBool());
            case GValue::kBuffer:
                return std::make_unique<GValue>(QStringToGBuffer(value.toString()));
            case GValue::kRange:
                return std::make_unique<GValue>(GRange(QStringToGString(value.toString())));
            case GValue::kString:
                return std::make_unique<GValue>(QStringToGString(value.toString()));
            case GValue::kLong: {
                bool ok = false;
                const int number = NumberOrLength(value).toInt(&ok);
                if (!ok) return nullptr;
                return std::make_unique<GValue>(static_cast<long>(number));
            }
            case GValue::kDouble: {
                bool ok = false;
                const double number = NumberOrLength(value).toDouble(&ok);
                if (!ok) return nullptr;
                return std::make_unique<GValue>(number);
            }
            default:
                return nullptr;
        }
    } catch (const GException&) {
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

void SetVariableResolveHandler(std::unique_ptr<GpetVariableResolveHandler> handler) {
    ResolveHandler() = std::move(handler);
}
