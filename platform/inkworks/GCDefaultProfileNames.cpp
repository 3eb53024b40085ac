#include "GCDefaultProfileNames.h"

#include "GCColorManipulationEnums.h"
#include "GFileSystemBase.h"

GString GCDefaultProfileNames::GetDefaultGrayProfileName() {
    return GString("Gray.icc");
}
GString GCDefaultProfileNames::GetDefaultRGBProfileName() {
    return GString("sRGB.icc");
}
GString GCDefaultProfileNames::GetDefaultCMYKProfileName() {
    return GString("default_cmyk.icc");
}
GString GCDefaultProfileNames::GetDefaultLabProfileName() {
    return GString("lab.icc");
}

GString GCDefaultProfileNames::GetDefaultProfileName(int32_t colorType) {
    switch (colorType) {
        case GCColorManipulationEnums::kColorGray:
            return GetDefaultGrayProfileName();
        case GCColorManipulationEnums::kColorRGB:
            return GetDefaultRGBProfileName();
        case GCColorManipulationEnums::kColorCMYK:
            return GetDefaultCMYKProfileName();
        case GCColorManipulationEnums::kColorLab:
            return GetDefaultLabProfileName();
        default:
            return GString();
    }
}

GPathName GCDefaultProfileNames::GetDefaultProfilePath(int32_t colorType) {
    GString name = GetDefaultProfileName(colorType);
    GPathName resources = GFileSystemBase::GetSpecialPath(GFileSystemBase::kResourcesFolder);
    if (name.IsEmpty() || resources.IsEmpty()) return GPathName();
    GPathName path = resources.Child("ICC").Child(name);
    return GFileSystemBase::TryFileExists(path) ? path : GPathName();
}
