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
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
};
