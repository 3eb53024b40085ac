/*
 * Builds the visitors of two items that share one default-colour check. Each item looks up the
 * other's type in the same profile while it creates its checks, and at most one of them appends
 * the shared check. The fixes do not depend on each other.
 */
#include "GpetColorICCItems.h"

#include <memory>

#include "GOVCheckColorType.h"
#include "GOVColorRemapData.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetProfileUtilities.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

namespace {
// The default-colour check after its selection of ICC-based colour.
void AppendDefaultColorCheck(GrWarningLevel level, bool signOff, GpetVisitorList& list) {
    constexpr long kICC = GOVSelectByColorSpace::kICCBased;
    VisitorListAppendSelect(list, new GOVSelectByColorSpace(kICC, kICC, kICC));
    auto check = std::make_unique<GOVCheckDefaultColors>();
    check->SetWarningLevel(level.GetType());
    check->SetAllowSignOff(signOff);
    VisitorListAppendCheck(list, std::move(check));
}

}  // namespace

// GpetColorICCBased -------------------------------------------------------------------------

void GpetColorICCBased::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    GrWarningLevel level;
    bool signOff = false;
    GetSeverityLevel(level, signOff);
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    for (long scope : {long(GOVCheckColorType::kScopeContent), long(GOVCheckColorType::kScopeAnnotations)}) {
        auto check = std::make_unique<GOVCheckColorType>(scope, GOVCheckColorType::kICCBased, true, true);
        check->SetWarningLevel(level.GetType());
        check->SetAllowSignOff(signOff);
        VisitorListAppendCheck(list, std::move(check));
    }
    // The mere presence of the other item, whatever its severity, moves the default-colour check
    // there. Without it, this item appends the check itself, except at info severity.
    GpetOwnedItems defaults(FindProfileItems(kCategory, GpetColorICCDefaultColorSpaces::kTypeID, profile));
    if (defaults.items.IsEmpty() && level.GetType() != GrWarningLevel::eInfo)
        AppendDefaultColorCheck(level, signOff, list);
}

void GpetColorICCBased::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    GTable<GOVColorRemapData*> table;
    auto* entry = new GOVColorRemapData;
    entry->SetFrom(1000);
    entry->SetFromSpace(GOVColorRemapData::kICCBased);
    entry->SetTo(2002);
    entry->SetToSpace(GOVColorRemapData::kDeviceCMYK);
    table.Add(entry);
    AddColorRemapFix(table, list, logging);
}

// GpetColorICCDefaultColorSpaces ------------------------------------------------------------

void GpetColorICCDefaultColorSpaces::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    GrWarningLevel level;
    bool signOff = false;
    GetSeverityLevel(level, signOff);
    // These starting values stand for a missing ICC-based item: info as its level and no sign-off.
    GrWarningLevel otherLevel(GrWarningLevel::eInfo);
    bool otherSignOff = false;
    GpetOwnedItems icc(FindProfileItems(kCategory, GpetColorICCBased::kTypeID, profile));
    if (!icc.items.IsEmpty() && icc.items[0]) icc.items[0]->GetSeverityLevel(otherLevel, otherSignOff);
    // The other level replaces this item's only when it is higher, so an item at info still
    // appends the check if the ICC-based item is above info.
    const GrWarningLevel checkLevel = otherLevel.GetType() > level.GetType() ? otherLevel : level;
    if (checkLevel.GetType() == GrWarningLevel::eInfo) return;
    // Sign-off needs the consent of both items; a single refusal, or a missing ICC-based item,
    // turns it off for the shared check.
    AppendDefaultColorCheck(checkLevel, signOff && otherSignOff, list);
}

void GpetColorICCDefaultColorSpaces::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // Unlike the ICC-based fix, this one needs no remap table and goes straight to the list as a
    // logged change.
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeDefaultColors>(nullptr, nullptr, nullptr));
}
