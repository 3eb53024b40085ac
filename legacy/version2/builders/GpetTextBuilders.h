#pragma once
#include "GpetLegacyBuilderTypes.h"

// The text checks and fixes of a version-2 profile (category 1019).

// Text smaller than 22001 points (check 22000).
GpetLegacyCheckBuilder<GmProfile&> AddSmallTextChecks;
// Text on at least 22004 plates smaller than 22003 points (check 22002).
GpetLegacyCheckBuilder<GmProfile&> AddSmallMultiPlateTextChecks;
// Black text that does not overprint (check 22005, optionally only text up to 22007 points
// when 22006 is on): with its fix (22200) fill and stroke are set to overprint instead of
// reporting.
GpetLegacyCheckFixBuilder<GmProfile&> AddBlackTextOverprintVisitors;
// White text that overprints (check 22008): with its fix (22201) overprint is turned off
// instead of reporting.
GpetLegacyCheckFixBuilder<GmProfile&> AddWhiteTextOverprintVisitors;
// Invisible text (check 22009): the removal (22202) behind a text selection, and the check,
// which is built whether or not the removal is.
GpetLegacyFixBuilder<GmProfile&> AddInvisibleTextFixes;
GpetLegacyCheckBuilder<GmProfile&> AddInvisibleTextChecks;
