#include "GOVICCProfileData.h"

#include <string>

#include <lcms2.h>

GBuffer GOVICCProfileBytes(const GCICCProfileRef& profile) {
    if (!profile || !profile->GetHandle()) return GBuffer();
    auto handle = static_cast<cmsHPROFILE>(profile->GetHandle());
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(handle, nullptr, &size) || size == 0) return GBuffer();
    std::string bytes(size, '\0');
    if (!cmsSaveProfileToMem(handle, bytes.data(), &size)) return GBuffer();
    bytes.resize(size);
    return GBuffer(std::move(bytes));
}

GCICCProfileRef GOVICCProfileFromBytes(const GBuffer& data) {
    if (data.IsEmpty()) return nullptr;
    cmsHPROFILE handle = cmsOpenProfileFromMem(data.GetData(), cmsUInt32Number(data.GetSize()));
    return handle ? std::make_shared<GCICCProfile>(handle, GString()) : nullptr;
}
