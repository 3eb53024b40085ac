/*
 * Connects the version-1 code to the legacy entry points through function pointers. The adapters
 * take the profile by reference, so the builder and the informs, which expect a pointer, get a
 * non-null one from here.
 */
#include "GpetVersion1Support.h"

#include "GmProfile.h"
#include "GpetLegacyProfiles.h"
#include "GpetVersion1Builder.h"
#include "GpetVersion1Comparison.h"
#include "GpetVersion1Conversion.h"
#include "GpetVersion1Informs.h"

namespace GpetVersion1Hooks {
void Build(GOVTable& table, GmProfile& profile) {
    BuildVersion1Visitors(table, &profile);
}
void Informs(GOVTable& table, GmProfile& profile) {
    // The result can be dropped, since it is true in every case.
    AddVersion1InformVisitors(table, &profile);
}
bool Equal(GmProfile& first, GmProfile& second) {
    return AreVersion1ProfilesEqual(first, second);
}
}  // namespace GpetVersion1Hooks

void InstallVersion1ProfileSupport() {
    GpetVersion1Builders builders;
    builders.buildVisitors = &GpetVersion1Hooks::Build;
    builders.addInformVisitors = &GpetVersion1Hooks::Informs;
    builders.areProfilesEqual = &GpetVersion1Hooks::Equal;
    SetVersion1Builders(builders);
    SetVersion1ProfileConverter(&ConvertVersion1Profile);
}
