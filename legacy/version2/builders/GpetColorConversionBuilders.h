#pragma once
#include "GpetLegacyBuilderTypes.h"

// Colour conversion (category 1008) and colour-space (category 1007) settings of a
// version-2 profile: colour-type and ink-coverage checks, colour-remap and conversion fixes.
GpetLegacyFixBuilder<GmProfile*> AddColorConversionFixes;
GpetLegacyFixBuilder<GmProfile*> AddColorSpaceRemapFixes;
GpetLegacyCheckBuilder<GmProfile*> AddColorConversionChecks;
GpetLegacyCheckBuilder<GmProfile*> AddColorSpaceChecks;
