#pragma once
#include "GpetLegacyBuilderTypes.h"

// The document checks and fixes of a version-2 profile (category 1000).

// The PDF version: one or two conditions (3003/3002, and 3006/3005 when 3004 is on) in the
// version family of 3001; the change to 1.(31209 + 2) selects the documents that fail them.
GpetLegacyCheckFixBuilder<GmProfile&> AddPDFVersionVisitors;
// Modern stream compression (3007, option 35000) and the recompression of streams (3200),
// which keeps the data format that the data-format fix asks for.
GpetLegacyCheckFixBuilder<GmProfile&> AddCompressionVisitors;
// The data format (3008: 3009 = 0 binary, 1 ASCII); with its fix (3201) the check is left out.
GpetLegacyCheckFixBuilder<GmProfile&> AddDataFormatVisitors;
GpetLegacyCheckBuilder<GmProfile&> AddFastWebViewCheck;
GpetLegacyCheckBuilder<GmProfile&> AddDamagedDocumentCheck;
// The binding (3012, 3013 = 1 right, else left); the fix (3202) sets the other binding.
GpetLegacyCheckFixBuilder<GmProfile&> AddBindingVisitors;
// The Trapped key (3014): the values 3015 (True), 3016 (Unknown), 3017 (False) that are
// reported, and the fix (3203) that writes the value of 3204 into those documents.
GpetLegacyCheckFixBuilder<GmProfile&> AddTrappedFlagVisitors;
GpetLegacyCheckBuilder<GmProfile&> AddPostScript3Check;
