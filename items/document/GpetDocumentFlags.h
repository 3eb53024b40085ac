#pragma once
#include "GpetProfileItem.h"

// The document flag items (category 101): each reports one property of the whole
// document. No parameters besides the severity, no fix.
struct GpetDocumentFlagTraits {
    long typeId;
    long titleId;
    long descriptionId;
    long flag;  // the flag code of the check
    long legacyCheckKey;
    long summaryLineId;
};

// The document-flag items: one GOVCheckDocumentFlags of the item's flag. No fix.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetDocumentFlagItem : public GpetProfileItem {
public:
    explicit GpetDocumentFlagItem(const GpetDocumentFlagTraits& traits);

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;

private:
    const GpetDocumentFlagTraits& fTraits;
};

// Type 13: reports a damaged document.
GPET_DECLARE_FAMILY_ITEM(GpetDamaged, GpetDocumentFlagItem, 13);

// Type 16: reports the fast-web-view property.
GPET_DECLARE_FAMILY_ITEM(GpetFastWebView, GpetDocumentFlagItem, 16);
