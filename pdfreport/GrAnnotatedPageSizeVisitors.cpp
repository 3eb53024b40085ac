/*
 * Builds the steps that fit pages to a maximum size by appending visitors to the caller's table;
 * no page is touched here. The steps are in postfix order: two selections come first, then the
 * operator that joins them, and a scaling visitor follows the selection meant for it. The order of
 * the Append calls is therefore the logic, and moving one changes what an operator joins.
 */
#include "GrAnnotatedPageSizeVisitors.h"

#include <algorithm>

#include "GOVPageOrientationVisitors.h"
#include "GOVPageSizeVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"

namespace GrAnnotatedReportSupport {
namespace {
// Shared by all the box selections, so that they judge a page by the same margin.
constexpr double kSizeTolerance = 5.0;
}

void AppendOversizeSelection(GOVTable& table, long boxType, const GSize& size) {
    // Pages whose height, or whose width, is larger than the size: four selections joined.
    table.Append(new GOVSelectByPageBox(GOVSelectByPageBox::kAny, GOVSelectByPageBox::kLarger, boxType, size,
                                        kSizeTolerance, false));
    table.Append(new GOVSelectByPageBox(GOVSelectByPageBox::kAny, GOVSelectByPageBox::kSmaller, boxType, size,
                                        kSizeTolerance, false));
    table.Append(new GOVSelectOperator(GOVSelectOperator::kUnion));
    table.Append(new GOVSelectByPageBox(GOVSelectByPageBox::kLarger, GOVSelectByPageBox::kAny, boxType, size,
                                        kSizeTolerance, false));
    table.Append(new GOVSelectByPageBox(GOVSelectByPageBox::kSmaller, GOVSelectByPageBox::kAny, boxType, size,
                                        kSizeTolerance, false));
    table.Append(new GOVSelectOperator(GOVSelectOperator::kUnion));
    // Joins the results of the two unions above, leaving one selection for the caller to combine.
    table.Append(new GOVSelectOperator(GOVSelectOperator::kUnion));
}

void AppendOrientationSelection(GOVTable& table, long boxType, long selectAction) {
    table.Append(new GOVSelectByPageOrientation(selectAction, boxType));
}

// Appends a complete group: orientation, size, their intersection, then the scaling to that size.
void AppendScaleForOrientation(GOVTable& table, long boxType, const GSize& size, long selectAction) {
    AppendOrientationSelection(table, boxType, selectAction);
    AppendOversizeSelection(table, boxType, size);
    table.Append(new GOVSelectOperator(GOVSelectOperator::kIntersection));
    table.Append(new GOVChangeScaleEntirePage(boxType, size.width, size.height, 0, true, 0));
}

void AppendPageSizeVisitors(GOVTable& table, long boxType, const GSize& maximumSize) {
    // The order of the given sides does not matter here: 595 by 842 and 842 by 595 both give
    // landscape 842 by 595 and portrait 595 by 842.
    const double large = std::max(maximumSize.width, maximumSize.height);
    const double small = std::min(maximumSize.width, maximumSize.height);
    const GSize landscape(large, small), portrait(small, large);
    AppendScaleForOrientation(table, boxType, landscape, GOVSelectByPageOrientation::kSelectLandscape);
    AppendScaleForOrientation(table, boxType, portrait, GOVSelectByPageOrientation::kSelectPortrait);
    // The last group takes pages selected against both orientations and scales to the maximum size
    // as given, without swapping its sides.
    AppendOversizeSelection(table, boxType, landscape);
    AppendOversizeSelection(table, boxType, portrait);
    table.Append(new GOVSelectOperator(GOVSelectOperator::kIntersection));
    table.Append(new GOVChangeScaleEntirePage(boxType, maximumSize.width, maximumSize.height, 0, true, 0));
}
}  // namespace GrAnnotatedReportSupport
