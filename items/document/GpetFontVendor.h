#pragma once
#include "GpetProfileItem.h"

// Reports text by the vendor of its font: the fonts of one vendor (mode 0), or every font
// not from that vendor (any other mode). No fix.
// Visitors: check GOVCheckFontVendor (mode, vendor).
// Compares: "not from vendor A" is stricter than "from vendor B" for B other than A; equal with the same mode
// and vendor.
class GpetFontFromVendor : public GpetItem<91, kGpetGroupTextBase> {
public:
    enum Key : long { kMode = 18002, kVendor = 18003 };
    ~GpetFontFromVendor() override = default;
    GPET_DECLARE_ITEM_SLOTS;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile& thisProfile,
                             const GmProfile& otherProfile) override;
};
