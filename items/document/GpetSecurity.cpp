#include "GpetSecurity.h"

#include <memory>

#include "GOVDocumentProperties.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"

namespace {
const GpetSecurityTraits kHighResolutionPrinting{20, 204621, 203466, 3049, 1, 2, 5007, 5008, 200423};
const GpetSecurityTraits kCopyExtractContent{21, 204625, 203468, 3050, 0, 5, 5009, 5010, 200430};
const GpetSecurityTraits kContentAccessibility{22, 204624, 203471, 3051, 0, 8, 5011, 5012, 200445};
const GpetSecurityTraits kEditingAnnotations{24, 204629, 203469, 3053, 0, 6, 5015, 5016, 200435};
}  // namespace

GpetSecurityPermissionItem::GpetSecurityPermissionItem(const GpetSecurityTraits& traits)
    : GpetProfileItem(traits.typeId), fTraits(traits) {}

void GpetSecurityPermissionItem::SetDefaults() {
    SetParameter(fTraits.modeKey, GValue(fTraits.modeDefault));
}

void GpetSecurityPermissionItem::AppendCheck(GpetVisitorList& list) const {
    auto check = std::make_unique<GOVCheckDocPermissions>(fTraits.permission, GetMode() == 1);
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, std::move(check));
}

void GpetSecurityPermissionItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    AppendCheck(list);
}

bool GpetSecurityPermissionItem::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetMode() == other.GetLongParameter(fTraits.modeKey);
}

long GpetSecurityPermissionItem::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(
        *this, profile, 1002, fTraits.legacyCheckKey, {fTraits.legacyCheckKey, fTraits.legacyModeKey},
        [&] { SetParameter(fTraits.modeKey, GValue(GpetLegacyNumber(profile, fTraits.legacyModeKey))); });
}

void GpetSecurityPermissionItem::WriteParameters(GOPDFDict& dict) {
    GpetPutLongParameter(*this, dict, fTraits.modeKey);
}
void GpetSecurityPermissionItem::ReadParameters(const GOPDFDict& dict) {
    GpetGetLongParameter(*this, dict, fTraits.modeKey);
}

void GpetSecurityPermissionItem::DescribeSettings(GpetItemSummary& summary) {
    DescribePermissionItem(fTraits.summaryTitleId, GetMode(), summary);
}

GpetHighResolutionPrinting::GpetHighResolutionPrinting() : GpetSecurityPermissionItem(kHighResolutionPrinting) {}
GpetCopyExtractContent::GpetCopyExtractContent() : GpetSecurityPermissionItem(kCopyExtractContent) {}
GpetContentAccessibility::GpetContentAccessibility() : GpetSecurityPermissionItem(kContentAccessibility) {}
GpetEditingAnnotations::GpetEditingAnnotations() : GpetSecurityPermissionItem(kEditingAnnotations) {}

void GpetCopyExtractContent::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const long mode = GetMode();
    if (mode != 0 && mode != 1) return;
    // Built in a list of its own whose clones the item's list takes.
    GpetVisitorList own;
    AppendCheck(own);
    if (VisitorListGetCount(own) > 0) VisitorListAppendCheckClones(list, own);
    VisitorListDestroy(own);
}
