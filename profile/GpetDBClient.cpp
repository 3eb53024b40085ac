#include "GpetDBClient.h"

#include "GException.h"
#include "GFileSupportBase.h"
#include "GFileType.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"
#include "GpetStoreClientSupport.h"

bool GpetDBClient::IsProfileType(const GFileType* type) {
    return type && type == GFileType::GetFromUserID(GFileType::kProfile);
}

const GFileType* GpetDBClient::OpenFile(const GPathName& path, const GFileType* type,
                                        std::unique_ptr<GfmFile>& outFile) {
    if (!IsProfileType(type) || !GFileSupportBase::FileIsOfType(path, GTypeEnums::kPDF)) return nullptr;
    try {
        auto file = std::make_unique<GmProfileFile>(path, false);
        const bool valid = file->IsValid();
        outFile = std::move(file);
        return valid ? type : nullptr;
    } catch (const GException&) {
        outFile.reset();
        return nullptr;
    }
}

std::unique_ptr<GfmAcquiredFile> GpetDBClient::CreateNewFile(const GFileType* type) {
    if (!IsProfileType(type)) return nullptr;
    return AcquireValidStoreFile<GmAcquiredProfile>(
        [](GmAcquiredProfile& acquired) { AddDefaultProfileItems(acquired.GetProfile()); });
}

std::unique_ptr<GfmAcquiredFile> GpetDBClient::AcquireFile(const GPathName& path, const GFileType* type) {
    if (!IsProfileType(type)) return nullptr;
    return AcquireValidStoreFile<GmAcquiredProfile>(GpetKeepStoreFile(), path);
}
