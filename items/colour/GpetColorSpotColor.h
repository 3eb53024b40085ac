#pragma once
#include "GpetProfileItem.h"

// The spot colour item (type 58, category 103): reports colour in a Separation space and, as
// its fix, remaps it to CMYK; both optionally only for objects in a page region. It brings
// its own selection in front of its check and its fix.
// Visitors: check GOVCheckColorType (Separation); fix GOVChangeColorRemap; both after the region selection.
// Compares: the whole page is stricter than a region; equal with the same region setting.
class GpetColorSpotColor : public GpetItem<58> {
public:
    enum Key : long { kStored11018 = 11018, kRegionOn = 11016, kRegionSetting = 11017, kFixOn = 11057 };
    static constexpr long kCategory = 103;

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;
};
