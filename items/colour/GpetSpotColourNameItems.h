#pragma once
#include "GpetProfileItem.h"

// The spot colours used item (type 59, category 103): reports every spot colour of the
// objects in a page region and, as its fix, remaps them all to CMYK.
// Visitors: check GOVCheckSpotByName in its report context; fix GOVChangeRemapSpot.
// Compares: never stricter; equal with the same region setting.
class GpetColorSpotColorAll : public GpetItem<59> {
public:
    enum Key : long { kRegionSetting = 11019, kFixOn = 11058 };
    static constexpr long kCategory = 103;

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;

    // The report context of a region relation: 4309740 + the page-region setting.
    static long ReportContext(long regionCode);
};

// The named spot colour item (type 70, category 103): reports the spot colour of one name
// and, as its fix, turns it into CMYK (through its alternate colour or into given values)
// or moves it to a spot colour of another name.
// Visitors: check GOVCheckSpotByName; fix GOVChangeRemapSpot.
// Compares: never stricter; equal with the same name.
class GpetColorWrongSpotColor : public GpetItem<70, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long {
        kName = 11064,
        kFixOn = 11065,
        kFixKind = 11066,
        kCyan = 11067,
        kMagenta = 11068,
        kYellow = 11069,
        kBlack = 11070,
        kRename = 11071,
        kNewName = 11072,
    };
    static constexpr long kCategory = 103;

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    // Takes the next version-2 slot whose check is on (2: call again), 0 when none is left.
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;

    // The remap code of the fix settings.
    long RemapCode() const;
};
