/*
 * Binds the generic store file to profiles: both GmProfileFile constructors pass the catalog key
 * and file type to the base, then call Open.
 */
#include "GmProfileFile.h"

#include "GFileType.h"

const GName GmProfileFile::cCatalogKey("TarvexProfile");

GmProfileFile::GmProfileFile(const GPathName& path, bool create)
    : GmTypedStoreFile(path, cCatalogKey, GFileType::kProfile) {
    Open(create);
}

// The path is empty, so Save returns false until SaveAs has been given one.
GmProfileFile::GmProfileFile(const GBuffer& bytes) : GmTypedStoreFile(GPathName(), cCatalogKey, GFileType::kProfile) {
    Open(false, &bytes);
}

std::unique_ptr<GmProfileFile> GmProfileFile::FromBytes(const GBuffer& bytes) {
    return std::unique_ptr<GmProfileFile>(new GmProfileFile(bytes));
}

GmAcquiredProfile::GmAcquiredProfile() : GmAcquiredStore(std::make_unique<GmProfileFile>(GPathName(), true)) {}

GmAcquiredProfile::GmAcquiredProfile(const GPathName& path)
    : GmAcquiredStore(std::make_unique<GmProfileFile>(path, false)) {}
