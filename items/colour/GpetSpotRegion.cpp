/*
 * Translates a page-region setting into a region code and appends the object selection based on
 * it.
 */
#include "GpetSpotRegion.h"

#include "GOVSelectInRegion.h"
#include "GOVSelectOperators.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"

namespace GpetSpotRegion {
long RegionCode(long setting) {
    // Stays in force when the conversion doesn't know the setting, so such a setting means inside.
    long code = GOVSelectInRegion::kInside;
    ConvertRegionRelation(setting, code);
    return code;
}

void AppendSelection(GpetVisitorList& list, bool restricted, long setting) {
    if (restricted)
        VisitorListAppendSelect(list, new GOVSelectInRegion(RegionCode(setting), true, true, false, false));
    else
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
}
}  // namespace GpetSpotRegion
