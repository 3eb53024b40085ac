#pragma once
#include <set>

#include <qpdf/QPDFObjGen.hh>

#include "GOVFamilies.h"
#include "GOVImageStreamChange.h"
#include "GOVImageVisitors.h"

class GrRecordConfiguration;

// Image selections by size and by being alone on the page, and the resampling fix.

// Selects images whose pixel size (the smaller of width and height) stands in the relation
// (GComparatorBase::Operator) to the given size: (64, 1) selects images smaller than 64
// pixels in either direction.
class GOVSelectByImageSize : public GOVContentSelect {
public:
    GOVSelectByImageSize(long size = 64, long op = 1);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectByImageSize)
    bool Select(GOContentObject& object) override;

private:
    long fSize;
    long fOperator;
};

// Selects images by their resolution: the images of a kind (ImageType, as the resolution
// check's: 0 any, 1 colour and greyscale, 2 1-bit) whose resolution meets the comparison
// (Comparator, as the resolution check's), so that a fix acts on what the check reports.
class GOVSelectByImageResolution : public GOVContentSelect {
public:
    enum ImageType : long { kAnyImage = 0, kColorAndGray = 1, kOneBit = 2 };
    enum Comparator : long { kBelow = 0, kAtMost = 1, kAbove = 2, kAtLeast = 3, kOutside = 5 };

    GOVSelectByImageResolution(long imageType = kColorAndGray, long comparator = kAbove, double value = 300,
                               double high = 0);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectByImageResolution)
    bool Select(GOContentObject& object) override;

private:
    GOVCheckImageResolution::Test fTest;
};

// Selects the image of every page that shows exactly one image (inside forms included).
class GOVSelectSingleImagePageImage : public GOVContentSelect {
public:
    GOVSelectSingleImagePageImage();
    GOV_DECLARE_CLONE(GOVSelectSingleImagePageImage)
    void ApplySelection(GOVRunScope& scope) override;
};

// Resamples the selected images (image XObjects; other selected objects are passed over)
// to the target resolution in pixels per inch, as placed on the page. Only images whose
// resolution (the higher of x and y) is above the threshold are resampled; with threshold
// 0 every selected image is. With reduceOnly, each direction is only ever reduced: one whose
// resolution is at or below the target keeps its pixels (enlarging adds no detail, only
// size), so an image is never made larger. Without it, directions below the target are
// enlarged to it (at most sixteenfold per direction). The samples are decoded,
// resampled by the method (GImageResampler::ResampleMethod; indexed and 1-bit images always
// take the nearest sample or a threshold of the average) and encoded again with the
// image's own kind of filter: DCT as DCT, JPEG 2000 as JPEG 2000, the general filters as
// Flate. An image placed several times is resampled for its first placement.
// A target of 0 or below, an image that cannot be decoded (broken data, CCITT, JBIG2),
// depths other than 1 and 8 bits, and CMYK JPEG images are failures: logged, and the image
// is left as it was. Changes log "OldSize", "NewSize", "OldResolution" and "NewResolution".
class GOVChangeImageResolution : public GOVImageStreamChange {
public:
    GOVChangeImageResolution(long method = 2, double target = 300, bool reduceOnly = true, double threshold = 0);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeImageResolution)

protected:
    void ChangeImage(GOImageXObject& image, QPDFObjectHandle stream) override;

private:
    long fMethod;
    double fTarget;
    bool fReduceOnly;
    double fThreshold;
};
