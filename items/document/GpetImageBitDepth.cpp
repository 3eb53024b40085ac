/*
 * Builds the checks for 16-bit and for flipped images; the flipped item defines only its visitor
 * here and takes its other behaviour from its base class and kRow.
 */
#include "GpetImageBitDepth.h"

#include <memory>

#include "GOVImageGeometry.h"
#include "GOVReportContext.h"
#include "GpetDocumentItemSupport.h"
#include "GpetImageItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

using namespace GpetImageItems;

// GpetImages16BitsPerChannel --------------------------------------------------------------------

void GpetImages16BitsPerChannel::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckBitsPerChannel>(16));
}

long GpetImages16BitsPerChannel::ImportFromLegacyProfile(GmProfile& profile) {
    // There is no setting to carry over, so no callback is passed, and 33000 serves both as the
    // check key and as the whole list of keys.
    return GpetImportDocumentLegacyCheck(*this, profile, 1022, 33000, {33000});
}

void GpetImages16BitsPerChannel::DescribeSettings(GpetItemSummary& summary) {
    AddLine(summary.checkLines, 202020);
}

// GpetImagesFlipped -----------------------------------------------------------------------------

void GpetImagesFlipped::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheckInContext(*this, list, std::make_unique<GOVCheckFlipped>(), kReportContext);
}
