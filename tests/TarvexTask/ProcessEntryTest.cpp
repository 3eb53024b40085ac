#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "GCorekitLayer.h"
#include "GFileSystemBase.h"
#include "GODoctoolsLayer.h"
#include "GvVariableLayer.h"
#include "HL_ServerGlue.h"
#include "Loc.h"
#include "QXM_TClient.h"
#include "QX_TypesModule.h"
#include "TName.h"
#include "TW_TTask.h"
#include "TarvexTaskEntry.h"
#include "WO_JobOrder.h"

extern char** environ;

namespace {
char gProgram[] = "tarvextask";
char gHelp[] = "--help";
char* gArgv[] = {gProgram, gHelp, nullptr};

// Sets an environment variable for the time of a test and puts the previous state back,
// so that later tests of the same process (and the workers they start) see the usual one.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : fName(name) {
        if (const char* old = std::getenv(name)) fOld = old;
        ::setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (fOld)
            ::setenv(fName, fOld->c_str(), 1);
        else
            ::unsetenv(fName);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* fName;
    std::optional<std::string> fOld;
};

// Stops the process-wide layers that earlier tests of the same process left running (a
// test that checks start-up, or an exception that skips finalisation, leaves them up), so
// that a test of a whole start and stop sees only its own.
void StopLayersLeftRunning() {
    for (int i = 0; i < 16 && (GCorekitLayer::IsInitialized() || GODoctoolsLayer::IsInitialized() ||
                               IsVariableEngineLayerStarted());
         ++i)
        FinalizeProcess();
}

std::vector<bool> ModuleStates() {
    return {QX_TypesIsInitialized(), QXM_IsInitialized(), Loc_IsInitialized(), HL_IsInitialized(),
            TN_IsInitialized(),      TW_IsInitialized(),  WO_IsInitialized()};
}
}  // namespace

// ctest runs each test in a process of its own, so module states start cleared; the tests
// put back what they change, so the suite also passes run in one process.
TEST(ProcessEntry, AFailingModuleLeavesTheLaterOnesUninitialisedAndStartUpGoesOn) {
    ScopedVariable server("QX_SERVER", "server.example.org:4000");
    ScopedVariable program("QX_PROG_ZELKOR_V161", "/opt/worker");
    InitializeProcess(2, gArgv, environ);
    EXPECT_FALSE(FrameworkModulesInitialized());
    EXPECT_EQ(ModuleStates(), (std::vector<bool>{true, false, false, false, false, false, false}));
    // The steps after the module chain ran all the same.
    EXPECT_TRUE(GCorekitLayer::IsInitialized());
    EXPECT_EQ(GFileSystemBase::GetSpecialPath(11).GetNativePath(), "/opt/worker/dat/Resources");
    EXPECT_TRUE(IsVariableEngineLayerStarted());
    EXPECT_TRUE(GODoctoolsLayer::IsInitialized());
    EXPECT_EQ(CreateVariableOperator(GName("com.valtri.operator.runename"))->GetEnvironmentID(),
              GName("com.valtri.environment.tarvextask"));

    // A later call starts again from the first module.
    ::unsetenv("QX_SERVER");
    EXPECT_TRUE(__QX_INITIALIZATION_FUNCTION_TarvexTask__(2, gArgv, environ));
    EXPECT_TRUE(FrameworkModulesInitialized());
    EXPECT_EQ(ModuleStates(), std::vector<bool>(7, true));
    // Once all succeeded the flag holds; the chain itself can still be run again.
    ::setenv("QX_SERVER", "server.example.org:4000", 1);
    EXPECT_TRUE(__QX_INITIALIZATION_FUNCTION_TarvexTask__(2, gArgv, environ));
    EXPECT_FALSE(RunFrameworkModuleChain(2, gArgv, environ));
    EXPECT_TRUE(FrameworkModulesInitialized());
    ::unsetenv("QX_SERVER");
}

TEST(ProcessEntry, ANormalEndFinalisesAndReturnsZero) {
    ::unsetenv("TARVEX_TEST_ENTRY_RAISE");
    StopLayersLeftRunning();
    EXPECT_EQ(RunProcess(2, gArgv, environ), 0);
    EXPECT_FALSE(GODoctoolsLayer::IsInitialized());
    EXPECT_FALSE(IsVariableEngineLayerStarted());
    EXPECT_FALSE(GCorekitLayer::IsInitialized());
}

TEST(ProcessEntry, AnExceptionSkipsFinalisationAndReturnsOne) {
    ::setenv("TARVEX_TEST_ENTRY_RAISE", "qx", 1);
    EXPECT_EQ(RunProcess(2, gArgv, environ), 1);
    EXPECT_TRUE(GODoctoolsLayer::IsInitialized());
    EXPECT_TRUE(IsVariableEngineLayerStarted());
    EXPECT_TRUE(GCorekitLayer::IsInitialized());
    ::unsetenv("TARVEX_TEST_ENTRY_RAISE");
}
