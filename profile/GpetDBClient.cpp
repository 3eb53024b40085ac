#include "GpetDBClient.h"

#include "GException.h"
#include "GFileSupportBase.h"
#include "GFileType.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"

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
    try {
        auto acquired = std::make_unique<GmAcquiredProfile>();
        if (!acquired->IsValid()) return nullptr;
        AddDefaultProfileItems(acquired->GetProfile());
        return acquired;
    } catch (const GException&) {
        return nullptr;
    }
}

std::unique_ptr<GfmAcquiredFile> GpetDBClient::AcquireFile(const GPathName& path, const GFileType* type) {
    if (!IsProfileType(type)) return nullptr;
    try {
        auto acquired = std::make_unique<GmAcquiredProfile>(path);
        if (!acquired->IsValid()) return nullptr;
        return acquired;
    } catch (const GException&) {
        return nullptr;
    }
}
