#include "GmProfileFile.h"

#include "GFileType.h"

const GName GmProfileFile::cCatalogKey("TarvexProfile");

GmProfileFile::GmProfileFile() : GmStoreFile(GPathName(), cCatalogKey, GFileType::kProfile) {}

GmProfileFile::GmProfileFile(const GPathName& path, bool create) : GmStoreFile(path, cCatalogKey, GFileType::kProfile)
{
    Init(create);
    if (!fProfile) fProfile = std::make_unique<GmProfile>(GADict());
}

std::unique_ptr<GmProfileFile> GmProfileFile::FromBytes(const GBuffer& bytes)
{
    std::unique_ptr<GmProfileFile> file(new GmProfileFile());
    file->InitFromBytes(bytes);
    if (!file->fProfile) file->fProfile = std::make_unique<GmProfile>(GADict());
    return file;
}

GADict GmProfileFile::MakeStore(const GADoc& doc)
{
    GmProfile profile(doc);
    return profile.GetDict();
}

GmAcquiredProfile::GmAcquiredProfile() : fFile(std::make_unique<GmProfileFile>(GPathName(), true)) {}

GmAcquiredProfile::GmAcquiredProfile(const GPathName& path) : fFile(std::make_unique<GmProfileFile>(path, false)) {}
