#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrInitializeInfo.h"
#include "IccTestSupport.h"

class GPrConfigPreflight;
class GString;
class QVariant;
class GmProfile;
class GrRDBChain;

// A current-format profile with the default items and one embedded action list of the given
// actions, switched off unless the named variable switches it on.
void FillSwitchedListProfile(GmProfile& profile, const GString& listName, const std::vector<long>& actionIDs,
                             const GString& variable);

// Writes a variable set of one constant inline variable (resultType: a GvVariableTypes
// result) to the file, as a job writes it.
void WriteConstantVariableSet(const std::filesystem::path& file, const GString& name, int resultType,
                              const QVariant& value);

// The message ids the check of the preflight configuration reports (empty when it is sound).
std::vector<int32_t> CheckConfigurationIds(GPrConfigPreflight& preflight);

// The message ids of the findings a run logged, in logging order: every finding, or only the
// library messages (critical failures).
std::vector<int32_t> LoggedMessageIDs(GrRDBChain& chain, bool libraryMessagesOnly);

// Scratch folders of the engine's tests.
class EngineTempDir : public ScratchFolder {
public:
    EngineTempDir() : ScratchFolder("engine_test") {}
};

// The resources folder the build assembled.
std::filesystem::path AssembledResources();

// A copy of the assembled resources (folders linked, files copied) under `where`, so a
// test can break one part of it; returns the copy's path.
std::filesystem::path CopyResources(const std::filesystem::path& where);

// Points the preferences root and the base temporary folder at scratch folders and clears
// the library status, so that engine starts in tests touch nothing outside them.
void IsolateEngineEnvironment(const std::filesystem::path& scratch);

// A start record for a resources folder and a temporary location.
void FillStartRecord(GPrInitializeInfo& info, const std::filesystem::path& resources,
                     const std::filesystem::path& tempLocation);

// Starts the engine on the assembled resources with scratch as the temporary location.
void StartEngineForTest(const std::filesystem::path& scratch);

// The fixture of tests that run the started engine: it starts on the assembled resources with
// a scratch folder of the test's own as its temporary location and stops after the test.
// `manager` is the started engine's configuration manager. Base: ::testing::Test, or
// ::testing::TestWithParam for parameterised tests. A fixture that prepares more calls
// StartedEngineTest::SetUp first (and returns on a fatal failure); one that cleans up more
// calls StartedEngineTest::TearDown last.
template <typename Base = ::testing::Test>
class StartedEngineTest : public Base {
protected:
    void SetUp() override {
        StartEngineForTest(scratch.Path());
        manager = GPrConfigurationManager::GetInstance();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { StopPreflightEngine(); }

    EngineTempDir scratch;
    GPrConfigurationManager* manager = nullptr;
};
