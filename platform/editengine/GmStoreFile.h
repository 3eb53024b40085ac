#pragma once
#include <memory>

#include "GADoc.h"
#include "GfmFile.h"
#include "GfmFileProperties.h"
#include "GmObjectStore.h"

// The file form of an object store: a small PDF whose catalog holds the store under a
// key of its own ("TarvexProfile", "TarvexActionList"), so that PDF tools can read and
// check the file. Opening never raises: a file that cannot be read, is no PDF or holds
// no store of the right type gives an invalid file with the reason in GetError.
class GmStoreFile : public GfmFile, public GfmFileProperties {
public:
    ~GmStoreFile() override;

    GfmFileProperties* GetFileProperties() override { return this; }
    const GfmFileProperties* GetFileProperties() const override { return this; }
    bool IsValid() const override;
    // Writes the file to its path; false (with GetError) when that fails.
    bool Save() override;
    bool SaveAs(const GPathName& path);
    const GString& GetError() const { return fError; }
    const GADoc& GetDocument() const { return fDoc; }

    // GfmFileProperties over the store.
    const GFileType* GetType() const override;
    bool HasChanged() const override { return GetStore().HasChanged(); }
    void GetName(GString& out) const override { out = GetStore().GetName(); }
    void SetName(const GString& name) override { GetStore().SetName(name); }
    void GetAuthor(GString& out) const override { out = GetStore().GetAuthor(); }
    void GetCompany(GString& out) const override { out = GetStore().GetCompany(); }
    void GetDescription(GString& out) const override { out = GetStore().GetDescription(); }
    void SetDescription(const GString& description) override { GetStore().SetDescription(description); }
    void GetLastChangedDate(GDateTime& out) const override { out = GetStore().GetLastChangedDate(); }

    virtual GmObjectStore& GetStore() = 0;
    virtual const GmObjectStore& GetStore() const = 0;

    // A store written as the bytes of a file of its kind, and read back.
    static GBuffer WriteBytes(const GADoc& doc);
    static GADoc ReadBytes(const GBuffer& bytes, const GString& description);
    // A new unique file in the library's temporary folder (the system's when none is set).
    static GPathName CreateTempFile(const char* leafPattern);

protected:
    // Opens the file at the path (create false) or makes a new document whose catalog
    // holds a new store made by MakeStore (create true).
    GmStoreFile(const GPathName& path, const GName& catalogKey, int32_t fileTypeID);
    // Opens or creates; derived constructors call it once their store member exists.
    void Init(bool create);
    // Reads the store from the bytes of a file (an embedded copy).
    void InitFromBytes(const GBuffer& bytes);
    void Adopt(const GADoc& doc);
    // Runs f; any failure becomes the file's error.
    template <class F>
    void Guarded(F&& f);
    // The store dictionary under the catalog key when it has the right form, else invalid.
    virtual GADict FindStore(const GADict& catalog) const;
    virtual GADict MakeStore(const GADoc& doc) = 0;
    virtual void AttachStore(const GADict& store) = 0;
    virtual bool IsStoreValid() const = 0;

    GADoc fDoc;
    GName fCatalogKey;
    int32_t fFileTypeID;
    GString fError;
};

// A store file of one kind of store (GmProfile, GmActionList): the store object over the
// file's store dictionary. An invalid file still has a store object, one without a
// dictionary, which answers as an empty store.
template <class StoreT>
class GmTypedStoreFile : public GmStoreFile {
public:
    StoreT* GetTypedStore() { return fStoreObject.get(); }
    const StoreT* GetTypedStore() const { return fStoreObject.get(); }
    GmObjectStore& GetStore() override { return *fStoreObject; }
    const GmObjectStore& GetStore() const override { return *fStoreObject; }

protected:
    GmTypedStoreFile(const GPathName& path, const GName& catalogKey, int32_t fileTypeID)
        : GmStoreFile(path, catalogKey, fileTypeID) {}
    // Opens, creates or reads the bytes (when given), and ends with a store object.
    void Open(bool create, const GBuffer* bytes = nullptr) {
        if (bytes)
            InitFromBytes(*bytes);
        else
            Init(create);
        if (!fStoreObject) fStoreObject = std::make_unique<StoreT>(GADict());
    }
    GADict MakeStore(const GADoc& doc) override { return StoreT(doc).GetDict(); }
    void AttachStore(const GADict& store) override { fStoreObject = std::make_unique<StoreT>(store); }
    bool IsStoreValid() const override { return fStoreObject && fStoreObject->IsValid(); }

private:
    std::unique_ptr<StoreT> fStoreObject;
};

// A store held for use or editing: a file of its own, new or read from a path, written
// back to its save location on Commit (an empty location: never written).
template <class FileT>
class GmAcquiredStore : public GfmAcquiredFile {
public:
    bool IsValid() const override { return fFile && fFile->IsValid(); }
    GfmFile& GetFile() override { return *fFile; }
    const GfmFile& GetFile() const override { return *fFile; }
    FileT& GetStoreFile() { return *fFile; }

    const GPathName& GetSaveLocation() const { return fFile->GetPath(); }
    void SetSaveLocation(const GPathName& path) { fFile->SetPath(path); }
    bool Commit() override { return !GetSaveLocation().IsEmpty() && fFile->Save(); }

protected:
    explicit GmAcquiredStore(std::unique_ptr<FileT> file) : fFile(std::move(file)) {}
    std::unique_ptr<FileT> fFile;
};
