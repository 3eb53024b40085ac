#pragma once
#include "GpetProfileItem.h"

// Type 42: pages with nothing on them; the fix removes them.
// Visitors: check GOVCheckEmptyPages; fix GOVRemoveEmptyPages.
// Compares: without a page box it is stricter than with one; equal with the same box settings.
class GpetEmptyPage : public GpetItem<42, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 6052, kUseBox = 6039, kBoxKind = 6040, kStoredFlag = 6057 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;

    // The page box type the visitors get: that of 6040 when 6039 is on, else the media box.
    long GetPageBoxType() const;
};

// Type 43: the number of pages meets a condition; the fix adds empty pages.
// Visitors: check GOVCheckNumPages; fix GOVSelectOperator, GOVSelectPages and GOVAddPages.
// Compares: by the page-count condition (comparisons by their numbers; parity and multiples by kind).
class GpetNumberOfPages : public GpetItem<43, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 6053, kCondition = 6041, kNumber = 6042, kFixMode = 6054, kFixNumber = 6055 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;

    // The page-count check code of a condition 0..8 (3 for any other).
    static long CheckCode(long condition);
};
