/*
 * Turns a colour type into the file name of its default ICC profile, then into a path below the
 * resources folder. The name lookup feeds the location, and the location feeds the path, which
 * adds a check that the file exists. An empty result at one step makes the later ones empty too.
 */
#include "GCDefaultProfileNames.h"

#include "GCColorManipulationEnums.h"
#include "GFileSystemBase.h"
#include "GLookupTable.h"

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
    using E = GCColorManipulationEnums;
    // The rows hold functions, not text, so each file name is written in its getter alone.
    static const std::pair<int32_t, GString (*)()> kNames[] = {
        {E::kColorGray, &GetDefaultGrayProfileName},
        {E::kColorRGB, &GetDefaultRGBProfileName},
        {E::kColorCMYK, &GetDefaultCMYKProfileName},
        {E::kColorLab, &GetDefaultLabProfileName},
    };
    const auto* row = GLookupRow(kNames, colorType);
    return row ? row->second() : GString();
}

// Only existence is tested here; the file is not opened, so a broken profile still gives its path.
GPathName GCDefaultProfileNames::GetDefaultProfilePath(int32_t colorType) {
    GPathName path = GetDefaultProfileLocation(colorType);
    return !path.IsEmpty() && GFileSystemBase::TryFileExists(path) ? path : GPathName();
}

GPathName GCDefaultProfileNames::GetDefaultProfileLocation(int32_t colorType) {
    GString name = GetDefaultProfileName(colorType);
    GPathName resources = GFileSystemBase::GetSpecialPath(GFileSystemBase::kResourcesFolder);
    if (name.IsEmpty() || resources.IsEmpty()) return GPathName();
    return resources.Child("ICC").Child(name);
}
