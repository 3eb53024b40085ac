#pragma once

class GmProfile;
class GpetVisitorList;

// The text checks and fixes of a version-2 profile (category 1019).

// Text smaller than 22001 points (check 22000).
void AddSmallTextChecks(GpetVisitorList& checks, GmProfile& profile);
// Text on at least 22004 plates smaller than 22003 points (check 22002).
void AddSmallMultiPlateTextChecks(GpetVisitorList& checks, GmProfile& profile);
// Black text that does not overprint (check 22005, optionally only text up to 22007 points
// when 22006 is on): with its fix (22200) fill and stroke are set to overprint instead of
// reporting.
void AddBlackTextOverprintVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile);
// White text that overprints (check 22008): with its fix (22201) overprint is turned off
// instead of reporting.
void AddWhiteTextOverprintVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile);
// Invisible text (check 22009): the removal (22202) behind a text selection, and the check,
// which is built whether or not the removal is.
void AddInvisibleTextFixes(GpetVisitorList& fixes, GmProfile& profile);
void AddInvisibleTextChecks(GpetVisitorList& checks, GmProfile& profile);
