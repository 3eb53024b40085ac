#pragma once
#include "GpetStandardSubBuilder.h"

// The document-wide checks of the PDF/X section of a version-2 profile. Every PDF/X section
// builder takes the arguments of GpetStandardSubBuilder.h.

// Separated pages, document flags, object streams and page scaling (keys 37231, 37232).
GpetPDFXSubBuilder BuildPDFXDocumentChecks;
// Image alternates; the check follows the document checks in their selection.
GpetPDFXSubBuilder BuildPDFXImageAlternates;
// Name encodings (PDF/X-4), PostScript, unknown objects and garbage before the header.
GpetPDFXSubBuilder BuildPDFXFileStructureChecks;
