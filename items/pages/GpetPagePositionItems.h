#pragma once
#include "GpetProfileItem.h"

// Type 35: a media box that does not start at the origin; the fix moves it there.
// Visitors: check GOVCheckMediaBoxOrigin; fix GOVChangeMoveBoxToOrigin.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetPositionMediaBox : public GpetItem<35, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 6071 };

    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};

// Type 41: pages with a scaling factor; the fix removes it.
// Visitors: check GOVCheckScalingFactor; fix GOVRemoveScalingFactor.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetScaledPage : public GpetItem<41, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 6033, kFixMode = 6034 };

    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};
