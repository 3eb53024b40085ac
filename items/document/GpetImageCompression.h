#pragma once
#include "GAFilter.h"
#include "GpetProfileItem.h"

// Image compression items of category 109: the filters colour and greyscale images or 1-bit
// images are compressed with (each can recompress what it reports), and the compression
// ratio of JPEG images.

// Colour and greyscale images by compression (type 111); recompresses with JPEG, ZIP or
// JPEG 2000.
// Visitors: check: the colour and greyscale image selection, then one filter check (GOVCheckImageFilters)
// per flag that is on; fix: selections by filter type and image type, then GOVChangeImageCompression.
// Compares: stricter when it reports every compression the other does; equal with the same flags.
class GpetImagesColorGrayCmpr : public GpetItem<111> {
public:
    enum Key : long {
        kJPEG = 26001,       // mask 0x08
        kLZW = 26002,        // mask 0x20
        kZIP = 26003,        // mask 0x10
        kRunLength = 26004,  // mask 0x40
        kJPEG2000 = 26005,   // mask 0x100
        kUncompressed = 26006,
        kFixOn = 26013,
        kFixCompression = 26014,  // 0 JPEG, 1 ZIP, 2 JPEG 2000
        kFixQuality = 26015,      // quality step 0..4 (5 for JPEG 2000)
    };

    long GetVersion() const override { return 2; }
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;

    // The filter of the fix for the compression and quality settings.
    static GAFilter FixFilter(long compression, long quality);
};

// 1-bit images by compression (type 112); recompresses with ZIP or CCITT fax.
// Visitors: check: GOVSelectImageType (1-bit), then one filter check (GOVCheckImageFilters) per flag that
// is on; fix: selections by filter type and image type, then GOVChangeImageCompression.
// Compares: stricter when it reports every compression the other does; equal with the same flags.
class GpetImagesBlackWhiteCmpr : public GpetItem<112> {
public:
    enum Key : long {
        kJBIG2 = 26007,      // mask 0x80
        kCCITT = 26008,      // mask 0x04
        kZIP = 26009,        // mask 0x10
        kLZW = 26010,        // mask 0x20
        kRunLength = 26011,  // mask 0x40
        kUncompressed = 26012,
        kFixOn = 26016,
        kFixCompression = 26017,  // 0 ZIP, others CCITT
    };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;
};

// JPEG images by compression ratio (type 107); no fix.
// Visitors: check GOVCheckImageCompression (the threshold).
// Compares: a lower threshold is stricter; equal with the same threshold.
class GpetImageJPEGCompRatio : public GpetItem<107, kGpetGroupAll> {
public:
    enum Key : long { kThreshold = 26000 };

    GPET_DECLARE_ITEM_SLOTS;
    GPET_DECLARE_ITEM_COMPARISON;
};

// The extra encoding filter of recompressed images: ASCII85 when the profile's document
// encoding item converts documents to ASCII, otherwise the empty filter.
GAFilter GpetImageEncodingFilter(GmProfile* profile);
