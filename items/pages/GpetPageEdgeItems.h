#pragma once
#include "GpetProfileItem.h"

// Type 44: painted objects that lie wholly outside a page box (6043: kind 0..4, media box for
// other values; GOVCheckObjectOutsideBox). The fix (6056) removes them (GOVSelectInRegion in
// its box form, then GOVDefaultRemove). Equal when 6043 is; never stricter.
class GpetObjectsOutsidePageBox : public GpetItem<44, kGpetGroupAll> {
public:
    enum Key : long { kBoxKind = 6043, kFixOn = 6056 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
};

// Type 46: objects close to the edge of the trim box (6063 = 1: the art box) or with too
// little bleed beyond it (GOVCheckCloseToPageEdge, twelve settings: the near-zone lengths
// 6058..6061 with their all-sides flag 6062, the box, the bleed lengths 6064..6067 with 6068,
// and 6070). The fix (6069) extends them to the bleed (GOVChangeCloseToPageEdge). 6038 is
// stored only.
class GpetPageBleed : public GpetItem<46, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long {
        kNear1 = 6058,
        kNear2 = 6059,
        kNear3 = 6060,
        kNear4 = 6061,
        kNearFlag = 6062,
        kBleed1 = 6064,
        kBleed2 = 6065,
        kBleed3 = 6066,
        kBleed4 = 6067,
        kBleedFlag = 6068,
        kLastFlag = 6070,
        kStoredFlag = 6038,
        kBoxSelector = 6063,
        kFixOn = 6069
    };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;

    // The page box type of the visitors: 5 (art box) when 6063 is 1, else 4 (trim box).
    long GetPageBoxType() const;
};
