#pragma once
#include <string>

#include <lcms2.h>

#include "FixedDateICCProfile.h"

// The bytes of an sRGB ICC profile made by the colour engine (header only, for tests that
// link the colour library), with a fixed date in the header so that every call gives the same
// bytes.
inline std::string SRGBProfileBytes() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    const std::string data = ICCProfileBytesWithFixedDate(profile);
    cmsCloseProfile(profile);
    return data;
}

// The same sRGB profile written as an ICC version 2 profile, as PDF 1.4 (and so PDF/A-1)
// knows them.
inline std::string SRGBVersion2ProfileBytes() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsSetProfileVersion(profile, 2.1);
    const std::string data = ICCProfileBytesWithFixedDate(profile);
    cmsCloseProfile(profile);
    return data;
}
