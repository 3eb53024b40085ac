#pragma once
#include "GfmFileBaseFactory.h"

// The preset store's client for stored preflight profiles (file type 2): recognises profile
// files, makes new profiles with the default items and opens profiles for use.
class GpetDBClient : public GfmFileBaseFactoryClient {
public:
    // The profile file at the path into outFile; the type when it is a valid profile file.
    const GFileType* OpenFile(const GPathName& path, const GFileType* type, std::unique_ptr<GfmFile>& outFile) override;
    // A new profile with the colour-management and general items.
    std::unique_ptr<GfmAcquiredFile> CreateNewFile(const GFileType* type) override;
    std::unique_ptr<GfmAcquiredFile> AcquireFile(const GPathName& path, const GFileType* type) override;

private:
    static bool IsProfileType(const GFileType* type);
};
