/*
 * Turns one setting, the side, into a check visitor, a fix visitor and summary lines. The check
 * and the fix draw opposite binding values from it, so the side that is reported is never the side
 * that is set.
 */
#include "GpetBinding.h"

#include <memory>

#include "GOVBindingVisitors.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"

namespace {
enum : long { kSide = 3007, kFixOn = 3015 };
}  // namespace

const GpetParameterTable& GpetBinding::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kSide, 0), GpetBoolRow(kFixOn, false)}, GpetMissingKey::kKeep);
    return table;
}

void GpetBinding::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    // Both conditions are needed: when the fix is switched on but fixing is disabled for the
    // profile, the check is still appended.
    if (GetBoolParameter(kFixOn) && IsFixingEnabled(profile)) return;
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckBinding>(CheckBindingFor(GetLongParameter(kSide))));
}

void GpetBinding::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeBinding>(FixBindingFor(GetLongParameter(kSide))));
}

// The fix switch is ignored, so two items that differ in it alone are equal.
bool GpetBinding::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kSide) == other.GetLongParameter(kSide);
}

long GpetBinding::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportLegacyValueWithFix(*this, profile, 1000, 3012, kSide, 3013, kFixOn, 3202);
}

void GpetBinding::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(200252));
    const long side = GetLongParameter(kSide);
    GpetAddChoiceLine(summary.checkLines, side, {200253, 200254});
    if (GetBoolParameter(kFixOn)) GpetAddChoiceLine(summary.fixLines, side, {200284, 200283});
}
