#pragma once
#include "GpetStandardSubBuilder.h"

// Two sub-builders of the PDF/A section of a version-2 profile (GpetPDFAStandardBuilder.h).
//
// Alternate images: removed with the fixes on, checked always.
GpetPDFASubBuilder BuildPDFAImageAlternates;
// Recompression of 1-bit images (keys 40216, 40217: 0 Flate, 1 CCITT) and of the other
// images (40213, 40214: 0 JPEG, 1 Flate; 40215 the JPEG quality level 0 to 4), stream
// compression, and the stream-filter and image-filter checks. The keys are read only with
// the fixes on; a value outside its choices marks the profile invalid and the build goes
// on with the stated substitute.
GpetPDFASubBuilder BuildPDFACompressionChecks;
