/*
 * Evaluates variables by running their operator graphs, and runs script functions on behalf of
 * operators. EvaluateVariable looks in the value cache, then hands the variable's graph to the
 * operator engine, which starts at the root and lets each operator pull its children on demand
 * through an Arguments object. An operator runs in the environment its id names, which the
 * environment set creates at first use. Operators may ask for other variables, so these calls
 * nest; the names and operators in progress are tracked to stop endless recursion. Script calls go
 * to a separately loaded module that reaches the arguments through callbacks.
 */
#include "GvEnvironment.h"

#include <dlfcn.h>
#include <unistd.h>

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "GScopeExit.h"
#include "GSignals.h"
#include "GvException.h"
#include "GvQtBridge.h"
#include "GvScriptModule.h"
#include "GvVariablesModule.h"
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
    // Filed under the id the environment itself reports. The map keeps it alive, so the returned
    // reference holds until Add replaces the entry or the set goes.
    fEnvironments[shared->GetID()] = shared;
    return *shared;
}

void GvEnvironmentSet::Add(std::unique_ptr<GvEnvironment> environment) {
    if (!environment) return;
    const GName id = environment->GetID();
    // An environment already held under this id is replaced.
    fEnvironments[id] = std::shared_ptr<GvEnvironment>(std::move(environment));
}

// ---------------------------------------------------------------------------------------------
// Variable environment

std::unique_ptr<GvEnvironment> GvEnvironmentVariable::Clone() const {
    // The clone is built from the same engine, environment set and cache; the names in evaluation
    // and the current name are not handed on.
    return std::make_unique<GvEnvironmentVariable>(fEngine, fEnvironments, fCache);
}

QVariant GvEnvironmentVariable::EvaluateVariable(const GString& name) {
    // Only values are looked up here. A recorded error does not short-circuit, so a variable that
    // failed is evaluated again at the next request.
    auto cached = fCache->values.find(name);
    if (cached != fCache->values.end()) return cached->second;
    try {
        GvVariableSet& set = fEngine->GetVariableSet();
        std::shared_ptr<GvVariable> variable = set.GetVariable(name);
        if (!variable) throw GvException(kGvMsgNoSuchVariable, set.GetName(), name);
        // Must come before the insert: a repeated name throws while no scope guard of this call
        // exists yet, so the mark of the outer call stays in place. If A asks for B and B asks for
        // A, the second request for A ends here.
        if (fNamesInEvaluation.count(name)) throw GvException(kGvMsgInfiniteRecursion, name);
        fNamesInEvaluation.insert(name);
        GScopeExit leave([this, &name] { fNamesInEvaluation.erase(name); });
        // Evaluating a variable may evaluate others through this same object. Restoring the
        // previous name on every exit lets an operator that fails after a nested variable still
        // name its own variable.
        const GString previousName = fCurrentVariableName;
        fCurrentVariableName = name;
        GScopeExit restore([this, &previousName] { fCurrentVariableName = previousName; });

        const QVariant value = GvOperatorEngine::EvaluateGraph(*fEnvironments, *variable->graph);
        const QVariant converted = ConvertToResultType(value, *variable);
        // The converted value is stored, so a cached answer has the same type as the first one. An
        // error left by an earlier failed attempt is dropped.
        fCache->values[name] = converted;
        fCache->errors.erase(name);
        return converted;
    } catch (const GException& e) {
        // The exception passes on after being recorded, so when A uses B and B fails, both names
        // get an error entry unless something between them catches it. Exceptions not derived from
        // GException leave no entry.
        fCache->errors[name] = e.GetLngFullDescription();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Operator engine

class GvOperatorEngine::Arguments : public GvArguments {
public:
    // Holds references to the engine's per-graph state, so it must not outlive the
    // EvaluateOperator call that makes it.
    Arguments(GvEnvironmentSet& environments, const GvOperatorGraph& graph, ResultCache& cache, GvOperatorList children)
        : fEnvironments(environments), fGraph(graph), fCache(cache), fChildren(std::move(children)) {}

    int GetCount() override { return static_cast<int>(fChildren.size()); }

    QVariant GetAt(int index) override {
        if (index < 0 || static_cast<size_t>(index) >= fChildren.size()) return QVariant();
        const GvOperatorPtr& child = fChildren[static_cast<size_t>(index)];
        if (!child) return QVariant();
        // A child shared by two parents is evaluated for the first and read from the cache for the
        // second. Children nobody asks for are not evaluated.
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
    // Operator results live for this one graph evaluation, unlike variable values, which stay in
    // the variable environment's cache. A graph without a root gives an invalid QVariant.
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
    // Marks the operator for as long as its children may run. The guard removes the mark on every
    // exit, so the set holds just the current path and its size is the nesting depth.
    cache.inProgress.insert(op.get());
    GScopeExit done([&cache, &op] { cache.inProgress.erase(op.get()); });

    Arguments arguments(environments, graph, cache, graph.GetChildren(op));
    GvEnvironment& environment = environments.Get(op->GetEnvironmentID());
    // Children are evaluated inside Evaluate, so begin and end pairs nest, possibly on the same
    // environment.
    environment.BeginEvaluation();
    QVariant value;
    try {
        op->Evaluate(value, &environment, &arguments);
    } catch (...) {
        // A failure of EndEvaluation is swallowed here so that the throw below passes on the
        // operator's own exception.
        try {
            environment.EndEvaluation();
        } catch (...) {
        }
        throw;
    }
    // The value is already computed, so a failing EndEvaluation does not discard it.
    try {
        environment.EndEvaluation();
    } catch (...) {
    }
    // Reached on success only; a failed operator leaves no cached result.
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

// Turns what a host call met into the text thrown into the script, or keeps it to be thrown
// again once the script engine has given up (an empty text).
QString TakeHostFailure(ScriptCall* call) {
    // Rethrows the exception being handled in order to sort it by type, so this may be called only
    // from inside a catch block.
    try {
        throw;
    } catch (const GvException& e) {
        return kGvExceptionPrefix + GStringToQString(e.GetLngDescription().ToString());
    } catch (...) {
        call->foreign = std::current_exception();
        return QString();
    }
}

bool ScriptCount(void* context, QVariant* out, QString* scriptError) {
    auto* call = static_cast<ScriptCall*>(context);
    // No exception may leave a callback, since it would unwind through the script engine's frames;
    // ScriptAt keeps the same rule.
    try {
        *out = QVariant(call->arguments->GetCount());
        return true;
    } catch (...) {
        *scriptError = TakeHostFailure(call);
        return false;
    }
}

bool ScriptAt(void* context, int index, QVariant* out, QString* scriptError) {
    auto* call = static_cast<ScriptCall*>(context);
    try {
        *out = call->arguments->GetAt(index);
        return true;
    } catch (...) {
        *scriptError = TakeHostFailure(call);
        return false;
    }
}

void ScriptPrepared(void*, void* engine) {
    GSignalBase::GetSignal(kGvJavascriptPrepareSignal).Notify(kGvJavascriptPrepareSignal, engine);
}

void ScriptCalling(void*, void* engine) {
    GSignalBase::GetSignal(kGvJavascriptCallSignal).Notify(kGvJavascriptCallSignal, engine);
}

[[noreturn]] void RaiseScriptError(const QString& text) {
    // Reverses TakeHostFailure: the text after the prefix is parsed back into a message, so a
    // GvException raised by an argument comes out of the script as a GvException again. Text that
    // does not parse is reported whole as a script error.
    if (text.startsWith(kGvExceptionPrefix)) {
        GLngString message;
        if (message.FromString(QStringToGString(text.mid(kGvExceptionPrefix.size()), true))) throw GvException(message);
    }
    throw GvException(kGvMsgJavascriptError, text);
}

// The script engine module, loaded once for the process from the program's folder (only
// that absolute file: a bare name would make the loader search the library path).
GvScriptEvaluateFunction ScriptModule() {
    static std::mutex mutex;
    static GvScriptEvaluateFunction evaluate = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // Only success is remembered; after a failure the next call tries to load again. The lock
    // keeps two threads from loading at once.
    if (evaluate) return evaluate;
    const std::string folder = GvModuleFolder();
    const std::string file = folder + "/" GV_SCRIPT_MODULE_FILE;
    std::string failure = GV_SCRIPT_MODULE_FILE " not found next to the program";
    if (!folder.empty() && ::access(file.c_str(), F_OK) == 0) {
        // RTLD_NOW resolves the module's functions at load time, so a missing symbol fails here
        // and not in the middle of a script. The handle stays open on success because the entry
        // point is used for the rest of the process.
        if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (void* entry = dlsym(module, GV_SCRIPT_MODULE_ENTRY)) {
                evaluate = reinterpret_cast<GvScriptEvaluateFunction>(entry);
                return evaluate;
            }
            failure = file + " has no " GV_SCRIPT_MODULE_ENTRY;
            dlclose(module);
        } else {
            const char* error = dlerror();
            failure = error ? error : file;
        }
    }
    throw GvException(kGvMsgJavascriptError, QString::fromStdString(failure));
}
}  // namespace

QVariant EvaluateJavascriptFunction(const GString& source, const GString& functionName, GvArguments& arguments) {
    const GvScriptEvaluateFunction evaluate = ScriptModule();
    // The script engine cannot be made without an application object.
    EnsureVariableApplication();
    const QString name = GStringToQString(functionName);
    // The call record lives on this stack frame, and the module gets its address as the context,
    // so the callbacks may use it only until evaluate returns.
    ScriptCall call{&arguments, nullptr};
    GvScriptHost host;
    host.context = &call;
    host.count = ScriptCount;
    host.at = ScriptAt;
    host.prepared = ScriptPrepared;
    host.calling = ScriptCalling;
    QVariant result;
    QString error;
    switch (evaluate(GStringToQString(source), name, host, &result, &error)) {
        case kGvScriptDone:
            return result;
        case kGvScriptNoFunction:
            // RaiseScriptError does not return, so no case falls through into the next.
            RaiseScriptError(name + QStringLiteral(" is not a function"));
        case kGvScriptAbandoned:
            // The stored exception is thrown again with its original type, now that the script
            // engine's frames are gone.
            if (call.foreign) std::rethrow_exception(call.foreign);
            RaiseScriptError(QStringLiteral("the evaluation was abandoned"));
        default:
            RaiseScriptError(error);
    }
}
