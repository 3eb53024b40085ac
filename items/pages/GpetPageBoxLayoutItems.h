#pragma once
#include "GpetProfileItem.h"

// Type 34: the layout of the page boxes for a purpose, with two lengths and a crop box rule;
// the fix rearranges the boxes following an order of five page box kinds.
// Visitors: check GOVCheckPageBoxLayout; fix GOVChangePageBoxLayout with the box order.
// Compares: against another mode, or against the nested layout, it counts as at least as strict; with the
// bleed layout on both, with the same crop rule and lengths at least as long.
class GpetPageBoxLayout : public GpetItem<34, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long {
        kMode = 6000,
        kFirstLength = 6001,
        kSecondLength = 6002,
        kCropRule = 6003,
        kFixOn = 6004,
        kOrder1 = 6005,
        kOrder2 = 6006,
        kOrder3 = 6007,
        kOrder4 = 6008,
        kOrder5 = 6009,
        kStoredFlag = 6010
    };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;

private:
    // The visitors' purpose, lengths (second before first) and crop box action.
    struct Layout {
        long purpose;
        double first, second;
        long cropAction;
    };
    Layout GetLayout() const;
};
