#pragma once
#include "GContainers.h"
#include "GOPDFXSupport.h"
#include "GrWarningLevel.h"

class GmProfile;
class GpetVisitorList;

// Print production settings of the PDF/X section of a version-2 profile. Arguments as for
// every PDF/X section builder.

// The Trapped flag (set as a fix by keys 37218 and 37219; an invalid value marks the profile
// invalid and leaves the fix out). The check follows the metadata checks' selection.
void BuildPDFXTrappingChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                             bool logging, GrWarningLevel::Type level, bool signOff, GOPDFXSupport::PDFXVersion version,
                             const GSmartPtr<bool>& checkStatus);
// The page-box layout of the version (the fix from keys 37241 to 37245).
void BuildPDFXPageBoxChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                            bool logging, GrWarningLevel::Type level, bool signOff, GOPDFXSupport::PDFXVersion version,
                            const GSmartPtr<bool>& checkStatus);
// Transfer functions (keys 37239, 37240), halftones, rendering intents and blend modes
// (PDF/X-4) and transparency (the others; removed by key 37246).
void BuildPDFXRenderingChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                              bool logging, GrWarningLevel::Type level, bool signOff,
                              GOPDFXSupport::PDFXVersion version, const GSmartPtr<bool>& checkStatus);
