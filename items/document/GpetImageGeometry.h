#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// Image items that report images by their placement on the page; none has a fix.

// Rotated images (type 114, category 109). The rotation option (a flag and a value) narrows
// the check to images placed slightly off a right angle; it is in force with the flag on and
// a value below 45.
// Visitors: check GOVCheckRotated in its report context.
// Compares: without the option in force it is stricter than any; with it, a higher value is stricter.
class GpetImagesRotatedImage : public GpetItem<114, kGpetGroupImages> {
public:
    enum Key : long { kOptionOn = 26023, kOptionValue = 26024 };
    static constexpr long kReportContext = 4301118;

    GPET_DECLARE_ITEM_SLOTS;
    GPET_DECLARE_ITEM_COMPARISON;
};

// Images scaled differently in x and y (type 120, category 109). The tolerance (a flag and
// a value in percent) is in force with the flag on and a value above 0.
// Visitors: check GOVCheckXYScalingDifference (the tolerance).
// Compares: without the tolerance in force it is stricter than any; with it, a lower tolerance is stricter.
class GpetImagesScaled : public GpetItem<120, kGpetGroupImages> {
public:
    enum Key : long { kToleranceOn = 26025, kToleranceValue = 26026 };

    GPET_DECLARE_ITEM_SLOTS;
    GPET_DECLARE_ITEM_COMPARISON;
};

// Skewed images (type 118, category 109); no settings.
// Visitors: check GOVCheckSkewed in its report context.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetImagesSkewed : public GpetSwitchedFixItem<GpetImagesSkewed, 118, kGpetGroupImages> {
public:
    static constexpr long kReportContext = 4301119;

    static constexpr GpetSwitchedFixRow kRow{1021, 24003, 202120};
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
};
