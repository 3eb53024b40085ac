#pragma once
#include "GpetProfileItem.h"

// Type 45: objects reaching outside a safe zone inside a page box. No fix.
// Visitors: check GOVCheckSafeTypeZone.
// Compares: only with the same page box; stricter with lengths at least as long (and the last flag where the
// other has it); equal with the same settings.
class GpetPageSafeTypeZone : public GpetItem<45, kGpetGroupAll> {
public:
    enum Key : long {
        kBoxKind = 6044,
        kUseLengths = 6045,
        kLength1 = 6046,
        kLength2 = 6047,
        kLength3 = 6048,
        kLength4 = 6049,
        kLengthsFlag = 6050,
        kStoredFlag = 6037,
        kLastFlag = 6051
    };

    GPET_DECLARE_ITEM_SLOTS;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;

    // The four zone lengths as the visitor and the comparisons take them: 0.0 each when the
    // lengths are not in use.
    void GetZoneLengths(double lengths[4]) const;
};
