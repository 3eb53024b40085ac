#pragma once
#include "GpetStandardSubBuilder.h"

// The rendering sub-builder of the PDF/A section of a version-2 profile
// (GpetPDFAStandardBuilder.h): transfer functions (key 40253 applies them, 40252 removes
// them), halftones and halftone phases (PDF/A-2 rules), rendering intents, blend modes
// (PDF/A-2 rules) or transparency (PDF/A-1 rules, removed on key 40254), and image
// interpolation. The keys are read only with the fixes on.
GpetPDFASubBuilder BuildPDFARenderingChecks;
