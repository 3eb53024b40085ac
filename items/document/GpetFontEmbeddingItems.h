#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// The font embedding items (category 106). Fonts are judged through the text that uses them.

// Reports fonts that are not embedded; exemptions for the standard 14 fonts and for fonts a
// viewer can emulate, and a limit to text in a region of the page. Its fix embeds them.
// Visitors: check GOVCheckFontEmbedded; fix GOVSelectParentContentObject, selections and GOVChangeEmbedFont.
// Compares: stricter when it has fewer exemptions (and the same region relation); equal with the same ones.
class GpetFontNotEmbedded : public GpetItem<95> {
public:
    enum Key : long {
        kExemptStandard14 = 18010,
        kExemptEmulatable = 18011,
        kUseRegion = 18012,
        kRegionRelation = 18013,
        kFixOn = 18016,
        kFixForm = 18017,
    };
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;

private:
    void AppendSelection(GpetVisitorList& list) const;
};

// Reports embedded OpenType fonts; its fix takes their programs out.
// Visitors: check GOVCheckOpenTypeEmbedded; fix GOVSelectOpenTypeEmbedded and GOVUnEmbedFont.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetFontEmbeddedOpenType : public GpetSwitchedFixItem<GpetFontEmbeddedOpenType, 96, kGpetGroupAll> {
public:
    static constexpr long kFixOn = 18019;
    static constexpr GpetSwitchedFixRow kRow{1018, 34009, 201050, kFixOn, 34203, 201056};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};

// Reports embedded fonts whose embedding has the other form than the required one (0:
// subsets required, so complete ones are reported; other: complete programs required, so
// subsets are reported); its fix re-embeds them in the required form.
// Visitors: check GOVSelectFontEmbedded and GOVCheckFontComplSubset; fix: font selections,
// GOVSelectParentContentObject and GOVChangeEmbedFont.
// Compares: never stricter; equal with the same required form.
class GpetFontsEmbeddedCompletely : public GpetItem<97> {
public:
    static constexpr long kRequiredForm = 18014;
    static constexpr long kFixOn = 18018;
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
};

// Reports embedded fonts that a viewer could emulate; its fix takes their programs out.
// Visitors: check GOVSelectFontCanBeEmulated and GOVCheckFontEmbedded; fix the selection and GOVUnEmbedFont.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetFontsEmbeddedAcrobatFont : public GpetSwitchedFixItem<GpetFontsEmbeddedAcrobatFont, 98> {
public:
    static constexpr long kFixOn = 18015;
    static constexpr GpetSwitchedFixRow kRow{1018, 21000, 201010, kFixOn, 21200, 201056};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};

// Reports composite fonts that are embedded completely. No fix.
// Visitors: check: composite-font and embedded selections, then GOVCheckFontComplSubset.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetFontsEmbeddedForComposite : public GpetItem<99> {
public:
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};
