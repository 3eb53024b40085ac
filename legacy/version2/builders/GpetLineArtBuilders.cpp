#include "GpetLineArtBuilders.h"

#include <memory>

#include "GOVColorRangeVisitors.h"
#include "GOVLineArtVisitors.h"
#include "GOVLineWidthVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOPath.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacyKeys.h"
#include "GpetVisitorList.h"

namespace GpetLineArtBuild {

std::unique_ptr<GOVisitorBase> PathTypeSelection() {
    GOObjectType types = GOPath::GetClassType();
    types |= GOSubPath::GetClassType();
    return std::make_unique<GOVSelectType>(types);
}

std::unique_ptr<GOVisitorBase> PlateSelection(long plates) {
    return std::make_unique<GOVSelectNumOfColorPlates>(5, plates, true, true);
}

}  // namespace GpetLineArtBuild

void AddLineWidthVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    const bool fixesOn = !GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
    const bool logging = GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);
    const bool first = GetLegacyFlag(profile, 23000);
    const bool second = GetLegacyFlag(profile, 23002);
    const double firstWidth = first ? GetLegacyReal(profile, 23001) : 0.0;
    const double secondWidth = second ? GetLegacyReal(profile, 23003) : 0.0;
    const long plates = second ? GetLegacyInt(profile, 23004) : 0;

    if (first && fixesOn && GetLegacyFlag(profile, 23200)) {
        VisitorListAppend(fixes, std::make_unique<GOVSelectLineWidth>(1, firstWidth));
        AppendLegacyFix(fixes, std::make_unique<GOVChangeLineWidth>(firstWidth), logging);
    }
    if (second && fixesOn && GetLegacyFlag(profile, 23201)) {
        VisitorListAppend(fixes, GpetLineArtBuild::PlateSelection(plates));
        VisitorListAppend(fixes, std::make_unique<GOVSelectLineWidth>(1, secondWidth));
        VisitorListAppend(fixes, std::make_unique<GOVSelectOperator>(GOVSelectOperator::kIntersection));
        AppendLegacyFix(fixes, std::make_unique<GOVChangeLineWidth>(secondWidth), logging);
    }
    if (first) {
        VisitorListAppend(checks, std::make_unique<GOVSelectLineWidth>(1, firstWidth));
        AppendLegacyCheck(checks, std::make_unique<GOVCheckLineWidth>(firstWidth, 1), profile, 23000);
    }
    if (second) {
        // The plate selection alone: the check itself compares the width.
        VisitorListAppend(checks, GpetLineArtBuild::PlateSelection(plates));
        AppendLegacyCheck(checks, std::make_unique<GOVCheckLineWidth>(secondWidth, 1), profile, 23002);
    }
}

void AddPathLengthChecks(GpetVisitorList& checks, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 23005)) return;
    VisitorListAppend(checks, std::make_unique<GOVSelectOperator>(GOVSelectOperator::kNewSelectionOfAll));
    AppendLegacyCheck(checks, std::make_unique<GOVCheckPathLength>(GetLegacyInt(profile, 23006)), profile, 23005);
}

void AddFlatnessVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile) {
    const bool fixesOn = !GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
    const bool logging = GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);
    const bool first = GetLegacyFlag(profile, 23007);
    const bool second = GetLegacyFlag(profile, 23009);
    const double above = first ? GetLegacyReal(profile, 23008) : 0.0;
    const double below = second ? GetLegacyReal(profile, 23010) : 0.0;

    // The selection goes to the fix list with its check, whether or not a change follows.
    if (first) {
        VisitorListAppend(fixes, std::make_unique<GOVSelectFlatness>(above, GOVSelectFlatness::kAbove));
        if (fixesOn && GetLegacyFlag(profile, 23202))
            AppendLegacyFix(fixes, std::make_unique<GOVChangeFlatness>(above), logging);
    }
    if (second) {
        VisitorListAppend(fixes, std::make_unique<GOVSelectFlatness>(below, GOVSelectFlatness::kBelow));
        if (fixesOn && GetLegacyFlag(profile, 23203))
            AppendLegacyFix(fixes, std::make_unique<GOVChangeFlatness>(below), logging);
    }
    if (first) {
        VisitorListAppend(checks, std::make_unique<GOVSelectFlatness>(above, GOVSelectFlatness::kAbove));
        AppendLegacyCheck(checks, std::make_unique<GOVCheckFlatness>(above, GOVSelectFlatness::kAbove), profile, 23007);
    }
    if (second) {
        VisitorListAppend(checks, std::make_unique<GOVSelectFlatness>(below, GOVSelectFlatness::kBelow));
        AppendLegacyCheck(checks, std::make_unique<GOVCheckFlatness>(below, GOVSelectFlatness::kBelow), profile, 23009);
    }
}

void AddInvisibleLineArtFixes(GpetVisitorList& fixes, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 23011)) return;
    const bool fixesOn = !GetLegacyFlag(profile, GpetLegacyKey::kFixesOff);
    const bool logging = GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);
    VisitorListAppend(fixes, GpetLineArtBuild::PathTypeSelection());
    if (fixesOn && GetLegacyFlag(profile, 23204))
        AppendLegacyFix(fixes, std::make_unique<GOVRemoveInvisible>(), logging);
}

void AddInvisibleLineArtChecks(GpetVisitorList& checks, GmProfile& profile) {
    if (!GetLegacyFlag(profile, 23011)) return;
    VisitorListAppend(checks, GpetLineArtBuild::PathTypeSelection());
    AppendLegacyCheck(checks, std::make_unique<GOVCheckInvisible>(), profile, 23011);
}
