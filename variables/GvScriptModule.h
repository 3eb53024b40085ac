#pragma once
#include <QString>
#include <QVariant>

// The script engine lives in a module of its own ("libtarvexscript.so", next to the program),
// loaded by the first script evaluation: the engine's library is large, and a job without
// script variables should not pay for loading it at every start. The module knows nothing of
// the variable engine; the variable engine reaches it through this plain interface.

// What a script can call while it runs: the operator's arguments. Each callback returns
// false when the call cannot be carried out; then *scriptError is thrown into the script when
// it is not empty, and the evaluation is abandoned when it is (the caller keeps the reason).
struct GvScriptHost {
    void* context = nullptr;
    bool (*count)(void* context, QVariant* out, QString* scriptError) = nullptr;
    bool (*at)(void* context, int index, QVariant* out, QString* scriptError) = nullptr;
    // Notified with the engine (a QScriptEngine*) after it is made and before the function is called.
    void (*prepared)(void* context, void* engine) = nullptr;
    void (*calling)(void* context, void* engine) = nullptr;
};

// The outcome of an evaluation.
enum GvScriptOutcome : int {
    kGvScriptDone = 0,        // *result holds the function's value
    kGvScriptError = 1,       // *error holds the script's exception text
    kGvScriptNoFunction = 2,  // the source defines no function of that name
    kGvScriptAbandoned = 3,   // a host callback gave up (see GvScriptHost)
};

// Evaluates the source, then calls its function `name` with one argument object that has
// count() and at(i).
using GvScriptEvaluateFunction = int (*)(const QString& source, const QString& name, const GvScriptHost& host,
                                         QVariant* result, QString* error);

// The module's entry point, looked up by this name.
#define GV_SCRIPT_MODULE_ENTRY "TarvexScriptEvaluate"
#define GV_SCRIPT_MODULE_FILE "libtarvexscript.so"
