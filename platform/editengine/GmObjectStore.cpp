/*
 * Implements what stores have in common on top of one PDF dictionary: the info texts, the change
 * flag and date, the lock, the content fingerprint and copying between stores. Edits made here
 * pass through SetHasChanged, which sets the flag and writes "ModDate" into "Info". The
 * fingerprint walks the dictionary recursively with Digest and leaves out that date and the lock,
 * so neither saving a date nor locking alters it.
 */
#include "GmObjectStore.h"

#include <algorithm>
#include <memory>

#include "GAArray.h"
#include "GACloneStrategy.h"
#include "GAStream.h"
#include "GCryptoLibrary.h"
#include "GException.h"
#include "GmPasswordLock.h"

namespace {

// Feeds an object's content into a digest in a form that does not depend on object
// numbers or key order.
class Digest {
public:
    Digest() : fCrypto(GCryptoLibrary::Get()), fCtx(fCrypto.EVP_MD_CTX_new(), fCrypto.EVP_MD_CTX_free) {
        if (!fCtx || fCrypto.EVP_DigestInit_ex(fCtx.get(), fCrypto.EVP_sha256(), nullptr) != 1)
            throw GException(kGErrUnknown, GString("Digest unavailable"));
    }
    // The length goes in before the bytes so that neighbouring values cannot run together: "ab",
    // "c" and "a", "bc" give different digests. It is fed as four bytes in the machine's own byte
    // order.
    void Add(const std::string& s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        fCrypto.EVP_DigestUpdate(fCtx.get(), &n, sizeof n);
        fCrypto.EVP_DigestUpdate(fCtx.get(), s.data(), s.size());
    }
    void Object(const GAObject& o, int depth, bool topLevel) {
        // Ends the walk on objects that refer back to themselves. Content nested more than 64
        // levels down is represented by this mark alone, so differences there do not show.
        if (depth > 64) {
            Add("deep");
            return;
        }
        switch (o.GetType()) {
            case GAObject::kGADict:
            case GAObject::kGAStream: {
                GADict d(o);
                std::vector<GName> keys = d.GetKeys();
                std::sort(keys.begin(), keys.end());
                Add(o.IsStream() ? "stream" : "dict");
                for (const GName& k : keys) {
                    // Skipped at the top level only; an entry with the same key deeper in the
                    // store counts as content.
                    if (topLevel && (k == GmPasswordLock::cLockKey)) continue;
                    // Stream data count decoded; how they are encoded does not.
                    if (o.IsStream() && (k == GName("Length") || k == GName("Filter") || k == GName("DecodeParms")))
                        continue;
                    // "Info" is walked here instead of by the general recursion so that its
                    // "ModDate" can be left out while its other entries count.
                    if (topLevel && k == GName("Info")) {
                        GADict info(d.Get(k));
                        Add("Info");
                        std::vector<GName> infoKeys = info.GetKeys();
                        std::sort(infoKeys.begin(), infoKeys.end());
                        for (const GName& ik : infoKeys) {
                            if (ik == GName("ModDate")) continue;
                            Add(ik.Str());
                            Object(info.Get(ik), depth + 1, false);
                        }
                        continue;
                    }
                    Add(k.Str());
                    Object(d.Get(k), depth + 1, false);
                }
                // The data follows the sorted keys in decoded form, so the same stream compressed
                // differently gives the same digest.
                if (o.IsStream()) Add(GAStream(o).GetDecodedData(GAStream::kDecodeGeneralized).Str());
                break;
            }
            case GAObject::kGAArray: {
                GAArray a(o);
                Add("array");
                // Array elements are not sorted: their order is content, such as the order of the
                // actions in a list.
                for (size_t i = 0; i < a.GetSize(); ++i) Object(a.Get(i), depth + 1, false);
                break;
            }
            case GAObject::kGAString:
                Add("s");
                Add(o.GetStringBytes().Str());
                break;
            default:
                Add(o.Unparse().Str());
                break;
        }
    }
    GBuffer Finish() {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        // Ends the digest context, so nothing can be added afterwards and Finish is called once
        // per Digest.
        fCrypto.EVP_DigestFinal_ex(fCtx.get(), md, &len);
        return GHexEncode(GBuffer(md, len), true);
    }

private:
    const GCryptoLibrary& fCrypto;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> fCtx;
};

}  // namespace

GADoc GmObjectStore::NewDocument() {
    GADoc doc;
    doc.Open();
    return doc;
}

// The result is an invalid dictionary when the store is invalid, or when there is no "Info" and
// create is false.
GADict GmObjectStore::GetInfoDict(bool create) {
    GADict info;
    if (!fStore.IsValid()) return info;
    if (fStore.GetDict("Info", info) || !create) return info;
    info = GADict(fStore.GetDoc());
    fStore.Put("Info", info);
    return info;
}

GString GmObjectStore::GetInfoText(const char* key) const {
    GADict info;
    GString text;
    if (fStore.IsValid() && fStore.GetDict("Info", info)) info.GetText(key, text);
    return text;
}

void GmObjectStore::SetInfoText(const char* key, const GString& text) {
    GetInfoDict(true).PutText(key, text);
    SetHasChanged();
}

GDateTime GmObjectStore::GetLastChangedDate() const {
    GDateTime date;
    GADict info;
    GBuffer text;
    if (fStore.IsValid() && fStore.GetDict("Info", info) && info.GetStringBytes("ModDate", text))
        date.SetFromPDFDateTime(text);
    return date;
}

// An invalid date removes the entry, after which GetLastChangedDate returns an invalid date again.
// The change flag is left alone, which lets CopyFrom carry over a date.
void GmObjectStore::SetLastChangedDate(const GDateTime& date) {
    if (!fStore.IsValid()) return;
    if (date.IsValid())
        GetInfoDict(true).PutStringBytes("ModDate", date.GetAsPDFDateTime());
    else
        GetInfoDict(true).Remove("ModDate");
}

void GmObjectStore::SetHasChanged() {
    fChanged = true;
    SetLastChangedDate(GDateTime(true));
}

bool GmObjectStore::IsLocked() const {
    return GmPasswordLock::IsLocked(fStore);
}

bool GmObjectStore::Lock(const GString& password) {
    if (!fStore.IsValid() || !GmPasswordLock::Lock(fStore, password)) return false;
    SetHasChanged();
    return true;
}

bool GmObjectStore::Unlock(const GString& password) {
    // Has to be read before unlocking, which removes the lock. Unlocking a store that has no lock
    // succeeds without marking it changed.
    bool wasLocked = IsLocked();
    if (!GmPasswordLock::Unlock(fStore, password)) return false;
    if (wasLocked) SetHasChanged();
    return true;
}

bool GmObjectStore::CheckPassword(const GString& password) const {
    return GmPasswordLock::CheckPassword(fStore, password);
}

// An invalid store gives the digest of empty input, so all invalid stores share one fingerprint.
GBuffer GmObjectStore::GetFingerprint() const {
    Digest digest;
    if (fStore.IsValid()) digest.Object(fStore, 0, true);
    return digest.Finish();
}

void GmObjectStore::CopyStoreFrom(const GmObjectStore& other) {
    // Copying a store onto itself must stop here, since the next step empties the target before
    // the source is read.
    if (&other == this || !fStore.IsValid()) return;
    for (const GName& k : fStore.GetKeys()) fStore.Remove(k);
    // An invalid source leaves this store empty. The change flag is not touched here; setting it
    // is up to the caller.
    if (!other.fStore.IsValid()) return;
    // The whole store is copied as one object (deep, across documents through the PDF
    // library's foreign-object copying), then its entries move into this store.
    GADeepCloneStrategy clone(fStore.GetDoc());
    GADict copied(clone.Clone(other.fStore));
    for (const GName& k : copied.GetKeys()) {
        GAObject value = copied.Get(k);
        // Indirect values are entered as they are, since the clone already placed them in this
        // document. Direct ones are copied because they still sit inside the cloned dictionary.
        fStore.Put(k, value.IsIndirect() ? value : value.CopyDirect());
    }
}
