#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GContainers.h"
#include "GPathName.h"
#include "GString.h"
#include "GStringPool.h"
#include "GValue.h"

class GvVariableEngine;
class GvVariableSet;

// The variable engine (and Qt with it) lives in a module of its own, "libtarvexvariables.so"
// next to the program, loaded by the first job step that really uses variables: a variable
// set, a profile or action list with variable bindings, a script. A job without variables
// never loads it. The rest of the program reaches the engine only through this interface,
// which names no Qt type. A program that holds the variable engine itself (the tests link its
// objects) has it registered before main and never loads the module.

// The layers of the variable engine that its users start and stop, counted.
enum GvVariablesLayer : int {
    kGvVariableEngineLayer = 0,  // the engine, its registries and the applied variable set
    kGvXmlPresetLayer = 1,       // the variable-set file format
    kGvXmlVariableLayer = 2,     // the XML environment and operator
    kGvVariablesLayerCount = 3,
};

// Whether a variable set file can be taken, and whether it defines the names asked for.
enum GvVariableSetFileState : int {
    kGvVariableSetFileGood = 0,
    kGvVariableSetFileInvalid = 1,  // not a readable variable set
    kGvVariableSetFileMissing = 2,  // a set, but without one of the names
};

class GvVariablesModule {
public:
    virtual ~GvVariablesModule() = default;

    virtual void StartLayer(GvVariablesLayer layer) = 0;
    virtual void StopLayer(GvVariablesLayer layer) = 0;

    // An engine over the process-wide applied set (useApplied), over the given set (not
    // owned), or with no set; deleted by DeleteEngine.
    virtual GvVariableEngine* CreateEngine(bool useApplied, GvVariableSet* set) = 0;
    virtual void DeleteEngine(GvVariableEngine* engine) = 0;
    // Whether the engine's cache holds a value for the name.
    virtual bool HasValue(GvVariableEngine& engine, const GString& name) = 0;
    // Evaluates the variable into the engine's cache; raises what the evaluation raises.
    virtual void EvaluateVariable(GvVariableEngine& engine, const GString& name) = 0;
    // The variable's value as a value of the declared type (GValue type code); empty when
    // no value can be made. Never raises.
    virtual std::unique_ptr<GValue> ConvertToGValue(GvVariableEngine& engine, const GString& name,
                                                    long declaredType) = 0;
    // The file the XML variables read as the job's external XML.
    virtual void SetExternalXmlFile(GvVariableEngine& engine, const GPathName& file) = 0;
    // The evaluation errors the engine met, each name once: first those of the given names
    // in their order, then the others.
    virtual std::vector<std::pair<GString, GLngString>> EvaluationErrors(GvVariableEngine& engine,
                                                                         const GTable<GString>& names) = 0;

    // The process-wide applied variable set: read from this file (empty: none).
    virtual void SetAppliedVariableSetFile(const GPathName& file) = 0;
    // Reads the file as a variable set and looks the names up in it; *missing gets the first
    // name the set lacks.
    virtual GvVariableSetFileState CheckVariableSetFile(const GPathName& file, const GTable<GString>& names,
                                                        GString* missing) = 0;
};

// Called by the implementation when its code comes into the process (static initialisation
// of the module or of a program that holds it).
void RegisterVariablesModule(GvVariablesModule* module);
// The implementation, null while the module is not loaded.
GvVariablesModule* LoadedVariablesModule();
// The implementation, loading the module at the first call: the layers started so far are
// started in it and the hooks run. A module that is missing or cannot be loaded raises a
// GException that names the file and the reason.
GvVariablesModule& LoadVariablesModule();

// Counted starts and stops of the engine's layers: passed on to the implementation when it is
// in the process, else counted and passed on when the module is loaded.
void StartVariablesLayer(GvVariablesLayer layer);
void StopVariablesLayer(GvVariablesLayer layer);

// Runs the hook once the implementation is in the process (at once when it already is), after
// the layers are started: the program registers its own operators and environments this way.
void AddVariablesModuleHook(void (*hook)());

// The folder the program's modules lie in: the running program's own folder ("" when it
// cannot be read).
std::string GvModuleFolder();

// The module's file, in the program's folder.
#define GV_VARIABLES_MODULE_FILE "libtarvexvariables.so"
