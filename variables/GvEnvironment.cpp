#include "GvEnvironment.h"

#include <exception>

#include <QScriptEngine>
#include <QScriptValue>
#include <QScriptValueIterator>

#include "GScopeExit.h"
#include "GSignals.h"
#include "GvException.h"
#include "GvQtBridge.h"
#include "GvVariableEngine.h"
#include "GvVariableLayer.h"
#include "GvVariableSet.h"
#include "GvVariableTypes.h"

// ---------------------------------------------------------------------------------------------
// Environment set

GvEnvironment& GvEnvironmentSet::Get(const GName& id) {
    auto it = fEnvironments.find(id);
    if (it != fEnvironments.end()) return *it->second;
    std::unique_ptr<GvEnvironment> created = CreateVariableEnvironment(id);
    if (!created) throw GvException(kGvMsgUnknownEnvironment, GString(id.Str()));
    std::shared_ptr<GvEnvironment> shared(std::move(created));
    fEnvironments[shared->GetID()] = shared;
    return *shared;
}

void GvEnvironmentSet::Add(std::unique_ptr<GvEnvironment> environment) {
    if (!environment) return;
    const GName id = environment->GetID();
    fEnvironments[id] = std::shared_ptr<GvEnvironment>(std::move(environment));
}

// ---------------------------------------------------------------------------------------------
// Variable environment

std::unique_ptr<GvEnvironment> GvEnvironmentVariable::Clone() const {
    return std::make_unique<GvEnvironmentVariable>(fEngine, fEnvironments, fCache);
}

QVariant GvEnvironmentVariable::EvaluateVariable(const GString& name) {
    auto cached = fCache->values.find(name);
    if (cached != fCache->values.end()) return cached->second;
    try {
        GvVariableSet& set = fEngine->GetVariableSet();
        std::shared_ptr<GvVariable> variable = set.GetVariable(name);
        if (!variable) throw GvException(kGvMsgNoSuchVariable, set.GetName(), name);
        if (fNamesInEvaluation.count(name)) throw GvException(kGvMsgInfiniteRecursion, name);
        fNamesInEvaluation.insert(name);
        GScopeExit leave([this, &name] { fNamesInEvaluation.erase(name); });
        const GString previousName = fCurrentVariableName;
        fCurrentVariableName = name;
        GScopeExit restore([this, &previousName] { fCurrentVariableName = previousName; });

        const QVariant value = GvOperatorEngine::EvaluateGraph(*fEnvironments, *variable->graph);
        const QVariant converted = ConvertToResultType(value, *variable);
        fCache->values[name] = converted;
        fCache->errors.erase(name);
        return converted;
    } catch (const GException& e) {
        fCache->errors[name] = e.GetLngFullDescription();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Operator engine

class GvOperatorEngine::Arguments : public GvArguments {
public:
    Arguments(GvEnvironmentSet& environments, const GvOperatorGraph& graph, ResultCache& cache, GvOperatorList children)
        : fEnvironments(environments), fGraph(graph), fCache(cache), fChildren(std::move(children)) {}

    int GetCount() override { return static_cast<int>(fChildren.size()); }

    QVariant GetAt(int index) override {
        if (index < 0 || static_cast<size_t>(index) >= fChildren.size()) return QVariant();
        const GvOperatorPtr& child = fChildren[static_cast<size_t>(index)];
        if (!child) return QVariant();
        auto it = fCache.values.find(child.get());
        if (it != fCache.values.end()) return it->second;
        return GvOperatorEngine::EvaluateOperator(fEnvironments, fGraph, fCache, child);
    }

private:
    GvEnvironmentSet& fEnvironments;
    const GvOperatorGraph& fGraph;
    ResultCache& fCache;
    GvOperatorList fChildren;
};

QVariant GvOperatorEngine::EvaluateGraph(GvEnvironmentSet& environments, const GvOperatorGraph& graph) {
    ResultCache cache;
    GvOperatorPtr root = graph.GetRoot();
    if (!root) return QVariant();
    return EvaluateOperator(environments, graph, cache, root);
}

QVariant GvOperatorEngine::EvaluateOperator(GvEnvironmentSet& environments, const GvOperatorGraph& graph,
                                            ResultCache& cache, const GvOperatorPtr& op) {
    // A graph read from a damaged file may lead back to an operator still being evaluated.
    if (cache.inProgress.count(op.get())) throw GvException(kGvMsgGraphHasCycle);
    // Each level of operators costs stack (a script operator a whole script engine): a
    // graph nested deeper than any rule needs fails instead of exhausting the stack.
    if (cache.inProgress.size() >= kMaxEvaluationDepth)
        throw GvException(kGvMsgEvaluationError, GString(op->GetID().Str()));
    cache.inProgress.insert(op.get());
    GScopeExit done([&cache, &op] { cache.inProgress.erase(op.get()); });

    Arguments arguments(environments, graph, cache, graph.GetChildren(op));
    GvEnvironment& environment = environments.Get(op->GetEnvironmentID());
    environment.BeginEvaluation();
    QVariant value;
    try {
        op->Evaluate(value, &environment, &arguments);
    } catch (...) {
        try {
            environment.EndEvaluation();
        } catch (...) {
        }
        throw;
    }
    try {
        environment.EndEvaluation();
    } catch (...) {
    }
    cache.values[op.get()] = value;
    return value;
}

// ---------------------------------------------------------------------------------------------
// JavaScript

namespace {
const QString kGvExceptionPrefix = QStringLiteral("GvException: ");

struct ScriptCall {
    GvArguments* arguments;
    std::exception_ptr foreign;  // an exception of another kind, carried past the script engine
};

QScriptValue ToScriptValue(QScriptEngine* engine, const QVariant& value) {
    switch (static_cast<int>(value.type())) {
        case QMetaType::UnknownType:
            return QScriptValue(QScriptValue::UndefinedValue);
        case QMetaType::Bool:
            return QScriptValue(value.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return QScriptValue(value.toDouble());
        default:
            return QScriptValue(engine, value.toString());
    }
}

// Turns what a native function met into a script exception, or carries it past the script.
QScriptValue HandleNativeFailure(QScriptContext* context, QScriptEngine* engine, ScriptCall* call) {
    try {
        throw;
    } catch (const GvException& e) {
        return context->throwValue(
            QScriptValue(engine, kGvExceptionPrefix + GStringToQString(e.GetLngDescription().ToString())));
    } catch (...) {
        call->foreign = std::current_exception();
        engine->abortEvaluation();
        return QScriptValue();
    }
}

QScriptValue ScriptCount(QScriptContext* context, QScriptEngine* engine, void* data) {
    auto* call = static_cast<ScriptCall*>(data);
    try {
        return QScriptValue(call->arguments->GetCount());
    } catch (...) {
        return HandleNativeFailure(context, engine, call);
    }
}

QScriptValue ScriptAt(QScriptContext* context, QScriptEngine* engine, void* data) {
    auto* call = static_cast<ScriptCall*>(data);
    try {
        const int index = context->argument(0).toInt32();
        return ToScriptValue(engine, call->arguments->GetAt(index));
    } catch (...) {
        return HandleNativeFailure(context, engine, call);
    }
}

[[noreturn]] void RaiseScriptError(const QString& text) {
    if (text.startsWith(kGvExceptionPrefix)) {
        GLngString message;
        if (message.FromString(QStringToGString(text.mid(kGvExceptionPrefix.size()), true))) throw GvException(message);
    }
    throw GvException(kGvMsgJavascriptError, text);
}
}  // namespace

QVariant EvaluateJavascriptFunction(const GString& source, const GString& functionName, GvArguments& arguments) {
    QScriptEngine engine;
    const QString name = GStringToQString(functionName);
    GSignalBase::GetSignal(kGvJavascriptPrepareSignal).Notify(kGvJavascriptPrepareSignal, &engine);

    ScriptCall call{&arguments, nullptr};
    QScriptValue argumentObject = engine.newObject();
    argumentObject.setProperty(QStringLiteral("count"), engine.newFunction(ScriptCount, &call),
                               QScriptValue::KeepExistingFlags);
    argumentObject.setProperty(QStringLiteral("at"), engine.newFunction(ScriptAt, &call),
                               QScriptValue::KeepExistingFlags);

    engine.evaluate(GStringToQString(source), QString(), 1);
    if (engine.hasUncaughtException()) RaiseScriptError(engine.uncaughtException().toString());
    QScriptValue function = engine.globalObject().property(name);
    GSignalBase::GetSignal(kGvJavascriptCallSignal).Notify(kGvJavascriptCallSignal, &engine);
    if (!function.isFunction()) RaiseScriptError(name + QStringLiteral(" is not a function"));

    QScriptValue result = function.call(QScriptValue(), QScriptValueList{argumentObject});
    if (call.foreign) std::rethrow_exception(call.foreign);
    if (engine.hasUncaughtException()) RaiseScriptError(engine.uncaughtException().toString());
    return result.toVariant();
}
