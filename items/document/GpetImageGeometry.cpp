/*
 * Builds checks for rotated, unevenly scaled and skewed images and compares the items that have
 * settings. Rotation and scaling each pair a switch with a number; their checks and summaries
 * start from the stored switch, while the comparisons go through an Option that also says whether
 * the number has any effect. Import and summary helpers are shared by both items, which differ in
 * keys, limits and the direction of comparison. The rotation check is wrapped in a report context,
 * and skewed images are appended with one too.
 */
#include "GpetImageGeometry.h"

#include <memory>

#include "GOVImageGeometry.h"
#include "GOVReportContext.h"
#include "GpetDocumentItemSupport.h"
#include "GpetImageItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

using namespace GpetImageItems;

namespace {
// An option made of a flag and a value, and whether it is in force.
struct Option {
    bool inForce;
    long value;
};

Option RotationOf(const GpetProfileItem& item) {
    const long value = item.GetLongParameter(GpetImagesRotatedImage::kOptionValue);
    // From 45 upwards the option counts as not in force in comparisons. The check is still built
    // from the stored switch and number, without this limit.
    return {item.GetBoolParameter(GpetImagesRotatedImage::kOptionOn) && value < 45, value};
}

Option ToleranceOf(const GpetProfileItem& item) {
    const long value = item.GetLongParameter(GpetImagesScaled::kToleranceValue);
    // A value of 0 counts as no tolerance: the check is given 0 when the switch is off, so switch
    // on with 0 builds the same check.
    return {item.GetBoolParameter(GpetImagesScaled::kToleranceOn) && value > 0, value};
}

bool EqualOptions(const Option& a, const Option& b) {
    // Values are compared only when both options are in force, so tolerances 3 and 8 that are both
    // switched off are equal.
    return a.inForce == b.inForce && (!a.inForce || a.value == b.value);
}

// Imports a flag-and-value check of an older profile; every key of the check is removed.
long ImportOption(GpetProfileItem& item, GmProfile& profile, long checkKey, long flagKey, long valueKey, long flagParam,
                  long valueParam) {
    return GpetImportDocumentLegacyCheck(item, profile, 1021, checkKey, {checkKey, flagKey, valueKey}, [&] {
        // A nonzero number turns the switch on. The value is taken over unchanged, with no range
        // check, so RotationOf and ToleranceOf have to deal with values outside their limits.
        item.SetParameter(flagParam, GValue(GpetLegacyNumber(profile, flagKey) != 0));
        item.SetParameter(valueParam, GValue(GpetLegacyNumber(profile, valueKey)));
    });
}

void DescribeOption(GpetItemSummary& summary, long first, bool on, std::initializer_list<long> beforeValue, long value,
                    long afterValue) {
    AddLine(summary.checkLines, first);
    // Follows the stored switch, not Option::inForce, so a rotation value of 50 is still shown.
    if (!on) return;
    for (long id : beforeValue) AddLine(summary.checkLines, id);
    AddNumber(summary.checkLines, value);
    AddLine(summary.checkLines, afterValue);
}
}  // namespace

// GpetImagesRotatedImage -------------------------------------------------------------------------

const GpetParameterTable& GpetImagesRotatedImage::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kOptionOn, false), GpetLongRow(kOptionValue, 3)},
                                          GpetMissingKey::kZero);
    return table;
}

void GpetImagesRotatedImage::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const bool on = GetBoolParameter(kOptionOn);
    auto* check = new GOVCheckRotated(on ? GetLongParameter(kOptionValue) : 0, on);
    GpetApplySeverity(*this, *check);
    GpetVisitorList local;
    // The order is context, check, reset: the check must run inside its context, and the reset
    // keeps that context from reaching later visitors in the list.
    VisitorListAppendSetReportContext(local, new GOVSetReportContext(kReportContext));
    VisitorListAppendCheck(local, check);
    VisitorListAppendResetReportContext(local, new GOVResetReportContext);
    VisitorListAppendCheckClones(list, local);
    // The list took clones, so the local visitors are destroyed here.
    VisitorListDestroy(local);
}

bool GpetImagesRotatedImage::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const Option mine = RotationOf(*this), theirs = RotationOf(other);
    if (!mine.inForce) return true;
    // The larger value is the stricter one: 10 against 3 gives true, 3 against 10 false. If only
    // this item's option is in force, the result is false.
    return theirs.inForce && mine.value > theirs.value;
}

bool GpetImagesRotatedImage::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return EqualOptions(RotationOf(*this), RotationOf(other));
}

void GpetImagesRotatedImage::DescribeSettings(GpetItemSummary& summary) {
    DescribeOption(summary, 202110, GetBoolParameter(kOptionOn), {202113, 202114}, GetLongParameter(kOptionValue),
                   202116);
}

long GpetImagesRotatedImage::ImportFromLegacyProfile(GmProfile& profile) {
    return ImportOption(*this, profile, 24000, 24001, 24002, kOptionOn, kOptionValue);
}

// GpetImagesScaled -------------------------------------------------------------------------------

const GpetParameterTable& GpetImagesScaled::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kToleranceOn, false), GpetLongRow(kToleranceValue, 5)},
                                          GpetMissingKey::kZero);
    return table;
}

void GpetImagesScaled::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto* check =
        new GOVCheckXYScalingDifference(GetBoolParameter(kToleranceOn) ? GetLongParameter(kToleranceValue) : 0);
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

bool GpetImagesScaled::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const Option mine = ToleranceOf(*this), theirs = ToleranceOf(other);
    if (!mine.inForce) return true;
    // Here the smaller value is the stricter one, opposite to rotation: a tolerance of 3 against 5
    // gives true. With no tolerance in force on this side, the line above has already returned
    // true.
    return theirs.inForce && mine.value < theirs.value;
}

bool GpetImagesScaled::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return EqualOptions(ToleranceOf(*this), ToleranceOf(other));
}

void GpetImagesScaled::DescribeSettings(GpetItemSummary& summary) {
    DescribeOption(summary, 202122, GetBoolParameter(kToleranceOn), {202124, 202125}, GetLongParameter(kToleranceValue),
                   202127);
}

long GpetImagesScaled::ImportFromLegacyProfile(GmProfile& profile) {
    return ImportOption(*this, profile, 24005, 24006, 24007, kToleranceOn, kToleranceValue);
}

// GpetImagesSkewed -------------------------------------------------------------------------------

void GpetImagesSkewed::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheckInContext(*this, list, std::make_unique<GOVCheckSkewed>(), kReportContext);
}
