#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// Type 35: a media box that does not start at the origin; the fix moves it there.
// Visitors: check GOVCheckMediaBoxOrigin; fix GOVChangeMoveBoxToOrigin.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetPositionMediaBox : public GpetSwitchedFixItem<GpetPositionMediaBox, 35, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 6071 };

    static constexpr GpetSwitchedFixRow kRow{1003, 38050, 203082, kFixOn, 38052, 203083};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};

// Type 41: pages with a scaling factor; the fix removes it.
// Visitors: check GOVCheckScalingFactor; fix GOVRemoveScalingFactor.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetScaledPage : public GpetItem<41, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 6033, kFixMode = 6034 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
};
