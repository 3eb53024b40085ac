#pragma once
#include "GpetStandardSubBuilder.h"

// What the streams of a PDF/X file may carry and what it may refer to outside itself, for
// the PDF/X section of a version-2 profile. Arguments as for every PDF/X section builder.

// OPI information and external streams (removed as fixes), reference XObjects and file
// specifications.
GpetPDFXSubBuilder BuildPDFXExternalContentChecks;
// Recompression of 1-bit images (keys 37216, 37217) and other images (keys 37213 to
// 37215), stream compression, and the checks of stream and image filters and JPEG 2000
// images. An invalid filter or quality marks the profile invalid; the fix is still built.
GpetPDFXSubBuilder BuildPDFXCompressionChecks;
