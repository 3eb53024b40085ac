#pragma once
#include <lcms2.h>

#include "FixedDateICCProfile.h"

// RGB ICC profiles made by the colour engine for tests (header only, for tests that link the
// colour library): sRGB primaries with a plain gamma curve, optionally with a description.
// Their header carries a fixed date, so the same call always gives the same bytes. The
// caller owns the handle.
inline cmsHPROFILE MakeGammaRGBProfile(double gamma, const char* description = nullptr) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsHPROFILE handle = cmsCreateRGBProfile(cmsD50_xyY(), &primaries, curves);
    cmsFreeToneCurve(curve);
    if (handle && description) {
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(text, "en", "US", description);
        cmsWriteTag(handle, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    return WithFixedICCCreationDate(handle);
}
