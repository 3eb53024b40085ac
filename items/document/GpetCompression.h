#pragma once
#include "GpetProfileItem.h"
#include "GpetSwitchedFixItem.h"

// The compression items (category 101).

// Type 10: reports streams that do not use the preferred compression and, as its fix,
// recompresses them in the way the profile's document-encoding item asks for.
// Visitors: check GOVCheckModernCompression; fix GOVCompressStreams.
// Compares: the check option on is stricter than off; equal with the same option.
class GpetCompressionOptimal : public GpetItem<10, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long {
        kCheckOption = 3018,  // also streams without compression
        kFixOn = 3011,
    };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;

    // The first three arguments of the recompression fix for the profile: from the first
    // document-encoding item of category 101 when its fix is on, the defaults otherwise.
    static void GetFixEncoding(GmProfile* profile, bool& first, bool& second, bool& third);
};

// Type 11: reports compressed object streams and, as its fix, removes them.
// Visitors: check GOVCheckComprObjStreams; fix GOVRemoveComprObjStreams.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetCompressedObjects : public GpetSwitchedFixItem<GpetCompressedObjects, 11, kGpetGroupAll, kGpetGroupAll> {
public:
    enum Key : long { kFixOn = 3019 };

    static constexpr GpetSwitchedFixRow kRow{1030, 33002, 203310, kFixOn, 33103, 203311, GpetMissingKey::kKeep};
    GPET_DECLARE_SWITCHED_FIX_SLOTS;
};
