#pragma once
#include "GpetLegacyBuilderTypes.h"

// The colour set of a version-2 profile (category 1011): up to five colours, each four
// percentages and optionally a colorant name, checked and snapped to.
GpetLegacyFixBuilder<GmProfile*> AddColorSetFix;
GpetLegacyCheckBuilder<GmProfile*> AddColorSetCheck;
