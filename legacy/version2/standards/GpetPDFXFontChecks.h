#pragma once
#include "GpetStandardSubBuilder.h"

// The fonts of the PDF/X section of a version-2 profile: invalid characters, glyph widths
// and TrueType fonts for PDF/X-4, OpenType fonts for the other versions, embedding and
// missing characters for all. Reads no key; every fix follows fixesOn alone. Arguments as for
// every PDF/X section builder.
GpetPDFXSubBuilder BuildPDFXFontChecks;
