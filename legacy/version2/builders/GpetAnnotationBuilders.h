#pragma once
#include "GpetLegacyBuilderTypes.h"

// The annotation (category 1025) and interactive-content (category 1026) builders of
// version-2 profiles.

// Removal of annotations by type (keys 28000 and 28007 with their type keys), in or out of a
// page box (28004 to 28006), by print flag (28013, 28014) and external links (28015); or
// objects moved in or out of the box (28201). Nothing while fixes are off.
GpetLegacyFixBuilder<const GmProfile&> AddAnnotationFixes;
// The matching checks, whatever key 2000 holds.
GpetLegacyCheckBuilder<const GmProfile&> AddAnnotationChecks;
// Form fields, thumbnails, article threads, bookmarks, unused destinations, marked content,
// JavaScript and actions: fixes and checks. Both read the category key 1026 themselves.
GpetLegacyFixBuilder<const GmProfile&> AddActionFixes;
GpetLegacyCheckBuilder<const GmProfile&> AddActionChecks;
