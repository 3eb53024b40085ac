#pragma once
#include "GpetLegacyBuilderTypes.h"

// ICC tagging of a version-2 profile (category 1010): tagging device colours of text and
// line art, and of images, with the profiles of the colour-management settings, removing
// ICC tags, resetting the default colour spaces, and the checks of ICC tags.
GpetLegacyFixBuilder<GmProfile*> AddICCTagFixes;
GpetLegacyCheckBuilder<GmProfile*> AddICCTagChecks;
