/*
 * Measures how images sit on the page and reports those that are mirrored, rotated, unevenly
 * scaled or skewed, as well as images of a given sample depth. GOVImagePlacement::Of turns the
 * page matrix into angles and scales; GOVImagePlacementCheck::Visit calls it for an image and
 * hands the result to the subclass's VisitPlacement, which tests one aspect and logs. The bit
 * depth check needs no matrix and works straight from Visit. Findings go to the object being
 * visited, so they have to be logged during its visit.
 */
#include "GOVImageGeometry.h"

#include <algorithm>
#include <cmath>

#include "GOContentAs.h"
#include "GOImage.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
// Angles closer than this to the exact value count as exact (placements written with a few
// decimals).
constexpr double kAngleEpsilon = 0.01;
// In percentage points, added to the tolerance, so that rounding in the matrix does not turn an
// evenly scaled image into a finding when the tolerance is 0.
constexpr double kScalingEpsilon = 0.01;
constexpr double kPi = 3.14159265358979323846;

double Degrees(double radians) {
    return radians * 180.0 / kPi;
}

// A finding that logs one value.
void GeomLogValue(GOVisitorBase& visitor, const char* name, const GrValue& value) {
    GrNamedValues values;
    GrSetNamedValue(values, name, value);
    visitor.LogCurrentObject(values);
}
}  // namespace

// GOVImagePlacement ----------------------------------------------------------------------------

GOVImagePlacement GOVImagePlacement::Of(const GOImageInterface& image) {
    // In the product (a, b) is the image's x axis and (c, d) its y axis, both spanning the whole
    // image; the translation plays no part in the measures below.
    const GMatrix m = image.GetMatrix() * image.GetContentToPageMatrix();
    GOVImagePlacement p;
    const double xlen = std::hypot(m.a, m.b), ylen = std::hypot(m.c, m.d);
    p.rotation = xlen > 0 ? Degrees(std::atan2(m.b, m.a)) : 0;
    // atan2 yields -180 degrees when b is a negative zero and a is below 0. Folding it to 180
    // gives a half turn a single value.
    if (p.rotation <= -180.0) p.rotation += 360.0;
    if (xlen > 0 && ylen > 0) {
        // Rounding can push the quotient just past 1 or -1, where acos returns NaN, hence the
        // clamp. An image with an axis of length 0 skips this and keeps skew 0.
        const double cosine = std::clamp((m.a * m.c + m.b * m.d) / (xlen * ylen), -1.0, 1.0);
        p.skew = std::fabs(90.0 - Degrees(std::acos(cosine)));
    }
    p.flipped = m.a * m.d - m.b * m.c < 0;
    // An x axis 144 points long over 300 pixels gives 0.48 points per pixel.
    p.xScale = image.GetWidth() > 0 ? xlen / double(image.GetWidth()) : 0;
    p.yScale = image.GetHeight() > 0 ? ylen / double(image.GetHeight()) : 0;
    return p;
}

double GOVImagePlacement::OffRightAngle() const {
    // 92 leaves 2 and gives min(2, 88) = 2; -179 leaves 89 and gives min(89, 1) = 1.
    const double rest = std::fmod(std::fabs(rotation), 90.0);
    return std::min(rest, 90.0 - rest);
}

double GOVImagePlacement::ScalingDifference() const {
    const double low = std::min(xScale, yScale), high = std::max(xScale, yScale);
    // A collapsed axis or an image without pixels has scale 0 and would divide by zero; it counts
    // as evenly scaled. Otherwise 0.24 and 0.30 give 25 percent.
    if (!(low > 0)) return 0;
    return (high - low) / low * 100.0;
}

// GOVImagePlacementCheck -----------------------------------------------------------------------

void GOVImagePlacementCheck::Visit(GOContentObject& object) {
    if (auto* image = dynamic_cast<GOImageInterface*>(&object)) VisitPlacement(GOVImagePlacement::Of(*image));
}

// GOVCheckBitsPerChannel -----------------------------------------------------------------------

GOVCheckBitsPerChannel::GOVCheckBitsPerChannel(long bits)
    : GOVContentCheck(kGOVActionCheckBitsPerChannel, 1, kStrTitleCheckBitsPerChannel), fBits(bits) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckBitsPerChannel, kStrImageBitsPerChannel, "BitsPerChannel")

void GOVCheckBitsPerChannel::Visit(GOContentObject& object) {
    // Told by the class bits: most objects are no images, and a failed cast costs more.
    auto* image = GOContentAs<GOImageInterface>(&object);
    // Image masks are passed over even when the setting is 1. The value logged below can be fBits
    // because the image's own depth equals it here.
    if (!image || image->IsImageMask() || image->GetBitsPerComponent() != fBits) return;
    GeomLogValue(*this, "BitsPerChannel", GrValue(fBits));
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckBitsPerChannel, GOVField<&GOVCheckBitsPerChannel::fBits>(1, nullptr))

// GOVCheckFlipped ------------------------------------------------------------------------------

GOVCheckFlipped::GOVCheckFlipped() : GOVImagePlacementCheck(kGOVActionCheckFlipped, 1, kStrTitleCheckFlipped) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckFlipped, kStrImageFlipped, "Rotation")

void GOVCheckFlipped::VisitPlacement(const GOVImagePlacement& p) {
    if (!p.flipped) return;
    // The angle tells the mirrorings apart: with upright axes, 0 is a top-to-bottom flip and 180 a
    // left-to-right one.
    GeomLogValue(*this, "Rotation", GrValue(p.rotation));
}

// GOVCheckRotated ------------------------------------------------------------------------------

GOVCheckRotated::GOVCheckRotated(long limit, bool useLimit)
    : GOVImagePlacementCheck(kGOVActionCheckRotated, 1, kStrTitleCheckRotated), fLimit(limit), fUseLimit(useLimit) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckRotated, kStrImageRotated, "Rotation")

bool GOVCheckRotated::Reports(const GOVImagePlacement& p) const {
    // Here a clean quarter turn is a finding too, unlike in the limit branch.
    if (!fUseLimit) return std::fabs(p.rotation) > kAngleEpsilon;
    const double off = p.OffRightAngle();
    // With a limit of 5, an image at 92 degrees is reported (off by 2), one at 90 is not, and
    // neither is one at 85, since the limit itself is excluded.
    return off > kAngleEpsilon && off < double(fLimit);
}

void GOVCheckRotated::VisitPlacement(const GOVImagePlacement& p) {
    if (!Reports(p)) return;
    GeomLogValue(*this, "Rotation", GrValue(p.rotation));
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckRotated, GOVField<&GOVCheckRotated::fLimit>(1, nullptr),
                          GOVField<&GOVCheckRotated::fUseLimit>(2, nullptr))

// GOVCheckXYScalingDifference ------------------------------------------------------------------

GOVCheckXYScalingDifference::GOVCheckXYScalingDifference(long tolerance)
    : GOVImagePlacementCheck(kGOVActionCheckXYScalingDifference, 1, kStrTitleCheckXYScalingDifference),
      fTolerance(tolerance) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckXYScalingDifference, kStrImageScaledUnevenly, "Scaling", "ScalingDifference")

void GOVCheckXYScalingDifference::VisitPlacement(const GOVImagePlacement& p) {
    const double difference = p.ScalingDifference();
    // A negative tolerance acts as 0. With a tolerance of 10, a difference of 25 exceeds 10.01 and
    // is reported.
    if (!(difference > std::max(double(fTolerance), 0.0) + kScalingEpsilon)) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Scaling", GrValue(std::vector<GrValue>{GrValue(p.xScale), GrValue(p.yScale)}));
    GrSetNamedValue(values, "ScalingDifference", GrValue(difference));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckXYScalingDifference, GOVField<&GOVCheckXYScalingDifference::fTolerance>(1, nullptr))

// GOVCheckSkewed -------------------------------------------------------------------------------

GOVCheckSkewed::GOVCheckSkewed() : GOVImagePlacementCheck(kGOVActionCheckSkewed, 1, kStrTitleCheckSkewed) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckSkewed, kStrImageSkewed, "Skew")

void GOVCheckSkewed::VisitPlacement(const GOVImagePlacement& p) {
    if (!(p.skew > kAngleEpsilon)) return;
    GeomLogValue(*this, "Skew", GrValue(p.skew));
}
