#pragma once
#include "GpetLegacyBuilderTypes.h"

// The page-geometry builders of version-2 profiles (key 1004): page orientation (check key
// 7002, fix key 7306), fit to columns (7006, 7311), fit to rows (7009, 7312), pages of the
// same size (7001, 7300) and page size (7003, 7309). Each fix needs its check key as well;
// each check is built whether or not its fix is.
GpetLegacyFixBuilder<const GmProfile&> AddPageOrientationFix;
GpetLegacyFixBuilder<const GmProfile&> AddFitToColumnsFix;
GpetLegacyFixBuilder<const GmProfile&> AddFitToRowsFix;
GpetLegacyFixBuilder<const GmProfile&> AddSamePageSizeFix;
GpetLegacyFixBuilder<const GmProfile&> AddPageSizeFix;
GpetLegacyCheckBuilder<const GmProfile&> AddPageOrientationCheck;
GpetLegacyCheckBuilder<const GmProfile&> AddFitToColumnsCheck;
GpetLegacyCheckBuilder<const GmProfile&> AddFitToRowsCheck;
GpetLegacyCheckBuilder<const GmProfile&> AddSamePageSizeCheck;
GpetLegacyCheckBuilder<const GmProfile&> AddPageSizeCheck;
