#pragma once
#include "GpetProfileItem.h"

class GpetVisitorList;

// Items of transparent content. Removing transparency takes precedence: when the profile's
// first transparency item (type 81) has its fix on, the other three make no fix visitors
// (their checks stay). Compares: never stricter, always equal.

// Type 81: transparency as such; the fix removes it.
// Visitors: check GOVCheckTransparency; fix GOVSelectTransparency and GOVChangeRemoveTrans.
class GpetTransparency : public GpetItem<81, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 17000 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;

    // Whether the profile's transparency removal is on (its first type-81 item has its fix
    // on); the other transparency items then make no fixes of their own.
    static bool ProfileRemovesTransparency(GmProfile* profile);
};

// Type 82: transparent objects painted with a spot colour (also inside transparent forms);
// the fixes remove the transparency and/or set overprint.
// Visitors: report context 4308307 around the selection and GOVCheckLogSelection.
class GpetTransparencyWithSpotColor : public GpetItem<82, kGpetGroupAll> {
public:
    enum Key : long { kRemoveTransparency = 17001, kChangeOverprint = 17002 };
    enum Context : long { kContext = 4308307 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
};

// Type 83: transparent objects that overprint (also inside transparent forms); the fixes
// remove the transparency and/or turn overprint off.
// Visitors: report context 4308308 around the selection and GOVCheckLogSelection.
class GpetTransparencyWithOverprint : public GpetItem<83> {
public:
    enum Key : long { kRemoveTransparency = 17003, kChangeOverprint = 17004 };
    enum Context : long { kContext = 4308308 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
};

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
