#pragma once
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
    template <class F> void Guarded(F&& f);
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
