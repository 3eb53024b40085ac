#include "GmActionListFile.h"

#include "GFileType.h"

const GName GmActionListFile::cCatalogKey("TarvexActionList");

GmActionListFile::GmActionListFile() : GmStoreFile(GPathName(), cCatalogKey, GFileType::kActionList) {}

GmActionListFile::GmActionListFile(const GPathName& path, bool create)
    : GmStoreFile(path, cCatalogKey, GFileType::kActionList)
{
    Init(create);
    if (!fList) fList = std::make_unique<GmActionList>(GADict());
}

std::unique_ptr<GmActionListFile> GmActionListFile::FromBytes(const GBuffer& bytes)
{
    std::unique_ptr<GmActionListFile> file(new GmActionListFile());
    file->InitFromBytes(bytes);
    if (!file->fList) file->fList = std::make_unique<GmActionList>(GADict());
    return file;
}

GBuffer GmActionListFile::ToBytes(const GmActionList& list)
{
    GmActionListFile file(GPathName(), true);
    file.GetActionList()->CopyFrom(list);
    return WriteBytes(file.GetDocument());
}

GADict GmActionListFile::MakeStore(const GADoc& doc)
{
    GmActionList list(doc);
    return list.GetDict();
}

GmAcquiredActionList::GmAcquiredActionList() : fFile(std::make_unique<GmActionListFile>(GPathName(), true)) {}

GmAcquiredActionList::GmAcquiredActionList(const GPathName& path) : fFile(std::make_unique<GmActionListFile>(path, false)) {}
