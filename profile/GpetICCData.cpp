/*
 * Saves an open lcms profile into a new PDF stream and opens one again from a stream's decoded
 * bytes, reporting failure through an invalid object or null.
 */
#include "GpetICCData.h"

#include <lcms2.h>

#include "GAStream.h"
#include "GCICCProfile.h"
#include "GException.h"

GAObject GpetMakeICCStream(const GADoc& doc, const GCICCProfile& profile) {
    auto handle = static_cast<cmsHPROFILE>(profile.GetHandle());
    cmsUInt32Number size = 0;
    // The first call passes no buffer and only asks for the size needed.
    if (!handle || !cmsSaveProfileToMem(handle, nullptr, &size) || size == 0) return GAObject();
    std::string bytes(size, '\0');
    if (!cmsSaveProfileToMem(handle, bytes.data(), &size)) return GAObject();
    bytes.resize(size);
    return GAStream(doc, GBuffer(std::move(bytes)));
}

std::shared_ptr<GCICCProfile> GpetReadICCStream(const GAObject& object) {
    if (!object.IsStream()) return nullptr;
    GBuffer data;
    try {
        data = GAStream(object).GetDecodedData(GAStream::kDecodeGeneralized);
    } catch (const GException&) {
        // Data that cannot be decoded count as no profile, so the exception does not reach the
        // caller.
        return nullptr;
    }
    if (data.IsEmpty()) return nullptr;
    cmsHPROFILE handle = cmsOpenProfileFromMem(data.GetData(), static_cast<cmsUInt32Number>(data.GetSize()));
    if (!handle) return nullptr;
    return std::make_shared<GCICCProfile>(handle, GString());
}
