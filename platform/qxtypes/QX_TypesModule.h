#pragma once
#include <string>
#include <vector>

// The qxtypes module's initialisation: keeps the process's command line and environment
// and enters the framework's own classes in the class registry. Fails (false) without a
// command line. Calling it again starts over.
extern "C" bool __QX_INITIALIZATION_FUNCTION_qxtypes__(int argc, char** argv, char** envp);

bool QX_TypesIsInitialized();
// The command line and environment handed to the initialisation. The environment is the
// process's own: its texts are read at the first request, not at the initialisation.
const std::vector<std::string>& QX_GetCommandLine();
const std::vector<std::string>& QX_GetEnvironment();
