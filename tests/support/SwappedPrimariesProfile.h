#pragma once
#include <lcms2.h>

#include <string>

#include "FixedDateICCProfile.h"

// The bytes of an RGB profile (D65 white, linear curves) whose red and green primaries are
// swapped: red comes out green and green red. Its header carries the fixed test date. Header
// only, for tests that link the colour library.
inline std::string SwappedPrimariesProfile() {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE swapped = {{0.30, 0.60, 1.0}, {0.64, 0.33, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &swapped, curves);
    cmsFreeToneCurve(linear);
    const std::string data = ICCProfileBytesWithFixedDate(profile);
    cmsCloseProfile(profile);
    return data;
}
