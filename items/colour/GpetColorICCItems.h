#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// The ICC colour-space items (category 103). The ICC-based item reports colour in ICC-based
// spaces and, as its fix, remaps it to CMYK; the default-colour-spaces item checks device
// colour made ICC-based by default colour spaces and, as its fix, removes those. The two
// share the default-colour check: the default-colour-spaces item appends it when the
// profile holds one, with the stricter severity of the two items; otherwise the ICC-based
// item appends it with its own.
// Visitors: check: GOVCheckColorType (ICC-based) over content and annotations; fix: a colour-remap
// entry that the item hands to the shared colour-remap fix (GOVChangeColorRemap).
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetColorICCBased : public GpetSwitchedFixItem<GpetColorICCBased, 64, kGpetGroupNone, kGpetGroupAll> {
public:
    static constexpr long kCategory = 103;
    enum Key : long { kFixOn = 11006 };

    static constexpr GpetSwitchedFixRow kRow{1008, 11003, 201413, kFixOn, 11203, 201440, GpetMissingKey::kZero};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};

class GpetColorICCDefaultColorSpaces
    : public GpetSwitchedFixItem<GpetColorICCDefaultColorSpaces, 67, kGpetGroupNone, kGpetGroupAll> {
public:
    static constexpr long kCategory = 103;
    enum Key : long { kFixOn = 11073 };

    static constexpr GpetSwitchedFixRow kRow{1010, 35001, 201718, kFixOn, 35003, 201733, GpetMissingKey::kZero};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};
