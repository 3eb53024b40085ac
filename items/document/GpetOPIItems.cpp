/*
 * Reports objects that carry OPI information, either of any kind or of a chosen version, can
 * remove that information, and passes missing references to a callback check. The first two items
 * select the objects with OPI information before they append their visitor, while the callback
 * check goes in without a selection. The legacy imports share one section and one helper, each
 * naming its own keys and copying its extra setting in a lambda.
 */
#include "GpetOPIItems.h"

#include <memory>

#include "GOVOPICallbackVisitors.h"
#include "GOVOPIVisitors.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"
#include "XAOpiInfo.h"

namespace {
enum : long { kRemoveOPI = 26018, kOpiType = 26019, kOPILegacySection = 1024 };

// The OPI type the check of the incompatible-OPI item asks for; 0 for settings outside 0..2.
long OpiTypeFor(long setting) {
    // The 0 for an unknown setting is what tells CreateCheckVisitors to append nothing.
    switch (setting) {
        case 0:
            return XAOpiInfo::kOpi13;
        case 1:
            return XAOpiInfo::kOpi20;
        case 2:
            return XAOpiInfo::kOpi13And20;
        default:
            return 0;
    }
}
}  // namespace

// GpetImagesOPI ---------------------------------------------------------------------------

const GpetParameterTable& GpetImagesOPI::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kRemoveOPI, false)}, GpetMissingKey::kKeep);
    return table;
}

void GpetImagesOPI::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    // Both conditions count: with removal switched on but fixing disabled for the profile, the
    // check still runs, so the objects are reported rather than passed over.
    if (GetBoolParameter(kRemoveOPI) && IsFixingEnabled(profile)) return;
    auto check = std::make_unique<GOVCheckOPIType>(XAOpiInfo::kAnyOpi);
    GpetApplySeverity(*this, *check);
    // The selection has to come before the check, which works on the objects it leaves.
    VisitorListAppendSelect(list, new GOVSelectObjectsWithOPI);
    VisitorListAppendCheck(list, std::move(check));
}

void GpetImagesOPI::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // Leaves before the selection is appended, so that an item without the fix does not put a
    // selection with no change after it into the list.
    if (!GetBoolParameter(kRemoveOPI)) return;
    VisitorListAppendSelect(list, new GOVSelectObjectsWithOPI);
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeRemoveOPI>());
}

long GpetImagesOPI::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kOPILegacySection, 27000, {27000, 27200}, [&] {
        // The legacy fix is a number; any value but 0 switches removal on.
        SetParameter(kRemoveOPI, GValue(GpetLegacyNumber(profile, 27200) != 0));
    });
}

void GpetImagesOPI::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(202310));
    if (GetBoolParameter(kRemoveOPI)) summary.fixLines.Add(GLngString(202330));
}

// GpetImagesIncompatibleOPI ----------------------------------------------------------------

const GpetParameterTable& GpetImagesIncompatibleOPI::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kOpiType, 0)}, GpetMissingKey::kKeep);
    return table;
}

void GpetImagesIncompatibleOPI::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const long type = OpiTypeFor(GetLongParameter(kOpiType));
    // Tested before the selection is appended, so an unknown setting leaves the list untouched.
    if (type == 0) return;
    auto check = std::make_unique<GOVCheckOPIType>(type);
    GpetApplySeverity(*this, *check);
    VisitorListAppendSelect(list, new GOVSelectObjectsWithOPI);
    VisitorListAppendCheck(list, std::move(check));
}

bool GpetImagesIncompatibleOPI::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Setting 0 or 1 against 2 gives true. 0 against 1 gives false both ways, as neither version
    // covers the other, and 2 against 2 gives false because equality is left to IsEqualTo.
    return other.GetLongParameter(kOpiType) == 2 && GetLongParameter(kOpiType) != 2;
}

bool GpetImagesIncompatibleOPI::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kOpiType) == other.GetLongParameter(kOpiType);
}

long GpetImagesIncompatibleOPI::ImportFromLegacyProfile(GmProfile& profile) {
    // The legacy type is stored as read, with no range test here. A value such as 5 is therefore
    // kept, and the item then makes no check and describes its type with an empty line.
    return GpetImportDocumentLegacyCheck(*this, profile, kOPILegacySection, 27001, {27001, 27002},
                                         [&] { SetParameter(kOpiType, GValue(GpetLegacyNumber(profile, 27002))); });
}

void GpetImagesIncompatibleOPI::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(202311));
    const long type = GetLongParameter(kOpiType);
    // The text ids follow the setting, so 0, 1 and 2 give 202340, 202341 and 202342.
    summary.checkLines.Add(type >= 0 && type <= 2 ? GLngString(int32_t(202340 + type)) : GLngString());
}

// GpetImagesOPIMissing ---------------------------------------------------------------------

void GpetImagesOPIMissing::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckCallbackOPI>());
}

long GpetImagesOPIMissing::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kOPILegacySection, 27003, {27003});
}

void GpetImagesOPIMissing::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(202314));
}
