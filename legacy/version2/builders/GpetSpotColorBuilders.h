#pragma once

class GmProfile;
class GpetVisitorList;

// Spot colours of a version-2 profile: category 1009 (spot colours in general: count,
// names, suffixes, alternate spaces, ambiguity) and category 1012 (up to four named spot
// colours checked and remapped).
void AddSpotColorFixes(GpetVisitorList& fixes, GmProfile* profile);
void AddSpotRemapFixes(GpetVisitorList& fixes, GmProfile* profile);
void AddSpotColorChecks(GpetVisitorList& checks, GmProfile* profile);
void AddSpotRemapChecks(GpetVisitorList& checks, GmProfile* profile);
