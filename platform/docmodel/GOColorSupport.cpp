#include "GOColorSupport.h"

#include <lcms2.h>
#include <deque>
#include <mutex>
#include <qpdf/QPDF.hh>

#include "GADoc.h"
#include "GAStream.h"
#include "GCICCProfile.h"
#include "GException.h"
#include "GOColor.h"

namespace {
// The profile of ICC data, or null when lcms2 cannot read the data.
std::unique_ptr<GCICCProfile> ProfileOf(const GBuffer& data) {
    if (data.GetSize() < 128) return nullptr;
    cmsHPROFILE handle = cmsOpenProfileFromMem(data.GetData(), cmsUInt32Number(data.GetSize()));
    if (!handle) return nullptr;
    return std::make_unique<GCICCProfile>(handle, GString("ICCBased"));
}

// The ICC data of an ICCBased space; empty when the space has none or it cannot be decoded.
GBuffer ICCDataOf(const GOColorSpaceResource& space) {
    if (space.GetType() != GOColorSpaceResource::eICCBased) return GBuffer();
    try {
        return space.GetICCData();
    } catch (const GException&) {
        return GBuffer();
    }
}

// The number of components and the alternate family of a profile's colour type (2 gray,
// 3 RGB, 4 CMYK, 8 Lab); 0 components for others.
int ComponentsOf(int32_t colorType, const char*& alternate) {
    switch (colorType) {
        case 2:
            alternate = "/DeviceGray";
            return 1;
        case 3:
            alternate = "/DeviceRGB";
            return 3;
        case 4:
            alternate = "/DeviceCMYK";
            return 4;
        case 8:
            alternate = "/Lab";
            return 3;
        default:
            alternate = nullptr;
            return 0;
    }
}

QPDFObjectHandle LabSpace() {
    return QPDFObjectHandle::parse("[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-128 127 -128 127] >>]");
}

// The spaces made last, by profile: a profile's space is asked for by several items of a
// profile compile (the output intent, the default spaces), and each would copy the profile's
// data into the scratch document again.
struct MadeSpace {
    uint64_t profileId;
    std::shared_ptr<GOColorSpaceResource> space;
    std::shared_ptr<const std::string> bytes;  // the data of the space's ICC stream
};
struct MadeSpaces {
    std::mutex lock;
    std::deque<MadeSpace> spaces;  // most recent first
};

MadeSpaces& TheMadeSpaces() {
    static MadeSpaces made;
    return made;
}

// A new ICCBased space in the scratch document over a profile's bytes, whose data colour
// space is the colour type; null for a colour type no ICCBased space is made of.
// The stream's data are the profile's bytes themselves, shared without a copy.
std::shared_ptr<GOColorSpaceResource> SpaceOver(std::shared_ptr<const std::string> profileData, int32_t colorType) {
    const char* alternate = nullptr;
    const int components = ComponentsOf(colorType, alternate);
    if (components == 0) return nullptr;
    try {
        QPDF& scratch = GAScratchDoc::GetInstance().GetQPDF();
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&scratch, GASharedBuffer(std::move(profileData)));
        stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(components));
        stream.getDict().replaceKey(
            "/Alternate", std::string(alternate) == "/Lab" ? LabSpace() : QPDFObjectHandle::newName(alternate));
        if (std::string(alternate) == "/Lab")
            stream.getDict().replaceKey("/Range", QPDFObjectHandle::parse("[0 100 -128 127 -128 127]"));
        QPDFObjectHandle array = QPDFObjectHandle::newArray();
        array.appendItem(QPDFObjectHandle::newName("/ICCBased"));
        array.appendItem(stream);
        return GOColorSpaceResource::Create(scratch.makeIndirectObject(array));
    } catch (const GException&) {
        throw;
    } catch (...) {
        GRethrowAsGException();
    }
}
}  // namespace

bool GOColorSupport::GetICCDescription(const GOColorSpaceResource& space, GString& description) {
    description = GString();
    auto profile = ProfileOf(ICCDataOf(space));
    if (!profile || !profile->IsValid()) return false;
    description = profile->GetDescription();
    return !description.IsEmpty();
}

std::shared_ptr<GOColorSpaceResource> GOColorSupport::GetICCSpace(const GOColorSpaceResource& space) {
    auto profile = ProfileOf(ICCDataOf(space));
    if (!profile || !profile->IsValid()) return nullptr;
    switch (profile->GetICCColorSpace()) {
        case 2:
            return GOColorSpaceResource::GetDeviceGray();
        case 3:
            return GOColorSpaceResource::GetDeviceRGB();
        case 4:
            return GOColorSpaceResource::GetDeviceCMYK();
        case 8:
            return GOColorSpaceResource::Create(LabSpace());
        default:
            return nullptr;
    }
}

std::shared_ptr<GOColorSpaceResource> GOColorSupport::CreateGOICCSpace(const GCICCProfile& profile, long) {
    if (!profile.IsValid()) return nullptr;
    MadeSpaces& made = TheMadeSpaces();
    {
        std::lock_guard<std::mutex> guard(made.lock);
        for (const MadeSpace& m : made.spaces)
            if (m.profileId == profile.GetId()) return m.space;
    }
    const std::shared_ptr<const std::string> bytes = profile.GetBytes();
    if (!bytes) return nullptr;
    std::shared_ptr<GOColorSpaceResource> space = SpaceOver(bytes, profile.GetICCColorSpace());
    if (!space) return nullptr;
    std::lock_guard<std::mutex> guard(made.lock);
    made.spaces.push_front({profile.GetId(), space, bytes});
    if (made.spaces.size() > 8) made.spaces.pop_back();
    return space;
}

std::shared_ptr<GOColorSpaceResource> GOColorSupport::CreateGOICCSpace(const GBuffer& profileData, long) {
    auto profile = ProfileOf(profileData);
    if (!profile || !profile->IsValid()) return nullptr;
    return SpaceOver(std::make_shared<const std::string>(profileData.Str()), profile->GetICCColorSpace());
}

std::shared_ptr<const std::string> GOColorSupport::GetMadeICCData(const GOColorSpaceResource& space) {
    MadeSpaces& made = TheMadeSpaces();
    std::lock_guard<std::mutex> guard(made.lock);
    // A space given out is held here, so its address names no other space meanwhile.
    for (const MadeSpace& m : made.spaces)
        if (m.space.get() == &space) return m.bytes;
    return nullptr;
}
