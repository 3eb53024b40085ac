/*
 * Turns the transparency settings of a profile into visitors, one function filling the fix list
 * and the other the check list. Both use the same small helpers to describe a selection:
 * selections are put down one after another, and the operators between them join the latest two.
 * Both functions append nothing for a null profile or when the category is off, and the fixes also
 * need the general fix switch. The order of selections, operators and changes decides which
 * objects are reached, so steps cannot be moved on their own.
 */
#include "GpetTransparencyBuilders.h"

#include <memory>
#include <vector>

#include "GOVOverprintVisitors.h"
#include "GOVReportContext.h"
#include "GOVSpotColorVisitors.h"
#include "GOVTransparencyVisitors.h"
#include "GStringPool.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacySelections.h"
#include "GpetVersion2Driver.h"

namespace {
constexpr long kTrCategory = 1014;
// The two context ids serve twice: they open the report context before the selections, and they
// look up the text under which the log check reports.
constexpr long kTrSpotContext = 4308307;
constexpr long kTrOverprintContext = 4308308;

void TrTransparency(GpetVisitorList& list) {
    VisitorListAppend(list, std::make_unique<GOVSelectTransparency>(false, false, false));
}
void TrContentsOfForms(GpetVisitorList& list) {
    // Takes in what lies inside the selected forms, so that a spot colour or overprint within a
    // transparent form is found as well.
    VisitorListAppend(list, std::make_unique<GOVSelectContentsFromForm>(GOVSelectContentsFromForm::kAddContents));
}
void TrFormsOfContents(GpetVisitorList& list) {
    VisitorListAppend(list, std::make_unique<GOVSelectFormFromContents>(false));
}
// Leaves two selections behind, one for overprinting fills and one for overprinting strokes. The
// caller has to join them with kUnion before combining them with anything else.
void TrOverprintPair(GpetVisitorList& list) {
    VisitorListAppend(list, std::make_unique<GOVSelectByOverprint>(kOverprintOn, kOverprintAsIs));
    VisitorListAppend(list, std::make_unique<GOVSelectByOverprint>(kOverprintAsIs, kOverprintOn));
}
std::unique_ptr<GOVChangeRemoveTrans> TrRemoval(bool logging) {
    auto fix = std::make_unique<GOVChangeRemoveTrans>(false, false, false);
    fix->SetLogging(logging);
    return fix;
}
std::unique_ptr<GOVChangeOverprint> TrOverprint(long fill, long stroke, bool logging) {
    auto fix = std::make_unique<GOVChangeOverprint>(fill, stroke, GOVChangeOverprint::kLineArt);
    fix->SetLogging(logging);
    return fix;
}

// The blending space a page is given: key 17206 0 CMYK, 1 RGB, 2 gray; anything else
// marks the profile invalid and gives gray.
long TrBlendingSpace(long code) {
    switch (code) {
        case 0:
            return GOVChangeBlendingColorSpace::kDeviceCMYK;
        case 1:
            return GOVChangeBlendingColorSpace::kDeviceRGB;
        case 2:
            return GOVChangeBlendingColorSpace::kDeviceGray;
        default:
            // Marking the profile does not stop the build: a code of 5 still gives a page fix with
            // gray. The code is only read when that fix is built, so a bad value goes unnoticed
            // while 17003 or 17205 is off.
            MarkLegacyProfileInvalid();
            return GOVChangeBlendingColorSpace::kDeviceGray;
    }
}

// The check that logs the selection under the report context's text, with the level of the
// check key, then the end of the report context.
void TrAppendLogCheck(GpetVisitorList& checks, const GmProfile& p, long context, long checkKey) {
    auto check = std::make_unique<GOVCheckLogSelection>(GStringPool::GetInstance().GetString(context));
    SetLegacyCheckLevel(*check, p, checkKey);
    VisitorListAppend(checks, std::move(check));
    // Closes the context that the caller opened before its selections. Without it, checks appended
    // later would still run under this one.
    VisitorListAppend(checks, std::make_unique<GOVResetReportContext>());
}

}  // namespace

void AddTransparencyFixes(GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;
    if (!GetLegacyFlag(p, kTrCategory) || !AreLegacyFixesOn(p)) return;
    const bool logging = IsLegacyFixLoggingOn(p);

    // Removing all transparency leaves nothing for the other fixes to do.
    if (GetLegacyFlag(p, 17000) && GetLegacyFlag(p, 17200)) {
        TrTransparency(fixes);
        VisitorListAppend(fixes, TrRemoval(logging));
        return;
    }

    if (GetLegacyFlag(p, 17001)) {
        // The changes are gathered first so that the selection is only appended when there is
        // something to apply to it. With 17201 and 17202 both on, the removal comes before the
        // overprint change.
        GpetVisitorList collected;
        if (GetLegacyFlag(p, 17201)) VisitorListAppend(collected, TrRemoval(logging));
        if (GetLegacyFlag(p, 17202))
            VisitorListAppend(collected, TrOverprint(kOverprintOnMode1, kOverprintOnMode1, logging));
        if (VisitorListGetCount(collected) > 0) {
            AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
            TrTransparency(fixes);
            TrContentsOfForms(fixes);
            VisitorListAppend(fixes, std::make_unique<GOVSelectSpotColor>());
            AppendLegacyOperator(fixes, GOVSelectOperator::kIntersection);
            // The copy keeps the objects found while the other is turned into the forms that hold
            // them. The union then gives objects and forms together; without the copy, only the
            // forms would be left for the changes.
            AppendLegacyOperator(fixes, GOVSelectOperator::kDuplicate);
            TrFormsOfContents(fixes);
            AppendLegacyOperator(fixes, GOVSelectOperator::kUnion);
            VisitorListAppendTable(fixes, VisitorListRelease(collected));
        }
    }

    if (GetLegacyFlag(p, 17002)) {
        GpetVisitorList collected;
        if (GetLegacyFlag(p, 17203)) VisitorListAppend(collected, TrRemoval(logging));
        // Opposite to 17202, which turns overprint on. This section follows the spot colour
        // section in the list, so line art set to overprint there can be picked up here and
        // switched off again.
        if (GetLegacyFlag(p, 17204)) VisitorListAppend(collected, TrOverprint(kOverprintOff, kOverprintOff, logging));
        if (VisitorListGetCount(collected) > 0) {
            TrTransparency(fixes);
            TrContentsOfForms(fixes);
            TrOverprintPair(fixes);
            // Three selections are waiting here: transparent objects, overprinting fills and
            // overprinting strokes. The union makes one of the last two, and the intersection
            // limits it to transparent objects. Intersecting first would keep only objects that
            // overprint in both fill and stroke.
            AppendLegacyOperator(fixes, GOVSelectOperator::kUnion);
            AppendLegacyOperator(fixes, GOVSelectOperator::kIntersection);
            AppendLegacyOperator(fixes, GOVSelectOperator::kDuplicate);
            TrFormsOfContents(fixes);
            AppendLegacyOperator(fixes, GOVSelectOperator::kUnion);
            VisitorListAppendTable(fixes, VisitorListRelease(collected));
        }
    }

    if (GetLegacyFlag(p, 17003) && GetLegacyFlag(p, 17205)) {
        // This change is about pages, not objects, so it has its own selection and does not depend
        // on the sections above.
        VisitorListAppend(fixes, std::make_unique<GOVSelectTransparentPages>());
        AppendLegacyFix(fixes,
                        std::make_unique<GOVChangeBlendingColorSpace>(TrBlendingSpace(GetLegacyInt(p, 17206)),
                                                                      GOVChangeBlendingColorSpace::kAny),
                        logging);
    }
}

void AddTransparencyChecks(GpetVisitorList& checks, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;
    if (!GetLegacyFlag(p, kTrCategory)) return;

    // Unlike the fixes, this does not end the function: a transparent object with a spot colour
    // can be reported here and again under 17001.
    if (GetLegacyFlag(p, 17000)) {
        AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
        auto check = std::make_unique<GOVCheckTransparency>(false, false, false);
        SetLegacyCheckLevel(*check, p, 17000);
        VisitorListAppend(checks, std::move(check));
    }
    if (GetLegacyFlag(p, 17001)) {
        AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
        VisitorListAppend(checks, std::make_unique<GOVSetReportContext>(kTrSpotContext));
        TrTransparency(checks);
        // The selection matches that of the fix up to the intersection. The step back to the
        // enclosing forms is left out, so the log check receives the objects themselves.
        TrContentsOfForms(checks);
        VisitorListAppend(checks, std::make_unique<GOVSelectSpotColor>());
        AppendLegacyOperator(checks, GOVSelectOperator::kIntersection);
        TrAppendLogCheck(checks, p, kTrSpotContext, 17001);
    }
    if (GetLegacyFlag(p, 17002)) {
        VisitorListAppend(checks, std::make_unique<GOVSetReportContext>(kTrOverprintContext));
        TrTransparency(checks);
        TrContentsOfForms(checks);
        TrOverprintPair(checks);
        // Joins the fill and stroke selections first, for the same reason as in the fix: overprint
        // in either one is enough.
        AppendLegacyOperator(checks, GOVSelectOperator::kUnion);
        AppendLegacyOperator(checks, GOVSelectOperator::kIntersection);
        TrAppendLogCheck(checks, p, kTrOverprintContext, 17002);
    }
    if (GetLegacyFlag(p, 17003)) {
        VisitorListAppend(checks, std::make_unique<GOVSelectTransparentPages>());
        auto check = std::make_unique<GOVCheckBlendingColorSpace>();
        SetLegacyCheckLevel(*check, p, 17003);
        VisitorListAppend(checks, std::move(check));
    }
}
