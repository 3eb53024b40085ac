#pragma once
#include "GADict.h"
#include "GDateTime.h"
#include "GString.h"

// What profiles and action lists share: an object store (a PDF dictionary whose integer
// keys are the decimal names /100000 …) with an "Info" dictionary ("Name", "Author",
// "Company", "Description", "ModDate" as a PDF date), an optional password lock (see
// GmPasswordLock) and a change flag. Every change made through the store's operations
// marks it changed and stamps the last-changed date.
class GmObjectStore {
public:
    virtual ~GmObjectStore() = default;

    // The store dictionary and its document (the store lives in that document).
    GADict& GetDict() { return fStore; }
    const GADict& GetDict() const { return fStore; }
    GADoc GetDoc() const { return fStore.GetDoc(); }

    GString GetName() const { return GetInfoText("Name"); }
    void SetName(const GString& name) { SetInfoText("Name", name); }
    GString GetAuthor() const { return GetInfoText("Author"); }
    void SetAuthor(const GString& author) { SetInfoText("Author", author); }
    GString GetCompany() const { return GetInfoText("Company"); }
    void SetCompany(const GString& company) { SetInfoText("Company", company); }
    GString GetDescription() const { return GetInfoText("Description"); }
    void SetDescription(const GString& description) { SetInfoText("Description", description); }
    // The "Info" dictionary (created when asked).
    GADict GetInfoDict(bool create = false);

    // The date of the last change (invalid when never stamped).
    GDateTime GetLastChangedDate() const;
    // Sets the date without marking the store changed.
    void SetLastChangedDate(const GDateTime& date);
    bool HasChanged() const { return fChanged; }
    // Marks the store changed and stamps the date with now.
    void SetHasChanged();
    void SetHasNotChanged() { fChanged = false; }

    bool IsLocked() const;
    bool Lock(const GString& password);
    bool Unlock(const GString& password);
    bool CheckPassword(const GString& password) const;

    // A digest of the store's content (hex of SHA-256): equal for stores with equal
    // content wherever they live; the last-changed date and the lock do not count.
    GBuffer GetFingerprint() const;

protected:
    GmObjectStore() = default;
    explicit GmObjectStore(const GADict& store) : fStore(store) {}

    // A new empty document for a store that has none of its own.
    static GADoc NewDocument();
    GString GetInfoText(const char* key) const;
    void SetInfoText(const char* key, const GString& text);
    // Replaces the store's entries with deep copies of another store's entries.
    void CopyStoreFrom(const GmObjectStore& other);

    GADict fStore;
    bool fChanged = false;
};
