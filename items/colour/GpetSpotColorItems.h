#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// Spot colour naming and alternate-space items (category 103).

// Type 60: spot colour names with an unwanted suffix (kind 0..8, GOVSelectSpotSuffix);
// the fix renames them.
// Visitors: check GOVCheckSpotSuffix; fix GOVChangeSpotSuffix, both with the suffix kind.
// Compares: never stricter; equal with the same suffix kind (fix flag and the stored flag
// 11062 take no part). Reading: one bool variable serves 11062 and 11059, so a missing
// 11059 takes the value read for 11062.
class GpetSpotColorBadSuffix : public GpetItem<60, kGpetGroupAll, kGpetGroupAll> {
public:
    static constexpr long kCategory = 103;
    enum Key : long { kStoredFlag = 11062, kSuffix = 11061, kFixOn = 11059 };

    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void SetDefaults() override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Type 61: spot colours whose names are ambiguous. Check only, no parameters.
// Visitors: check GOVCheckSpotAmbiguity (false).
// Compares: never stricter; always equal.
class GpetSpotColorAmbiguous : public GpetItem<61, kGpetGroupAll> {
public:
    static constexpr long kCategory = 103;

    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Type 62: spot colours whose alternate space is not CMYK (or gray); the fix gives them a
// CMYK alternate of the same look.
// Visitors: check GOVCheckSpotAltSpace; fix GOVChangeConvertAltToCMYK (true).
// Compares: never stricter; always equal.
class GpetSpotColorAlternate : public GpetSwitchedFixItem<GpetSpotColorAlternate, 62, kGpetGroupAll, kGpetGroupAll> {
public:
    static constexpr long kCategory = 103;
    enum Key : long { kFixOn = 11060 };

    static constexpr GpetSwitchedFixRow kRow{1009, 12017, 201527, kFixOn, 12203, 201590, GpetMissingKey::kZero};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};
