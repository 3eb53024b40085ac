// The script engine module: evaluates the functions of script variables with the Qt Script
// engine. It is loaded by the variable engine at its first script evaluation.
#include <QScriptEngine>
#include <QScriptValue>

#include "GvScriptModule.h"

namespace {
// The state of one evaluation, passed to the native functions as their data pointer. It lives on
// the stack of TarvexScriptEvaluate and is valid only during that call.
struct ScriptCall {
    const GvScriptHost* host;
    bool abandoned;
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
            // Script numbers are doubles, so integers beyond 2^53 are rounded: 9007199254740993
            // arrives as 9007199254740992.
            return QScriptValue(value.toDouble());
        default:
            // A type without a text form arrives as an empty string.
            return QScriptValue(engine, value.toString());
    }
}

// A host call that failed: its text thrown into the script, or the evaluation abandoned.
QScriptValue Failed(QScriptContext* context, QScriptEngine* engine, ScriptCall* call, const QString& scriptError) {
    // A thrown text can be caught by the script, which may then carry on.
    if (!scriptError.isEmpty()) return context->throwValue(QScriptValue(engine, scriptError));
    // An aborted evaluation leaves no exception behind, so this flag is what tells it from a
    // normal return.
    call->abandoned = true;
    engine->abortEvaluation();
    return QScriptValue();
}

QScriptValue ScriptCount(QScriptContext* context, QScriptEngine* engine, void* data) {
    auto* call = static_cast<ScriptCall*>(data);
    QVariant value;
    QString scriptError;
    if (!call->host->count(call->host->context, &value, &scriptError))
        return Failed(context, engine, call, scriptError);
    return QScriptValue(value.toInt());
}

QScriptValue ScriptAt(QScriptContext* context, QScriptEngine* engine, void* data) {
    auto* call = static_cast<ScriptCall*>(data);
    QVariant value;
    QString scriptError;
    // A missing argument reads as undefined and so as index 0, and 2.9 becomes 2. The index goes
    // to the host unchecked, negative ones included.
    if (!call->host->at(call->host->context, context->argument(0).toInt32(), &value, &scriptError))
        return Failed(context, engine, call, scriptError);
    return ToScriptValue(engine, value);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int TarvexScriptEvaluate(const QString& source, const QString& name,
                                                                           const GvScriptHost& host, QVariant* result,
                                                                           QString* error) {
    // A new engine for each call, so no global of one script is seen by the next.
    QScriptEngine engine;
    if (host.prepared) host.prepared(host.context, &engine);

    ScriptCall call{&host, false};
    QScriptValue argumentObject = engine.newObject();
    argumentObject.setProperty(QStringLiteral("count"), engine.newFunction(ScriptCount, &call),
                               QScriptValue::KeepExistingFlags);
    argumentObject.setProperty(QStringLiteral("at"), engine.newFunction(ScriptAt, &call),
                               QScriptValue::KeepExistingFlags);

    // This run only defines the function. The argument object is not a global, so top-level code
    // cannot reach count or at. Syntax errors also show up as an uncaught exception.
    engine.evaluate(source, QString(), 1);
    if (engine.hasUncaughtException()) {
        *error = engine.uncaughtException().toString();
        return kGvScriptError;
    }
    QScriptValue function = engine.globalObject().property(name);
    // Called before the check below, so the host hears of it even when the name holds no function.
    if (host.calling) host.calling(host.context, &engine);
    if (!function.isFunction()) return kGvScriptNoFunction;

    QScriptValue value = function.call(QScriptValue(), QScriptValueList{argumentObject});
    // Tested first, because the value of an aborted call is no result; result and error stay
    // untouched.
    if (call.abandoned) return kGvScriptAbandoned;
    if (engine.hasUncaughtException()) {
        *error = engine.uncaughtException().toString();
        return kGvScriptError;
    }
    *result = value.toVariant();
    return kGvScriptDone;
}
