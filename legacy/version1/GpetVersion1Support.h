#pragma once

// Installs the version-1 builder, informs, conversion and comparison into the hooks of the
// legacy entry points (GpetLegacyProfiles.h).
void InstallVersion1ProfileSupport();
