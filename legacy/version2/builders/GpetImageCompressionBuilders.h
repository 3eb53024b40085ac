#pragma once
#include "GpetLegacyBuilderTypes.h"

// The image compression (category 1023) and OPI (category 1024) builders of version-2
// profiles.

// Recompression of colour and greyscale images (gate 26000, fix key 26200) and of 1-bit
// images (gate 26006, fix key 26203), chosen by the filters they use now.
GpetLegacyFixBuilder<const GmProfile&> AddImageCompressionFixes;
GpetLegacyFixBuilder<const GmProfile&> AddMonochromeImageCompressionFixes;
// The filter checks of the two groups and the JPEG compression check (key 26013).
GpetLegacyCheckBuilder<const GmProfile&> AddImageFilterChecks;
GpetLegacyCheckBuilder<const GmProfile&> AddMonochromeImageFilterChecks;
GpetLegacyCheckBuilder<const GmProfile&> AddImageCompressionCheck;
// OPI: the removal (keys 27000 and 27200) or the checks of keys 27000, 27001 and 27003.
GpetLegacyCheckFixBuilder<const GmProfile&> AddOPIVisitors;
