#pragma once
#include "GpetProfileItem.h"

// Type 37: pages of different orientation; the fix turns them and works the rotation in.
// Visitors: check GOVCheckPageOrientation; fix GOVChangePageOrientation and GOVChangeApplyPageRotation.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetDifferentPageOrientations : public GpetProfileItem {
public:
    static constexpr long kTypeID = 37;
    enum Key : long { kFixOn = 6025, kFixMode = 6027 };
    GpetDifferentPageOrientations();

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    long GetFixSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;

    // The orientation change action of a fix mode: 0 568, 1 567, 2 569, others 567.
    static long ChangeAction(long mode);
};

// Type 36: pages of different size; the fix brings the page boxes to one size.
// Visitors: check GOVCheckPagesSameSize; fix GOVSelectOperator and GOVChangePageBox.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetDifferentPageSize : public GpetProfileItem {
public:
    static constexpr long kTypeID = 36;
    enum Key : long {
        kFixOn = 6018,
        kFixMode = 6020,
        kWidth = 6021,
        kHeight = 6022,
        kTransformBox = 6023,
        kScaleSelector = 6024
    };
    GpetDifferentPageSize();

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};
