#pragma once
#include "GpetProfileItem.h"

// The RGB item (type 50, category 103): reports RGB colour and, as its fix, remaps it to
// CMYK. Its ICC option widens it to ICC-based RGB: the checks count ICC-based colour of
// three components, the item brings its own selection of everything, and the fix also
// converts objects tagged with an RGB profile (text and line art, then images) to CMYK.
// Visitors: check GOVCheckColorType (RGB) over content and annotations; fix: GOVSelectByICCTagSubType
// (with the ICC option) and GOVChangeConvertColor, or the colour remap.
// Compares: the ICC option on is stricter than off; equal with the same option.
class GpetColorRGB : public GpetItem<50> {
public:
    enum Key : long { kStored11011 = 11011, kICCOption = 11015, kFixOn = 11003 };
    static constexpr long kCategory = 103;

    long GetCheckSelectionGroup() const override;
    long GetFixSelectionGroup() const override;
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;
};
