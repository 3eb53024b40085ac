#pragma once
#include "GpetProfileItem.h"

// The OPI items (category 109): images and forms that carry OPI information.

// Type 108: reports objects with OPI information; the fix (26018) removes it. The check
// steps aside when its own fix runs.
// Visitors: check GOVSelectObjectsWithOPI and GOVCheckOPIType; fix the selection and GOVChangeRemoveOPI.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetImagesOPI : public GpetItem<108> {
public:
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
};

// Type 117: reports objects whose OPI information is of the chosen type (26019: 0 OPI 1.3
// only, 1 OPI 2.0 only, 2 both versions). No fix.
// Visitors: check GOVSelectObjectsWithOPI and GOVCheckOPIType.
// Compares: one version is stricter than both (2); equal with the same type.
class GpetImagesIncompatibleOPI : public GpetItem<117> {
public:
    GPET_DECLARE_ITEM_SLOTS;
    GPET_DECLARE_ITEM_COMPARISON;
};

// Type 115: hands OPI references to the host's OPI callback check. No parameters, no fix.
// Visitors: check GOVCheckCallbackOPI.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetImagesOPIMissing : public GpetItem<115, kGpetGroupAll> {
public:
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;
};
