/*
 * Makes a new profile file when the type is the store's own, else returns null; a callback adds
 * the default items to the acquired profile.
 */
#include "GpetDBClient.h"

#include "GException.h"
#include "GFileSupportBase.h"
#include "GFileType.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"
#include "GpetStoreClientSupport.h"

std::unique_ptr<GfmAcquiredFile> GpetDBClient::CreateNewFile(const GFileType* type) {
    if (!IsOwnType(type)) return nullptr;
    return AcquireValidStoreFile<GmAcquiredProfile>(
        [](GmAcquiredProfile& acquired) { AddDefaultProfileItems(acquired.GetProfile()); });
}
