#pragma once
#include "GpetStandardSubBuilder.h"

// Print production settings of the PDF/X section of a version-2 profile. Arguments as for
// every PDF/X section builder.

// The Trapped flag (set as a fix by keys 37218 and 37219; an invalid value marks the profile
// invalid and leaves the fix out). The check follows the metadata checks' selection.
GpetPDFXSubBuilder BuildPDFXTrappingChecks;
// The page-box layout of the version (the fix from keys 37241 to 37245).
GpetPDFXSubBuilder BuildPDFXPageBoxChecks;
// Transfer functions (keys 37239, 37240), halftones, rendering intents and blend modes
// (PDF/X-4) and transparency (the others; removed by key 37246).
GpetPDFXSubBuilder BuildPDFXRenderingChecks;
