#include "GpetRenderingItems.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetPageItemSupport.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

namespace {
// The section switch of the rendering checks in older profiles.
constexpr long kLegacyRenderingSection = 1013;

enum RenderingSummaryIDs : long {
    kSumBlackGeneration = 201616,
    kSumBlackGenerationFix = 201658,
    kSumHalftone = 201612,
    kSumHalftoneFix = 201654,
    kSumUnderColorRemoval = 201614,
    kSumUnderColorRemovalFix = 201656,
    kSumTransferCurve = 201610,
    kSumTransferCurveFix = 201676,
    kSumTransferCurveRemove = 201677,
    kSumTransferCurveApply = 201675,
};

// A check after the scope run, with the item's severity.
template <class Check>
void AppendScopeCheck(const GpetRenderingScopeItem& item, GpetVisitorList& list, long scope) {
    GpetRenderingScopeItem::AppendScopeSelection(list, scope);
    GpetAppendItemCheck(item, list, std::make_unique<Check>(GpetRenderingScopeItem::PurposeOfScope(scope)));
}

// A removal after the scope run, with the run's logging flag.
template <class Change>
void AppendScopeFix(GpetVisitorList& list, long scope, bool logging) {
    GpetRenderingScopeItem::AppendScopeSelection(list, scope);
    GpetAppendLoggedChange(list, logging, std::make_unique<Change>(GpetRenderingScopeItem::PurposeOfScope(scope)));
}
}  // namespace

// GpetRenderingScopeItem --------------------------------------------------------------------

GpetRenderingScopeItem::GpetRenderingScopeItem(long typeId, long scopeKey)
    : GpetProfileItem(typeId), fScopeKey(scopeKey) {}

long GpetRenderingScopeItem::PurposeOfScope(long scope) {
    using S = GOVTransferSupport;
    return GpetChoiceValue(scope, {S::kTextAndLineArt, S::kImages}, S::kAllObjects);
}

void GpetRenderingScopeItem::AppendScopeSelection(GpetVisitorList& list, long scope) {
    if (scope == 0) {
        VisitorListAppendTextAndPathSelection(list);
    } else if (scope == 1) {
        VisitorListAppendSelect(list, new GOVSelectType(GOImageInterface::GetClassType()));
    } else {
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    }
}

bool GpetRenderingScopeItem::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const auto* same = dynamic_cast<const GpetRenderingScopeItem*>(&other);
    if (!same) return false;
    // All objects cover text and line art as well as images; a negative scope compares as a
    // large unsigned number and so as neither.
    return GetScope() == 2 && static_cast<unsigned long>(same->GetScope()) <= 1;
}

bool GpetRenderingScopeItem::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const auto* same = dynamic_cast<const GpetRenderingScopeItem*>(&other);
    return same && GetScope() == same->GetScope();
}

// GpetRenderingRemovalItem ------------------------------------------------------------------

struct GpetRenderingRemovalItem::Traits {
    long typeId;
    long scopeKey;
    long fixKey;
    bool fixFirst;  // the fix switch before the scope: in the parameter table and on import
    void (*appendCheck)(const GpetRenderingScopeItem& item, GpetVisitorList& list, long scope);
    void (*appendFix)(GpetVisitorList& list, long scope, bool logging);
    long legacyCheck;
    long legacyScope;
    long legacyFix;
    bool clampLegacyScope;  // an older scope other than 0 or 1 becomes 2
    long checkLine;
    long fixLine;
};

namespace {
using RemovalTraits = GpetRenderingRemovalItem::Traits;
// clang-format off
const RemovalTraits kRenderingRemovalRows[] = {
    // type, scope, fix, fix first, check, removal, older check, scope, fix, clamp, summary lines
    {93, 16016, 16017, false, AppendScopeCheck<GOVCheckBlackGeneration>, AppendScopeFix<GOVChangeRemoveBG>,
     16006, 16007, 16204, false, kSumBlackGeneration, kSumBlackGenerationFix},
    {76, 16001, 16004, false, AppendScopeCheck<GOVCheckHalftone>, AppendScopeFix<GOVChangeRemoveHT>,
     16002, 16003, 16202, false, kSumHalftone, kSumHalftoneFix},
    {77, 16014, 16015, true, AppendScopeCheck<GOVCheckUnderColorRemoval>, AppendScopeFix<GOVChangeRemoveUCR>,
     16004, 16005, 16203, true, kSumUnderColorRemoval, kSumUnderColorRemovalFix},
};
// clang-format on

const RemovalTraits& RenderingRemovalRow(long typeId) {
    for (const auto& row : kRenderingRemovalRows)
        if (row.typeId == typeId) return row;
    throw std::logic_error("no rendering removal row for item type " + std::to_string(typeId));
}

GpetParameterTable RenderingRemovalTable(const RemovalTraits& t) {
    if (t.fixFirst) return GpetParameterTable({GpetBoolRow(t.fixKey, false), GpetLongRow(t.scopeKey, 2)});
    return GpetParameterTable({GpetLongRow(t.scopeKey, 2), GpetBoolRow(t.fixKey, false)});
}
}  // namespace

GpetRenderingRemovalItem::GpetRenderingRemovalItem(long typeId)
    : GpetRenderingScopeItem(typeId, RenderingRemovalRow(typeId).scopeKey),
      fTraits(RenderingRemovalRow(typeId)),
      fParameters(RenderingRemovalTable(fTraits)) {}

const GpetParameterTable& GpetRenderingRemovalItem::Parameters() const {
    return fParameters;
}

void GpetRenderingRemovalItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    fTraits.appendCheck(*this, list, GetScope());
}

void GpetRenderingRemovalItem::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(fTraits.fixKey)) return;
    fTraits.appendFix(list, GetScope(), logging);
}

long GpetRenderingRemovalItem::ImportFromLegacyProfile(GmProfile& profile) {
    const RemovalTraits& t = fTraits;
    auto takeScope = [&] {
        const long scope = GpetLegacyNumber(profile, t.legacyScope);
        SetParameter(t.scopeKey, GValue(!t.clampLegacyScope || scope == 0 || scope == 1 ? scope : 2L));
    };
    auto takeFix = [&] { SetParameter(t.fixKey, GValue(GpetLegacyNumber(profile, t.legacyFix) != 0)); };
    if (t.fixFirst)
        return GpetImportDocumentLegacyCheck(*this, profile, kLegacyRenderingSection, t.legacyCheck,
                                             {t.legacyCheck, t.legacyFix, t.legacyScope}, [&] {
                                                 takeFix();
                                                 takeScope();
                                             });
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyRenderingSection, t.legacyCheck,
                                         {t.legacyCheck, t.legacyScope, t.legacyFix}, [&] {
                                             takeScope();
                                             takeFix();
                                         });
}

void GpetRenderingRemovalItem::DescribeSettings(GpetItemSummary& summary) {
    DescribeObjectScopeItem(fTraits.checkLine, GetScope(), GetBoolParameter(fTraits.fixKey), fTraits.fixLine, summary);
}

// GpetRenderingCustomXferCurve --------------------------------------------------------------

GpetRenderingCustomXferCurve::GpetRenderingCustomXferCurve() : GpetRenderingScopeItem(kTypeID, kScope) {}

const GpetParameterTable& GpetRenderingCustomXferCurve::Parameters() const {
    static const GpetParameterTable table(
        {GpetLongRow(kScope, 2), GpetBoolRow(kFixOn, false), GpetLongRow(kFixMode, kRemove)});
    return table;
}

long GpetRenderingCustomXferCurve::ApplyObjectsOfScope(long scope) {
    switch (scope) {
        case 0:
            return GOVChangeApplyTR::ePath | GOVChangeApplyTR::eText;
        case 1:
            return GOVChangeApplyTR::eImage;
        default:
            return GOVChangeApplyTR::eAllObjects;
    }
}

void GpetRenderingCustomXferCurve::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    AppendScopeCheck<GOVCheckTransfer>(*this, list, GetScope());
}

void GpetRenderingCustomXferCurve::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    const long scope = GetScope();
    switch (GetLongParameter(kFixMode)) {
        case kRemove:
            AppendScopeFix<GOVChangeRemoveTR>(list, scope, logging);
            break;
        case kApply: {
            AppendScopeSelection(list, scope);
            auto change =
                std::make_unique<GOVChangeApplyTR>(ApplyObjectsOfScope(scope), GOVPrepressSupport::kSpotThroughGray);
            change->SetLogging(logging);
            VisitorListAppendChange(list, std::move(change));
            break;
        }
        default:
            break;  // no fix, not even the selection
    }
}

long GpetRenderingCustomXferCurve::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyRenderingSection, 16000, {16000, 16001, 16200, 16201},
                                         [&] {
                                             SetParameter(kScope, GValue(GpetLegacyNumber(profile, 16001)));
                                             // Removing and applying exclude each other: both on (or both off) is no
                                             // fix.
                                             const bool remove = GpetLegacyNumber(profile, 16200) != 0;
                                             const bool apply = GpetLegacyNumber(profile, 16201) != 0;
                                             SetParameter(kFixOn, GValue(remove != apply));
                                             SetParameter(kFixMode, GValue(long(apply && !remove ? kApply : kRemove)));
                                         });
}

void GpetRenderingCustomXferCurve::DescribeSettings(GpetItemSummary& summary) {
    const long scope = GetScope();
    GpetPageLine(summary.checkLines, kSumTransferCurve);
    summary.checkLines.Add(GetObjectScopeText(scope));
    if (!GetBoolParameter(kFixOn)) return;
    GLngString fix(kSumTransferCurveFix);
    fix.AddParam(GetObjectScopeText(scope).GetText());
    const long mode = GetLongParameter(kFixMode);
    if (mode == kRemove) fix.AddLngString(GLngString(kSumTransferCurveRemove));
    if (mode == kApply) fix.AddLngString(GLngString(kSumTransferCurveApply));
    summary.fixLines.Add(fix);
}

// GpetRenderingHalftonePhase ----------------------------------------------------------------

void GpetRenderingHalftonePhase::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckHalftonePhase>());
}

void GpetRenderingHalftonePhase::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeRemoveHTP>());
}
