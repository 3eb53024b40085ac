#pragma once

class GmProfile;
class GpetVisitorList;

// The image builders of version-2 profiles for resolution, alternate images and 16-bit
// images (category 1022) and for the placement of images (category 1021).

// Resolution checks and resampling fixes of the two image groups (1-bit images first, then
// colour and greyscale images), the alternate-image check (key 25008) and the 16-bit check
// (key 33000).
void AddImageResolutionVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile);
// Removal of alternate images: check key 25008, fix key 25206, kept image by key 25207.
void AddImageAlternateFixes(GpetVisitorList& fixes, const GmProfile& profile);
// Rotated (key 24000), skewed (24003), flipped (24004) images and unequal scaling (24005).
void AddImageTransformChecks(GpetVisitorList& checks, const GmProfile& profile);
