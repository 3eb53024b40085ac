#pragma once
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "GPrInitializeInfo.h"
#include "IccTestSupport.h"

class GString;
class GmProfile;
class GrRDBChain;

// A current-format profile with the default items and one embedded action list of the given
// actions, switched off unless the named variable switches it on.
void FillSwitchedListProfile(GmProfile& profile, const GString& listName, const std::vector<long>& actionIDs,
                             const GString& variable);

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
