#pragma once
#include "GpetStandardSubBuilder.h"

// The encryption check of the PDF/X and PDF/A sections of a version-2 profile and, for the
// versions 4, 5 (PDF/X-4) and 7 (the parent of PDF/A-2), the access-control check. Reads no
// key and builds no fix: the fix list, the profile, fixesOn and logging are taken only to
// share the signature of the other section builders. The version is a PDF/X version; the
// PDF/A section passes its version's parent.
GpetPDFXSubBuilder BuildStandardSecurityChecks;
