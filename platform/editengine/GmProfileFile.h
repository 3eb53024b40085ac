#pragma once
#include <memory>

#include "GmProfile.h"
#include "GmStoreFile.h"

// A profile file: a small PDF whose catalog holds the profile under "TarvexProfile".
class GmProfileFile : public GmTypedStoreFile<GmProfile> {
public:
    static const GName cCatalogKey;

    // create false: opens the file at the path (never raises; see IsValid and GetError).
    // create true: a new empty profile of the current version, written to the path on Save.
    explicit GmProfileFile(const GPathName& path, bool create = false);
    static std::unique_ptr<GmProfileFile> FromBytes(const GBuffer& bytes);

    GmProfile* GetProfile() { return GetTypedStore(); }
    const GmProfile* GetProfile() const { return GetTypedStore(); }

private:
    explicit GmProfileFile(const GBuffer& bytes);
};

// A profile held for use or editing (see GmAcquiredStore).
class GmAcquiredProfile : public GmAcquiredStore<GmProfileFile> {
public:
    // A new empty profile of the current version (no save location).
    GmAcquiredProfile();
    explicit GmAcquiredProfile(const GPathName& path);
    explicit GmAcquiredProfile(std::unique_ptr<GmProfileFile> file) : GmAcquiredStore(std::move(file)) {}

    GmProfileFile& GetProfileFile() { return *fFile; }
    GmProfile* GetProfile() { return fFile ? fFile->GetProfile() : nullptr; }
};
