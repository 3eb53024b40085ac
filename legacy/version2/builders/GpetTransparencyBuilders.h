#pragma once
#include "GpetLegacyBuilderTypes.h"

// Transparency of a version-2 profile (category 1014): transparent objects, transparency
// together with spot colours or overprint, and the blending colour space of pages.
GpetLegacyFixBuilder<GmProfile*> AddTransparencyFixes;
GpetLegacyCheckBuilder<GmProfile*> AddTransparencyChecks;
