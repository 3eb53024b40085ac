#pragma once
#include "GpetProfileItem.h"

// Reports text whose font cannot show it: damaged font programs and, with its one setting
// on (the default), characters the font has no glyph for. No fix, no older counterpart.
// Visitors: check GOVCheckMissingCharacters.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetFontCorrupt : public GpetItem<144, kGpetGroupTextBase> {
public:
    static constexpr long kMissingCharacters = 0;
    ~GpetFontCorrupt() override = default;
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    void DescribeSettings(GpetItemSummary& summary) override;
};
