#pragma once
#include <string>

#include <lcms2.h>

// The bytes of an sRGB ICC profile made by the colour engine (header only, for tests that
// link the colour library).
inline std::string SRGBProfileBytes()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string data(size, '\0');
    cmsSaveProfileToMem(profile, &data[0], &size);
    cmsCloseProfile(profile);
    return data;
}
