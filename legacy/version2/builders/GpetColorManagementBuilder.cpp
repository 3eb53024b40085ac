/*
 * Reads the colour-management keys into one settings visitor, first the text and line-art group,
 * then the image group unless images follow text. One routine handles both groups, driven by a
 * table of keys and category numbers. The visitor reaches the fix list if some ICC profile was
 * found for it, whereas the check for ICC profiles depends on the on keys. A separate function
 * tells callers which key really holds a value when one group borrows from another.
 */
#include "GpetColorManagementBuilder.h"

#include <memory>

#include "GCColorManipulationEnums.h"
#include "GOVCheckICMPresent.h"
#include "GOVColorManagementSettings.h"
#include "GmProfile.h"
#include "GmtLegacyICCProfiles.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacySelections.h"
#include "GpetVersion2Driver.h"

namespace {

using Enums = GCColorManipulationEnums;
using Setter = void (GOVChangeColorManagement::*)(const GSharedObject<GCICCProfile>&,
                                                  GOVChangeColorManagement::Category);

// Image keys lie 100 above their text counterparts (9298 and 9398, 9299 and 9399); the key
// resolution at the end counts on that distance.
constexpr long kCmImagesFollowText = 9295;
constexpr long kCmTextOn = 9298;
constexpr long kCmTextTargetsAreSources = 9299;
constexpr long kCmImagesOn = 9398;
constexpr long kCmImagesTargetsAreSources = 9399;
constexpr long kCmIcmPresentCheck = 9000;

// The settings of one group of keys (text and line art from 9298, images from 9398).
struct CmGroupKeys {
    // firstProfile starts a run of eight keys in which source and target alternate: for text, 9300
    // is the gray source, 9301 the gray target and 9302 the RGB source.
    long on, targetsAreSources, intent, overrideSources, overrideTargets, firstProfile;
    Enums::CategoryType categoryType;               // of SetCMM, the intent and the overrides
    GOVChangeColorManagement::Category category;    // of the profile setters
    bool GOVChangeColorManagement::*targetsMember;  // the group's targets-are-sources flag
};

// The visitor numbers the groups of SetCMM, the intent and the overrides as the profile
// does (1 text and line art, 0 images), the profile setters the other way round.
const CmGroupKeys kCmTextGroup = {kCmTextOn,
                                  kCmTextTargetsAreSources,
                                  9310,
                                  9312,
                                  9313,
                                  9300,
                                  static_cast<Enums::CategoryType>(1),
                                  GOVChangeColorManagement::kTextAndLineArt,
                                  &GOVChangeColorManagement::fTextTargetsAreSources};
const CmGroupKeys kCmImageGroup = {kCmImagesOn,
                                   kCmImagesTargetsAreSources,
                                   9410,
                                   9412,
                                   9413,
                                   9400,
                                   static_cast<Enums::CategoryType>(0),
                                   GOVChangeColorManagement::kImages,
                                   &GOVChangeColorManagement::fImageTargetsAreSources};

// Legacy intent codes: 0 object, 1 absolute colorimetric, 2 saturation, 3 relative
// colorimetric, 4 perceptual; anything else leaves the intent to the object.
Enums::RenderingIntent CmIntentOfCode(long code) {
    // The visitor's enum has another order, so a code cannot simply be cast: legacy 3, relative
    // colorimetric, becomes 2, and legacy 1 becomes 3.
    switch (code) {
        case 1:
            return static_cast<Enums::RenderingIntent>(3);
        case 2:
            return static_cast<Enums::RenderingIntent>(4);
        case 3:
            return static_cast<Enums::RenderingIntent>(2);
        case 4:
            return static_cast<Enums::RenderingIntent>(1);
        default:
            return static_cast<Enums::RenderingIntent>(0);
    }
}

Enums::EngineType CmEngineOfCode(long code) {
    // Codes 2 and 3 pass through; anything else, 0 or 7 for instance, becomes engine 1.
    return static_cast<Enums::EngineType>(code == 2 || code == 3 ? code : 1);
}

Enums::State CmState(bool on) {
    return on ? Enums::kStateOn : Enums::kStateOff;
}

// Gray, RGB, CMYK and Lab from the first of four keys two apart; true when any was found.
bool CmSetProfiles(GOVChangeColorManagement& visitor, const GmProfile& profile, long firstKey, bool targets,
                   GOVChangeColorManagement::Category category, GSharedObject<GCICCProfile>& icc) {
    // The position in these tables follows the key order, so it must stay gray, RGB, CMYK, Lab.
    // From firstKey 9300 family 2 reads 9304 into the CMYK source; from 9301 it reads 9305 into
    // the CMYK target.
    static const Setter kSources[] = {&GOVChangeColorManagement::SetGraySource, &GOVChangeColorManagement::SetRGBSource,
                                      &GOVChangeColorManagement::SetCMYKSource,
                                      &GOVChangeColorManagement::SetLabSource};
    static const Setter kTargets[] = {&GOVChangeColorManagement::SetGrayTarget, &GOVChangeColorManagement::SetRGBTarget,
                                      &GOVChangeColorManagement::SetCMYKTarget,
                                      &GOVChangeColorManagement::SetLabTarget};
    bool any = false;
    for (int family = 0; family < 4; ++family) {
        // A missing profile skips its setter, so that family stays as it was in the visitor.
        if (!GetLegacyICCProfile(profile, firstKey + 2 * family, icc)) continue;
        (visitor.*(targets ? kTargets : kSources)[family])(icc, category);
        any = true;
    }
    return any;
}

// One group; true when a source or target profile was set.
bool CmBuildGroup(GOVChangeColorManagement& visitor, const GmProfile& profile, const CmGroupKeys& keys,
                  GSharedObject<GCICCProfile>& icc) {
    // An off group is still written to the visitor but returns false, so with both groups off the
    // visitor is dropped.
    if (!GetLegacyFlag(profile, keys.on)) {
        visitor.SetCMM(Enums::kStateOff, keys.categoryType);
        return false;
    }
    visitor.SetCMM(Enums::kStateOn, keys.categoryType);
    visitor.SetRenderingIntent(CmIntentOfCode(GetLegacyInt(profile, keys.intent)), keys.categoryType);
    visitor.SetOverrideSourceProfiles(CmState(GetLegacyFlag(profile, keys.overrideSources)), keys.categoryType);
    bool any = CmSetProfiles(visitor, profile, keys.firstProfile, false, keys.category, icc);
    // When the targets are the sources, neither the target profile keys nor the target override
    // key is read.
    if (GetLegacyFlag(profile, keys.targetsAreSources)) {
        visitor.*keys.targetsMember = true;
        return any;
    }
    visitor.*keys.targetsMember = false;
    // The |= calls the function even when any is already true; a short-circuiting || would leave
    // the targets unset once a source was found.
    any |= CmSetProfiles(visitor, profile, keys.firstProfile + 1, true, keys.category, icc);
    visitor.SetOverrideTargetProfiles(CmState(GetLegacyFlag(profile, keys.overrideTargets)), keys.categoryType);
    return any;
}

}  // namespace

void AddColorManagementVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile) return;
    auto visitor = std::make_unique<GOVChangeColorManagement>();
    visitor->SetEngineType(CmEngineOfCode(GetLegacyInt(*profile, 9311)));
    visitor->SetUseBlackPointCompensation(GetLegacyFlag(*profile, 9414));

    // One reference serves every profile key; each look-up replaces it.
    GSharedObject<GCICCProfile> icc;
    bool anyProfile = CmBuildGroup(*visitor, *profile, kCmTextGroup, icc);
    // The image group's own keys are then ignored, its on key 9398 included.
    if (GetLegacyFlag(*profile, kCmImagesFollowText)) {
        visitor->fImagesFollowTextAndLineArt = true;
    } else {
        visitor->fImagesFollowTextAndLineArt = false;
        anyProfile |= CmBuildGroup(*visitor, *profile, kCmImageGroup, icc);
    }

    // Without any stored profile the settings would change nothing the run does not do.
    if (anyProfile) {
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        VisitorListAppend(fixes, std::move(visitor));
    }

    // This does not depend on the fix above. When images follow text, 9398 resolves to 9298, so a
    // leftover 9398 does not bring up the check.
    if (GetLegacyFlag(*profile, kCmTextOn) ||
        GetLegacyFlag(*profile, ResolveLegacyColorManagementKey(profile, kCmImagesOn))) {
        AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
        auto check = std::make_unique<GOVCheckICMPresent>();
        SetLegacyCheckLevel(*check, *profile, kCmIcmPresentCheck);
        VisitorListAppend(checks, std::move(check));
    }
}

long ResolveLegacyColorManagementKey(GmProfile* profile, long key) {
    if (!profile) return key;
    if (GetLegacyFlag(*profile, kCmImagesFollowText)) {
        // This must come before the text step below: with 9295 and 9299 both on, 9403 becomes 9303
        // and then 9302, the RGB source for text.
        if (key == kCmImagesOn || (key >= 9400 && key <= 9407) || key == 9410) key -= 100;
    } else if (GetLegacyFlag(*profile, kCmImagesTargetsAreSources)) {
        // Odd keys are targets with their source one below, so 9405 becomes 9404. Key 9399 has no
        // say when images follow text, as 9299 then decides.
        if (key == 9401 || key == 9403 || key == 9405 || key == 9407) key -= 1;
    }
    if (GetLegacyFlag(*profile, kCmTextTargetsAreSources)) {
        if (key == 9301 || key == 9303 || key == 9305 || key == 9307) key -= 1;
    }
    return key;
}
