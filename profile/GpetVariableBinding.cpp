/*
 * Gathers the names of the variables a run needs and gets their values from an engine made on
 * demand. VariableContextResolve makes that engine, lets the process-wide handler see the names
 * and evaluates those without a value; ConvertVariableToGValue then reads a value out. A context
 * starts with one of the init functions and ends with VariableContextDestroy, which deletes the
 * engine if the context owns it.
 */
#include "GpetVariableBinding.h"

#include "GException.h"
#include "GOVariableAttributes.h"
#include "GvVariablesModule.h"

namespace {

std::unique_ptr<GpetVariableResolveHandler>& ResolveHandler() {
    static std::unique_ptr<GpetVariableResolveHandler> handler;
    return handler;
}

// The context's engine, made with the module at the first need.
GvVariableEngine& EnsureEngine(GpetVariableContext& context) {
    // An engine already in the context is used as it is. Ownership is set just for one made below,
    // so VariableContextDestroy leaves a borrowed engine alone.
    if (context.engine) return *context.engine;
    GvVariablesModule& module = LoadVariablesModule();
    context.engine = module.CreateEngine(context.useAppliedSet, context.set);
    context.ownsEngine = true;
    if (context.hasExternalXml) module.SetExternalXmlFile(*context.engine, context.externalXml);
    return *context.engine;
}

}  // namespace

// Overwrites the engine pointer without deleting anything: a context that owns an engine has to go
// through VariableContextDestroy first.
void VariableContextInit(GpetVariableContext& context, bool useApplied) {
    context.engine = nullptr;
    context.ownsEngine = false;
    context.useAppliedSet = useApplied;
    context.set = nullptr;
    context.hasExternalXml = false;
    context.externalXml = GPathName();
    context.names.Clear();
}

void VariableContextInitWithSet(GpetVariableContext& context, GvVariableSet* set) {
    VariableContextInit(context, false);
    // Has to follow the init, which sets the pointer to null.
    context.set = set;
}

void VariableContextDestroy(GpetVariableContext& context) {
    context.names.Clear();
    // An engine was made by the module, which is therefore there to delete it.
    if (context.ownsEngine && context.engine) LoadedVariablesModule()->DeleteEngine(context.engine);
    context.engine = nullptr;
    context.ownsEngine = false;
}

GvVariableEngine* VariableContextGetEngine(GpetVariableContext& context) {
    return &EnsureEngine(context);
}

void VariableContextSetExternalXml(GpetVariableContext& context, const GPathName& file) {
    context.hasExternalXml = true;
    context.externalXml = file;
    // Without an engine the file just waits in the context until EnsureEngine passes it on.
    if (context.engine) LoadedVariablesModule()->SetExternalXmlFile(*context.engine, file);
}

std::vector<std::pair<GString, GLngString>> VariableContextErrors(GpetVariableContext& context) {
    if (!context.engine) return {};
    return LoadedVariablesModule()->EvaluationErrors(*context.engine, context.names);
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
    GvVariableEngine& engine = EnsureEngine(context);
    GvVariablesModule& module = *LoadedVariablesModule();
    GTable<GString> missing;
    // This list is fixed before the handler runs, so its names are evaluated below even if the
    // handler has supplied values for them.
    for (const GString& name : context.names)
        if (!module.HasValue(engine, name)) missing.Add(name);
    if (missing.IsEmpty()) return true;

    bool handlerAnswer = true;
    GpetVariableResolveHandler* handler = ResolveHandler().get();
    // The handler sees all requested names, not just the missing ones, and is not asked at all
    // when nothing is missing.
    if (handler) handlerAnswer = handler->Resolve(context.names, engine);

    bool failed = false;
    for (const GString& name : missing) {
        try {
            module.EvaluateVariable(engine, name);
        } catch (const GException&) {
            failed = true;
        } catch (...) {
            // Foreign failures of an evaluation count as failures of that variable.
            failed = true;
        }
    }
    // If one evaluation fails, the result is false without a handler, but still true with a
    // handler that answered true.
    return handler ? handlerAnswer : !failed;
}

std::unique_ptr<GValue> GetVariableValue(GpetVariableContext& context, const GString& name, long declaredType) {
    VariableContextAddName(context, name);
    // Resolves every name requested so far, not just this one. The answer is ignored, since it may
    // concern another variable.
    VariableContextResolve(context);
    // Reached with no engine when the name is empty and no other was requested.
    if (!context.engine) return nullptr;
    return ConvertVariableToGValue(*context.engine, name, declaredType);
}

std::unique_ptr<GValue> ConvertVariableToGValue(GvVariableEngine& engine, const GString& name, long declaredType) {
    return LoadVariablesModule().ConvertToGValue(engine, name, declaredType);
}

void SetVariableResolveHandler(std::unique_ptr<GpetVariableResolveHandler> handler) {
    // The old handler is deleted here, so this must not be called from within its Resolve.
    ResolveHandler() = std::move(handler);
}
