#pragma once
#include "GContainers.h"
#include "GOPDFXSupport.h"
#include "GrWarningLevel.h"

class GmProfile;
class GpetVisitorList;

// The font sub-builder of the PDF/A section of a version-2 profile
// (GpetPDFAStandardBuilder.h): OpenType fonts (PDF/A-1 rules) or invalid characters
// (PDF/A-2 rules), glyph widths, embedding, missing characters, encodings, CMaps,
// CIDToGIDMaps, glyph sets and ToUnicode maps. Reads no key.
void BuildPDFAFontChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                         bool logging, GrWarningLevel::Type level, bool signOff, GOPDFXSupport::PDFAVersion version,
                         const GSmartPtr<bool>& status);
