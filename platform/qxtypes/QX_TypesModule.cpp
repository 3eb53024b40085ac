#include "QX_TypesModule.h"

#include "QX_EException.h"
#include "QX_TContainers.h"
#include "QX_TScalars.h"

namespace {
struct TypesState {
    bool initialized = false;
    std::vector<std::string> commandLine;
    std::vector<std::string> environment;
};

TypesState& State() {
    static TypesState state;
    return state;
}
}  // namespace

bool __QX_INITIALIZATION_FUNCTION_qxtypes__(int argc, char** argv, char** envp) {
    TypesState& s = State();
    s.initialized = false;
    s.commandLine.clear();
    s.environment.clear();
    if (argc < 1 || !argv || !argv[0]) return false;
    for (int i = 0; i < argc && argv[i]; ++i) s.commandLine.emplace_back(argv[i]);
    for (char** e = envp; e && *e; ++e) s.environment.emplace_back(*e);
    // The framework's value and exception classes, so that packed values can be made by name.
    for (QX_TClass* cls : {QX_TString::QX_ClassObject(), QX_TURL::QX_ClassObject(), QX_TBool::QX_ClassObject(),
                           QX_TInt32::QX_ClassObject(), QX_TDataBlock::QX_ClassObject(), QX_TDict::QX_ClassObject(),
                           QX_TList::QX_ClassObject(), QX_TArray::QX_ClassObject(), QX_EException::QX_ClassObject(),
                           QX_EIllegalCast::QX_ClassObject(), QX_ENoSuchKey::QX_ClassObject()})
        cls->SetRegistered();
    s.initialized = true;
    return true;
}

bool QX_TypesIsInitialized() {
    return State().initialized;
}

const std::vector<std::string>& QX_GetCommandLine() {
    return State().commandLine;
}

const std::vector<std::string>& QX_GetEnvironment() {
    return State().environment;
}
