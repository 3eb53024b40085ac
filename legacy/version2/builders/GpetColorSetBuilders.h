#pragma once

class GmProfile;
class GpetVisitorList;

// The colour set of a version-2 profile (category 1011): up to five colours, each four
// percentages and optionally a colorant name, checked and snapped to.
void AddColorSetFix(GpetVisitorList& fixes, GmProfile* profile);
void AddColorSetCheck(GpetVisitorList& checks, GmProfile* profile);
