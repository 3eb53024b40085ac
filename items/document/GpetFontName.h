#pragma once
#include "GpetProfileItem.h"

// Reports text set in a font of a given name; its fix substitutes another font for it.
// Older profiles kept up to eight such checks; each enabled one becomes an item of its own.
// Visitors: check GOVSelectType (text) and GOVCheckByFontName; fix GOVSelectType, the font substitution
// table and GOVChangeSubstituteFont.
// Compares: never stricter; equal with the same font name.
class GpetFontName : public GpetItem<92> {
public:
    enum Key : long { kFontName = 18020, kFixOn = 18021, kSubstitute = 18022 };
    ~GpetFontName() override = default;
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};
