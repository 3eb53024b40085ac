#pragma once

class GmProfile;
class GpetVisitorList;

// Transparency of a version-2 profile (category 1014): transparent objects, transparency
// together with spot colours or overprint, and the blending colour space of pages.
void AddTransparencyFixes(GpetVisitorList& fixes, GmProfile* profile);
void AddTransparencyChecks(GpetVisitorList& checks, GmProfile* profile);
