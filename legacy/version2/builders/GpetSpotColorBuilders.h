#pragma once
#include "GpetLegacyBuilderTypes.h"

// Spot colours of a version-2 profile: category 1009 (spot colours in general: count,
// names, suffixes, alternate spaces, ambiguity) and category 1012 (up to four named spot
// colours checked and remapped).
GpetLegacyFixBuilder<GmProfile*> AddSpotColorFixes;
GpetLegacyFixBuilder<GmProfile*> AddSpotRemapFixes;
GpetLegacyCheckBuilder<GmProfile*> AddSpotColorChecks;
GpetLegacyCheckBuilder<GmProfile*> AddSpotRemapChecks;
