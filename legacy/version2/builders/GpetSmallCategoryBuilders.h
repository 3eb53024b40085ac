#pragma once
#include "GpetLegacyBuilderTypes.h"

// Small categories of a version-2 profile: compressed object streams (1030), layers (1031),
// N-channel colour (1032), page scaling and objects close to the page edge (1033), and the
// default-colour-space check that serves two checks of other categories.

// Compressed object streams: the check 33002, with the removal 33103 in front of it.
GpetLegacyCheckFixBuilder<GmProfile&> AddObjectStreamVisitors;
// Optional content in the document (33003).
GpetLegacyCheckBuilder<GmProfile&> AddOptionalContentCheck;
// N-channel colour (34002) and its removal (34200, needs the check on as well).
GpetLegacyCheckBuilder<GmProfile&> AddNChannelCheck;
GpetLegacyFixBuilder<GmProfile&> AddNChannelRemovalFix;
// Page scaling (34003, removal 34201 keeping the size when 34202 is 0) and objects close to
// the page edge (38020, change 38033) with the twelve page-edge settings 38021 to 38031, 38034.
GpetLegacyCheckBuilder<GmProfile&> AddPageEdgeChecks;
GpetLegacyFixBuilder<GmProfile&> AddPageEdgeFixes;
// One check of default colour spaces for the device-colour check of colour conversion (11003
// in category 1008) and the ICC-tag check (35001 in category 1010): the stricter level of the
// active ones; sign-off only when every active one allows it and 11003 is among them.
GpetLegacyCheckBuilder<GmProfile&> AddDefaultColorSpaceCheck;
