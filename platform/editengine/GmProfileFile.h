#pragma once
#include <memory>

#include "GmProfile.h"
#include "GmStoreFile.h"

// A profile file: a small PDF whose catalog holds the profile under "TarvexProfile".
class GmProfileFile : public GmStoreFile {
public:
    static const GName cCatalogKey;

    // create false: opens the file at the path (never raises; see IsValid and GetError).
    // create true: a new empty profile of the current version, written to the path on Save.
    explicit GmProfileFile(const GPathName& path, bool create = false);
    static std::unique_ptr<GmProfileFile> FromBytes(const GBuffer& bytes);

    GmProfile* GetProfile() { return fProfile.get(); }
    const GmProfile* GetProfile() const { return fProfile.get(); }
    GmObjectStore& GetStore() override { return *fProfile; }
    const GmObjectStore& GetStore() const override { return *fProfile; }

protected:
    GADict MakeStore(const GADoc& doc) override;
    void AttachStore(const GADict& store) override { fProfile = std::make_unique<GmProfile>(store); }
    bool IsStoreValid() const override { return fProfile && fProfile->IsValid(); }

private:
    GmProfileFile();
    std::unique_ptr<GmProfile> fProfile;
};

// A profile held for use or editing: a profile of its own, new or read from a file,
// written back to its save location on Commit (an empty location: never written).
class GmAcquiredProfile : public GfmAcquiredFile {
public:
    // A new empty profile of the current version (no save location).
    GmAcquiredProfile();
    explicit GmAcquiredProfile(const GPathName& path);
    explicit GmAcquiredProfile(std::unique_ptr<GmProfileFile> file) : fFile(std::move(file)) {}

    bool IsValid() const override { return fFile && fFile->IsValid(); }
    GfmFile& GetFile() override { return *fFile; }
    const GfmFile& GetFile() const override { return *fFile; }
    GmProfileFile& GetProfileFile() { return *fFile; }
    GmProfile* GetProfile() { return fFile ? fFile->GetProfile() : nullptr; }

    const GPathName& GetSaveLocation() const { return fFile->GetPath(); }
    void SetSaveLocation(const GPathName& path) { fFile->SetPath(path); }
    bool Commit() override { return !GetSaveLocation().IsEmpty() && fFile->Save(); }

private:
    std::unique_ptr<GmProfileFile> fFile;
};
