#pragma once

class QX_TAny;
class TName;
class TW_TTask;

// The task's part of the variable engine's module (GvVariablesModule.h): the Runename
// variables. It lives in the module with the engine, so that a job without variables never
// loads Qt; the rest of the task reaches it through these functions, which name no Qt type.
class TaskVariablesModule {
public:
    virtual ~TaskVariablesModule() = default;
    // The Runename source type's checker that never objects.
    virtual void RegisterRunenameChecker() = 0;
    // The Runename operator.
    virtual void RegisterRunenameOperator() = 0;
    // The environment that resolves Runenames through the running job of the task.
    virtual void RegisterTaskEnvironment(TW_TTask& task) = 0;
    // See GenerateVariableSetXml (GenerateVariableSet.h).
    virtual void GenerateVariableSetXml(const TName& names, QX_TAny& answer, bool withLabels) = 0;
};

// Called by the module's task part at its static initialisation.
void RegisterTaskVariablesModule(TaskVariablesModule* module);

// The Runename checker and the Runename operator, each registered when the engine comes into
// the process (at once when it is there).
void RegisterRunenameCheckerOnLoad();
void RegisterRunenameOperatorOnLoad();
// The task whose job the Runename variables resolve in: registered at once when the engine
// is in the process, else when it comes.
void SetVariablesTask(TW_TTask& task);
// Writes the XML of the variable set of the name resolver's Runenames into the answer (a
// QX_TDataBlock), loading the engine. When the engine cannot be loaded, a line goes to the
// standard error stream and QXM_EException is raised, as for a set that cannot be built.
void GenerateTaskVariableSetXml(const TName& names, QX_TAny& answer, bool withLabels);
