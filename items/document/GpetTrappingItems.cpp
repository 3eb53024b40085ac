/*
 * Builds the visitors that report and set a document's trapped flag, plus two plain checks, one
 * for PostScript 3 needs and one for unknown objects. The trapped-flag item is driven by one table
 * that ties each check switch to a flag value and a summary text. Checks, the fix's selection,
 * comparisons and the summary all loop over that table, so they agree on which values are switched
 * on. The fix reuses the check switches as its selection and takes the new value from a separate
 * target setting.
 */
#include "GpetTrappingItems.h"

#include "GOMetadataEnums.h"
#include "GOVDeviceNeedsVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTrappedFlag.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

namespace {
// The check flags with the trapped-flag value each stands for, in the order every operation
// visits them.
struct TrappedRow {
    long key;
    long flag;
    long summaryId;
};
const TrappedRow kRows[] = {
    {GpetTrapnetAnnotation::kCheckUnknown, 1, 200257},
    {GpetTrapnetAnnotation::kCheckTrue, 3, 200258},
    {GpetTrapnetAnnotation::kCheckFalse, 2, 200259},
};
// The trapped-flag value the fix sets for a target 0..2; 0 for other targets (no fix).
long TargetFlag(long target) {
    // Indexed by the target and not by the flag value: target 1 gives flag 3 (True) and target 2
    // gives flag 2 (False). No entry is 0, which lets the caller read 0 as "no fix".
    static const long kFlags[] = {1, 3, 2};
    return target >= 0 && target <= 2 ? kFlags[target] : 0;
}
}  // namespace

// GpetTrapnetAnnotation -----------------------------------------------------------------------

const GpetParameterTable& GpetTrapnetAnnotation::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kCheckUnknown, false), GpetBoolRow(kCheckTrue, false),
                                           GpetBoolRow(kCheckFalse, false), GpetBoolRow(kFixOn, false),
                                           GpetLongRow(kFixTarget, 1)});
    return table;
}

void GpetTrapnetAnnotation::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // Checks are collected in a local list first; the caller's list receives clones, and the local
    // list is destroyed on the way out. With no switch on, the caller's list stays untouched.
    GpetVisitorList own;
    for (const TrappedRow& row : kRows) {
        if (!GetBoolParameter(row.key)) continue;
        auto* check = new GOVCheckTrappedFlag(row.flag, GOMetadataEnums::kMetadataDefault);
        GpetApplySeverity(*this, *check);
        VisitorListAppendCheck(own, check);
    }
    if (VisitorListGetCount(own) > 0) VisitorListAppendCheckClones(list, own);
    VisitorListDestroy(own);
}

void GpetTrapnetAnnotation::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetVisitorList selections, fixes;
    bool first = true;
    for (const TrappedRow& row : kRows) {
        if (!GetBoolParameter(row.key)) continue;
        VisitorListAppendSelect(selections, new GOVSelectByTrappedFlag(row.flag, GOMetadataEnums::kMetadataDefault));
        // Operators follow their operands, so a union is added from the second selection on. With
        // Unknown and False checked the list reads: select 1, select 2, union.
        if (!first) VisitorListAppendSelect(selections, new GOVSelectOperator(GOVSelectOperator::kUnion));
        first = false;
    }
    // A target outside 0 to 2 yields 0 here, so the fix list stays empty and nothing reaches the
    // caller.
    if (const long flag = TargetFlag(GetLongParameter(kFixTarget))) {
        auto* change = new GOVChangeTrappedFlag(flag, false);
        change->SetLogging(logging);
        VisitorListAppendSelectClones(fixes, selections);
        VisitorListAppendChange(fixes, change);
    }
    if (VisitorListGetCount(fixes) > 0) VisitorListAppendFixClones(list, fixes);
    VisitorListDestroy(selections);
    VisitorListDestroy(fixes);
}

long GpetTrapnetAnnotation::ImportFromLegacyProfile(GmProfile& profile) {
    // The numbers 3016 and 3017 have two meanings: in the older profile they hold the True and
    // False switches, in this item the fix switch and its target. Reads from the profile and
    // writes to the item must not be mixed up.
    return GpetImportDocumentLegacyCheck(*this, profile, 1000, 3014, {3014, 3015, 3016, 3017, 3203, 3204}, [&] {
        SetParameter(kCheckUnknown, GValue(GpetLegacyNumber(profile, 3015) != 0));
        SetParameter(kCheckTrue, GValue(GpetLegacyNumber(profile, 3016) != 0));
        SetParameter(kCheckFalse, GValue(GpetLegacyNumber(profile, 3017) != 0));
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 3203) != 0));
        SetParameter(kFixTarget, GValue(GpetLegacyNumber(profile, 3204)));
    });
}

// The fix switch and target are left out, so two items that differ only in their fix compare as
// equal.
bool GpetTrapnetAnnotation::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    for (const TrappedRow& row : kRows)
        if (GetBoolParameter(row.key) != other.GetBoolParameter(row.key)) return false;
    return true;
}

bool GpetTrapnetAnnotation::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Equal sets pass in both directions. Checking Unknown and True covers an item that checks
    // just Unknown, but not the reverse.
    for (const TrappedRow& row : kRows)
        if (other.GetBoolParameter(row.key) && !GetBoolParameter(row.key)) return false;
    return true;
}

void GpetTrapnetAnnotation::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(int32_t(200256)));
    for (const TrappedRow& row : kRows)
        if (GetBoolParameter(row.key)) summary.checkLines.Add(GLngString(int32_t(row.summaryId)));
    if (!GetBoolParameter(kFixOn)) return;
    summary.fixLines.Add(GLngString(int32_t(200286)));
    const long target = GetLongParameter(kFixTarget);
    // The text number follows from the target, for example 200288 for target 1. Another target
    // leaves the fix heading without a value line.
    if (target >= 0 && target <= 2) summary.fixLines.Add(GLngString(int32_t(200287 + target)));
}

// GpetPSDeviceNeeds ----------------------------------------------------------------------------

void GpetPSDeviceNeeds::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckDocNeedsPostScript3>());
}

// GpetUnknownObjects ---------------------------------------------------------------------------

void GpetUnknownObjects::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckUnknown>());
}
