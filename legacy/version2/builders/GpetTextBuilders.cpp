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
    if (size) return std::make_unique<GOVSelectTextPointSize>(*size);
    return TextTypeSelection();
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
    const bool fixesOn = !GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
    const bool logging = GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);
    const long level = GetLegacyWarningLevel(profile, 22005);
    const bool signOff = IsLegacySignOffAllowed(profile, 22005);
    std::unique_ptr<GOVSelectTextPointSize> size;
    if (GetLegacyFlag(profile, 22006))
        size = std::make_unique<GOVSelectTextPointSize>(2, GetLegacyReal(profile, 22007));
    // The size selection goes into the list at its first use; the second use is a copy of it.
    const GOVSelectTextPointSize* sizeInList = size.get();
    GpetVisitorList& list = fixesOn && GetLegacyFlag(profile, 22200) ? fixes : checks;
    auto firstSelection = size ? std::unique_ptr<GOVisitorBase>(std::move(size)) : GpetTextBuild::TextTypeSelection();

    if (&list == &fixes) {
        // Fill first, then stroke; no check is built.
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        VisitorListAppend(fixes, std::move(firstSelection));
        AddBlackSelection(fixes, 1);
        VisitorListAppend(fixes, std::make_unique<GOVSelectByOverprint>(kOverprintOff, kOverprintAsIs));
        AppendLegacyOperator(fixes, GOVSelectOperator::kIntersection);
        AppendLegacyFix(fixes, std::make_unique<GOVChangeOverprint>(kOverprintOnMode1, kOverprintAsIs, 2), logging);
        AppendLegacyFix(fixes, std::make_unique<GOVChangeOptOnAllSeps>(true, false), logging);
        VisitorListAppend(fixes, GpetTextBuild::SizeOrTextSelection(sizeInList));
        AddBlackSelection(fixes, 2);
        VisitorListAppend(fixes, std::make_unique<GOVSelectByOverprint>(kOverprintAsIs, kOverprintOff));
        AppendLegacyOperator(fixes, GOVSelectOperator::kIntersection);
        AppendLegacyFix(fixes, std::make_unique<GOVChangeOverprint>(kOverprintAsIs, kOverprintOnMode1, 2), logging);
        AppendLegacyFix(fixes, std::make_unique<GOVChangeOptOnAllSeps>(false, true), logging);
        return;
    }
    // The check looks at mode 2 first.
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    VisitorListAppend(checks, std::move(firstSelection));
    AddBlackSelection(checks, 2);
    AddOverprintCheck(checks, GOVCheckOverprint::kBlackOverprint, GOVCheckOverprint::kStroke, level, signOff,
                      GpetTextBuild::kBlackTextOverprintContext);
    VisitorListAppend(checks, GpetTextBuild::SizeOrTextSelection(sizeInList));
    AddBlackSelection(checks, 1);
    AddOverprintCheck(checks, GOVCheckOverprint::kBlackOverprint, GOVCheckOverprint::kFill, level, signOff,
                      GpetTextBuild::kBlackTextOverprintContext);
}

void AddWhiteTextOverprintVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 22008)) return;
    const bool fixesOn = !GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
    const bool logging = GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);
    const long level = GetLegacyWarningLevel(profile, 22008);
    const bool signOff = IsLegacySignOffAllowed(profile, 22008);
    if (fixesOn && GetLegacyFlag(profile, 22201)) {
        AppendLegacyOperator(fixes, GOVSelectOperator::kNewSelectionOfAll);
        AddWhiteTextSelection(fixes, 1);
        AppendLegacyFix(fixes, std::make_unique<GOVChangeOverprint>(kOverprintOff, kOverprintAsIs, 1), logging);
        AddWhiteTextSelection(fixes, 2);
        AppendLegacyFix(fixes, std::make_unique<GOVChangeOverprint>(kOverprintAsIs, kOverprintOff, 1), logging);
        return;
    }
    AppendLegacyOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    AddWhiteTextSelection(checks, 2);
    AddOverprintCheck(checks, GOVCheckOverprint::kWhiteKnockout, GOVCheckOverprint::kStroke, level, signOff,
                      GpetTextBuild::kWhiteTextOverprintContext);
    AddWhiteTextSelection(checks, 1);
    AddOverprintCheck(checks, GOVCheckOverprint::kWhiteKnockout, GOVCheckOverprint::kFill, level, signOff,
                      GpetTextBuild::kWhiteTextOverprintContext);
}

void AddInvisibleTextFixes(GpetVisitorList& fixes, GmProfile& profile) {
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
