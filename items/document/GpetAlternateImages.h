#pragma once
#include "GpetProfileItem.h"

// Images with alternate images (type 109, category 109); the fix removes the alternates,
// keeping one picture.
// Visitors: check GOVCheckImageAlternates; fix GOVSelectImageAlternates and GOVChangeRemoveAlternates.
// Compares: every image (26020 on) is stricter than off; equal with the same flag.
class GpetImagesAlternateImages : public GpetItem<109, kGpetGroupAll> {
public:
    enum Key : long { kEveryImage = 26020, kFixOn = 26021, kKeep = 26022 };

    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile& thisProfile,
                             const GmProfile& otherProfile) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
    void DescribeSettings(GpetItemSummary& summary) override;

    // The keep type of the fix for a setting of 26022 (0 -> 0, 2 -> 1, others 2).
    static long KeepType(long setting);
};
