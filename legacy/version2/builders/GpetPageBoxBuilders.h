#pragma once
#include "GpetLegacyBuilderTypes.h"

// Objects outside a page box (check, and the removal fix) and the safe type zone (check) of
// the page-content category (key 1005) of version-2 profiles.

// Check key 8009 with the page box of key 8010; fix key 8205 removes the objects.
GpetLegacyCheckFixBuilder<const GmProfile&> AddObjectsOutsideBoxVisitors;
// Check key 8011: the page box of key 8012, the margins of keys 8014 to 8017 (when key 8013
// is on) and the flags of keys 8018 and 8019.
GpetLegacyCheckBuilder<const GmProfile&> AddSafeTypeZoneCheck;
