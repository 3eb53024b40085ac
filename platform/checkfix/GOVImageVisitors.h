#pragma once
#include "GOVFamilies.h"

class GOImageInterface;

// Image selections and checks.

// Selects images by kind (GOVSelectImageType::ImageType):
//   1 1-bit images (one component of one bit, or image masks),
//   2 colour images (more than one colour component, or an indexed space over such a base),
//   3 grey images (one component of more than one bit),
//   4 every image that is not a mask.
class GOVSelectImageType : public GOVDefaultSelect {
public:
    enum ImageType : long { kOneBit = 1, kColor = 2, kGray = 3, kAllButMasks = 4 };

    explicit GOVSelectImageType(long type = kColor);
    GOV_DECLARE_CLONE(GOVSelectImageType)
    bool WantsContent() const override { return true; }
    bool WantsAnnotations() const override { return false; }
    bool Select(GOContentObject& object) override;

    // The kind of an image (1, 2 or 3; an image mask counts as 1).
    static long ImageTypeOf(const GOImageInterface& image);

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    long fType;
};

// Reports selected images of a kind (GOVSelectImageType's codes, 0 any kind) whose effective
// resolution (the lower of its x and y resolution, pixels per inch) meets the comparison:
// comparator 0 below the first value, 1 at most the first value, 2 above it, 3 at least it,
// 5 outside [first value, second value]. Each finding names the image and logs
// "EffectiveResolution" (x and y), "ImageType", "BitsPerChannel" and "PixelSize".
class GOVCheckImageResolution : public GOVDefaultCheck {
public:
    enum Comparator : long { kBelow = 0, kAtMost = 1, kAbove = 2, kAtLeast = 3, kOutside = 5 };

    GOVCheckImageResolution(long imageType = 0, long comparator = kBelow, double value = 150, double high = 0);
    GOV_DECLARE_CLONE(GOVCheckImageResolution)
    bool WantsContent() const override { return true; }
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;

    bool Meets(double resolution) const;

protected:
    void InitializeAttributes() override;
    void UpdateSelf() override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    long fImageType;
    long fComparator;
    double fValue;
    double fHigh;
};
