#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "GContainers.h"
#include "GPathName.h"
#include "GString.h"
#include "GStringPool.h"
#include "GValue.h"

class GvVariableEngine;
class GvVariableSet;
class GOVariableAttribute;

// The variable context of one compilation or check: an engine (usually owned) and the names
// of the variables requested so far, each once, in the order of their first request. The
// engine's value cache holds what was evaluated; a name counts as resolved when the cache
// holds a value for it. The engine is made (and the variable engine's module loaded) by the
// first resolution of a name: a compilation or check without variables makes none.
struct GpetVariableContext {
    GpetVariableContext() = default;
    GpetVariableContext(const GpetVariableContext&) = delete;
    GpetVariableContext& operator=(const GpetVariableContext&) = delete;

    bool ownsEngine = false;
    GvVariableEngine* engine = nullptr;
    GTable<GString> names;
    // What the engine is made with: the applied set, or the given set (not owned).
    bool useAppliedSet = false;
    GvVariableSet* set = nullptr;
    // The job's external XML file for the XML variables, given to the engine when it is made.
    bool hasExternalXml = false;
    GPathName externalXml;
};

// An embedding host's hook: it is handed the requested names and the engine before the
// missing names are evaluated, and its answer becomes the answer of the resolution.
class GpetVariableResolveHandler {
public:
    virtual ~GpetVariableResolveHandler() = default;
    virtual bool Resolve(const GTable<GString>& names, GvVariableEngine& engine) = 0;
};

// A context with an engine of its own: useApplied true evaluates with the process-wide
// applied variable set (the engine run), false with no set of its own (every other user).
void VariableContextInit(GpetVariableContext& context, bool useApplied);
// A context whose engine evaluates over the given set (not owned by the engine).
void VariableContextInitWithSet(GpetVariableContext& context, GvVariableSet* set);
void VariableContextDestroy(GpetVariableContext& context);
// The context's engine, made at the first call (loading the module).
GvVariableEngine* VariableContextGetEngine(GpetVariableContext& context);
// The file the context's XML variables read as the job's external XML.
void VariableContextSetExternalXml(GpetVariableContext& context, const GPathName& file);
// The evaluation errors met so far by name: first those of the requested names in their
// order, then the others (none when no engine was made).
std::vector<std::pair<GString, GLngString>> VariableContextErrors(GpetVariableContext& context);
void VariableContextAddNames(GpetVariableContext& context, const GTable<GOVariableAttribute>& attributes);
void VariableContextAddName(GpetVariableContext& context, const GString& name);
// Evaluates the requested names the engine has no value for yet. False when one of them
// failed (the others are still evaluated), or the installed handler's answer.
bool VariableContextResolve(GpetVariableContext& context);

// The value of the variable as a value of the declared type (GValue type code); empty when
// no value can be made. Evaluation failures are never raised from here.
std::unique_ptr<GValue> GetVariableValue(GpetVariableContext& context, const GString& name, long declaredType);
std::unique_ptr<GValue> ConvertVariableToGValue(GvVariableEngine& engine, const GString& name, long declaredType);

// Installs the process-wide resolve handler (null removes it); the previous one is deleted.
void SetVariableResolveHandler(std::unique_ptr<GpetVariableResolveHandler> handler);

// Owns a context for a scope: initialised at construction, destroyed at the end.
class GpetScopedVariableContext {
public:
    explicit GpetScopedVariableContext(bool useApplied) { VariableContextInit(fContext, useApplied); }
    explicit GpetScopedVariableContext(GvVariableSet* set) { VariableContextInitWithSet(fContext, set); }
    ~GpetScopedVariableContext() { VariableContextDestroy(fContext); }
    GpetScopedVariableContext(const GpetScopedVariableContext&) = delete;
    GpetScopedVariableContext& operator=(const GpetScopedVariableContext&) = delete;
    GpetVariableContext* Get() { return &fContext; }

private:
    GpetVariableContext fContext;
};
