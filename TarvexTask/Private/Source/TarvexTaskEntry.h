#pragma once

// The process entry of the worker, as functions so that each step can be reached alone.

// Initialises the framework modules once per process: qxtypes (given the command line
// and the environment), qxmiddleware, qxlocale, hostlink, runenames, jobframe and
// workorder, in this order, stopping at the first that fails. True once all succeeded
// (later calls then return true at once); false otherwise, and a later call starts again
// from the first module.
extern "C" __attribute__((visibility("default"))) bool __QX_INITIALIZATION_FUNCTION_TarvexTask__(int argc, char** argv,
                                                                                                 char** envp);
// The same chain, without consulting or setting the once-per-process flag.
bool RunFrameworkModuleChain(int argc, char** argv, char** envp);
// Whether the once-per-process flag is set.
bool FrameworkModulesInitialized();

// Process initialisation, in order; no step's result stops the next.
void InitializeProcess(int argc, char** argv, char** envp);
void SetUpFrameworkEnvironment();
void SetLocalizationContext();
void StartBaseFramework();
void SetResourcesFolder();
// Without "QX_PROG_ZELKOR_V161" in the environment, sets it to the program folder found from
// the executable (ProgramFolderFromExecutable); true when it set it.
bool SetProgramFolderEnvironment();
void StartVariableLayers();
void RegisterRunenameChecker();
void RegisterRunenameOperator();
void StartObjectTools();

// Registers the task class and runs the task framework's loop until it ends.
void RunTaskFramework(int argc, char** argv);

// Finalisation, in order: object tools, XML presets, variable layer, base framework.
void FinalizeProcess();

// The whole process: initialisation, the framework's loop and finalisation inside one
// handler. Returns 0 after a normal end, whatever the jobs' results; 1 when an exception
// reached it, after one line on the standard error stream and without finalisation.
//
// Test hook: when the environment variable "TARVEX_TEST_ENTRY_RAISE" is "qx", "std" or
// "other", the run step raises a framework exception, a standard exception or an
// exception of no known kind, so that tests can check the entry's failure path.
int RunProcess(int argc, char** argv, char** envp);

// Tells the layers that this process ends after its job (the worker executable, which runs
// the one job it is given): their stops then skip what only gives memory back.
void SetProcessEndsAfterJob();
