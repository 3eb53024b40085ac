#pragma once
#include "GpetProfileItem.h"

// Reports text whose font cannot show it: damaged font programs and, with its one setting
// on (the default), characters the font has no glyph for. No fix, no older counterpart.
// Visitors: check GOVCheckMissingCharacters.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetFontCorrupt : public GpetProfileItem {
public:
    static constexpr long kTypeID = 144;
    static constexpr long kMissingCharacters = 0;
    GpetFontCorrupt();
    ~GpetFontCorrupt() override = default;
    long GetCheckSelectionGroup() const override { return kGpetGroupTextBase; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    void DescribeSettings(GpetItemSummary& summary) override;
};
