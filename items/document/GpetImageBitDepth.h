#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// Image items that report one property each and have no parameters or fix of their own.

// Images with 16 bits per colour channel (type 113, category 109).
// Visitors: check GOVCheckBitsPerChannel (16).
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetImages16BitsPerChannel : public GpetItem<113, kGpetGroupAll> {
public:
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Flipped (mirrored) images, reported in a context of their own (type 116, category 109).
// Visitors: check GOVCheckFlipped in its report context.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetImagesFlipped : public GpetSwitchedFixItem<GpetImagesFlipped, 116, kGpetGroupImages> {
public:
    static constexpr long kReportContext = 4301120;

    static constexpr GpetSwitchedFixRow kRow{1021, 24004, 202121};
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
};
