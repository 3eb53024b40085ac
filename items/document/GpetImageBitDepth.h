#pragma once
#include "GpetProfileItem.h"

// Image items that report one property each and have no parameters or fix of their own.

// Images with 16 bits per colour channel (type 113, category 109).
// Visitors: check GOVCheckBitsPerChannel (16).
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetImages16BitsPerChannel : public GpetProfileItem {
public:
    static constexpr long kTypeID = 113;

    GpetImages16BitsPerChannel();
    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void SetDefaults() override {}
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void WriteParameters(GOPDFDict&) override {}
    void ReadParameters(const GOPDFDict&) override {}
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Flipped (mirrored) images, reported in a context of their own (type 116, category 109).
// Visitors: check GOVCheckFlipped in its report context.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetImagesFlipped : public GpetProfileItem {
public:
    static constexpr long kTypeID = 116;
    static constexpr long kReportContext = 4301120;

    GpetImagesFlipped();
    long GetCheckSelectionGroup() const override { return kGpetGroupImages; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void SetDefaults() override {}
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void WriteParameters(GOPDFDict&) override {}
    void ReadParameters(const GOPDFDict&) override {}
    void DescribeSettings(GpetItemSummary& summary) override;
};
