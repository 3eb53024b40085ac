#pragma once
#include "GpetLegacyBuilderTypes.h"

// The individual PDF/X checks of a version-2 profile, built when the full PDF/X standard
// check is not selected: category 1028 (PostScript, trap networks, the version key,
// separated pages, unrecognised objects, annotations in the printing area) and category 1029
// (output intent, default colour spaces).
GpetLegacyCheckFixBuilder<GmProfile&> AddPDFXBasicsVisitors;
GpetLegacyCheckFixBuilder<GmProfile&> AddOutputIntentVisitors;

// The removal, or the move into the printing area (31212), of annotations outside the
// printing area (31018 with its fix 31211); built with category 1028 also next to the full
// PDF/X standard check.
GpetLegacyFixBuilder<GmProfile&> AddAnnotationsOutsidePrintingAreaFix;
