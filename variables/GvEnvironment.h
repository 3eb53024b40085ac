#pragma once
#include <map>
#include <memory>
#include <set>

#include <QVariant>

#include "GName.h"
#include "GNonCopyable.h"
#include "GString.h"
#include "GvOperatorGraph.h"

class GvVariableEngine;
struct GvVariableValueCache;

// Base of variable environments: the context in which operators of one kind run. The
// registry keeps one prototype per id; every variable engine works on clones.
class GvEnvironment : GNonCopyable {
public:
    virtual ~GvEnvironment() = default;
    virtual GName GetID() const = 0;
    virtual std::unique_ptr<GvEnvironment> Clone() const = 0;
    // Called before and after each operator evaluated in this environment.
    virtual void BeginEvaluation() {}
    virtual void EndEvaluation() {}
};

// Native operators.
class GvEnvironmentDefault : public GvEnvironment {
public:
    GName GetID() const override { return kGvDefaultEnvironmentID; }
    std::unique_ptr<GvEnvironment> Clone() const override { return std::make_unique<GvEnvironmentDefault>(); }
};

// Operators written in JavaScript.
class GvEnvironmentJavascript : public GvEnvironment {
public:
    GName GetID() const override { return kGvJavascriptEnvironmentID; }
    std::unique_ptr<GvEnvironment> Clone() const override { return std::make_unique<GvEnvironmentJavascript>(); }
};

// The environments of one variable engine, cloned from the registry on first request.
class GvEnvironmentSet : GNonCopyable {
public:
    // Raises GvException 4380102 when no environment of that id is registered.
    GvEnvironment& Get(const GName& id);
    void Add(std::unique_ptr<GvEnvironment> environment);

private:
    std::map<GName, std::shared_ptr<GvEnvironment>> fEnvironments;
};

// Evaluates variables by name for one engine: its cache, recursion guard and error record.
class GvEnvironmentVariable : public GvEnvironment {
public:
    GvEnvironmentVariable(GvVariableEngine* engine, GvEnvironmentSet* environments, GvVariableValueCache* cache)
        : fEngine(engine), fEnvironments(environments), fCache(cache) {}
    GName GetID() const override { return kGvVariableEnvironmentID; }
    std::unique_ptr<GvEnvironment> Clone() const override;

    // The value of a variable of the engine's set, converted to its result type.
    QVariant EvaluateVariable(const GString& name);
    const GString& GetCurrentVariableName() const { return fCurrentVariableName; }

private:
    GvVariableEngine* fEngine;
    GvEnvironmentSet* fEnvironments;
    GvVariableValueCache* fCache;
    GString fCurrentVariableName;
    std::set<GString> fNamesInEvaluation;
};

// Evaluation of operator graphs with lazily evaluated, cached arguments.
class GvOperatorEngine {
public:
    // The deepest nesting of operators one evaluation follows; deeper graphs fail with 4380104.
    static constexpr size_t kMaxEvaluationDepth = 200;

    // What one graph evaluation keeps: each operator's value, and the operators whose
    // evaluation has started and not ended (meeting one again means the graph has a cycle).
    struct ResultCache {
        std::map<GvOperator*, QVariant> values;
        std::set<GvOperator*> inProgress;
    };

    // The value of the graph's root (null for an empty graph).
    static QVariant EvaluateGraph(GvEnvironmentSet& environments, const GvOperatorGraph& graph);
    static QVariant EvaluateOperator(GvEnvironmentSet& environments, const GvOperatorGraph& graph, ResultCache& cache,
                                     const GvOperatorPtr& op);

    class Arguments;
};

// Runs one function of a JavaScript source in a new script engine with the arguments
// object {count(), at(i)}. Script failures raise GvException 4380105; a GvException raised
// while an argument is evaluated passes through unchanged.
QVariant EvaluateJavascriptFunction(const GString& source, const GString& functionName, GvArguments& arguments);

// Hook signals sent around every script evaluation (data: the QScriptEngine).
enum : int32_t { kGvJavascriptPrepareSignal = 0, kGvJavascriptCallSignal = 1 };
