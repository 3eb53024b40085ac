#pragma once
#include "GpetProfileItem.h"

// Type 49: total ink coverage of the page content above a limit. Check kind 0 renders the
// pages (optionally in a page box) and measures the coverage; kind 1 looks at the CMYK
// colour of the objects (optionally only within a page box); another kind checks nothing.
// No fix.
class GpetInkCoverage : public GpetItem<49> {
public:
    enum Key : long {
        kStoredFlag = 11010,
        kLimit = 11000,
        kCheckKind = 11014,
        kUseMeasurement = 11012,
        kMeasurement = 11013,
        kInPageBox = 11001,
        kPageBox = 11002,
    };
    enum CheckKind : long { kRendered = 0, kObjectColour = 1 };

    long GetCheckSelectionGroup() const override;
    GPET_DECLARE_ITEM_SLOTS;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;

    // The page box type the checks look at: the media box (1) unless 11001 is on, then that
    // of the page box setting (the media box for a setting outside 0 to 4).
    long GetPageBoxType() const;
};
