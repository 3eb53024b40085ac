#include "TarvexTaskEntry.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

#include "GCorekitLayer.h"
#include "GExecutableFolder.h"
#include "GFileSystemBase.h"
#include "GODoctoolsLayer.h"
#include "GvVariablesModule.h"
#include "HL_ServerGlue.h"
#include "InputProcess.h"
#include "Loc.h"
#include "QXM_TClient.h"
#include "QX_Environment.h"
#include "QX_EException.h"
#include "QX_TypesModule.h"
#include "ServerMethod.h"
#include "TName.h"
#include "TW_TTask.h"
#include "TarvexTask.h"
#include "TaskExceptions.h"
#include "TaskKeys.h"
#include "TaskVariables.h"
#include "WO_JobOrder.h"
#include "WidePath.h"

namespace fs = std::filesystem;

namespace {
bool gModulesInitialized = false;

// The program folder when "QX_PROG_ZELKOR_V161" is not set: the nearest folder at or
// above the executable's own that holds "dat/Resources" (the executable's folder when
// none does).
fs::path ProgramFolderFromExecutable() {
    std::error_code ec;
    const fs::path folder = GExecutableFolder();
    if (folder.empty()) return fs::current_path(ec);
    for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
        if (fs::is_directory(p / "dat" / "Resources", ec)) return p;
        if (p == p.parent_path()) break;
    }
    return folder;
}
}  // namespace

bool RunFrameworkModuleChain(int argc, char** argv, char** envp) {
    return __QX_INITIALIZATION_FUNCTION_qxtypes__(argc, argv, envp) && __QX_INITIALIZATION_FUNCTION_qxmiddleware__() &&
           __QX_INITIALIZATION_FUNCTION_qxlocale__() && __QX_INITIALIZATION_FUNCTION_hostlink__() &&
           __QX_INITIALIZATION_FUNCTION_runenames__() && __QX_INITIALIZATION_FUNCTION_jobframe__() &&
           __QX_INITIALIZATION_FUNCTION_workorder__();
}

bool __QX_INITIALIZATION_FUNCTION_TarvexTask__(int argc, char** argv, char** envp) {
    if (gModulesInitialized) return true;
    gModulesInitialized = RunFrameworkModuleChain(argc, argv, envp);
    return gModulesInitialized;
}

bool FrameworkModulesInitialized() {
    return gModulesInitialized;
}

void SetUpFrameworkEnvironment() {
    QX_EnvironmentSetup();
}

void SetLocalizationContext() {
    char treeName[1024];
    Product_GetTreeName(treeName, sizeof treeName);
    QX_TDict properties;
    properties.Set(QX_TString("qx.client.root"), QX_TAny(QX_TString(getenv_utf8(treeName))));
    properties.Set(QX_TString("dev.dat.locale"), QX_TAny(QX_TString(getenv_utf8("QX_DAT_LOCALE"))));
    Loc::Instance().SetContextProperties(properties);
}

void StartBaseFramework() {
    GCorekitLayer::Initialize();
}

void SetResourcesFolder() {
    std::string program = getenv_utf8("QX_PROG_ZELKOR_V161");
    fs::path folder = program.empty() ? ProgramFolderFromExecutable() : fs::path(program);
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(folder / "dat" / "Resources"));
}

bool SetProgramFolderEnvironment() {
    if (!getenv_utf8("QX_PROG_ZELKOR_V161").empty()) return false;
    // Every part of the process that looks for the program's files (the resources, the
    // localisation databases, processes started for inputs) reads the variable: without it
    // they all take the folder found from the executable, not each a guess of its own.
    return ::setenv("QX_PROG_ZELKOR_V161", ProgramFolderFromExecutable().c_str(), 0) == 0;
}

// The variable engine is a module loaded by the first job step that uses variables: the
// layers are started in it then (at once in a program that holds the engine).
void StartVariableLayers() {
    StartVariablesLayer(kGvVariableEngineLayer);
    StartVariablesLayer(kGvXmlPresetLayer);
}

// Variables of the Runename source type are always usable (a checker that never objects),
// and the Runename operator evaluates them; both are registered once the engine is there.
void RegisterRunenameChecker() {
    RegisterRunenameCheckerOnLoad();
}

void RegisterRunenameOperator() {
    RegisterRunenameOperatorOnLoad();
}

void StartObjectTools() {
    GODoctoolsLayer::Initialize();
}

void InitializeProcess(int argc, char** argv, char** envp) {
    __QX_INITIALIZATION_FUNCTION_TarvexTask__(argc, argv, envp);
    SetUpFrameworkEnvironment();
    SetLocalizationContext();
    StartBaseFramework();
    SetResourcesFolder();
    StartVariableLayers();
    RegisterRunenameChecker();
    RegisterRunenameOperator();
    StartObjectTools();
}

void RunTaskFramework(int argc, char** argv) {
    RegisterTaskExceptionClasses();
    QX_TClass* taskClass = TarvexTask::QX_ClassObject();
    TW_TTask::ServerHandler handler = HandleServerRequest;
    TW_TTask::Init(argc, argv, taskClass, TaskKeys::kTaskName, false, 0, handler);
}

void FinalizeProcess() {
    GODoctoolsLayer::Finalize();
    StopVariablesLayer(kGvXmlPresetLayer);
    StopVariablesLayer(kGvVariableEngineLayer);
    GCorekitLayer::Finalize();
}

namespace {
// Diagnostics of the entry are one line each.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

void RaiseForTest() {
    std::string kind = getenv_utf8("TARVEX_TEST_ENTRY_RAISE");
    if (kind == "qx") QX_THROW(QX_EException(QX_TString("Raised for a test of the process entry")));
    if (kind == "std") throw std::runtime_error("raised for a test of the process entry");
    if (kind == "other") throw 42;
}
}  // namespace

void SetProcessEndsAfterJob() {
    GCorekitLayer::SetProcessEndsAfterJob(true);
}

int RunProcess(int argc, char** argv, char** envp) {
    // The worker ends after the inputs' processes, whichever way it leaves.
    struct AwaitInputProcesses {
        ~AwaitInputProcesses() { InputProcess::AwaitEnded(); }
    } awaitInputProcesses;
    try {
        // The framework keeps the environment it is started with: the program folder is
        // part of it.
        if (SetProgramFolderEnvironment()) envp = environ;
        InitializeProcess(argc, argv, envp);
        RaiseForTest();
        RunTaskFramework(argc, argv);
        FinalizeProcess();
    } catch (const QX_EException& e) {
        std::cerr << "QX_EException: " << OneLine(e.Print()) << std::endl;
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "Exception: " << OneLine(e.what()) << std::endl;
        return 1;
    } catch (...) {
        std::cerr << "Unknown exception" << std::endl;
        return 1;
    }
    return 0;
}
