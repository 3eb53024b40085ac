#pragma once
#include <memory>

#include "GmActionList.h"
#include "GmStoreFile.h"

// An action-list file: a small PDF whose catalog holds the list under "TarvexActionList".
class GmActionListFile : public GmTypedStoreFile<GmActionList> {
public:
    static const GName cCatalogKey;

    // create false: opens the file at the path (never raises; see IsValid and GetError).
    // create true: a new empty list, written to the path on Save.
    explicit GmActionListFile(const GPathName& path, bool create = false);
    // Reads a list from the bytes of an action-list file.
    static std::unique_ptr<GmActionListFile> FromBytes(const GBuffer& bytes);
    // The bytes of an action-list file holding a copy of the list.
    static GBuffer ToBytes(const GmActionList& list);

    GmActionList* GetActionList() { return GetTypedStore(); }
    const GmActionList* GetActionList() const { return GetTypedStore(); }

private:
    explicit GmActionListFile(const GBuffer& bytes);
};

// An action list held for use or editing (see GmAcquiredStore).
class GmAcquiredActionList : public GmAcquiredStore<GmActionListFile> {
public:
    // A new empty list (no save location).
    GmAcquiredActionList();
    // The list of the file at the path (invalid when the file is not one).
    explicit GmAcquiredActionList(const GPathName& path);
    explicit GmAcquiredActionList(std::unique_ptr<GmActionListFile> file) : GmAcquiredStore(std::move(file)) {}

    GmActionListFile& GetActionListFile() { return *fFile; }
    GmActionList* GetActionList() { return fFile ? fFile->GetActionList() : nullptr; }
};
