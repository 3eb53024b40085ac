#include "QX_TypesModule.h"

#include "QX_EException.h"
#include "QX_TContainers.h"
#include "QX_TScalars.h"

#include <mutex>

namespace {
struct TypesState {
    bool initialized = false;
    std::vector<std::string> commandLine;
    // The environment's entries as handed over, and made texts at the first request (a job
    // never asks: copying every entry at every start was work for nothing).
    std::vector<const char*> environmentGiven;
    std::vector<std::string> environment;
    bool environmentMade = false;
    std::mutex environmentLock;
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
    {
        std::lock_guard<std::mutex> guard(s.environmentLock);
        s.environmentGiven.clear();
        s.environment.clear();
        s.environmentMade = false;
        if (argc < 1 || !argv || !argv[0]) return false;
        // The entries are kept as the process got them (a later setenv replaces an entry of
        // the environment, not the text the entry pointed at).
        for (char** e = envp; e && *e; ++e) s.environmentGiven.push_back(*e);
    }
    for (int i = 0; i < argc && argv[i]; ++i) s.commandLine.emplace_back(argv[i]);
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
    TypesState& s = State();
    std::lock_guard<std::mutex> guard(s.environmentLock);
    if (!s.environmentMade) {
        s.environment.assign(s.environmentGiven.begin(), s.environmentGiven.end());
        s.environmentMade = true;
    }
    return s.environment;
}
