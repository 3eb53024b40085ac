#pragma once
#include "GFileType.h"
#include "GmProfileFile.h"
#include "GpetStoreClientSupport.h"

// The preset store's client for stored preflight profiles (file type 2): recognises profile
// files, makes new profiles with the default items and opens profiles for use.
class GpetDBClient : public GpetStoreClient<GmProfileFile, GmAcquiredProfile, GFileType::kProfile> {
public:
    // A new profile with the colour-management and general items.
    std::unique_ptr<GfmAcquiredFile> CreateNewFile(const GFileType* type) override;
};
