/*
 * Measures stroke widths and text sizes as they appear on the page, and selects, reports or
 * changes objects by them. Two functions multiply an object's own size by the scale of the content
 * it is drawn in, and the visitors compare those results with their settings. GOVChangeLineWidth
 * goes the other way and divides the wanted width by the combined scale to find the value to
 * store.
 */
#include "GOVLineWidthVisitors.h"

#include <cmath>

#include "GComparatorBase.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVColorRangeVisitors.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
const char* const kLineWidthName = "LineWidth";
const char* const kPointSizeName = "PointSize";
// The keys carry no meaning of their own: key 1 holds the operator in GOVSelectLineWidth but the
// width in GOVCheckLineWidth. Saving and loading agree only as long as each class keeps its own
// assignment.
enum LineWidthSettingsKey : long { kKeyWidthA = 1, kKeyWidthB = 2, kKeyWidthC = 3 };

// How much the content an object is drawn in is scaled on the page.
double ContentScale(const GOContentObject& object) {
    // The transformed length of 1 is the scale factor itself, so content placed at half size gives
    // 0.5.
    return object.GetContentToPageMatrix().TransformLength(1.0);
}

bool IsStrokedPath(GOContentObject& object) {
    auto* path = dynamic_cast<GOPath*>(&object);
    return path && path->IsStroked();
}
}  // namespace

double GOVEffectiveLineWidth(const GOPathBase& path) {
    // A negative width is measured by its size. A width of 2 under a path matrix that halves, in
    // content that halves again, gives 2 * 0.5 * 0.5 = 0.5.
    const double width = std::fabs(path.GetGraphicState().GetLineWidth());
    return path.GetMatrix().TransformLength(width) * ContentScale(path);
}

// GOVSelectLineWidth ------------------------------------------------------------------------

GOVSelectLineWidth::GOVSelectLineWidth(long op, double width)
    : GOVContentSelect(kGOVActionSelectLineWidth, 1, kStrTitleSelectLineWidth), fOperator(op), fWidth(width) {}

bool GOVSelectLineWidth::Select(GOContentObject& object) {
    // This test also establishes that the object is a GOPath, which the static_cast below depends
    // on.
    if (!IsStrokedPath(object)) return false;
    return GComparatorBase::Compare(GOVEffectiveLineWidth(static_cast<GOPath&>(object)), fOperator, fWidth);
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectLineWidth, GOVField<&GOVSelectLineWidth::fOperator>(kKeyWidthA, "Operator"),
                          GOVField<&GOVSelectLineWidth::fWidth>(kKeyWidthB, "Width"))

// GOVCheckLineWidth -------------------------------------------------------------------------

GOVCheckLineWidth::GOVCheckLineWidth(double width, long op)
    : GOVContentCheck(kGOVActionCheckLineWidth, 1, kStrTitleCheckLineWidth), fWidth(width), fOperator(op) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckLineWidth, kStrLineTooThin, kLineWidthName)

void GOVCheckLineWidth::Visit(GOPath& path) {
    if (!path.IsStroked()) return;
    const double width = GOVEffectiveLineWidth(path);
    // A stroke of width 0 takes part with the value 0, so the default settings report it as
    // thinner than 0.14.
    if (!GComparatorBase::Compare(width, fOperator, fWidth)) return;
    GrNamedValues values;
    GrSetNamedValue(values, kLineWidthName, GrValue(width));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckLineWidth, GOVField<&GOVCheckLineWidth::fWidth>(kKeyWidthA, "Width"),
                          GOVField<&GOVCheckLineWidth::fOperator>(kKeyWidthB, "Operator"))

// GOVChangeLineWidth ------------------------------------------------------------------------

GOVChangeLineWidth::GOVChangeLineWidth(double width)
    : GOVDefaultChange(kGOVActionChangeLineWidth, 1, kStrTitleChangeLineWidth, kGOVFixFindings), fWidth(width) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeLineWidth, kStrLineWidthChanged)

void GOVChangeLineWidth::Visit(GOPath& path) {
    // Written as a negated comparison so that NaN is turned away together with negative widths. A
    // wanted width of 0 is accepted and stores 0.
    if (!path.IsStroked() || !(fWidth >= 0)) return;
    const double scale = path.GetMatrix().TransformLength(1.0) * ContentScale(path);
    // A scale of 0 or NaN cannot be divided by, so such paths are skipped. The tolerance absorbs
    // rounding, so a second run does not change and log the same path again.
    if (!(scale > 0) || std::fabs(GOVEffectiveLineWidth(path) - fWidth) <= 1e-9) return;
    // With a combined scale of 0.25, a wanted 0.14 is stored as 0.14 / 0.25 = 0.56, which is drawn
    // 0.14 wide.
    path.SetLineWidth(fWidth / scale);
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    LogCurrentObject();
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeLineWidth, GOVField<&GOVChangeLineWidth::fWidth>(kKeyWidthA, "Width"))

// Text point size -----------------------------------------------------------------------------

double GOVEffectivePointSize(const GOTextBase& text) {
    return text.GetRealPointSize() * ContentScale(text);
}

GOVSelectTextPointSize::GOVSelectTextPointSize(long op, double size)
    : GOVContentSelect(kGOVActionSelectTextPointSize, 1, kStrTitleSelectTextPointSize), fOperator(op), fSize(size) {}

// Accepts every GOTextBase, whereas GOVCheckTextPointSize below visits GOText only, so the two can
// cover different texts.
bool GOVSelectTextPointSize::Select(GOTextBase& text) {
    return GComparatorBase::Compare(GOVEffectivePointSize(text), fOperator, fSize);
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectTextPointSize, GOVField<&GOVSelectTextPointSize::fOperator>(kKeyWidthA, "Operator"),
                          GOVField<&GOVSelectTextPointSize::fSize>(kKeyWidthB, "Size"))

GOVCheckTextPointSize::GOVCheckTextPointSize(double size, long mode, long plates)
    : GOVContentCheck(kGOVActionCheckTextPointSize, 1, kStrTitleCheckTextPointSize),
      fSize(size),
      fMode(mode),
      fPlates(plates) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckTextPointSize, kStrTextTooSmall, kPointSizeName)

void GOVCheckTextPointSize::Visit(GOText& text) {
    const double size = GOVEffectivePointSize(text);
    // Text of exactly the given size passes. Testing the size first means plates are counted only
    // for text that is already too small.
    if (!(size < fSize)) return;
    // The selector is a temporary used just for its counting. With fPlates 2, text on one plate is
    // skipped; with the default of -1 no count is lower, so nothing is filtered out. A mode other
    // than kTextOnPlates acts like kAllText.
    if (fMode == kTextOnPlates && GOVSelectNumOfColorPlates(5, fPlates, true, true).CountPlates(text) < fPlates) return;
    GrNamedValues values;
    GrSetNamedValue(values, kPointSizeName, GrValue(size));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckTextPointSize, GOVField<&GOVCheckTextPointSize::fSize>(kKeyWidthA, "Size"),
                          GOVField<&GOVCheckTextPointSize::fMode>(kKeyWidthB, "Mode"),
                          GOVField<&GOVCheckTextPointSize::fPlates>(kKeyWidthC, "Plates"))
