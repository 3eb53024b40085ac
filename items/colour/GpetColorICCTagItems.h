#pragma once
#include "GpetProfileItem.h"

// The ICC tag items (category 103), two for text and line art and two for images. The
// tagged items report ICC-tagged colour and, as their fix, remove the tags; the X items
// check the tags against the ICC profiles of the profile's colour-management item (set 1
// for text and line art, set 2 for images) and, as their fix, change the tags to them.
// Visitors: check GOVCheckICCTag; fix GOVChangeRemoveICCTagColor (tagged items) or GOVChangeICCTagColor
// (X items).
// Compares: an X item with mode 1 is stricter than one with mode 0; X items are equal with the same mode and,
// for mode 1, matching colour-management profiles; the tagged items are always equal.
class GpetColorICCTagItem : public GpetProfileItem {
public:
    static constexpr long kCategory = 103;
    struct Traits {
        long typeId, titleId, descriptionId;
        bool images;     // image item (else text and line art)
        bool reference;  // an X item: checks against the colour-management profiles
        long modeKey;    // reference mode (X items; 0 for tagged items)
        long fixKey;
        long checkGroup;
        long legacyCheck, legacyMode, legacyFix;  // legacyMode 0 for tagged items
        long checkLine, fixLine;
    };

    const Traits& GetTraits() const { return *fTraits; }
    long GetCheckSelectionGroup() const override { return fTraits->checkGroup; }
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;

protected:
    explicit GpetColorICCTagItem(const Traits& traits);

private:
    void AppendSelection(GpetVisitorList& list) const;
    const Traits* fTraits;
    GpetParameterTable fParameters;  // the reference mode (reference items) and the fix flag
};

// Declares an item of the family: the class with its kTypeID, its parameter keys (the enum
// entries given after the type id) and its default constructor (defined in the .cpp with the
// item's row).
#define GPET_COLOR_ICC_TAG_ITEM(ClassName, TypeId, ...) \
    class ClassName : public GpetColorICCTagItem {      \
    public:                                             \
        static constexpr long kTypeID = TypeId;         \
        enum Key : long { __VA_ARGS__ };                \
        ClassName();                                    \
    }

GPET_COLOR_ICC_TAG_ITEM(GpetColorICCXText, 73, kReferenceMode = 11087, kFixOn = 11089);

GPET_COLOR_ICC_TAG_ITEM(GpetColorICCXImage, 74, kReferenceMode = 11088, kFixOn = 11090);

GPET_COLOR_ICC_TAG_ITEM(GpetColorICCTaggedText, 135, kFixOn = 11091);

GPET_COLOR_ICC_TAG_ITEM(GpetColorICCTaggedImage, 136, kFixOn = 11092);
