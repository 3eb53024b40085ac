#pragma once
#include "GContainers.h"
#include "GOPDFXSupport.h"
#include "GrWarningLevel.h"

class GmProfile;
class GpetVisitorList;

// The document-wide checks of the PDF/X section of a version-2 profile. Every PDF/X section
// builder takes these arguments: the check and fix lists it appends to, the profile, whether
// the PDF/X fixes are on, whether fixes log, the warning level and sign-off of every PDF/X
// check, the PDF/X version (as the profile holds it) and the status flag the checks share.

// Separated pages, document flags, object streams and page scaling (keys 37231, 37232).
void BuildPDFXDocumentChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                             bool logging, GrWarningLevel::Type level, bool signOff, GOPDFXSupport::PDFXVersion version,
                             const GSmartPtr<bool>& checkStatus);
// Image alternates; the check follows the document checks in their selection.
void BuildPDFXImageAlternates(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                              bool logging, GrWarningLevel::Type level, bool signOff,
                              GOPDFXSupport::PDFXVersion version, const GSmartPtr<bool>& checkStatus);
// Name encodings (PDF/X-4), PostScript, unknown objects and garbage before the header.
void BuildPDFXFileStructureChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile,
                                  bool fixesOn, bool logging, GrWarningLevel::Type level, bool signOff,
                                  GOPDFXSupport::PDFXVersion version, const GSmartPtr<bool>& checkStatus);
