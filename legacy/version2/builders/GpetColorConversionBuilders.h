#pragma once

class GmProfile;
class GpetVisitorList;

// Colour conversion (category 1008) and colour-space (category 1007) settings of a
// version-2 profile: colour-type and ink-coverage checks, colour-remap and conversion fixes.
void AddColorConversionFixes(GpetVisitorList& fixes, GmProfile* profile);
void AddColorSpaceRemapFixes(GpetVisitorList& fixes, GmProfile* profile);
void AddColorConversionChecks(GpetVisitorList& checks, GmProfile* profile);
void AddColorSpaceChecks(GpetVisitorList& checks, GmProfile* profile);
