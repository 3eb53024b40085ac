#pragma once
#include "GpetLegacyBuilderTypes.h"

// The image builders of version-2 profiles for resolution, alternate images and 16-bit
// images (category 1022) and for the placement of images (category 1021).

// Resolution checks and resampling fixes of the two image groups (1-bit images first, then
// colour and greyscale images), the alternate-image check (key 25008) and the 16-bit check
// (key 33000).
GpetLegacyCheckFixBuilder<const GmProfile&> AddImageResolutionVisitors;
// Removal of alternate images: check key 25008, fix key 25206, kept image by key 25207.
GpetLegacyFixBuilder<const GmProfile&> AddImageAlternateFixes;
// Rotated (key 24000), skewed (24003), flipped (24004) images and unequal scaling (24005).
GpetLegacyCheckBuilder<const GmProfile&> AddImageTransformChecks;
