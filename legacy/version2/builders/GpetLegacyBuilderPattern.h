#pragma once
#include <cstdint>

#include "GOVisitorBase.h"
#include "GpetLegacyKeys.h"

class GmProfile;

// The steps of the common builder pattern that the page, font, image and annotation builders
// of version-2 profiles share.

// Gives a check the warning level and the sign-off permission of its check key.
inline void SetLegacyCheckLevel(GOVisitorBase& visitor, const GmProfile& profile, long checkKey) {
    visitor.SetWarningLevel(static_cast<int32_t>(GetLegacyWarningLevel(profile, checkKey)));
    visitor.SetAllowSignOff(IsLegacySignOffAllowed(profile, checkKey));
}

// Gives a fix the logging that key 2001 asks for.
inline void SetLegacyFixLogging(GOVisitorBase& visitor, const GmProfile& profile) {
    visitor.SetLogging(GetLegacyFlag(profile, GpetLegacyKey::kLogFixes));
}

// Fixes are on while key 2000 is 0.
inline bool AreLegacyFixesOn(const GmProfile& profile) {
    return !GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
}

// The page box (GOPage::PageBoxType) of a key holding a legacy page-box code: 0, 1, 2, 3, 4
// stand for the media, crop, trim, art and bleed box. Any other value marks the profile
// invalid and gives the media box.
long GetLegacyPageBox(const GmProfile& profile, long key);
// The same without marking the profile invalid (the page-box layout fix reads its box order
// so).
long GetLegacyPageBoxOrMediaBox(const GmProfile& profile, long key);
