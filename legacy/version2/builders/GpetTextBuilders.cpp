/*
 * Turns the text settings of a profile into visitors and appends them to the caller's check and
 * fix lists; no visitor is run here. A builder first tests the key of its check and leaves the
 * lists alone when that key is off. The two overprint builders add either the fix or the check for
 * their setting, not both, while invisible text has a separate builder for each list. A selection
 * has to go in before the check or change that works on it, so the order of the append calls is
 * part of the result.
 */
#include "GpetTextBuilders.h"

#include <memory>

#include "GOText.h"
#include "GOVColorRangeVisitors.h"
#include "GOVLineArtVisitors.h"
#include "GOVLineWidthVisitors.h"
#include "GOVOverprintVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacyKeys.h"
#include "GpetLegacySelections.h"
#include "GpetVisitorList.h"

namespace GpetTextBuild {

// Report contexts of the overprint checks.
constexpr long kWhiteTextOverprintContext = 4310500;
constexpr long kBlackTextOverprintContext = 4310501;

std::unique_ptr<GOVisitorBase> TextTypeSelection() {
    return std::make_unique<GOVSelectType>(GOText::GetClassType());
}

// The size selection of the black-text builder when its size limit is on (a copy for each
// use), else a new text selection each time.
std::unique_ptr<GOVisitorBase> SizeOrTextSelection(const GOVSelectTextPointSize* size) {
    // The copy is needed because the original belongs to the visitor list by the time this runs,
    // and one visitor object cannot be owned by two entries.
    if (size) return std::make_unique<GOVSelectTextPointSize>(*size);
    return TextTypeSelection();
}

// The switches of an overprint builder: the fixes and their logging, and the level and
// sign-off of its check.
struct OverprintSwitches {
    // Both overprint builders unpack these fields by position. Swapping the two booleans or moving
    // a field would still compile but would exchange the settings without notice.
    bool fixesOn;
    bool logging;
    long level;
    bool signOff;
};

OverprintSwitches ReadOverprintSwitches(const GmProfile& profile, long checkKey) {
    // The profile stores the fixes as an "off" key, hence the negation: with kFixesOff set,
    // fixesOn is false and the overprint builders fall back to their checks.
    return {!GetLegacyFlag(profile, GpetLegacyKey::kFixesOff), GetLegacyFlag(profile, GpetLegacyKey::kLogFixes),
            GetLegacyWarningLevel(profile, checkKey), IsLegacySignOffAllowed(profile, checkKey)};
}

// The overprint checks of one kind: strokes (mode 2) first, then fills (mode 1), each after
// the selection `select` adds for its mode.
template <class Select>
void AddStrokeThenFillChecks(GpetVisitorList& checks, long kind, long level, bool signOff, long context,
                             Select select) {
    // The stroke pass has to stay first: the black-text caller has already appended the text
    // selection for it and supplies another one only when asked for mode 1.
    select(2);
    AddOverprintCheck(checks, kind, GOVCheckOverprint::kStroke, level, signOff, context);
    select(1);
    AddOverprintCheck(checks, kind, GOVCheckOverprint::kFill, level, signOff, context);
}

// The black-text overprint fix of one mode (1 fill, 2 stroke): black objects of that mode
// that do not overprint get overprint (mode 1) for that mode and on all separations.
void AddBlackOverprintFix(GpetVisitorList& fixes, long mode, bool logging) {
    const bool fill = mode == 1;
    AddBlackSelection(fixes, mode);
    // The first argument is the fill and the second the stroke. Mode 1 looks for (off, as is) and
    // mode 2 for (as is, off), so the setting of the other half plays no part in the choice.
    VisitorListAppend(fixes, std::make_unique<GOVSelectByOverprint>(fill ? kOverprintOff : kOverprintAsIs,
                                                                    fill ? kOverprintAsIs : kOverprintOff));
    AppendLegacyOperator(fixes, GOVSelectOperator::kIntersection);
    // The half that was not selected is passed as kOverprintAsIs and keeps its setting; mode 2,
    // for example, changes (as is, on with mode 1).
    AppendLegacyFix(fixes,
                    std::make_unique<GOVChangeOverprint>(fill ? kOverprintOnMode1 : kOverprintAsIs,
                                                         fill ? kOverprintAsIs : kOverprintOnMode1, 2),
                    logging);
    AppendLegacyFix(fixes, std::make_unique<GOVChangeOptOnAllSeps>(fill, !fill), logging);
}

}  // namespace GpetTextBuild

void AddSmallTextChecks(GpetVisitorList& checks, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 22000)) return;
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    AppendLegacyCheck(
        checks,
        std::make_unique<GOVCheckTextPointSize>(GetLegacyReal(profile, 22001), GOVCheckTextPointSize::kAllText, -1),
        profile, 22000);
}

void AddSmallMultiPlateTextChecks(GpetVisitorList& checks, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 22002)) return;
    // The same count goes to the selection and to the check, so both work with one limit. With
    // 22004 at 2 and 22003 at 8, text on two or more plates is reported below 8 points.
    const long plates = GetLegacyInt(profile, 22004);
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    VisitorListAppend(checks, std::make_unique<GOVSelectNumOfColorPlates>(5, plates, true, true));
    AppendLegacyCheck(checks,
                      std::make_unique<GOVCheckTextPointSize>(GetLegacyReal(profile, 22003),
                                                              GOVCheckTextPointSize::kTextOnPlates, plates),
                      profile, 22002);
}

void AddBlackTextOverprintVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 22005)) return;
    const auto [fixesOn, logging, level, signOff] = GpetTextBuild::ReadOverprintSwitches(profile, 22005);
    std::unique_ptr<GOVSelectTextPointSize> size;
    // With 22006 off, size stays null, 22007 is not read and the plain text selection is used for
    // both passes.
    if (GetLegacyFlag(profile, 22006))
        size = std::make_unique<GOVSelectTextPointSize>(2, GetLegacyReal(profile, 22007));
    // The size selection goes into the list at its first use; the second use is a copy of it.
    const GOVSelectTextPointSize* sizeInList = size.get();
    // The fix needs both switches. With 22200 on but kFixesOff set, the visitors go to the check
    // list and the text is reported instead of changed.
    GpetVisitorList& list = fixesOn && GetLegacyFlag(profile, 22200) ? fixes : checks;
    // Moving the unique_ptr hands over ownership but leaves the object where it is, so sizeInList
    // stays usable for the second pass while the list holds the visitor.
    auto firstSelection = size ? std::unique_ptr<GOVisitorBase>(std::move(size)) : GpetTextBuild::TextTypeSelection();

    if (&list == &fixes) {
        // Fill first, then stroke; no check is built.
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        VisitorListAppend(fixes, std::move(firstSelection));
        GpetTextBuild::AddBlackOverprintFix(fixes, 1, logging);
        // The fill pass has narrowed its selection to black fills without overprint, so the stroke
        // pass starts from a text selection of its own.
        VisitorListAppend(fixes, GpetTextBuild::SizeOrTextSelection(sizeInList));
        GpetTextBuild::AddBlackOverprintFix(fixes, 2, logging);
        return;
    }
    // The check looks at mode 2 first.
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    VisitorListAppend(checks, std::move(firstSelection));
    GpetTextBuild::AddStrokeThenFillChecks(checks, GOVCheckOverprint::kBlackOverprint, level, signOff,
                                           GpetTextBuild::kBlackTextOverprintContext, [&](long mode) {
                                               // Mode 2 comes first and uses the selection appended
                                               // just above. Only mode 1 needs another; without
                                               // this test the stroke pass would get the text
                                               // selection twice.
                                               if (mode == 1)
                                                   VisitorListAppend(checks,
                                                                     GpetTextBuild::SizeOrTextSelection(sizeInList));
                                               AddBlackSelection(checks, mode);
                                           });
}

void AddWhiteTextOverprintVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 22008)) return;
    const auto [fixesOn, logging, level, signOff] = GpetTextBuild::ReadOverprintSwitches(profile, 22008);
    if (fixesOn && GetLegacyFlag(profile, 22201)) {
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        AddWhiteTextSelection(fixes, 1);
        // Fill and stroke are switched off in separate passes, each leaving the other half as it
        // is. Text with a white fill and a coloured stroke thus loses overprint on the fill only.
        AppendLegacyFix(fixes, std::make_unique<GOVChangeOverprint>(kOverprintOff, kOverprintAsIs, 1), logging);
        AddWhiteTextSelection(fixes, 2);
        AppendLegacyFix(fixes, std::make_unique<GOVChangeOverprint>(kOverprintAsIs, kOverprintOff, 1), logging);
        return;
    }
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    GpetTextBuild::AddStrokeThenFillChecks(checks, GOVCheckOverprint::kWhiteKnockout, level, signOff,
                                           GpetTextBuild::kWhiteTextOverprintContext,
                                           [&](long mode) { AddWhiteTextSelection(checks, mode); });
}

void AddInvisibleTextFixes(GpetVisitorList& fixes, GmProfile& profile) {
    // The check key 22009 also governs the removal: with 22202 on but 22009 off, nothing is
    // removed.
    if (!GetLegacyFlag(profile, 22009) || GetLegacyFlag(profile, GpetLegacyKey::kFixesOff) ||
        !GetLegacyFlag(profile, 22202))
        return;
    VisitorListAppend(fixes, GpetTextBuild::TextTypeSelection());
    AppendLegacyFix(fixes, std::make_unique<GOVRemoveInvisible>(), GetLegacyFlag(profile, GpetLegacyKey::kLogFixes));
}

void AddInvisibleTextChecks(GpetVisitorList& checks, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 22009)) return;
    VisitorListAppend(checks, GpetTextBuild::TextTypeSelection());
    AppendLegacyCheck(checks, std::make_unique<GOVCheckInvisible>(), profile, 22009);
}
