/*
 * Defines the three artificial style items, which differ only in the constants their constructors
 * pass down. The style code travels through GpetFontKindItem and comes back from GetKind when the
 * check is made; import and summary are inherited.
 */
#include "GpetFontStyle.h"

#include "GOVFontKindChecks.h"
#include "GpetFontItemSupport.h"
#include "GpetVisitorList.h"

// All three share section 1017 but have separate check keys, so importing one leaves the others'
// keys in place.
GpetFontStyleItem::GpetFontStyleItem(long typeId, long titleId, long descriptionId, long style, long summaryLine,
                                     long legacyCheck)
    : GpetFontKindItem(typeId, style, 1017, legacyCheck, summaryLine) {}

GpetFontStyleBold::GpetFontStyleBold()
    : GpetFontStyleItem(kTypeID, 204743, 203540, GOVCheckFontArtificial::kBold, 201110, 20000) {}
GpetFontsFontStyleItalic::GpetFontsFontStyleItalic()
    : GpetFontStyleItem(kTypeID, 204746, 203541, GOVCheckFontArtificial::kItalic, 201111, 20001) {}
GpetFontStyleOutline::GpetFontStyleOutline()
    : GpetFontStyleItem(kTypeID, 204742, 203542, GOVCheckFontArtificial::kOutline, 201112, 20002) {}

void GpetFontStyleItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendCheck(list, GpetWithItemSeverity(*this, new GOVCheckFontArtificial(GetKind())));
}
