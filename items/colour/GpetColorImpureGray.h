#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// The impure grey item (type 51, category 103): reports impure grey and, as its fix, remaps
// it with colour management turned off for its remaps (its own colour-management level).
// Visitors: check GOVCheckColorType (impure grey); fix: in its report context, GOVPushCMMLevel,
// GOVChangeColorManagement, the remap, GOVPopCMMLevel.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetColorImpureGray : public GpetSwitchedFixItem<GpetColorImpureGray, 51, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 11007 };
    static constexpr long kCategory = 103;
    static constexpr long kReportContext = 4311030;

    static constexpr GpetSwitchedFixRow kRow{1008, 11010, 201460, kFixOn, 11204, 201446, GpetMissingKey::kZero};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};
