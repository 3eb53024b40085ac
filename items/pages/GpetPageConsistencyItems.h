#pragma once
#include "GpetProfileItem.h"

// Type 37: pages of different orientation; the fix turns them and works the rotation in.
// Visitors: check GOVCheckPageOrientation; fix GOVChangePageOrientation and GOVChangeApplyPageRotation.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetDifferentPageOrientations : public GpetItem<37, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 6025, kFixMode = 6027 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;

    // The orientation change action of a fix mode: 0 568, 1 567, 2 569, others 567.
    static long ChangeAction(long mode);
};

// Type 36: pages of different size; the fix brings the page boxes to one size.
// Visitors: check GOVCheckPagesSameSize; fix GOVSelectOperator and GOVChangePageBox.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetDifferentPageSize : public GpetItem<36, kGpetGroupAll> {
public:
    enum Key : long {
        kFixOn = 6018,
        kFixMode = 6020,
        kWidth = 6021,
        kHeight = 6022,
        kTransformBox = 6023,
        kScaleSelector = 6024
    };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
};
