#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// Type 14: the document's trapped flag (information dictionary, or XMP where it has none).
// Three check flags, each reporting documents whose flag has one value: 3008 Unknown (1),
// 3009 True (3), 3010 False (2). The fix (3016) sets the flag of the documents that carry one
// of the checked values to the target 3017: 0 Unknown, 1 True, 2 False, other values no fix.
// Equal when the three check flags are; at least as strict when it checks every value the
// other checks.
class GpetTrapnetAnnotation : public GpetItem<14, kGpetGroupAll> {
public:
    enum Key : long { kCheckUnknown = 3008, kCheckTrue = 3009, kCheckFalse = 3010, kFixTarget = 3017, kFixOn = 3016 };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;
};

// Type 17: documents that need a PostScript 3 output device (GOVCheckDocNeedsPostScript3).
// No settings, no fix.
class GpetPSDeviceNeeds : public GpetSwitchedFixItem<GpetPSDeviceNeeds, 17, kGpetGroupAll> {
public:
    static constexpr GpetSwitchedFixRow kRow{1000, 3018, 200260};
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
};

// Type 5 (PDF standards category): objects the document model does not know
// (GOVCheckUnknown). No settings, no fix.
class GpetUnknownObjects : public GpetSwitchedFixItem<GpetUnknownObjects, 5, kGpetGroupAll> {
public:
    static constexpr GpetSwitchedFixRow kRow{1028, 31014, 202850};
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
};
