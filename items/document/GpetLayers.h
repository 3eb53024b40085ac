#pragma once
#include "GpetProfileItem.h"

// The layers item (type 119, category 110): reports the use of layers (optional content).
// No parameters besides the severity, no fix.
// Visitors: check GOVCheckOptionalContent.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetLayers : public GpetItem<119, kGpetGroupAll> {
public:
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};
