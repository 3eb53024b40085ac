#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "GDCException.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrInitializeInfo.h"
#include "IccTestSupport.h"

class GADoc;
class GcwCertifyWorkflowInterface;
class GPrConfigPreflight;
class GPrReportStats;
class GsmPreflightData;
class GString;
class QVariant;
class GmProfile;
class GrRDBChain;
class GODocument;
class GPrProcessInfo;
class GRange;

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

// Runs the current configuration over the document (the pages given, or all) and takes the
// run's findings from the process information (null when the run left none).
std::unique_ptr<GrRDBChain> ProcessDocument(GODocument& document, GPrProcessInfo& info);
std::unique_ptr<GrRDBChain> ProcessDocument(GODocument& document, GPrProcessInfo& info, const GRange& pages);

// The engine error id (GDCException) a call throws, or 0 when it returns.
template <class F>
int32_t EngineErrorOf(F&& call) {
    try {
        call();
    } catch (const GDCException& e) {
        return e.GetErrorID();
    }
    return 0;
}

// Expects the six counts of report statistics: errors, warnings, fixes, sign-offs, critical
// and non-critical failures.
void ExpectReportStats(const GPrReportStats& stats, int32_t errors, int32_t warnings, int32_t fixes, int32_t signOffs,
                       int32_t criticalFailures, int32_t nonCriticalFailures);

// The certified-workflow interface and the certification data the engine keeps for a document.
GcwCertifyWorkflowInterface& CertifyWorkflow();
GsmPreflightData& PreflightDataOf(const GADoc& doc);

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

// The started engine with a fresh configuration `config` of its manager, made in SetUp (not
// made current). A fixture that prepares more calls ConfiguredEngineTest::SetUp first.
template <typename Base = ::testing::Test>
class ConfiguredEngineTest : public StartedEngineTest<Base> {
protected:
    void SetUp() override {
        StartedEngineTest<Base>::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        config = this->manager->CreateConfig();
        ASSERT_NE(config, nullptr);
    }
    GPrConfigPreflight& Preflight() { return config->GetPreflight(); }

    GPrConfig* config = nullptr;
};
