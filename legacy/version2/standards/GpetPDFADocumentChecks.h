#pragma once
#include "GpetStandardSubBuilder.h"

// Three sub-builders of the PDF/A section of a version-2 profile, each appending to the
// check and fix lists with the section's settings (GpetPDFAStandardBuilder.h).
//
// Separated pages, document flags, compressed object streams and page scaling (keys 40250:
// the page-scaling fix, 40251: its mode, 0 keeping the page size).
GpetPDFASubBuilder BuildPDFADocumentChecks;
// OPI, external streams, reference XObjects, file specifications and embedded files.
GpetPDFASubBuilder BuildPDFAExternalContentChecks;
// The bytes of the header, PostScript, garbage before the header and after the end of the
// file, name encodings and the file structure.
GpetPDFASubBuilder BuildPDFAFileStructureChecks;
