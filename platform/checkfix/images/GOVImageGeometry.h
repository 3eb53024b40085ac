#pragma once
#include "GOVFamilies.h"

class GOImageInterface;

// Checks of how an image is placed (its matrix on the page) and of its sample depth. The
// image is the unit square drawn through the page matrix (CTM and content-to-page matrix);
// its x axis runs along the rows and its y axis along the columns.

// The placement of an image on the page, measured from its page matrix.
struct GOVImagePlacement {
    double rotation = 0;   // angle of the x axis, degrees in (-180, 180]
    double skew = 0;       // how far the angle between the axes is from a right angle, degrees
    double xScale = 0;     // points per pixel along the x axis
    double yScale = 0;     // points per pixel along the y axis
    bool flipped = false;  // mirrored (the matrix has a negative determinant)

    static GOVImagePlacement Of(const GOImageInterface& image);
    // How far the rotation is from the nearest multiple of 90 degrees (0 to 45).
    double OffRightAngle() const;
    // The difference of the x and y scaling in percent of the smaller one.
    double ScalingDifference() const;
};

// A check of how images are placed: it measures the placement of every image it visits and
// hands it to VisitPlacement, with the image as the object being visited.
class GOVImagePlacementCheck : public GOVContentCheck {
public:
    using GOVContentCheck::GOVContentCheck;
    void Visit(GOContentObject& object) override;

protected:
    virtual void VisitPlacement(const GOVImagePlacement& placement) = 0;
};

// Reports images with the given number of bits per colour channel. Logs "BitsPerChannel".
class GOVCheckBitsPerChannel : public GOVContentCheck {
public:
    explicit GOVCheckBitsPerChannel(long bits = 16);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckBitsPerChannel)
    void Visit(GOContentObject& object) override;

private:
    long fBits;
};

// Reports mirrored images. Logs "Rotation".
class GOVCheckFlipped : public GOVImagePlacementCheck {
public:
    GOVCheckFlipped();
    GOV_DECLARE_CLONE(GOVCheckFlipped)
    void LogConfiguration() override;

protected:
    void VisitPlacement(const GOVImagePlacement& placement) override;
};

// Reports rotated images. Without the limit every image whose rotation is not 0 is
// reported. With the limit only images placed slightly off a right angle are: those whose
// rotation lies off the nearest multiple of 90 degrees by more than nothing and less than
// the limit (a limit of 45 or more takes every rotation that is not a right angle; a limit
// of 0 or below reports nothing). Logs "Rotation".
class GOVCheckRotated : public GOVImagePlacementCheck {
public:
    GOVCheckRotated(long limit = 0, bool useLimit = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckRotated)
    bool Reports(const GOVImagePlacement& placement) const;

protected:
    void VisitPlacement(const GOVImagePlacement& placement) override;

private:
    long fLimit;
    bool fUseLimit;
};

// Reports images whose horizontal and vertical scaling differ by more than the tolerance
// (percent of the smaller; 0 reports any difference). Logs "Scaling" (x and y, points per
// pixel) and "ScalingDifference".
class GOVCheckXYScalingDifference : public GOVImagePlacementCheck {
public:
    explicit GOVCheckXYScalingDifference(long tolerance = 0);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckXYScalingDifference)

protected:
    void VisitPlacement(const GOVImagePlacement& placement) override;

private:
    long fTolerance;
};

// Reports skewed images: their axes are not at a right angle. Logs "Skew" (degrees).
class GOVCheckSkewed : public GOVImagePlacementCheck {
public:
    GOVCheckSkewed();
    GOV_DECLARE_CLONE(GOVCheckSkewed)
    void LogConfiguration() override;

protected:
    void VisitPlacement(const GOVImagePlacement& placement) override;
};
