#pragma once
#include "GContainers.h"
#include "GOPDFXSupport.h"
#include "GrWarningLevel.h"

class GmProfile;
class GpetVisitorList;

// Three sub-builders of the PDF/A section of a version-2 profile, each appending to the
// check and fix lists with the section's settings (GpetPDFAStandardBuilder.h).
//
// Separated pages, document flags, compressed object streams and page scaling (keys 40250:
// the page-scaling fix, 40251: its mode, 0 keeping the page size).
void BuildPDFADocumentChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                             bool logging, GrWarningLevel::Type level, bool signOff, GOPDFXSupport::PDFAVersion version,
                             const GSmartPtr<bool>& status);
// OPI, external streams, reference XObjects, file specifications and embedded files.
void BuildPDFAExternalContentChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile,
                                    bool fixesOn, bool logging, GrWarningLevel::Type level, bool signOff,
                                    GOPDFXSupport::PDFAVersion version, const GSmartPtr<bool>& status);
// The bytes of the header, PostScript, garbage before the header and after the end of the
// file, name encodings and the file structure.
void BuildPDFAFileStructureChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile,
                                  bool fixesOn, bool logging, GrWarningLevel::Type level, bool signOff,
                                  GOPDFXSupport::PDFAVersion version, const GSmartPtr<bool>& status);
