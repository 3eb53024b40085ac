#pragma once
#include "GpetFontItemSupport.h"
#include "GpetProfileItem.h"

// The artificial font style items: text whose bold, italic or outline style is made by the
// way it is painted rather than by its font. No settings besides the severity, no fix;
// they share the compiler's pre-selection of text objects.
// Visitors: check GOVCheckFontArtificial of the item's style.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetFontStyleItem : public GpetFontKindItem {
public:
    long GetCheckSelectionGroup() const override { return kGpetGroupText; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;

protected:
    GpetFontStyleItem(long typeId, long titleId, long descriptionId, long style, long summaryLine, long legacyCheck);
};

GPET_DECLARE_FAMILY_ITEM(GpetFontStyleBold, GpetFontStyleItem, 132);

GPET_DECLARE_FAMILY_ITEM(GpetFontsFontStyleItalic, GpetFontStyleItem, 133);

GPET_DECLARE_FAMILY_ITEM(GpetFontStyleOutline, GpetFontStyleItem, 134);
