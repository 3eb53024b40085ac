#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

class GpetVisitorList;

// Items of transparent content. Removing transparency takes precedence: when the profile's
// first transparency item (type 81) has its fix on, the other three make no fix visitors
// (their checks stay). Compares: never stricter, always equal.

// Type 81: transparency as such; the fix removes it.
// Visitors: check GOVCheckTransparency; fix GOVSelectTransparency and GOVChangeRemoveTrans.
class GpetTransparency : public GpetSwitchedFixItem<GpetTransparency, 81, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 17000 };

    static constexpr GpetSwitchedFixRow kRow{1014, 17000, 201910, kFixOn, 17200, 201931};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;

    // Whether the profile's transparency removal is on (its first type-81 item has its fix
    // on); the other transparency items then make no fixes of their own.
    static bool ProfileRemovesTransparency(GmProfile* profile);
};

// The items of transparent objects of one kind (also inside transparent forms): 82 those painted
// with a spot colour, 83 those that overprint. The check is GOVCheckLogSelection of the
// transparent objects of the kind inside the item's report context; the fixes remove the
// transparency and/or change overprint (82 sets it, 83 turns it off), unless the profile removes
// transparency as such.
class GpetTransparentObjectsItem : public GpetProfileItem {
public:
    // What tells the two items apart.
    struct Traits {
        long checkGroup;
        long removeKey, overprintKey;
        long context;  // the report context, whose text labels the check
        bool spot;     // spot colour (82), else overprint (83)
        long legacyCheck, legacyRemove, legacyOverprint;
        long checkLine, overprintLine;
        long overprintRequest;  // of the overprint change
    };

    long GetCheckSelectionGroup() const override { return fTraits.checkGroup; }
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;

protected:
    GpetTransparentObjectsItem(long typeId, const Traits& traits);

private:
    // The transparent objects of the item's kind.
    void AppendObjects(GpetVisitorList& list) const;
    const Traits& fTraits;
    GpetParameterTable fParameters;  // the two fix switches
};

// Declares an item of the family: the class with its kTypeID, its two fix switches, its report
// context and its default constructor (defined in the .cpp with the item's row).
#define GPET_TRANSPARENT_OBJECTS_ITEM(ClassName, TypeId, RemoveKey, OverprintKey, ContextId)  \
    class ClassName : public GpetTransparentObjectsItem {                                     \
    public:                                                                                   \
        static constexpr long kTypeID = TypeId;                                               \
        enum Key : long { kRemoveTransparency = RemoveKey, kChangeOverprint = OverprintKey }; \
        enum Context : long { kContext = ContextId };                                         \
        ClassName();                                                                          \
    }

// Type 82: transparent objects painted with a spot colour; the fix can set overprint.
GPET_TRANSPARENT_OBJECTS_ITEM(GpetTransparencyWithSpotColor, 82, 17001, 17002, 4308307);

// Type 83: transparent objects that overprint; the fix can turn overprint off.
GPET_TRANSPARENT_OBJECTS_ITEM(GpetTransparencyWithOverprint, 83, 17003, 17004, 4308308);

// Type 84: the blending colour space of pages with transparency; the fix sets it (target
// setting 0, 1, other: GOVChangeBlendingColorSpace targets 1, 2, 3).
// Visitors: GOVSelectTransparentPages, then GOVCheckBlendingColorSpace or
// GOVChangeBlendingColorSpace (target, 4).
class GpetTransparencyBlendingCS : public GpetItem<84> {
public:
    enum Key : long { kFixOn = 17005, kTarget = 17006 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;

    // The GOVChangeBlendingColorSpace target of a target setting.
    static long BlendTargetOfSetting(long setting);
};
