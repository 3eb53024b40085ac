#pragma once

class GmProfile;
class GpetVisitorList;

// The PDF/A section of a version-2 profile (category key 1035, check key 40200): the driver
// calls the builder when both keys are on, right after the PDF/X section, with its four
// lists.
//
// Keys of the section: 2000 fixes off; 40203 the PDF/A fixes (read only when fixes are not
// off); 2001 fixes log; 40201 the error key of 40200 (warning level of every PDF/A check);
// 38100 and 100155 the sign-off of 40200; 40202 the PDF/A version, passed on as read (the
// visitors judge a code outside the known versions; no report context is opened for it).
//
// The builder brackets the section in a report context in all four lists, calls its
// sub-builders in their fixed order (document, image alternates, colour, fonts, external
// content, compression, metadata, rendering, security, interactive content, file
// structure), and with the fixes on appends the final version-key fix and check. Every
// PDF/A check shares one status flag; the final version-key fix and the silent one among
// the metadata fixes share a second flag for their log.
void BuildPDFAVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GpetVisitorList& finalFixes,
                       GpetVisitorList& finalChecks, GmProfile& profile);
