#pragma once
#include "GContainers.h"
#include "GOPDFXSupport.h"
#include "GrWarningLevel.h"

class GmProfile;
class GpetVisitorList;

// The document-level metadata of the PDF/X section of a version-2 profile: the PDF version
// (PDF/X-1a:2001, key 37233), dates and title (key 37220 with the text of 37221) in the
// information dictionary or, for PDF/X-4, in the XMP packet with its structure checks and
// file identifiers (key 39202), the PDF/X version key and the document ID. Arguments as for
// every PDF/X section builder, and the version-change status that the silent version-key
// change among the fixes shares with the final one.
void BuildPDFXMetadataChecks(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile, bool fixesOn,
                             bool logging, GrWarningLevel::Type level, bool signOff, GOPDFXSupport::PDFXVersion version,
                             const GSmartPtr<bool>& checkStatus, const GSmartPtr<bool>& versionChangeStatus);
