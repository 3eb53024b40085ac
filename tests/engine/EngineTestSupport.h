#pragma once
#include <filesystem>
#include <string>

#include "GPrInitializeInfo.h"

// A scratch folder removed with the object.
class EngineTempDir {
public:
    EngineTempDir();
    ~EngineTempDir();
    const std::filesystem::path& Path() const { return fPath; }

private:
    std::filesystem::path fPath;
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

// The ICC header's data colour space (bytes 16..19), read without the colour engine.
std::string IccHeaderColorSpace(const std::filesystem::path& file);
