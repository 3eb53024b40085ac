#pragma once
#include <memory>

#include "GmActionList.h"
#include "GmStoreFile.h"

// An action-list file: a small PDF whose catalog holds the list under "TarvexActionList".
class GmActionListFile : public GmStoreFile {
public:
    static const GName cCatalogKey;

    // create false: opens the file at the path (never raises; see IsValid and GetError).
    // create true: a new empty list, written to the path on Save.
    explicit GmActionListFile(const GPathName& path, bool create = false);
    // Reads a list from the bytes of an action-list file.
    static std::unique_ptr<GmActionListFile> FromBytes(const GBuffer& bytes);
    // The bytes of an action-list file holding a copy of the list.
    static GBuffer ToBytes(const GmActionList& list);

    GmActionList* GetActionList() { return fList.get(); }
    const GmActionList* GetActionList() const { return fList.get(); }
    GmObjectStore& GetStore() override { return *fList; }
    const GmObjectStore& GetStore() const override { return *fList; }

protected:
    GADict MakeStore(const GADoc& doc) override;
    void AttachStore(const GADict& store) override { fList = std::make_unique<GmActionList>(store); }
    bool IsStoreValid() const override { return fList && fList->IsValid(); }

private:
    GmActionListFile();
    std::unique_ptr<GmActionList> fList;
};

// An action list held for use or editing: a list of its own, new or read from a file,
// written back to its save location on Commit.
class GmAcquiredActionList : public GfmAcquiredFile {
public:
    // A new empty list (no save location).
    GmAcquiredActionList();
    // The list of the file at the path (invalid when the file is not one).
    explicit GmAcquiredActionList(const GPathName& path);
    explicit GmAcquiredActionList(std::unique_ptr<GmActionListFile> file) : fFile(std::move(file)) {}

    bool IsValid() const override { return fFile && fFile->IsValid(); }
    GfmFile& GetFile() override { return *fFile; }
    const GfmFile& GetFile() const override { return *fFile; }
    GmActionListFile& GetActionListFile() { return *fFile; }
    GmActionList* GetActionList() { return fFile ? fFile->GetActionList() : nullptr; }

    const GPathName& GetSaveLocation() const { return fFile->GetPath(); }
    void SetSaveLocation(const GPathName& path) { fFile->SetPath(path); }

private:
    std::unique_ptr<GmActionListFile> fFile;
};
