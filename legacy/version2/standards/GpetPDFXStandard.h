#pragma once

class GmProfile;
class GpetVisitorList;

// The PDF/X section of a version-2 profile (category 1028 with check key 37000): the checks
// and, with key 2000 clear and key 37200 set, the fixes of the PDF/X version of key 39000,
// all in the version's report context. Every check reports with the level and sign-off of
// key 37000 and records a failure in one shared flag; with fixes on, the final lists get the
// change of the version key (which leaves the document unmarked when a check failed) and
// its check. The lists are the driver's: check, fix, final-fix and final-check.
void BuildPDFXVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GpetVisitorList& finalFixes,
                       GpetVisitorList& finalChecks, GmProfile& profile);
