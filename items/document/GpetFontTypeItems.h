#pragma once
#include "GpetFontItemSupport.h"
#include "GpetProfileItem.h"

// The font type items (category 106): text whose font is of a given kind. No fixes; they
// share the compiler's pre-selection of text-base objects and add one check each.

// Reports text in TrueType fonts (and, with the Type 1 keys, in Type 1 fonts): the two
// flags narrow the check. The third key is only kept.
// Visitors: check GOVCheckFontType of the kind, narrowed by the two flags. No fix.
// Compares: stricter with fewer narrowing flags on (and none the other lacks); equal with the same flags.
class GpetFontTrueType : public GpetProfileItem {
public:
    static constexpr long kTypeID = 85;
    enum Key : long { kFirstFlag = 18004, kSecondFlag = 18005, kKept = 18000 };
    GpetFontTrueType();
    ~GpetFontTrueType() override = default;
    long GetCheckSelectionGroup() const override { return kGpetGroupTextBase; }
    GPET_DECLARE_ITEM_SLOTS;
    GPET_DECLARE_ITEM_COMPARISON;

protected:
    // The keys and codes that tell the TrueType item from the Type 1 item.
    struct Traits {
        long fontType;
        long firstFlag, secondFlag, kept;
        long legacyCheck, legacyFirst, legacySecond;
        long summaryTitle;
    };
    GpetFontTrueType(long typeId, long titleId, long descriptionId, const Traits& traits);

private:
    Traits fTraits;
    GpetParameterTable fParameters;  // the two flags and the kept flag of the traits
};

class GpetFontType1 : public GpetFontTrueType {
public:
    static constexpr long kTypeID = 86;
    enum Key : long { kFirstFlag = 18006, kSecondFlag = 18007, kKept = 18001 };
    GpetFontType1();
};

// Items with no settings of their own: one check with a fixed font kind.
// Visitors: check GOVCheckFontType of the fixed kind (GOVCheckCityFonts for city fonts). No fix.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetFontFixedKindItem : public GpetFontKindItem {
public:
    long GetCheckSelectionGroup() const override { return kGpetGroupTextBase; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;

protected:
    // fontType 0 stands for the city-font check.
    GpetFontFixedKindItem(long typeId, long titleId, long descriptionId, long fontType, long legacyCheck,
                          long summaryLine);
};

GPET_DECLARE_FAMILY_ITEM(GpetFontType3, GpetFontFixedKindItem, 87);

GPET_DECLARE_FAMILY_ITEM(GpetFontMultipleMaster, GpetFontFixedKindItem, 88);

GPET_DECLARE_FAMILY_ITEM(GpetFontCity, GpetFontFixedKindItem, 90);

// Reports text in composite fonts: all of them (2), or one kind (0, 1).
// Visitors: check GOVCheckFontType of the kind. No fix.
// Compares: all composite fonts (2) is stricter than one kind; equal with the same kind.
class GpetFontComposite : public GpetItem<89, kGpetGroupTextBase> {
public:
    static constexpr long kKind = 18008;
    ~GpetFontComposite() override = default;
    GPET_DECLARE_ITEM_SLOTS;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile& thisProfile,
                             const GmProfile& otherProfile) override;
};
