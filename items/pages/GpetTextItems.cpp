#include "GpetTextItems.h"

#include "GComparatorBase.h"
#include "GOText.h"
#include "GOVColorRangeVisitors.h"
#include "GOVLineArtVisitors.h"
#include "GOVLineWidthVisitors.h"
#include "GOVOverprintVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetLineArtItems.h"
#include "GpetPageItemSupport.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

namespace {
// The section switch of the text checks in older profiles.
constexpr long kLegacyTextSection = 1019;

bool LegacyCheckOn(GmProfile& profile, long checkKey) {
    return GpetLegacyNumber(profile, kLegacyTextSection) != 0 && GpetLegacyNumber(profile, checkKey) != 0;
}
}  // namespace

// Selection runs ------------------------------------------------------------------------------

void AppendBlackColorSelection(GpetVisitorList& list, long paintKind, double tolerance) {
    const double x = tolerance, r = 1.0 - tolerance;
    GpetColorRangeRun run;
    run.cmyk = {0, 1, 0, 1, 0, 1, x, 1};
    run.gray = {0, r};
    run.rgb = {0, r, 0, r, 0, r};
    run.tint = {x, 1};
    run.everyColorant = false;
    run.colorant = GOVSelectColorRange::kBlack;
    AppendColorRangeSelection(list, paintKind, run);
}

void AppendBlackTextSelection(GpetVisitorList& list, long paintKind) {
    AppendBlackColorSelection(list, paintKind, 0.97);
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
}

void AppendWhiteTextSelection(GpetVisitorList& list, long paintKind) {
    AppendWhiteObjectSelection(list, paintKind, GOText::GetClassType());
}

void AppendTextOverprintCheck(GpetVisitorList& list, long purpose, long overprintType, GrWarningLevel::Type level,
                              bool signOff, long context) {
    AppendFramedOverprintCheck(list, purpose, overprintType, kGOVOverprintTexts, level, signOff, context);
}

// GpetTextSize --------------------------------------------------------------------------------

const GpetParameterTable& GpetTextSize::Parameters() const {
    static const GpetParameterTable table({GpetRealRow(kSize, 5.0), GpetBoolRow(kPlateMode, false),
                                           GpetLongRow(kPlates, 2), GpetBoolRow(kStoredFlag, true)});
    return table;
}

void GpetTextSize::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const double size = GpetRealParameter(*this, kSize);
    GOVCheckTextPointSize* check = nullptr;
    if (GetBoolParameter(kPlateMode)) {
        const long plates = GetLongParameter(kPlates);
        VisitorListAppendSelect(list, new GOVSelectNumOfColorPlates(5, plates, true, true));
        check = new GOVCheckTextPointSize(size, GOVCheckTextPointSize::kTextOnPlates, plates);
    } else {
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        check = new GOVCheckTextPointSize(size, GOVCheckTextPointSize::kAllText, -1);
    }
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

long GpetTextSize::ImportFromLegacyProfile(GmProfile& profile) {
    if (LegacyCheckOn(profile, 22000)) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, 22000, true)));
        SetParameter(kSize, GValue(profile.GetString(22001).GetReal()));
        SetParameter(kPlateMode, GValue(false));
        profile.Remove(22000);
        return 2;
    }
    if (LegacyCheckOn(profile, 22002)) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, 22002, true)));
        SetParameter(kSize, GValue(profile.GetString(22003).GetReal()));
        SetParameter(kPlates, GValue(GpetLegacyNumber(profile, 22004)));
        SetParameter(kPlateMode, GValue(true));
        profile.Remove(22002);
        return 2;
    }
    for (long key : {22000L, 22001L, 22002L, 22003L, 22004L}) profile.Remove(key);
    return 0;
}

bool GpetTextSize::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GpetPlateLimitEqual(*this, other, kSize, kPlateMode, kPlates);
}

bool GpetTextSize::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // A larger size flags more text (text smaller than it).
    return GpetPlateLimitAtLeastAsStrict(*this, other, kSize, kPlateMode, kPlates);
}

void GpetTextSize::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 202410);
    summary.checkLines.Add(GLngString(0, {GString(GpetRealParameter(*this, kSize))}));
    GpetPageLine(summary.checkLines, 202412);
    if (GetBoolParameter(kPlateMode)) {
        GpetPageLine(summary.checkLines, 202460);
        summary.checkLines.Add(GpetNumberLine(GetLongParameter(kPlates)));
        GpetPageLine(summary.checkLines, 202461);
    }
}

// GpetTextWhiteText ---------------------------------------------------------------------------

void GpetTextWhiteText::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    AppendWhiteKnockoutChecks(*this, profile, kFixOn, GOText::GetClassType(), kGOVOverprintTexts, kCheckContext, list);
}

void GpetTextWhiteText::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    auto appendChange = [&](long fill, long stroke) {
        auto* change = new GOVChangeOverprint(fill, stroke, GOVChangeOverprint::kWhiteText);
        change->SetLogging(logging);
        VisitorListAppendChange(list, change);
    };
    AppendWhiteTextSelection(list, 1);
    appendChange(kOverprintOff, kOverprintAsIs);
    AppendWhiteTextSelection(list, 2);
    appendChange(kOverprintAsIs, kOverprintOff);
}

// GpetTextBlackText ---------------------------------------------------------------------------

const GpetParameterTable& GpetTextBlackText::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kSizeLimitOn, false), GpetRealRow(kSize, 12.0),
                                           GpetBoolRow(kFixOn, false), GpetBoolRow(kStoredFlag, true)});
    return table;
}

namespace {
// The text selection of one half of the black-text runs: the size selection (the first half
// takes the one made, the second a copy of it) or, without a size limit, every text.
GOVSelect* TextOrSizeSelection(GOVSelectTextPointSize* size, bool copy) {
    if (!size) return new GOVSelectType(GOText::GetClassType());
    return copy ? new GOVSelectTextPointSize(*size) : size;
}
}  // namespace

void GpetTextBlackText::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    // The fix makes this text overprint, so a check would only report what it fixes.
    if (GetBoolParameter(kFixOn) && IsFixingEnabled(profile)) return;
    GrWarningLevel level;
    bool signOff = false;
    GetSeverityLevel(level, signOff);
    GOVSelectTextPointSize* size = nullptr;
    if (GetBoolParameter(kSizeLimitOn))
        size = new GOVSelectTextPointSize(GComparatorBase::kLessOrEqual, GpetRealParameter(*this, kSize));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    VisitorListAppendSelect(list, TextOrSizeSelection(size, false));
    AppendBlackTextSelection(list, 2);
    AppendTextOverprintCheck(list, GOVCheckOverprint::kBlackOverprint, GOVCheckOverprint::kStroke, level.GetType(),
                             signOff, kCheckContext);
    VisitorListAppendSelect(list, TextOrSizeSelection(size, true));
    AppendBlackTextSelection(list, 1);
    AppendTextOverprintCheck(list, GOVCheckOverprint::kBlackOverprint, GOVCheckOverprint::kFill, level.GetType(),
                             signOff, kCheckContext);
}

void GpetTextBlackText::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GOVSelectTextPointSize* size = nullptr;
    if (GetBoolParameter(kSizeLimitOn))
        size = new GOVSelectTextPointSize(GComparatorBase::kLessOrEqual, GpetRealParameter(*this, kSize));
    auto change = [&](GOVDefaultChange* visitor) {
        visitor->SetLogging(logging);
        VisitorListAppendChange(list, visitor);
    };
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    // The fill (plate selection 1), then the stroke (2) of black text that does not overprint.
    struct Pass {
        bool stroke;
        long plate;
        long selectFill, selectStroke, changeFill, changeStroke;
    };
    const Pass passes[] = {{false, 1, kOverprintOff, kOverprintAsIs, kOverprintOnMode1, kOverprintAsIs},
                           {true, 2, kOverprintAsIs, kOverprintOff, kOverprintAsIs, kOverprintOnMode1}};
    for (const Pass& pass : passes) {
        // The first pass hands the size selection over, the second appends a copy.
        VisitorListAppendSelect(list, TextOrSizeSelection(size, pass.stroke));
        AppendBlackTextSelection(list, pass.plate);
        VisitorListAppendSelect(list, new GOVSelectByOverprint(pass.selectFill, pass.selectStroke));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
        change(new GOVChangeOverprint(pass.changeFill, pass.changeStroke, GOVChangeOverprint::kBlackText));
        change(new GOVChangeOptOnAllSeps(!pass.stroke, pass.stroke));
    }
}

long GpetTextBlackText::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyTextSection, 22005, {22005, 22006, 22007, 22200}, [&] {
        SetParameter(kSizeLimitOn, GValue(GpetLegacyNumber(profile, 22006) != 0));
        SetParameter(kSize, GValue(profile.GetString(22007).GetReal()));
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 22200) != 0));
    });
}

bool GpetTextBlackText::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const bool limit = GetBoolParameter(kSizeLimitOn);
    if (limit != other.GetBoolParameter(kSizeLimitOn)) return false;
    return !limit || GpetRealParameter(*this, kSize) == GpetRealParameter(other, kSize);
}

bool GpetTextBlackText::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const bool mine = GetBoolParameter(kSizeLimitOn), theirs = other.GetBoolParameter(kSizeLimitOn);
    // Without a limit every black text is checked.
    if (!mine && theirs) return true;
    if (!mine || !theirs) return false;
    return GpetRealParameter(*this, kSize) > GpetRealParameter(other, kSize);
}

void GpetTextBlackText::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 202420);
    if (GetBoolParameter(kSizeLimitOn)) {
        GpetPageLine(summary.checkLines, 202421);
        summary.checkLines.Add(GLngString(0, {GString(GpetRealParameter(*this, kSize))}));
        GpetPageLine(summary.checkLines, 202412);
    }
    if (GetBoolParameter(kFixOn)) GpetPageLine(summary.fixLines, 202452);
}

// GpetInvisibleText ---------------------------------------------------------------------------

void GpetInvisibleText::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckInvisible>());
}

void GpetInvisibleText::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectType(GOText::GetClassType()));
    auto* remove = new GOVRemoveInvisible;
    remove->SetLogging(logging);
    VisitorListAppendRemove(list, remove);
}
