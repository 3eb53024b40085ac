#pragma once
#include "GpetLegacyBuilderTypes.h"

// The line-art checks and fixes of a version-2 profile (category 1020). Except for the
// path-length check, each check or fix opens with its own selection instead of a new
// selection of everything.

// Thin lines: a width limit for all paths (23000, width 23001, fix 23200) and one for paths
// painted on a number of plates (23002, width 23003, plates 23004, fix 23201). A check is
// built whether or not its fix is.
GpetLegacyCheckFixBuilder<GmProfile&> AddLineWidthVisitors;
// Paths with more points than 23006 (check 23005).
GpetLegacyCheckBuilder<GmProfile&> AddPathLengthChecks;
// Flatness above 23008 (check 23007, fix 23202) and below 23010 (check 23009, fix 23203).
GpetLegacyCheckFixBuilder<GmProfile&> AddFlatnessVisitors;
// Invisible paths (check 23011): the removal (fix 23204) behind a path selection, which goes
// to the fix list whenever the check is on.
GpetLegacyFixBuilder<GmProfile&> AddInvisibleLineArtFixes;
GpetLegacyCheckBuilder<GmProfile&> AddInvisibleLineArtChecks;
