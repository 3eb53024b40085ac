/*
 * Ties the generic typed store file to action lists by handing it the catalog key and file type;
 * both file constructors then open at once. ToBytes copies the list into a new file's document and
 * writes that one, so the caller's list stays as it is.
 */
#include "GmActionListFile.h"

#include "GFileType.h"

const GName GmActionListFile::cCatalogKey("TarvexActionList");

GmActionListFile::GmActionListFile(const GPathName& path, bool create)
    : GmTypedStoreFile(path, cCatalogKey, GFileType::kActionList) {
    Open(create);
}

GmActionListFile::GmActionListFile(const GBuffer& bytes)
    : GmTypedStoreFile(GPathName(), cCatalogKey, GFileType::kActionList) {
    Open(false, &bytes);
}

std::unique_ptr<GmActionListFile> GmActionListFile::FromBytes(const GBuffer& bytes) {
    // The constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<GmActionListFile>(new GmActionListFile(bytes));
}

GBuffer GmActionListFile::ToBytes(const GmActionList& list) {
    GmActionListFile file(GPathName(), true);
    file.GetActionList()->CopyFrom(list);
    return WriteBytes(file.GetDocument());
}

GmAcquiredActionList::GmAcquiredActionList() : GmAcquiredStore(std::make_unique<GmActionListFile>(GPathName(), true)) {}

GmAcquiredActionList::GmAcquiredActionList(const GPathName& path)
    : GmAcquiredStore(std::make_unique<GmActionListFile>(path, false)) {}
