#pragma once
#include "GrWarningLevel.h"

class GmProfile;
class GpetPDFACompliancy;
class GpetVisitorList;

// What the check and fix groups of the PDF/A item are built from: the item (its fix items
// and its two shared flags), the profile, the version and its parent rules, and the logging
// and severity of the pass.
struct GpetPDFAPass {
    GpetPDFACompliancy& item;
    GmProfile* profile;
    long version;  // the PDF/A version code (0 to 4, other codes passed on unchanged)
    long parent;   // GOPDFXSupport::GetPDFAParentVersion of the version
    // The check pass: the item's warning level and sign-off, and whether the fix pass will
    // handle OPI and the version key (the item's fix on and fixing enabled for the profile).
    GrWarningLevel::Type level = GrWarningLevel::eError;
    bool signOff = false;
    bool fixRuns = false;
    // The fix pass: whether the changes log.
    bool logging = false;
};

// The ten check groups in their order (structure, colour, fonts, external content,
// compression, metadata, rendering, security, interactive content, file structure).
void GpetAppendPDFACheckGroups(const GpetPDFAPass& pass, GpetVisitorList& list);
// The ten fix groups in their order (structure, alternate images, colour, fonts, external
// content, compression, metadata, rendering, actions, PostScript), with the held fix items
// at their places.
void GpetAppendPDFAFixGroups(const GpetPDFAPass& pass, GpetVisitorList& list);
// The final version-key change (logging as the pass says, with both shared flags) and the
// final version-key check (no shared flag), each after a selection of everything.
void GpetAppendPDFAFinalFix(const GpetPDFAPass& pass, GpetVisitorList& list);
void GpetAppendPDFAFinalCheck(const GpetPDFAPass& pass, GpetVisitorList& list);
