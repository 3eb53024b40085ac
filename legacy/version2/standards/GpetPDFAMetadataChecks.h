#pragma once
#include "GpetStandardSubBuilder.h"

// The metadata sub-builder of the PDF/A section of a version-2 profile
// (GpetPDFAStandardBuilder.h): presence, well-formedness, type and deprecated attributes of
// the XMP metadata, its consistency with the document information, the PDF/A schemas, font
// metadata, metadata filters (PDF/A-1 rules) or XMP prefixes (PDF/A-2 rules), the document
// ID and the PDF/A version key. With the fixes on the version key is set silently here
// (sharing the version-change log flag with the final version-key fix); with the fixes off
// it is checked here. Reads no key.
GpetStandardMetadataSubBuilder<GOPDFXSupport::PDFAVersion> BuildPDFAMetadataChecks;
