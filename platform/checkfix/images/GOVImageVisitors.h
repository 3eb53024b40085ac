#pragma once
#include "GOVFamilies.h"

class GOImageInterface;

// Image selections and checks.

// Selects images by kind (GOVSelectImageType::ImageType):
//   1 1-bit images (one component of one bit, or image masks),
//   2 colour images (more than one colour component, or an indexed space over such a base),
//   3 grey images (one component of more than one bit),
//   4 every image that is not a mask.
class GOVSelectImageType : public GOVContentSelect {
public:
    enum ImageType : long { kOneBit = 1, kColor = 2, kGray = 3, kAllButMasks = 4 };

    explicit GOVSelectImageType(long type = kColor);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectImageType)
    bool WantsAnnotations() const override { return false; }
    bool Select(GOContentObject& object) override;

    // The kind of an image (1, 2 or 3; an image mask counts as 1).
    static long ImageTypeOf(const GOImageInterface& image);

private:
    long fType;
};

// Reports selected images of a kind whose resolution (pixels per inch as placed) meets the
// comparison. Kinds (the resolution selections' ImageType): 0 any image, 1 colour and
// greyscale images (everything but 1-bit images and masks), 2 1-bit images and masks.
// Comparators: 0 below the first value, 1 at most the first value (both judged by the lower
// of the x and y resolution), 2 above it, 3 at least it (judged by the higher), 5 outside
// [first value, second value] (lower below the first or higher above the second). Each
// finding names the image and logs "EffectiveResolution" (x and y), "ImageType" (the
// GOVSelectImageType kind), "BitsPerChannel" and "PixelSize".
class GOVCheckImageResolution : public GOVContentCheck {
public:
    enum Comparator : long { kBelow = 0, kAtMost = 1, kAbove = 2, kAtLeast = 3, kOutside = 5 };
    enum ImageType : long { kAnyImage = 0, kColorAndGray = 1, kOneBitImages = 2 };

    // The image kind and the resolution comparison (the settings this check shares with
    // GOVSelectByImageResolution).
    struct Test {
        long imageType;
        long comparator;
        double value;
        double high;
        // Whether an image of these resolutions meets the comparison.
        bool Meets(double xppi, double yppi) const;
        // Whether an image is of the kind and its resolution meets the comparison.
        bool Matches(GOImageInterface& image) const;
    };

    GOVCheckImageResolution(long imageType = 0, long comparator = kBelow, double value = 150, double high = 0);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckImageResolution)
    void Visit(GOContentObject& object) override;

    // Whether an image of these resolutions meets the comparison.
    bool Meets(double xppi, double yppi) const { return fTest.Meets(xppi, yppi); }
    // Whether an image is of the kind and its resolution meets the comparison.
    static bool Matches(GOImageInterface& image, long imageType, long comparator, double value, double high) {
        return Test{imageType, comparator, value, high}.Matches(image);
    }

private:
    Test fTest;
};
