/*
 * Supplies the visitors for two page items, one for media boxes away from the origin and one for
 * pages with a scaling factor. Both hand their visitors to shared helpers that take ownership
 * through unique_ptr. The scaling item also defines its parameters, legacy import and summary.
 */
#include "GpetPagePositionItems.h"

#include <memory>

#include "GOVPagePositionVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetPageItemSupport.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

// GpetPositionMediaBox ----------------------------------------------------------------------

void GpetPositionMediaBox::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckMediaBoxOrigin>());
}

// The fix flag is not read here; the class names its key in kRow.
void GpetPositionMediaBox::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeMoveBoxToOrigin>());
}

// GpetScaledPage ----------------------------------------------------------------------------

const GpetParameterTable& GpetScaledPage::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false), GpetLongRow(kFixMode, 0)});
    return table;
}

void GpetScaledPage::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckScalingFactor>());
}

void GpetScaledPage::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    // Only mode 0 passes true; 1 and other values pass false.
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVRemoveScalingFactor>(GetLongParameter(kFixMode) == 0));
}

long GpetScaledPage::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportLegacyValueWithFix(*this, profile, 1033, 34003, kFixMode, 34202, kFixOn, 34201);
}

void GpetScaledPage::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 204222);
    if (!GetBoolParameter(kFixOn)) return;
    const long mode = GetLongParameter(kFixMode);
    if (mode == 0) GpetPageLine(summary.fixLines, 204223);
    if (mode == 1) GpetPageLine(summary.fixLines, 204224);
    GpetPageLine(summary.fixLines, 204225);
}
