#pragma once
#include "GpetLegacyBuilderTypes.h"

// The font builders of version-2 profiles.

// Font types (category 1015): checks of keys 18000 to 18005 and 18008.
GpetLegacyCheckBuilder<const GmProfile&> AddFontTypeChecks;
// Font names and their substitution (category 1016): eight slots of check key 19000 + 2k with
// the name in key 19001 + 2k, fix key 19200 + 2k with the substitute in key 19201 + 2k.
GpetLegacyCheckFixBuilder<const GmProfile&> AddFontNameVisitors;
// Embedding and subsetting (category 1018): keys 34009, 21000, 21001, 21006 and 32000 with
// their fixes 34203, 21200, 21201 and 21203.
GpetLegacyCheckFixBuilder<const GmProfile&> AddFontEmbeddingVisitors;
// Artificial font styles (category 1017): keys 20000, 20001 and 20002.
GpetLegacyCheckBuilder<const GmProfile&> AddArtificialFontStyleChecks;
