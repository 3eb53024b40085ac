/*
 * Builds the checks, fixes and summaries of two items, one for pages that differ in orientation
 * and one for pages that differ in size. The legacy import writes the parameters that the visitors
 * and the summary later read. The fix modes are small indexes, so the visitor choice, the summary
 * ids and the import have to agree on what each number means. The orientation item judges a fixed
 * box, while the size item asks the profile for its box.
 */
#include "GpetPageConsistencyItems.h"

#include <initializer_list>
#include <memory>

#include "GOVPageOrientationVisitors.h"
#include "GOVPageSizeVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetPageItemSupport.h"
#include "GpetVisitorList.h"

namespace {
// The trim box: the box whose orientation the orientation visitors judge.
constexpr long kOrientationBox = 4;
}  // namespace

// GpetDifferentPageOrientations -------------------------------------------------------------

const GpetParameterTable& GpetDifferentPageOrientations::Parameters() const {
    // The default fix mode 2 turns pages like the first page, which is also the page the check
    // compares with.
    static const GpetParameterTable table({GpetLongRow(kFixMode, 2), GpetBoolRow(kFixOn, false)});
    return table;
}

// The mode is an index into the list, and a mode outside it gives kToLandscape: 0 gives
// kToPortrait, 2 gives kLikeFirstPage, 5 gives kToLandscape.
long GpetDifferentPageOrientations::ChangeAction(long mode) {
    using C = GOVChangePageOrientation;
    return GpetChoiceValue(mode, {C::kToPortrait, C::kToLandscape, C::kLikeFirstPage}, C::kToLandscape);
}

void GpetDifferentPageOrientations::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(
        *this, list,
        std::make_unique<GOVCheckPageOrientation>(GOVCheckPageOrientation::kSameAsFirstPage, kOrientationBox));
}

void GpetDifferentPageOrientations::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    auto turn = std::make_unique<GOVChangePageOrientation>(ChangeAction(GetLongParameter(kFixMode)), kOrientationBox);
    turn->fClockwise = true;
    turn->SetLogging(logging);
    // Direction and logging are set before this line because the move gives the visitor away.
    VisitorListAppendChange(list, std::move(turn));
    // Has to follow the turn, since it works in the rotation that the turn leaves on the pages.
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeApplyPageRotation>());
}

long GpetDifferentPageOrientations::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1004, 7002, {7002, 7306, 7307, 7308}, [&] {
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 7306) != 0));
        // Legacy 7307 chooses between following the first page (0) and a fixed orientation (1),
        // which 7308 then names. With 7307 = 1 and 7308 = 0 the mode becomes 0, portrait. Other
        // values leave the mode as it was.
        const long how = GpetLegacyNumber(profile, 7307);
        if (how == 0) SetParameter(kFixMode, GValue(2L));
        if (how == 1) {
            const long mode = GpetLegacyNumber(profile, 7308);
            if (mode == 0 || mode == 1) SetParameter(kFixMode, GValue(mode));
        }
    });
}

namespace {
// The line of a fix mode: the id at the mode's place in the list; false for a mode outside it.
bool AddModeLine(GTable<GLngString>& lines, long mode, std::initializer_list<long> ids) {
    // The bounds test comes before the list is indexed. With three ids, modes 0 to 2 add a line,
    // while -1 and 3 return false and add nothing.
    if (mode < 0 || mode >= long(ids.size())) return false;
    GpetPageLine(lines, ids.begin()[mode]);
    return true;
}
}  // namespace

void GpetDifferentPageOrientations::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 200730);
    if (!GetBoolParameter(kFixOn)) return;
    GpetPageLine(summary.fixLines, 200731);
    if (!AddModeLine(summary.fixLines, GetLongParameter(kFixMode), {200692, 200693, 200732}))
        summary.fixLines.Add(GLngString());
}

// GpetDifferentPageSize ---------------------------------------------------------------------

const GpetParameterTable& GpetDifferentPageSize::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false), GpetLongRow(kScaleSelector, 1),
                                           GpetLongRow(kFixMode, 0), GpetRealRow(kWidth, 0.0),
                                           GpetRealRow(kHeight, 0.0), GpetLongRow(kTransformBox, 4)});
    return table;
}

void GpetDifferentPageSize::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    // The box comes from the profile, and the fix asks for it in the same way, so both work on the
    // same box.
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckPagesSameSize>(GpetProfilePageBoxType(profile)));
}

void GpetDifferentPageSize::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    // The page size item's own fix takes precedence.
    if (GpetPageSizeFixIsOn(profile)) return;
    if (!GetBoolParameter(kFixOn)) return;
    const long boxType = GpetProfilePageBoxType(profile);
    const long transform = GpetPageTransformType(GetLongParameter(kScaleSelector), GetLongParameter(kTransformBox));
    GOVChangePageBox* change = nullptr;
    // An unknown mode returns before anything is created or appended, so the list does not end up
    // with a selection that has no change after it.
    switch (GetLongParameter(kFixMode)) {
        case 0:
            change = new GOVChangePageBox(GOVChangePageBox::kFirstPage, boxType, transform, 0.25, false, false, true);
            break;
        case 1:
            change = new GOVChangePageBox(GOVChangePageBox::kLargestPage, boxType, transform, 0.25, false, false, true);
            break;
        case 2: {
            // Only this mode reads the stored width and height. The rectangle starts at 0, 0, and
            // both sizes are 0 until they are set.
            const GRectBase<double> size(0, 0, GpetRealParameter(*this, kWidth), GpetRealParameter(*this, kHeight));
            change = new GOVChangePageBox(boxType, size, transform, false, 0.25, false, true, false, true);
            change->fCenter = true;
            break;
        }
        default:
            return;
    }
    // Goes in before the change, so that the change works on a fresh selection and not on one left
    // by earlier visitors.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

long GpetDifferentPageSize::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1004, 7001, {7001, 7300, 7303, 7304, 7301, 7302, 7305}, [&] {
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 7300) != 0));
        SetParameter(kWidth, GValue(profile.GetString(7303).GetReal()));
        SetParameter(kHeight, GValue(profile.GetString(7304).GetReal()));
        // An explicit size (7301 = 1) gives mode 2 and makes 7302 irrelevant. With 7301 = 0, 7302
        // is the mode itself: 0 for the first page, 1 for the largest.
        const long explicitSize = GpetLegacyNumber(profile, 7301), which = GpetLegacyNumber(profile, 7302);
        if (explicitSize == 1)
            SetParameter(kFixMode, GValue(2L));
        else if (explicitSize == 0 && (which == 0 || which == 1))
            SetParameter(kFixMode, GValue(which));
        // Both values are written before 7305 is looked at, so a fit outside 0 to 5 ends as box 0
        // with selector 1, not with the table's default box 4. A fit of 3 stores box 3 and keeps
        // selector 1; a fit of 5 keeps box 0 and sets selector 0.
        SetParameter(kTransformBox, GValue(0L));
        SetParameter(kScaleSelector, GValue(1L));
        const long fit = GpetLegacyNumber(profile, 7305);
        if (fit >= 0 && fit <= 4) SetParameter(kTransformBox, GValue(fit));
        if (fit == 5) SetParameter(kScaleSelector, GValue(0L));
    });
}

void GpetDifferentPageSize::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 200703);
    if (!GetBoolParameter(kFixOn)) return;
    GpetPageLine(summary.fixLines, 200701);
    const long mode = GetLongParameter(kFixMode);
    // The result is not needed: unlike in the orientation summary, an unknown mode adds no empty
    // line.
    AddModeLine(summary.fixLines, mode, {200697, 200698, 200699});
    if (mode == 2) {
        summary.fixLines.Add(GpetMeasurementLine(GpetRealParameter(*this, kWidth)));
        GpetPageLine(summary.fixLines, 200633);
        summary.fixLines.Add(GpetMeasurementLine(GpetRealParameter(*this, kHeight)));
    }
    GpetPageScalingLines(summary.fixLines, GetLongParameter(kScaleSelector), GetLongParameter(kTransformBox));
}
