/*
 * Checks the ink coverage of pages in one of two ways: on the rendered page or on the CMYK colour
 * of the objects. The check kind decides which visitor is built, how the page box limit is applied
 * and which settings count when two items are compared. For rendering, the page box goes into the
 * check itself; for object colour it becomes a selection placed before the check. Import from
 * older profiles picks the kind from a legacy switch and fills the same settings that the
 * visitors, comparisons and summary read.
 */
#include "GpetInkCoverageItems.h"

#include "GComparatorBase.h"
#include "GOVInkCoverage.h"
#include "GOVSelectInRegion.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetPageItemSupport.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"

namespace {
// The section switch of the ink coverage check in older profiles.
constexpr long kLegacyInkSection = 1008;
}  // namespace

const GpetParameterTable& GpetInkCoverage::Parameters() const {
    // The table is a function-local static: it is built on the first call and shared by all items
    // of this class, so it must hold defaults and no per-item state.
    static const GpetParameterTable table({GpetBoolRow(kStoredFlag, true), GpetLongRow(kLimit, 340),
                                           GpetLongRow(kCheckKind, 0), GpetBoolRow(kUseMeasurement, false),
                                           GpetRealRow(kMeasurement, 0.0), GpetBoolRow(kInPageBox, false),
                                           GpetLongRow(kPageBox, 0)});
    return table;
}

long GpetInkCoverage::GetPageBoxType() const {
    long type = 1;
    if (GetBoolParameter(kInPageBox)) ConvertRegionRelation(GetLongParameter(kPageBox), type);
    return type;
}

// This condition has to match the one in CreateCheckVisitors that adds the region selection. The
// rendered check adds no selection of its own and so keeps the general group even with a page box.
long GpetInkCoverage::GetCheckSelectionGroup() const {
    // The object check limited to a page box brings its own selection.
    return GetBoolParameter(kInPageBox) && GetLongParameter(kCheckKind) == kObjectColour ? kGpetGroupNone
                                                                                         : kGpetGroupAll;
}

void GpetInkCoverage::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const long limit = GetLongParameter(kLimit);
    const double measurement = GpetRealParameter(*this, kMeasurement);
    const long kind = GetLongParameter(kCheckKind);
    if (kind == kRendered) {
        // The measurement is passed whatever kUseMeasurement says; that switch affects just the
        // object colour check below. IsEqualTo follows the same rule.
        auto* check = new GOVCheckInkCoverage(limit, GComparatorBase::kGreater, measurement, GetPageBoxType());
        GrWarningLevel level;
        bool signOff = false;
        GetSeverityLevel(level, signOff);
        // The level is handed over a second time as the exception level, besides the severity that
        // GpetApplySeverity sets.
        check->SetExceptionLevel(level.GetType());
        GpetApplySeverity(*this, *check);
        VisitorListAppendCheck(list, check);
    } else if (kind == kObjectColour) {
        // The selection has to enter the list before the check it restricts.
        if (GetBoolParameter(kInPageBox))
            VisitorListAppendSelect(list, new GOVSelectInRegion(GetPageBoxType(), true, true, false, false));
        auto* check = GetBoolParameter(kUseMeasurement)
                          ? new GOVCheckCMYKInkCoverage(limit, GComparatorBase::kLessOrEqual, true, measurement)
                          : new GOVCheckCMYKInkCoverage(limit, GComparatorBase::kLessOrEqual, false, 0.0);
        GpetApplySeverity(*this, *check);
        VisitorListAppendCheck(list, check);
    }
}

long GpetInkCoverage::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(
        *this, profile, kLegacyInkSection, 11004, {11004, 11005, 40101, 40102, 36000, 36001, 11006, 11007}, [&] {
            SetParameter(kLimit, GValue(GpetLegacyNumber(profile, 11005)));
            SetParameter(kUseMeasurement, GValue(GpetLegacyNumber(profile, 36000) != 0));
            // A value of 1 in 40101 means the rendered kind with its measurement from 40102; other
            // values mean object colour with the measurement from 36001. The kind and its
            // measurement key must be switched together.
            if (GpetLegacyNumber(profile, 40101) == 1) {
                SetParameter(kMeasurement, GValue(profile.GetString(40102).GetReal()));
                SetParameter(kCheckKind, GValue(long(kRendered)));
            } else {
                SetParameter(kMeasurement, GValue(profile.GetString(36001).GetReal()));
                SetParameter(kCheckKind, GValue(long(kObjectColour)));
            }
            SetParameter(kInPageBox, GValue(GpetLegacyNumber(profile, 11006) != 0));
            SetParameter(kPageBox, GValue(GpetLegacyNumber(profile, 11007)));
        });
}

bool GpetInkCoverage::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const long kind = GetLongParameter(kCheckKind);
    if (GetLongParameter(kLimit) != other.GetLongParameter(kLimit) || kind != other.GetLongParameter(kCheckKind))
        return false;
    const bool sameMeasurement = GpetRealParameter(*this, kMeasurement) == GpetRealParameter(other, kMeasurement);
    // For object colour the measurement matters only while its switch is on: two items with the
    // switch off are equal even if their stored values differ. For other kinds the values must
    // match.
    if (kind == kObjectColour) {
        const bool use = GetBoolParameter(kUseMeasurement);
        if (use != other.GetBoolParameter(kUseMeasurement) || (use && !sameMeasurement)) return false;
    } else if (!sameMeasurement) {
        return false;
    }
    const bool inBox = GetBoolParameter(kInPageBox);
    // The page box setting is compared only when both items limit the check to a box; a leftover
    // value behind a switched-off limit makes no difference.
    return inBox == other.GetBoolParameter(kInPageBox) &&
           (!inBox || GetLongParameter(kPageBox) == other.GetLongParameter(kPageBox));
}

// Works in two stages: first it rejects an item that is weaker in some point, then it asks for a
// point where this one is stricter. Identical items therefore give false, while a limit of 300
// against 340 with the other settings equal gives true.
bool GpetInkCoverage::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const long limit = GetLongParameter(kLimit), otherLimit = other.GetLongParameter(kLimit);
    const bool inBox = GetBoolParameter(kInPageBox), otherInBox = other.GetBoolParameter(kInPageBox);
    const long kind = GetLongParameter(kCheckKind);
    const double value = GpetRealParameter(*this, kMeasurement), otherValue = GpetRealParameter(other, kMeasurement);
    const bool use = GetBoolParameter(kUseMeasurement), otherUse = other.GetBoolParameter(kUseMeasurement);
    // A lower limit reports more pages, so a higher one rules the item out at once.
    if (limit > otherLimit) return false;
    // Looking at the whole page sees at least what a page box shows.
    const bool boxOk = (otherInBox && !inBox) || (!otherInBox && !inBox) ||
                       (inBox && otherInBox && GetLongParameter(kPageBox) == other.GetLongParameter(kPageBox));
    if (!boxOk || kind != other.GetLongParameter(kCheckKind)) return false;
    if (kind == kRendered) {
        // A larger measurement counts as stricter. The negated comparison also rejects values that
        // cannot be ordered, such as NaN.
        if (!(value >= otherValue)) return false;
    } else if (kind == kObjectColour) {
        // Passes when this item uses no measurement, or when both use one and this value is at
        // least as large. It fails when this item alone uses one.
        if (!((otherUse && !use) || (!otherUse && !use) || (use && otherUse && value >= otherValue))) return false;
    } else {
        return false;
    }
    // At least as strict everywhere; stricter in one point at least.
    return limit < otherLimit || (otherInBox && !inBox) || (kind == kRendered && value > otherValue) ||
           (kind == kObjectColour && otherUse && !use);
}

void GpetInkCoverage::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 201415);
    GLngString limit(200025);
    limit.AddString(GString(GetLongParameter(kLimit)));
    limit.AddStringID(201417);
    summary.checkLines.Add(limit);
    GpetPageLine(summary.checkLines, 201474);
    GpetPageLine(summary.checkLines, GetLongParameter(kCheckKind) == kObjectColour ? 201477 : 201478);
    if (GetBoolParameter(kUseMeasurement)) {
        GpetPageLine(summary.checkLines, 201468);
        GpetPageLine(summary.checkLines, 201480);
        GLngString value(0);
        value.AddMeasurement(GpetRealParameter(*this, kMeasurement));
        summary.checkLines.Add(value);
    }
    if (GetBoolParameter(kInPageBox)) {
        GpetPageLine(summary.checkLines, 201470);
        const long setting = GetLongParameter(kPageBox);
        // The range test looks at the stored setting, because GetPageBoxType would return a box
        // type for an invalid one too. A setting outside 0 to 4 adds a default-constructed text.
        summary.checkLines.Add(setting >= 0 && setting <= 4 ? GetRegionRelationText(GetPageBoxType()) : GLngString());
    }
}
