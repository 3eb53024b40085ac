#pragma once
#include "GpetLegacyBuilderTypes.h"

// Rendering parameters of a version-2 profile (category 1013): transfer functions,
// halftones, under-colour removal, black generation, rendering intents and halftone phase.
// Each takes the check list, then the fix list.
GpetLegacyCheckFixBuilder<GmProfile*> AddTransferFunctionVisitors;
GpetLegacyCheckFixBuilder<GmProfile*> AddHalftoneVisitors;
GpetLegacyCheckFixBuilder<GmProfile*> AddUnderColorRemovalVisitors;
GpetLegacyCheckFixBuilder<GmProfile*> AddBlackGenerationVisitors;
GpetLegacyCheckFixBuilder<GmProfile*> AddRenderingIntentVisitors;
GpetLegacyCheckFixBuilder<GmProfile*> AddHalftonePhaseVisitors;
