/*
 * Builds the checks and fixes for painted paths: node count, invisible paths, flatness, line width
 * and white paths that knock out. Each item turns its settings into a visitor list in which
 * selections come first and the check or change that uses them follows. Selections are written in
 * postfix order: an operator combines the two results before it. The colour selection functions
 * leave one combined result, so that callers can intersect it with further selections. Import from
 * older profiles takes one legacy check per call where two of them map onto the same item.
 */
#include "GpetLineArtItems.h"

#include <array>
#include <memory>

#include "GBuffer.h"
#include "GMathLib.h"
#include "GOPath.h"
#include "GOVColorRangeVisitors.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVLineWidthVisitors.h"
#include "GOVOverprintVisitors.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVariableAttributes.h"
#include "GOVisitorSettings.h"
#include "GOVLineArtVisitors.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetPageItemSupport.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

namespace {
// The section switch of the line-art checks in older profiles.
constexpr long kLegacyLineArtSection = 1020;

// The painted paths (a subpath stands for its path).
GOVSelectType* NewPathSelection() {
    GOObjectType types = GOPath::GetClassType();
    types |= GOSubPath::GetClassType();
    return new GOVSelectType(types);
}
}  // namespace

// GpetLineArtNodes --------------------------------------------------------------------------

const GpetParameterTable& GpetLineArtNodes::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kLimit, 1000)});
    return table;
}

void GpetLineArtNodes::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // The limit goes into the check itself, so no selection is needed before it.
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckPathLength>(GetLongParameter(kLimit)));
}

long GpetLineArtNodes::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyLineArtSection, 23005, {23005, 23006},
                                         [&] { SetParameter(kLimit, GValue(GpetLegacyNumber(profile, 23006))); });
}

bool GpetLineArtNodes::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Strictly lower: a limit of 500 is stricter than 1000, but two equal limits give false here
    // and are left to IsEqualTo.
    return GetLongParameter(kLimit) < other.GetLongParameter(kLimit);
}

bool GpetLineArtNodes::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kLimit) == other.GetLongParameter(kLimit);
}

void GpetLineArtNodes::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 202520);
    summary.checkLines.Add(GpetNumberLine(GetLongParameter(kLimit)));
    GpetPageLine(summary.checkLines, 202522);
}

// GpetLineArtInvisible ----------------------------------------------------------------------

void GpetLineArtInvisible::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // The check and the fix start from the same path selection, so the fix removes nothing but
    // objects of the types the check looks at.
    VisitorListAppendSelect(list, NewPathSelection());
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckInvisible>());
}

void GpetLineArtInvisible::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    VisitorListAppendSelect(list, NewPathSelection());
    auto remove = std::make_unique<GOVRemoveInvisible>();
    remove->SetLogging(logging);
    VisitorListAppendRemove(list, std::move(remove));
}

// GpetLineArtFlatness -----------------------------------------------------------------------

const GpetParameterTable& GpetLineArtFlatness::Parameters() const {
    static const GpetParameterTable table(
        {GpetLongRow(kComparison, 0), GpetRealRow(kThreshold, 0.0), GpetBoolRow(kFixOn, false)});
    return table;
}

long GpetLineArtFlatness::GetFlatnessOperator() const {
    // Zero means above, and a non-zero value means below. Check and fix both take the operator
    // from here, which keeps them working on the same paths.
    return GetLongParameter(kComparison) != 0 ? GOVSelectFlatness::kBelow : GOVSelectFlatness::kAbove;
}

void GpetLineArtFlatness::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const double threshold = GpetRealParameter(*this, kThreshold);
    VisitorListAppendSelect(list, new GOVSelectFlatness(threshold, GetFlatnessOperator()));
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckFlatness>(threshold, GetFlatnessOperator()));
}

void GpetLineArtFlatness::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    const double threshold = GpetRealParameter(*this, kThreshold);
    VisitorListAppendSelect(list, new GOVSelectFlatness(threshold, GetFlatnessOperator()));
    // The fix sets flatness to the threshold that was checked. With comparison 0 and a threshold
    // of 2, a path with flatness 5 is selected and set to 2.
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeFlatness>(threshold));
}

// Takes at most one legacy check per call: the result is 2 when one was taken and 0 when none is
// left. If both are on, 23007 goes first.
long GpetLineArtFlatness::ImportFromLegacyProfile(GmProfile& profile) {
    // Two older checks map onto this item: flatness above (23007) and below (23009) a value.
    struct LegacyCheck {
        long check, value, fix, comparison;
    };
    static const LegacyCheck checks[] = {{23007, 23008, 23202, 0}, {23009, 23010, 23203, 1}};
    const bool sectionOn = GpetLegacyNumber(profile, kLegacyLineArtSection) != 0;
    for (const LegacyCheck& c : checks) {
        if (!sectionOn || GpetLegacyNumber(profile, c.check) == 0) continue;
        SetParameter(100004, GValue(ImportLegacySeverity(profile, c.check, true)));
        SetParameter(kThreshold, GValue(profile.GetString(c.value).GetReal()));
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, c.fix) != 0));
        SetParameter(kComparison, GValue(c.comparison));
        // Removing just the switch keeps a further call from taking this check again. The keys of
        // the other check stay in the profile, so that it can still be imported.
        profile.Remove(c.check);
        return 2;
    }
    // Nothing is left to import, or the section is off, so the remaining keys of both checks are
    // cleared. Doing this any earlier would lose the second check.
    for (long key : {23007L, 23008L, 23202L, 23009L, 23010L, 23203L}) profile.Remove(key);
    return 0;
}

bool GpetLineArtFlatness::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kComparison) == other.GetLongParameter(kComparison) &&
           GpetRealParameter(*this, kThreshold) == GpetRealParameter(other, kThreshold);
}

bool GpetLineArtFlatness::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const long comparison = GetLongParameter(kComparison);
    // Thresholds with different directions cannot be ordered, so neither item counts as stricter.
    if (comparison != other.GetLongParameter(kComparison)) return false;
    const double mine = GpetRealParameter(*this, kThreshold), theirs = GpetRealParameter(other, kThreshold);
    // Comparison 0 flags flatness above the threshold, so a lower threshold flags more.
    return comparison == 0 ? mine < theirs : mine > theirs;
}

void GpetLineArtFlatness::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 202570);
    GpetPageLine(summary.checkLines, GetLongParameter(kComparison) != 0 ? 202572 : 202571);
    // One text serves both the check line and the fix line, since the fix sets the value that was
    // checked.
    const GString threshold(GpetRealParameter(*this, kThreshold));
    summary.checkLines.Add(GLngString(0, {threshold}));
    if (GetBoolParameter(kFixOn)) {
        GLngString fix(202558);
        fix.AddLngString(GLngString(0, {threshold}));
        summary.fixLines.Add(fix);
    }
}

// Selection runs ------------------------------------------------------------------------------

void AppendColorRangeSelection(GpetVisitorList& list, long paintKind, const GpetColorRangeRun& run) {
    // Appends a postfix expression that leaves a single result: (CMYK or gray or RGB or tint or
    // second CMYK range) or (listed colour spaces and converted RGB). Each added selection needs
    // its own operator; one too many or too few would shift the operands of whatever the caller
    // appends next.
    const long k = paintKind;
    const std::array<double, 8>& c = run.cmyk;
    const std::array<double, 6>& rgb = run.rgb;
    auto select = [&](GOVSelect* visitor) { VisitorListAppendSelect(list, visitor); };
    auto op = [&](GOVSelectOperator::Operation code) { select(new GOVSelectOperator(code)); };
    // The colour-space selections: the fill position unless the kind is 2, the stroke
    // position unless it is 1.
    auto bySpace = [&](long type) { select(new GOVSelectByColorSpace(k == 2 ? -1 : type, k == 1 ? -1 : type, -1)); };
    // The first operand stands alone; from here on each further range is followed by a union that
    // folds it into the running result.
    select(new GOVSelectColorRange(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], k, false, false));
    select(new GOVSelectColorRange(run.gray[0], run.gray[1], k, GOVSelectColorRange::kGray));
    op(GOVSelectOperator::kUnion);
    select(new GOVSelectColorRange(rgb[0], rgb[1], rgb[2], rgb[3], rgb[4], rgb[5], k, GOVSelectColorRange::kRGB));
    op(GOVSelectOperator::kUnion);
    select(
        new GOVSelectColorRange(run.tint[0], run.tint[1], k, run.everyColorant, run.colorant, GBuffer::cEmptyBuffer));
    op(GOVSelectOperator::kUnion);
    // Same CMYK limits as the first selection, but with the first of the two closing flags on.
    select(new GOVSelectColorRange(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], k, true, false));
    op(GOVSelectOperator::kUnion);
    // Starts a second group on top of the first result. Its three unions join four colour spaces
    // and leave the first group untouched beneath it.
    bySpace(GOVSelectByColorSpace::kCMYK);
    bySpace(GOVSelectByColorSpace::kGray);
    op(GOVSelectOperator::kUnion);
    bySpace(GOVSelectByColorSpace::kICCBased);
    op(GOVSelectOperator::kUnion);
    bySpace(GOVSelectByColorSpace::kRGB);
    op(GOVSelectOperator::kUnion);
    // Device and ICC-based colour judged as RGB.
    auto* converted =
        new GOVSelectColorRange(rgb[0], rgb[1], rgb[2], rgb[3], rgb[4], rgb[5], k, GOVSelectColorRange::kRGB);
    converted->fConvert = true;
    select(converted);
    // The order matters: the intersection narrows the colour-space group to colours that match as
    // RGB, and the union then adds it to the first group. Swapped, the RGB test would apply to the
    // whole selection.
    op(GOVSelectOperator::kIntersection);
    op(GOVSelectOperator::kUnion);
}

void AppendWhiteColorSelection(GpetVisitorList& list, long paintKind, double tolerance) {
    // White is no ink in CMYK and tints but full intensity in gray and RGB, so the ranges sit at
    // opposite ends. A tolerance of 0.03 gives 0 to 0.03 for CMYK and tints, and 0.97 to 1 for
    // gray and RGB.
    const double x = tolerance, r = 1.0 - tolerance;
    GpetColorRangeRun run;
    run.cmyk = {0, x, 0, x, 0, x, 0, x};
    run.gray = {r, 1.0};
    run.rgb = {r, 1.0, r, 1.0, r, 1.0};
    run.tint = {0, x};
    run.everyColorant = true;
    run.colorant = GOVSelectColorRange::kAllColorants;
    AppendColorRangeSelection(list, paintKind, run);
}

void AppendWhiteObjectSelection(GpetVisitorList& list, long paintKind, const GOObjectType& objects) {
    // The object type comes first and the colour selection leaves one result above it, so a single
    // intersection is enough.
    VisitorListAppendSelect(list, new GOVSelectType(objects));
    AppendWhiteColorSelection(list, paintKind, 0.03);
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
}

void AppendWhitePathSelection(GpetVisitorList& list, long paintKind) {
    AppendWhiteObjectSelection(list, paintKind, GOPath::GetClassType());
}

// Appends one check for white strokes and one for white fills, each behind its own selection.
// Nothing is appended when the item's fix is on and the profile allows fixing; if either is off,
// the problem is reported.
void AppendWhiteKnockoutChecks(const GpetProfileItem& item, GmProfile* profile, long fixOnKey,
                               const GOObjectType& objects, long objectTypes, long context, GpetVisitorList& list) {
    if (item.GetBoolParameter(fixOnKey) && GpetProfileItem::IsFixingEnabled(profile)) return;
    GrWarningLevel level;
    bool signOff = false;
    item.GetSeverityLevel(level, signOff);
    // Paint kind 2 is the stroke and 1 the fill. The selection and the overprint type below must
    // name the same one, or white strokes would be tested for their fill overprint.
    for (long paintKind : {2L, 1L}) {
        AppendWhiteObjectSelection(list, paintKind, objects);
        AppendFramedOverprintCheck(list, GOVCheckOverprint::kWhiteKnockout,
                                   paintKind == 2 ? GOVCheckOverprint::kStroke : GOVCheckOverprint::kFill, objectTypes,
                                   level.GetType(), signOff, context);
    }
}

void AppendFramedOverprintCheck(GpetVisitorList& list, long purpose, long overprintType, long objectTypes,
                                GrWarningLevel::Type level, bool signOff, long context) {
    auto* check = new GOVCheckOverprint(purpose, overprintType, objectTypes);
    check->SetWarningLevel(level);
    check->SetAllowSignOff(signOff);
    // The context is set before the check and reset after it, so that it does not carry over to
    // visitors appended later.
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(context));
    VisitorListAppendCheck(list, check);
    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
}

// GpetLineArtLineWeight -----------------------------------------------------------------------

const GpetParameterTable& GpetLineArtLineWeight::Parameters() const {
    // The new width was added with version 2 of the settings and has the same default as the
    // checked width, so an item with default settings still fits format 1.
    static const GpetParameterTable table({GpetRealRow(kWidth, 0.14), GpetBoolRow(kPlateMode, false),
                                           GpetLongRow(kPlates, 0), GpetBoolRow(kStoredFlag, true),
                                           GpetBoolRow(kFixOn, false),
                                           GpetSinceVersion(2, GpetRealRow(kNewWidth, 0.14))});
    return table;
}

void GpetLineArtLineWeight::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const double width = GpetRealParameter(*this, kWidth);
    // In plate mode the selection looks at the number of colour plates alone and the width is left
    // to the check below, which receives it in both modes.
    if (GetBoolParameter(kPlateMode))
        VisitorListAppendSelect(list, new GOVSelectNumOfColorPlates(5, GetLongParameter(kPlates), true, true));
    else
        VisitorListAppendSelect(list, new GOVSelectLineWidth(1, width));
    auto* check = new GOVCheckLineWidth(width, 1);
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

void GpetLineArtLineWeight::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const double width = GpetRealParameter(*this, kWidth);
    if (!GetBoolParameter(kFixOn)) return;
    // Unlike the check, the change is given only the new width and not the limit. Plate mode
    // therefore has to intersect the plate and width selections; without that, lines that are
    // already wide enough would be changed too.
    if (GetBoolParameter(kPlateMode)) {
        VisitorListAppendSelect(list, new GOVSelectNumOfColorPlates(5, GetLongParameter(kPlates), true, true));
        VisitorListAppendSelect(list, new GOVSelectLineWidth(1, width));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    } else {
        VisitorListAppendSelect(list, new GOVSelectLineWidth(1, width));
    }
    // The new width is independent of the limit: with a limit of 0.14 and a new width of 0.25, the
    // selected lines are set to 0.25.
    auto* change = new GOVChangeLineWidth(GpetRealParameter(*this, kNewWidth));
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

long GpetLineArtLineWeight::ImportFromLegacyProfile(GmProfile& profile) {
    const bool sectionOn = GpetLegacyNumber(profile, kLegacyLineArtSection) != 0;
    // The plain width check is taken first, the plate check by a further call once 23000 is
    // removed. As with flatness, the value keys stay until a call finds nothing to take.
    if (sectionOn && GpetLegacyNumber(profile, 23000) != 0) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, 23000, true)));
        const double width = profile.GetString(23001).GetReal();
        SetParameter(kWidth, GValue(width));
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 23200) != 0));
        // The older check has one width for both purposes, so it becomes the limit and the new
        // width: a stored 0.25 fills both.
        SetParameter(kNewWidth, GValue(width));
        SetParameter(kPlateMode, GValue(false));
        profile.Remove(23000);
        return 2;
    }
    // Same steps for the plate check, which has its own width and fix keys and also brings the
    // plate count from 23004.
    if (sectionOn && GpetLegacyNumber(profile, 23002) != 0) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, 23002, true)));
        const double width = profile.GetString(23003).GetReal();
        SetParameter(kWidth, GValue(width));
        SetParameter(kPlates, GValue(GpetLegacyNumber(profile, 23004)));
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 23201) != 0));
        SetParameter(kNewWidth, GValue(width));
        SetParameter(kPlateMode, GValue(true));
        profile.Remove(23002);
        return 2;
    }
    for (long key : {23000L, 23002L, 23001L, 23003L, 23004L, 23200L, 23201L}) profile.Remove(key);
    return 0;
}

bool GpetLineArtLineWeight::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Only the width, the plate mode and the plate count are handed over, so the fix switch and
    // the new width do not affect equality.
    return GpetPlateLimitEqual(*this, other, kWidth, kPlateMode, kPlates);
}

bool GpetLineArtLineWeight::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // A wider width flags more lines (lines thinner than it).
    return GpetPlateLimitAtLeastAsStrict(*this, other, kWidth, kPlateMode, kPlates);
}

// Format 1 can hold the item only if both widths agree, because it stores one. A variable
// attribute on either width, looked up by its key number as text, rules format 1 out whatever the
// current values are.
bool GpetLineArtLineWeight::IsVersion1Compatible() const {
    if (const GOVariableAttributesDict* attributes = GetVariableAttributes()) {
        if (attributes->GetAttribute(GName(std::to_string(kNewWidth))) ||
            attributes->GetAttribute(GName(std::to_string(kWidth))))
            return false;
    }
    // Compared with the locally set precision and not bit for bit, so a rounding difference does
    // not force the newer format. Widths of 0.14 and 0.25 do.
    return GMathLib::AreEqual(GpetRealParameter(*this, kNewWidth), GpetRealParameter(*this, kWidth),
                              GLocalPrecisionSetter::GetPrecision(), GLocalPrecisionSetter::GetPrecisionType());
}

void GpetLineArtLineWeight::WriteParameters(GOPDFDict& dict) {
    // The base class writes first, so nothing it stores can replace the version number put in
    // below.
    GpetProfileItem::WriteParameters(dict);
    // Settings that format 1 holds are written as format 1, so that older readers take them.
    if (IsVersion1Compatible()) dict.PutInteger(100005, 1);
}

void GpetLineArtLineWeight::ReadParameters(const GOPDFDict& dict) {
    GpetProfileItem::ReadParameters(dict);
    // Format 1 had no new width: the fix set the width it checked.
    if (GetLatestReadableVersion(dict) < 2) SetParameter(kNewWidth, GValue(GpetRealParameter(*this, kWidth)));
}

void GpetLineArtLineWeight::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 202510);
    GLngString width(0);
    width.AddMeasurement(GpetRealParameter(*this, kWidth));
    summary.checkLines.Add(width);
    if (GetBoolParameter(kPlateMode)) {
        GpetPageLine(summary.checkLines, 202565);
        GpetPageLine(summary.checkLines, 202460);
        summary.checkLines.Add(GpetNumberLine(GetLongParameter(kPlates)));
        GpetPageLine(summary.checkLines, 202461);
    }
    if (GetBoolParameter(kFixOn)) {
        GLngString fix(202564);
        // Reports the new width, which may differ from the checked width shown above.
        fix.AddMeasurement(GpetRealParameter(*this, kNewWidth));
        fix.AddString(GString());
        summary.fixLines.Add(fix);
    }
}

// GpetLineArtWhiteKnockout --------------------------------------------------------------------

const GpetParameterTable& GpetLineArtWhiteKnockout::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false)});
    return table;
}

void GpetLineArtWhiteKnockout::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    // The fix switch is passed on by key, because the shared function leaves the checks out when
    // the fix will run.
    AppendWhiteKnockoutChecks(*this, profile, kFixOn, GOPath::GetClassType(), kGOVOverprintPaths, kCheckContext, list);
}

void GpetLineArtWhiteKnockout::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    // Each change gets its own report context, set before it and reset after it, as the checks do.
    auto appendChange = [&](long fill, long stroke) {
        auto* change = new GOVChangeOverprint(fill, stroke, GOVChangeOverprint::kLineArt);
        change->SetLogging(logging);
        VisitorListAppendSetReportContext(list, new GOVSetReportContext(kFixContext));
        VisitorListAppendChange(list, change);
        VisitorListAppendResetReportContext(list, new GOVResetReportContext);
    };
    // Fills and strokes are fixed separately, and each change leaves the other setting as it is. A
    // path with a white fill and a black stroke loses overprint on the fill and keeps its stroke
    // setting.
    AppendWhitePathSelection(list, 1);
    appendChange(kOverprintOff, kOverprintAsIs);
    AppendWhitePathSelection(list, 2);
    appendChange(kOverprintAsIs, kOverprintOff);
}

void GpetLineArtWhiteKnockout::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 202575);
    if (GetBoolParameter(kFixOn)) GpetPageLine(summary.fixLines, 202576);
}
