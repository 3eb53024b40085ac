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
