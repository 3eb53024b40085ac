/*
 * Holds the colour-management setting of a category and transfers it to the colour library's
 * current level. ApplyColorManagement sets the switch, the intent and the override states, then
 * has ApplyICCProfile check and set a source and a target profile for each colour type. The
 * setting owns its two profile sets, and copies are deep.
 */
#include "GDCColorManagement.h"

#include <utility>

#include "GCColorManipulation.h"
#include "GCICCProfileCache.h"
#include "GDCException.h"
#include "GFileSystemBase.h"
#include "GPrLibraryEnvironment.h"
#include "GPrOwnedOnDemand.h"

using E = GCColorManipulationEnums;

GPathName GDCICCProfiles::GetProfile(int32_t colorType) const {
    const std::pair<int32_t, const GPathName*> slots[] = {
        {E::kColorGray, &fGray}, {E::kColorRGB, &fRGB}, {E::kColorCMYK, &fCMYK}, {E::kColorLab, &fLab}};
    for (const auto& [type, path] : slots)
        if (type == colorType) return *path;
    // ApplyICCProfile takes an empty path as a slot without a profile, not as a missing file.
    return GPathName();
}

GDCColorManagement::GDCColorManagement(const GDCColorManagement& other) {
    *this = other;
}

GDCColorManagement& GDCColorManagement::operator=(const GDCColorManagement& other) {
    if (this == &other) return *this;
    fEnabled = other.fEnabled;
    // Clones through the virtual Clone, so the two settings share no set; a missing set stays
    // missing. Pointers obtained earlier from this object's GetSourceProfiles no longer hold, as
    // the old set is destroyed.
    fSource = other.fSource ? other.fSource->Clone() : nullptr;
    fTargetSameAsSource = other.fTargetSameAsSource;
    fTarget = other.fTarget ? other.fTarget->Clone() : nullptr;
    fIntent = other.fIntent;
    fOverrideSource = other.fOverrideSource;
    fOverrideTarget = other.fOverrideTarget;
    return *this;
}

GDCICCProfiles* GDCColorManagement::GetSourceProfiles() {
    return GPrOwnedOnDemand(fSource);
}

GDCICCProfiles* GDCColorManagement::GetTargetProfiles() {
    return GPrOwnedOnDemand(fTarget);
}

void GDCColorManagement::SetRenderingIntent(int32_t intent) {
    if (intent == E::kIntentObject) GetLibraryStatus().AddWarning(kGPrWarnRenderingIntent);
    fIntent = intent;
}

void ApplyICCProfile(int32_t colorType, const GPathName& path, bool source, int32_t category) {
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    GPrExceptionLocation(path).Run([&] {
        GCICCProfileRef profile;
        if (!path.IsEmpty()) {
            // The checks run from file to content to colour space, and all come before the slot is
            // changed, so a failure leaves this slot as it was. An RGB profile given for the CMYK
            // slot fails at the third.
            if (!GFileSystemBase::TryFileExists(path)) throw GDCException(kDCErrorFileMissing);
            profile = GCICCProfileCache::GetInstance().GetProfile(path);
            if (!profile->IsValid()) throw GDCException(kDCErrorNotAnICCProfile);
            if (profile->GetICCColorSpace() != colorType) throw GDCException(kDCErrorWrongICCColorSpace);
        }
        colour.SetLevelICCProfile(colorType, profile, source, category);
        colour.SetLevelICCProfileState(colorType, source, E::kStateOn, category);
    });
}

void ApplyColorManagement(GDCColorManagement* setting, int32_t category) {
    GCColorManipulation& colour = GCColorManipulation::GetInstance();
    // Only the switch is turned off; the intent, override states and profiles of the level are not
    // touched.
    if (!setting || !setting->IsEnabled()) {
        colour.SetLevelCMMEnabled(E::kStateOff, category);
        return;
    }
    colour.SetLevelCMMEnabled(E::kStateOn, category);
    colour.SetLevelRenderingIntent(setting->GetRenderingIntent(), category);
    colour.SetLevelOverrideSourceProfiles(setting->GetOverrideSourceState(), category);
    bool same = setting->IsTargetSameAsSource();
    colour.SetLevelOverrideTargetProfiles(same ? setting->GetOverrideSourceState() : setting->GetOverrideTargetState(),
                                          category);
    for (int32_t type : {E::kColorGray, E::kColorRGB, E::kColorCMYK, E::kColorLab}) {
        // Creates an empty source set if there is none, so HasSourceProfiles is true afterwards.
        // The target set is requested only when it differs from the source. A bad CMYK source
        // raises after the four gray and RGB slots are set.
        GPathName sourcePath = setting->GetSourceProfiles()->GetProfile(type);
        ApplyICCProfile(type, sourcePath, true, category);
        ApplyICCProfile(type, same ? sourcePath : setting->GetTargetProfiles()->GetProfile(type), false, category);
    }
}
