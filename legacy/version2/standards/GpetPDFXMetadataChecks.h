#pragma once
#include "GpetStandardSubBuilder.h"

// The document-level metadata of the PDF/X section of a version-2 profile: the PDF version
// (PDF/X-1a:2001, key 37233), dates and title (key 37220 with the text of 37221) in the
// information dictionary or, for PDF/X-4, in the XMP packet with its structure checks and
// file identifiers (key 39202), the PDF/X version key and the document ID. Arguments as for
// every PDF/X section builder, and the version-change status that the silent version-key
// change among the fixes shares with the final one.
GpetStandardMetadataSubBuilder<GOPDFXSupport::PDFXVersion> BuildPDFXMetadataChecks;
