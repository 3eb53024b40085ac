#pragma once
#include "GpetProfileItem.h"

// The artificial font style items: text whose bold, italic or outline style is made by the
// way it is painted rather than by its font. No settings besides the severity, no fix;
// they share the compiler's pre-selection of text objects.
// Visitors: check GOVCheckFontArtificial of the item's style.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetFontStyleItem : public GpetProfileItem {
public:
    long GetCheckSelectionGroup() const override { return kGpetGroupText; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;

protected:
    GpetFontStyleItem(long typeId, long titleId, long descriptionId, long style, long summaryLine, long legacyCheck);

private:
    long fStyle;
    long fSummaryLine;
    long fLegacyCheck;
};

class GpetFontStyleBold : public GpetFontStyleItem {
public:
    static constexpr long kTypeID = 132;
    GpetFontStyleBold();
};

class GpetFontsFontStyleItalic : public GpetFontStyleItem {
public:
    static constexpr long kTypeID = 133;
    GpetFontsFontStyleItalic();
};

class GpetFontStyleOutline : public GpetFontStyleItem {
public:
    static constexpr long kTypeID = 134;
    GpetFontStyleOutline();
};
