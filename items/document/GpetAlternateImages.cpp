/*
 * Checks images for alternates and, when the fix is on, selects those images and removes the
 * alternates. kEveryImage steers the check, the fix selection and both comparisons, while kKeep
 * matters only to the fix and its summary.
 */
#include "GpetAlternateImages.h"

#include <memory>

#include "GOVImageAlternates.h"
#include "GpetDocumentItemSupport.h"
#include "GpetImageItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"

using namespace GpetImageItems;

long GpetImagesAlternateImages::KeepType(long setting) {
    if (setting == 0) return GOVChangeRemoveAlternates::kKeepBase;
    if (setting == 2) return GOVChangeRemoveAlternates::kKeepPrinting;
    // Setting 1 ends here, and so does any value outside 0 to 2.
    return GOVChangeRemoveAlternates::kKeepLargest;
}

const GpetParameterTable& GpetImagesAlternateImages::Parameters() const {
    static const GpetParameterTable table(
        {GpetBoolRow(kEveryImage, false), GpetBoolRow(kFixOn, false), GpetLongRow(kKeep, 0)}, GpetMissingKey::kKeep);
    return table;
}

void GpetImagesAlternateImages::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckImageAlternates>(GetBoolParameter(kEveryImage)));
}

void GpetImagesAlternateImages::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    // The change works on a selection, so this has to come first. It takes the same flag as the
    // check, which keeps the two in step.
    VisitorListAppendSelect(list, new GOVSelectImageAlternates(GetBoolParameter(kEveryImage)));
    GpetAppendLoggedChange(list, logging,
                           std::make_unique<GOVChangeRemoveAlternates>(KeepType(GetLongParameter(kKeep))));
}

bool GpetImagesAlternateImages::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // True only for on against off. Two items with the same flag give false here and are matched
    // by IsEqualTo.
    return GetBoolParameter(kEveryImage) && !other.GetBoolParameter(kEveryImage);
}

bool GpetImagesAlternateImages::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetBoolParameter(kEveryImage) == other.GetBoolParameter(kEveryImage);
}

void GpetImagesAlternateImages::DescribeSettings(GpetItemSummary& summary) {
    AddLine(summary.checkLines, 202018);
    if (GetBoolParameter(kEveryImage)) AddLine(summary.checkLines, 202021);
    if (!GetBoolParameter(kFixOn)) return;
    AddLine(summary.fixLines, 202048);
    const long keep = GetLongParameter(kKeep);
    // The text follows the stored setting, not the result of KeepType: setting 2 gives 202049 + 2
    // = 202051. Other settings get an empty line, so no unrelated message number is used.
    if (keep >= 0 && keep <= 2)
        AddLine(summary.fixLines, 202049 + keep);
    else
        summary.fixLines.Add(GLngString());
}

long GpetImagesAlternateImages::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1022, 25008, {25008, 31016, 25206, 25207}, [&] {
        SetParameter(kEveryImage, GValue(GpetLegacyNumber(profile, 31016) != 0));
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 25206) != 0));
        SetParameter(kKeep, GValue(GpetLegacyNumber(profile, 25207)));
    });
}
