#pragma once
#include <string>
#include <vector>

#include "GOVFamilies.h"

class GOPage;

// Total area coverage (the sum of the process inks at one spot of the page, in percent).

// A page rendered into process ink amounts: width × height pixels of four 8-bit values
// (Cyan, Magenta, Yellow, Black; 255 is full ink).
struct GOVInkRaster {
    long width = 0, height = 0;
    double resolution = 0;  // pixels per inch
    std::vector<unsigned char> cmyk;
    // The coverage of one pixel in percent (0 to 400).
    double CoverageAt(long x, long y) const;
    // The highest coverage of a square area of `side` pixels (1: a single pixel), averaged
    // over the area; 0 for an empty raster.
    double MaxCoverage(long side) const;
};

// Renders one page of a document into ink amounts with ghostscript (its "pamcmyk32" device,
// run as a separate program with -dSAFER), the page box type (1 media, 2 crop, 3 bleed,
// 4 trim, 5 art) giving the area rendered. Spot colours are rendered through their
// alternate colour into the process inks. false with a reason when the page cannot be
// rendered.
bool GOVRenderPageInks(GOPage& page, long pageBoxType, double resolution, GOVInkRaster& raster, std::string& reason);

// What the two coverage checks share: the limit (percent), the relation (a GComparatorBase
// operator) and the measurement value (points).
template <class Base>
class GOVInkCoverageCheck : public Base {
protected:
    GOVInkCoverageCheck(long id, long title, long limit, long op, double measurement)
        : Base(id, 1, title), fLimit(limit), fOperator(op), fMeasurement(measurement) {}

    long fLimit, fOperator;
    double fMeasurement;
};

// Reports pages whose total area coverage relates to the limit (percent) by a
// GComparatorBase operator (6: above the limit). The page is rendered (GOVRenderPageInks)
// in the page box of the type at 72 pixels per inch; with a measurement value above 0 (a
// length in points) coverage counts averaged over squares of that side, so that only areas
// at least that large are reported. Each finding names the page and logs "Coverage" (the
// highest coverage found, percent). A page that cannot be rendered is a finding of its own
// (kStrInkCoverageNotMeasured, with "Reason"): the check does not pass a page it could not
// look at. The check needs the pages as the visitors before it left them, so it runs on
// its own (a barrier between page segments).
class GOVCheckInkCoverage : public GOVInkCoverageCheck<GOVDefaultCheck> {
public:
    GOVCheckInkCoverage(long limit = 340, long op = 6, double measurement = 0, long pageBoxType = 1);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckInkCoverage)

    RunKind GetRunKind() const override { return kWholeDocument; }
    void Visit(GOPage& page) override;

private:
    long fPageBoxType;
};

// Reports selected paths and texts whose colour, as CMYK (GOVColorToCMYK), has a total
// coverage (percent) that fails the relation to the limit (GOVSelectCMYKInkCoverage's
// InkCoverageOperator, 2: at most the limit). With useMeasurement, objects whose bounding
// box is narrower or lower than the measurement value (points) are left out. Each finding
// logs "Coverage".
class GOVCheckCMYKInkCoverage : public GOVInkCoverageCheck<GOVContentCheck> {
public:
    GOVCheckCMYKInkCoverage(long limit = 340, long op = 2, bool useMeasurement = false, double measurement = 0);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckCMYKInkCoverage)

    void Visit(GOContentObject& object) override;

private:
    bool fUseMeasurement;
};
