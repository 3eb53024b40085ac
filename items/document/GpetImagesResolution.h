#pragma once
#include "GpetProfileItem.h"

// The image resolution item (type 137, category 109): checks the resolution of colour and
// greyscale images, or of 1-bit images, against a limit or a range, can leave out small
// images and images by whether they are alone on their page, and as its fix resamples the
// images to a target resolution.
// Visitors: check: image-type, size and single-page-image selections, then GOVCheckImageResolution; fix:
// GOVSelectType and GOVSelectImageType, then GOVChangeImageResolution.
// Compares: only with the same image kind and mode; then by the limit or range, the size exclusion and the
// single-page-image choice.
class GpetImagesResolution : public GpetItem<137> {
public:
    enum Key : long {
        kStored26027 = 26027,
        kImageKind = 26028,
        kMode = 26029,
        kLimit = 26030,
        kRangeLow = 26031,
        kRangeHigh = 26032,
        kFixOn = 26033,
        kTarget = 26034,
        kMethod = 26035,
        kStored26036 = 26036,
        kSizeExclusion = 26037,
        kSize = 26038,
        kSinglePageImage = 26039,
    };

    long GetVersion() const override { return 2; }
    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    GPET_DECLARE_ITEM_COMPARISON;
    void WriteParameters(GOPDFDict& dict) override;

    // The resampling method of a method setting (0..4 -> 1, 0, 2, 3, 4; others 0).
    static long ResampleMethod(long setting);
};
