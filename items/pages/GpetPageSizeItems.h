#pragma once
#include "GpetProfileItem.h"

// Type 38: pages whose page box does not have a required size; the fix gives it that size.
// Format 2 added the tolerance (6072); an item with the default tolerance is written in
// format 1, which older readers understand.
// Visitors: check GOVCheckPageBox; fix GOVSelectByPageBox and GOVChangePageBox.
// Compares: never stricter; equal with the same width, height and tolerance.
class GpetPageSize : public GpetItem<38, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long {
        kWidth = 6012,
        kHeight = 6013,
        kFixOn = 6018,
        kTransformBox = 6029,
        kScaleSelector = 6032,
        kTolerance = 6072
    };
    static constexpr double kDefaultTolerance = 5.0;
    // The greatest tolerance the fix works with.
    static constexpr double kFixTolerance = 0.25;

    long GetVersion() const override { return 2; }
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;

    double GetReal(long key) const;
};

// The keys, ids and older keys that tell the two grid-fitting items apart.
struct GpetPageFitTraits {
    long typeId, titleId, descriptionId;
    long firstKey, secondKey, storedFlagKey, fixKey;
    bool columns;
    long legacyCheckKey, legacyFirstKey, legacySecondKey, legacyFixKey;
    long headingId, gridId, fixLineId;
};

// Pages whose format does not fit a grid of columns (type 39) or rows (type 40) given by two
// lengths; the fix fits the page box to the grid unless a page size item fixes the size.
// Visitors: check GOVCheckPageFormat; fix GOVChangeFitPageToRowsCols.
// Compares: never stricter; equal with the same two lengths.
class GpetPageSizeFitItem : public GpetProfileItem {
public:
    explicit GpetPageSizeFitItem(const GpetPageFitTraits& traits);

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    long GetFixSelectionGroup() const override { return kGpetGroupAll; }
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;

private:
    double Length(long key) const;
    const GpetPageFitTraits& fTraits;
    GpetParameterTable fParameters;  // the two lengths, the stored flag and the fix flag
};

GPET_DECLARE_FAMILY_ITEM(GpetPageSizeFitToColumns, GpetPageSizeFitItem, 39);

GPET_DECLARE_FAMILY_ITEM(GpetPageSizeFitToRows, GpetPageSizeFitItem, 40);
