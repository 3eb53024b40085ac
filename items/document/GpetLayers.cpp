/*
 * Reports the use of layers through a single check carrying the item's severity; the legacy import
 * goes through the helper shared by the document items, and the summary is one fixed line.
 */
#include "GpetLayers.h"

#include <memory>

#include "GOVDocumentProperties.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"

void GpetLayers::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckOptionalContent>(false));
}

long GpetLayers::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1031, 33003, {33003});
}

void GpetLayers::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(204010));
}
