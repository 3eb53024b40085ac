#pragma once
#include "GpetProfileItem.h"

// Images with alternate images (type 109, category 109); the fix removes the alternates,
// keeping one picture.
// Visitors: check GOVCheckImageAlternates; fix GOVSelectImageAlternates and GOVChangeRemoveAlternates.
// Compares: every image (26020 on) is stricter than off; equal with the same flag.
class GpetImagesAlternateImages : public GpetItem<109, kGpetGroupAll> {
public:
    enum Key : long { kEveryImage = 26020, kFixOn = 26021, kKeep = 26022 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;

    // The keep type of the fix for a setting of 26022 (0 -> 0, 2 -> 1, others 2).
    static long KeepType(long setting);
};
