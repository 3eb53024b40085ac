#pragma once
#include "GpetStandardSubBuilder.h"

// The font sub-builder of the PDF/A section of a version-2 profile
// (GpetPDFAStandardBuilder.h): OpenType fonts (PDF/A-1 rules) or invalid characters
// (PDF/A-2 rules), glyph widths, embedding, missing characters, encodings, CMaps,
// CIDToGIDMaps, glyph sets and ToUnicode maps. Reads no key.
GpetPDFASubBuilder BuildPDFAFontChecks;
