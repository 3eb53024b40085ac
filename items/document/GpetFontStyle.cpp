#include "GpetFontStyle.h"

#include "GOVFontKindChecks.h"
#include "GpetFontItemSupport.h"
#include "GpetVisitorList.h"

GpetFontStyleItem::GpetFontStyleItem(long typeId, long titleId, long descriptionId, long style, long summaryLine,
                                     long legacyCheck)
    : GpetProfileItem(typeId), fStyle(style), fSummaryLine(summaryLine), fLegacyCheck(legacyCheck) {}

GpetFontStyleBold::GpetFontStyleBold()
    : GpetFontStyleItem(kTypeID, 204743, 203540, GOVCheckFontArtificial::kBold, 201110, 20000) {}
GpetFontsFontStyleItalic::GpetFontsFontStyleItalic()
    : GpetFontStyleItem(kTypeID, 204746, 203541, GOVCheckFontArtificial::kItalic, 201111, 20001) {}
GpetFontStyleOutline::GpetFontStyleOutline()
    : GpetFontStyleItem(kTypeID, 204742, 203542, GOVCheckFontArtificial::kOutline, 201112, 20002) {}

void GpetFontStyleItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendCheck(list, GpetWithItemSeverity(*this, new GOVCheckFontArtificial(fStyle)));
}

long GpetFontStyleItem::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportFontLegacyCheck(*this, profile, 1017, fLegacyCheck, {});
}

void GpetFontStyleItem::DescribeSettings(GpetItemSummary& summary) {
    GpetAddSummaryLine(summary.checkLines, fSummaryLine);
}
