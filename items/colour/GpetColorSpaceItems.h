#pragma once
#include <initializer_list>
#include <utility>
#include <vector>

#include "GpetProfileItem.h"

class GOVColorRemapData;

// The colour-space type items (category 103): each reports objects by the kind of their
// colour with one colour-kind check (GOVCheckColorType) per kind, and most have a fix that
// remaps or removes that colour, turned on by one bool parameter.
// Visitors: check: one GOVCheckColorType per kind and scope; fix (where the kind has one): a colour remap
// (GOVChangeColorRemap) or GOVChangeRemoveNChannel, as the class says.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetColorKindItem : public GpetProfileItem {
public:
    static constexpr long kCategory = 103;

    // What distinguishes one item of the family.
    struct Traits {
        long typeId;
        long titleId;
        long descriptionId;
        bool hasFix;
        long fixKey;                                // 0 for items without a fix
        std::vector<std::pair<long, long>> checks;  // (scope, colour kind), in order
        bool includeICC;                            // SetSpecialColorRangeIncludesICC on the checks
        long legacySection;
        long legacyCheck;
        bool legacyRemove;  // remove the check and fix keys after import
        long legacyFix;     // 0 for items without a fix
        long checkLine;
        long fixLine;
        // Appends the item's fix (only called when its fix parameter is on); null without a fix.
        void (*appendFix)(bool logging, GpetVisitorList& list);
    };

    const Traits& GetTraits() const { return *fTraits; }
    long GetFixKey() const { return fTraits->fixKey; }
    bool IsFixOn() const { return fTraits->hasFix && GetBoolParameter(fTraits->fixKey); }

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    long GetFixSelectionGroup() const override { return fTraits->hasFix ? kGpetGroupAll : kGpetGroupNone; }
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;

protected:
    // Takes the family row of the type. Raises std::logic_error for a type without row.
    explicit GpetColorKindItem(long typeId);

private:
    const Traits* fTraits;
    GpetParameterTable fParameters;  // the fix flag, where the kind has a fix
};

// The base of one item of the family: its type id and, where it has a fix, the key of the
// bool parameter that turns the fix on (kFixKey, 0 without fix).
template <long TypeID, long FixKey = 0>
class GpetColorKind : public GpetColorKindItem {
public:
    static constexpr long kTypeID = TypeID;
    static constexpr long kFixKey = FixKey;

    GpetColorKind() : GpetColorKindItem(TypeID) {}
};

// Calibrated grey and RGB and Lab colour; the fix turns them into device CMYK.
class GpetColorCalGray : public GpetColorKind<55, 11009> {};
class GpetColorCalRGB : public GpetColorKind<54, 11004> {};
class GpetColorLab : public GpetColorKind<53, 11005> {};
// Indexed colour and patterns or shadings: reported only.
class GpetColorIndexed : public GpetColorKind<56> {};
class GpetColorPatternShading : public GpetColorKind<68> {};
// N-channel colour; the fix removes it.
class GpetColorNChannel : public GpetColorKind<63, 11063> {};
// Impure black; the fix makes it pure black (RGB) or grey 0 (CMYK).
class GpetColorImpureBlack : public GpetColorKind<52, 11008> {};
// Colour outside the accepted spaces; the fix maps it into them.
class GpetColorNonCalibratedColorUsed : public GpetColorKind<72, 11085> {};
class GpetColorNonGrayOrRGBUsed : public GpetColorKind<71, 11086> {};
