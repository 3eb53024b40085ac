#include "GCICCProfile.h"

#include <lcms2.h>

#include <atomic>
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
