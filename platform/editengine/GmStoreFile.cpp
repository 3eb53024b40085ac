/*
 * Keeps one object store in a PDF, under a key of the document's catalog. Init creates a store or
 * opens a path, and InitFromBytes reads from memory; both run inside Guarded, so a failure ends as
 * text in fError instead of an exception, and IsValid then answers false. Adopt is the common
 * second half of opening: it checks the document, finds the store and attaches it. SaveAs writes
 * the whole document, while WriteBytes and ReadBytes convert a document to and from bytes.
 */
#include "GmStoreFile.h"

#include <filesystem>

#include "GADict.h"
#include "GADocSaveParams.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GFileType.h"
#include "GStream.h"

namespace {

// Removes a temporary file when the scope ends.
struct TempFile {
    GPathName path;
    ~TempFile() {
        if (!path.IsEmpty()) GFileSystemBase::TryToRemoveFile(path);
    }
};

GString Reason(const GException& e) {
    GString text = e.GetDescription();
    return text.IsEmpty() ? GString("unknown error") : text;
}
}  // namespace

GPathName GmStoreFile::CreateTempFile(const char* leafPattern) {
    GPathName folder = GFileSystemBase::GetSpecialPath(GFileSystemBase::kLibraryTempFolder);
    if (folder.IsEmpty()) folder = GPathName(std::filesystem::temp_directory_path());
    return GFileSystemBase::CreateUniqueFile(folder.Child(leafPattern));
}

GmStoreFile::GmStoreFile(const GPathName& path, const GName& catalogKey, int32_t fileTypeID)
    : GfmFile(path), fCatalogKey(catalogKey), fFileTypeID(fileTypeID) {}

GmStoreFile::~GmStoreFile() = default;

template <class F>
void GmStoreFile::Guarded(F&& f) {
    try {
        f();
    } catch (const GException& e) {
        fError = Reason(e);
    } catch (...) {
        // GRethrowAsGException turns the exception being handled into a GException by raising it,
        // hence the inner try; it must run inside this catch, while that exception is still
        // current.
        try {
            GRethrowAsGException(kGErrBadFormat);
        } catch (const GException& e) {
            fError = Reason(e);
        }
    }
}

void GmStoreFile::Init(bool create) {
    Guarded([&] {
        if (create) {
            fDoc.Open();
            GADict store = MakeStore(fDoc);
            fDoc.GetCatalog().Put(fCatalogKey, store);
            AttachStore(store);
            return;
        }
        if (!GFileSystemBase::TryFileExists(GetPath())) {
            fError = GString("File not found: ") + GetPath().GetNativeString();
            return;
        }
        // Store files are read, and saved in full only: nothing keeps their bytes.
        GADoc doc;
        // Opened into a local first: if this raises, fDoc is not yet assigned and Guarded keeps
        // the reason.
        doc.Open(GetPath(), GString(), GADoc::kOpenToRead);
        Adopt(doc);
    });
}

void GmStoreFile::Adopt(const GADoc& doc) {
    fDoc = doc;
    // A file that only opens after repair has lost something; its content is not trusted.
    if (fDoc.IsRepairedOnOpen()) {
        fError = GString("The file is damaged: ") +
                 (GetPath().IsEmpty() ? GString("(in memory)") : GetPath().GetNativeString());
        return;
    }
    GADict store = FindStore(fDoc.GetCatalog());
    if (!store.IsValid()) {
        fError = GString("Not a file of this kind: ") +
                 (GetPath().IsEmpty() ? GString("(in memory)") : GetPath().GetNativeString());
        return;
    }
    AttachStore(store);
    // The store has to be attached before it can be asked about its own validity; an unfit one
    // stays attached, but IsValid is false.
    if (!IsStoreValid()) fError = GString("Damaged or unsupported content: ") + GetPath().GetNativeString();
}

void GmStoreFile::InitFromBytes(const GBuffer& bytes) {
    Guarded([&] { Adopt(ReadBytes(bytes, GString("embedded store"))); });
}

GADict GmStoreFile::FindStore(const GADict& catalog) const {
    GADict store;
    if (!catalog.GetDict(fCatalogKey, store)) return GADict();
    return store;
}

bool GmStoreFile::IsValid() const {
    try {
        // The order matters: the store is asked only once there is no error and the document is
        // valid.
        return fError.IsEmpty() && fDoc.IsValid() && IsStoreValid();
    } catch (const GException&) {
        return false;
    }
}

const GFileType* GmStoreFile::GetType() const {
    return GFileType::GetFromUserID(fFileTypeID);
}

bool GmStoreFile::Save() {
    return SaveAs(GetPath());
}

bool GmStoreFile::SaveAs(const GPathName& path) {
    if (!fDoc.IsValid() || path.IsEmpty()) {
        fError = GString("Nothing to save");
        return false;
    }
    try {
        GADocSaveParams params(GADocSaveParams::kSaveFull, path, GADocSaveParams::kObjectStreamsDisable,
                               GADocSaveParams::kCompressionCompress);
        // Save passes the file's current path, so input and output can be the same file.
        params.SetAllowOverwriteInput(true);
        fDoc.Save(params);
        // Path and changed state move on only after the document was saved; if saving raises, both
        // stay as they were.
        SetPath(path);
        GetStore().SetHasNotChanged();
        return true;
    } catch (const GException& e) {
        fError = Reason(e);
        return false;
    }
}

GBuffer GmStoreFile::WriteBytes(const GADoc& doc) {
    // Declared before the input stream, so it is destroyed after it and the stream is gone before
    // removal is tried.
    TempFile temp{CreateTempFile("ObjectStore_XXXXXXXX.pdf")};
    GADocSaveParams params(GADocSaveParams::kSaveFull, temp.path, GADocSaveParams::kObjectStreamsDisable,
                           GADocSaveParams::kCompressionCompress);
    params.SetAllowOverwriteInput(true);
    params.SetDeterministicID(true);
    doc.Save(params);
    GFileInStream in(temp.path);
    return in.ReadAll();
}

GADoc GmStoreFile::ReadBytes(const GBuffer& bytes, const GString& description) {
    GADoc doc;
    doc.OpenFromMemory(bytes, description);
    return doc;
}
