/*
 * Implements items that report one document flag each. The two classes differ in the constant row
 * they pass to the base class, which takes the flag, the older check key and the summary line from
 * it.
 */
#include "GpetDocumentFlags.h"

#include <memory>

#include "GOVDocumentProperties.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"

namespace {
// The items keep references to these rows, so they need static storage.
const GpetDocumentFlagTraits kDamaged{13, 204606, 203415, 1, 3011, 200251};
const GpetDocumentFlagTraits kFastWebView{16, 204607, 203414, 2, 3010, 200250};
}  // namespace

GpetDocumentFlagItem::GpetDocumentFlagItem(const GpetDocumentFlagTraits& traits)
    : GpetProfileItem(traits.typeId), fTraits(traits) {}

void GpetDocumentFlagItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckDocumentFlags>(fTraits.flag, true));
}

long GpetDocumentFlagItem::ImportFromLegacyProfile(GmProfile& profile) {
    // The check key is both the switch that is tested and the one key listed for removal.
    return GpetImportDocumentLegacyCheck(*this, profile, 1000, fTraits.legacyCheckKey, {fTraits.legacyCheckKey});
}

void GpetDocumentFlagItem::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(int32_t(fTraits.summaryLineId)));
}

GpetDamaged::GpetDamaged() : GpetDocumentFlagItem(kDamaged) {}
GpetFastWebView::GpetFastWebView() : GpetDocumentFlagItem(kFastWebView) {}
