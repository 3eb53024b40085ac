#include "GCICCProfile.h"

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <atomic>
#include <cstring>
#include <system_error>

#include "GCColorManipulationEnums.h"
#include "GCColorTransformCache.h"

namespace {
// The colour engine reports problems of broken profiles through its error handler; they
// reach callers as profiles that are not valid, so nothing is printed.
void QuietErrorHandler(cmsContext, cmsUInt32Number, const char*) {}

uint64_t NextProfileId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// A read-only colour engine stream over shared bytes: the handler holds a reference to the
// bytes until the engine closes it with the profile.
struct SharedBytesStream {
    std::shared_ptr<const std::string> bytes;
    cmsUInt32Number pointer = 0;
};

SharedBytesStream& StreamOf(cmsIOHANDLER* io) {
    return *static_cast<SharedBytesStream*>(io->stream);
}

cmsUInt32Number SharedRead(cmsIOHANDLER* io, void* buffer, cmsUInt32Number size, cmsUInt32Number count) {
    SharedBytesStream& s = StreamOf(io);
    const uint64_t length = uint64_t(size) * count;
    if (length == 0 || s.pointer + length > s.bytes->size()) return 0;
    std::memcpy(buffer, s.bytes->data() + s.pointer, size_t(length));
    s.pointer += cmsUInt32Number(length);
    return count;
}

cmsBool SharedSeek(cmsIOHANDLER* io, cmsUInt32Number offset) {
    SharedBytesStream& s = StreamOf(io);
    if (offset > s.bytes->size()) return FALSE;
    s.pointer = offset;
    return TRUE;
}

cmsUInt32Number SharedTell(cmsIOHANDLER* io) {
    return StreamOf(io).pointer;
}

cmsBool SharedWrite(cmsIOHANDLER*, cmsUInt32Number, const void*) {
    return FALSE;
}

cmsBool SharedClose(cmsIOHANDLER* io) {
    delete static_cast<SharedBytesStream*>(io->stream);
    delete io;
    return TRUE;
}
}  // namespace

GCICCProfile::GCICCProfile(const GPathName& path) : fPath(path), fId(NextProfileId()) {
    static const bool quiet = (cmsSetLogErrorHandler(QuietErrorHandler), true);
    (void)quiet;
    std::error_code ec;
    // A folder or a device is never opened: only regular files are profiles.
    if (!std::filesystem::is_regular_file(path.Path(), ec)) return;
    fHandle = cmsOpenProfileFromFile(path.GetNativePath().c_str(), "r");
}

GCICCProfile::GCICCProfile(void* handle, const GString& name) : fPath(name), fHandle(handle), fId(NextProfileId()) {}

GCICCProfile::GCICCProfile(std::shared_ptr<const std::string> bytes) : fId(NextProfileId()) {
    static const bool quiet = (cmsSetLogErrorHandler(QuietErrorHandler), true);
    (void)quiet;
    if (!bytes || bytes->empty() || bytes->size() > 0xFFFFFFFFu) return;
    auto* io = new cmsIOHANDLER{};
    const cmsUInt32Number size = cmsUInt32Number(bytes->size());
    io->stream = new SharedBytesStream{std::move(bytes), 0};
    io->ReportedSize = size;
    io->Read = SharedRead;
    io->Seek = SharedSeek;
    io->Tell = SharedTell;
    io->Write = SharedWrite;
    io->Close = SharedClose;
    // The engine closes the handler with the profile, or at once when the bytes are no profile.
    fHandle = cmsOpenProfileFromIOhandlerTHR(nullptr, io);
}

std::shared_ptr<const std::string> GCICCProfile::GetBytes() const {
    std::call_once(fWritten, [this] {
        if (!fHandle) return;
        auto handle = static_cast<cmsHPROFILE>(fHandle);
        cmsUInt32Number size = 0;
        if (!cmsSaveProfileToMem(handle, nullptr, &size) || size == 0) return;
        auto bytes = std::make_shared<std::string>(size, '\0');
        if (!cmsSaveProfileToMem(handle, bytes->data(), &size)) return;
        bytes->resize(size);
        fBytes = std::move(bytes);
    });
    return fBytes;
}

GCICCProfile::~GCICCProfile() {
    // Transforms made with the profile can never be asked for again.
    if (fHandle) GCColorTransformCache::GetInstance().ForgetProfile(fId);
    if (fHandle) cmsCloseProfile(static_cast<cmsHPROFILE>(fHandle));
}

int32_t GCICCProfile::ColorTypeOfSignature(uint32_t signature) {
    switch (signature) {
        case cmsSigGrayData:
            return GCColorManipulationEnums::kColorGray;
        case cmsSigRgbData:
            return GCColorManipulationEnums::kColorRGB;
        case cmsSigCmykData:
            return GCColorManipulationEnums::kColorCMYK;
        case cmsSigLabData:
            return GCColorManipulationEnums::kColorLab;
        case cmsSigXYZData:
            return GCColorManipulationEnums::kColorXYZ;
        default:
            return GCColorManipulationEnums::kColorOther;
    }
}

int32_t GCICCProfile::GetICCColorSpace() const {
    if (!fHandle) return GCColorManipulationEnums::kColorNone;
    return ColorTypeOfSignature(cmsGetColorSpace(static_cast<cmsHPROFILE>(fHandle)));
}

int32_t GCICCProfile::GetConnectionSpace() const {
    if (!fHandle) return GCColorManipulationEnums::kColorNone;
    return ColorTypeOfSignature(cmsGetPCS(static_cast<cmsHPROFILE>(fHandle)));
}

GBuffer GCICCProfile::GetDeviceClass() const {
    if (!fHandle) return GBuffer();
    uint32_t sig = cmsGetDeviceClass(static_cast<cmsHPROFILE>(fHandle));
    char text[4] = {char(sig >> 24), char(sig >> 16), char(sig >> 8), char(sig)};
    return GBuffer(text, 4);
}

GString GCICCProfile::GetDescription() const {
    if (!fHandle) return GString();
    char buffer[512] = {0};
    cmsUInt32Number n = cmsGetProfileInfoASCII(static_cast<cmsHPROFILE>(fHandle), cmsInfoDescription, "en", "US",
                                               buffer, sizeof buffer);
    if (n == 0) return GString();
    return GString(std::string(buffer));
}

int32_t GCICCProfile::GetVersion() const {
    if (!fHandle) return 0;
    double v = cmsGetProfileVersion(static_cast<cmsHPROFILE>(fHandle));
    return static_cast<int32_t>(v * 100.0 + 0.5);
}
