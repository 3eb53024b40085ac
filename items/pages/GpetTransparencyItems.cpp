/*
 * Turns the transparency items of a profile into ordered runs of visitors, imports their settings
 * from older profiles and writes their summary lines. In a run, select visitors add selections,
 * operators combine the latest ones, and the closing check or change works on what is left. The
 * two transparent-object items share one implementation steered by a constant row of traits.
 * Before making fixes, they and the blending colour space item ask whether the first type-81 item
 * already removes transparency, and add nothing if it does.
 */
#include "GpetTransparencyItems.h"

#include <memory>

#include "GContainers.h"
#include "GOVOverprintVisitors.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVSpotColorVisitors.h"
#include "GOVTransparencyVisitors.h"
#include "GStringPool.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetPageItemSupport.h"
#include "GpetProfileUtilities.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

namespace {
// The section switch of the transparency checks in older profiles, and the category.
constexpr long kLegacyTransparencySection = 1014;
constexpr long kTransparencyCategory = 105;

enum TransparencySummaryIDs : long {
    kSumWithSpotColor = 201911,
    kSumWithOverprint = 201914,
    kSumBlendingCS = 201915,
    kSumRemoveTransparency = 201931,
    kSumSpotOverprint = 201960,
    kSumOverprintOff = 201936,
    kSumBlendingCSFix = 201937,
    kSumBlendingCSTargetFirst = 201938,  // target settings 0..2
};

void AppendOperator(GpetVisitorList& list, GOVSelectOperator::Operation code) {
    VisitorListAppendSelect(list, new GOVSelectOperator(code));
}

// The transparent objects, with the contents of transparent forms.
void AppendTransparentObjects(GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectTransparency(false, false, false));
    VisitorListAppendSelect(list, new GOVSelectContentsFromForm(GOVSelectContentsFromForm::kAddContents));
}

// Objects that overprint their fill or their stroke.
void AppendOverprinting(GpetVisitorList& list) {
    // Each selection asks about one paint and leaves the other as is, so an object with just one
    // of them overprinting is still found. The union leaves one selection, which the intersection
    // in AppendObjects relies on.
    VisitorListAppendSelect(list, new GOVSelectByOverprint(kOverprintOn, kOverprintAsIs));
    VisitorListAppendSelect(list, new GOVSelectByOverprint(kOverprintAsIs, kOverprintOn));
    AppendOperator(list, GOVSelectOperator::kUnion);
}

// The selection in force together with the forms that hold it.
void AppendHoldingForms(GpetVisitorList& list) {
    // The copy is needed because the form selection works on the latest selection; the union then
    // joins the forms to the untouched original.
    AppendOperator(list, GOVSelectOperator::kDuplicate);
    VisitorListAppendSelect(list, new GOVSelectFormFromContents(false));
    AppendOperator(list, GOVSelectOperator::kUnion);
}

// The check of a selection inside the item's report context, labelled with its text.
void AppendLoggedSelectionCheck(const GpetProfileItem& item, GpetVisitorList& list, long context) {
    // The context id doubles as the id of the label text. The caller must have opened that
    // context, because the run ends by resetting it.
    auto check = std::make_unique<GOVCheckLogSelection>(GStringPool::GetInstance().GetString(int32_t(context)));
    // Severity is set before the move, which leaves check empty.
    GpetApplySeverity(item, *check);
    VisitorListAppendCheck(list, std::move(check));
    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
}

GOVDefaultChange* NewRemoveTransparency(bool logging) {
    auto* change = new GOVChangeRemoveTrans(false, false, false);
    change->SetLogging(logging);
    return change;
}

GOVDefaultChange* NewOverprintChange(long request, bool logging) {
    auto* change = new GOVChangeOverprint(request, request, GOVChangeOverprint::kLineArt);
    change->SetLogging(logging);
    return change;
}
}  // namespace

// GpetTransparency --------------------------------------------------------------------------

bool GpetTransparency::ProfileRemovesTransparency(GmProfile* profile) {
    if (!profile) return false;
    GpetOwnedItems items(FindProfileItems(kTransparencyCategory, kTypeID, profile));
    // Only the first item found decides; an entry that gave no item removes nothing.
    return items.items.GetSize() > 0 && items.items[0] && items.items[0]->GetBoolParameter(kFixOn);
}

void GpetTransparency::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckTransparency>(false, false, false));
}

// kFixOn is not read here: the pair is appended on every call, so the switch has to be tested
// before it.
void GpetTransparency::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectTransparency(false, false, false));
    VisitorListAppendChange(list, NewRemoveTransparency(logging));
}

// The transparent objects items ---------------------------------------------------------------

namespace {
using Spot = GpetTransparencyWithSpotColor;
using Overprinting = GpetTransparencyWithOverprint;
// The values are positional and must follow the field order of Traits. The items keep a reference
// to their row, so it has to outlive them.
const GpetTransparentObjectsItem::Traits kWithSpotColor{
    kGpetGroupAll, Spot::kRemoveTransparency, Spot::kChangeOverprint, Spot::kContext,   true, 17001, 17201,
    17202,         kSumWithSpotColor,         kSumSpotOverprint,      kOverprintOnMode1};
const GpetTransparentObjectsItem::Traits kWithOverprint{kGpetGroupNone,
                                                        Overprinting::kRemoveTransparency,
                                                        Overprinting::kChangeOverprint,
                                                        Overprinting::kContext,
                                                        false,
                                                        17002,
                                                        17203,
                                                        17204,
                                                        kSumWithOverprint,
                                                        kSumOverprintOff,
                                                        kOverprintOff};
}  // namespace

// The table is built per object, not as a shared static, because its keys come from the traits.
// Both switches start off, so a new item has a check but no fixes.
GpetTransparentObjectsItem::GpetTransparentObjectsItem(long typeId, const Traits& traits)
    : GpetProfileItem(typeId),
      fTraits(traits),
      fParameters({GpetBoolRow(traits.removeKey, false), GpetBoolRow(traits.overprintKey, false)}) {}

GpetTransparencyWithSpotColor::GpetTransparencyWithSpotColor() : GpetTransparentObjectsItem(kTypeID, kWithSpotColor) {}
GpetTransparencyWithOverprint::GpetTransparencyWithOverprint() : GpetTransparentObjectsItem(kTypeID, kWithOverprint) {}

const GpetParameterTable& GpetTransparentObjectsItem::Parameters() const {
    return fParameters;
}

// Works like a postfix expression: transparent objects, objects of the kind, then the intersection
// of the two. Each branch has to leave exactly one selection, or the intersection would combine
// the wrong pair.
void GpetTransparentObjectsItem::AppendObjects(GpetVisitorList& list) const {
    AppendTransparentObjects(list);
    if (fTraits.spot)
        VisitorListAppendSelect(list, new GOVSelectSpotColor);
    else
        AppendOverprinting(list);
    AppendOperator(list, GOVSelectOperator::kIntersection);
}

// The context has to be open before the selection and the check are appended;
// AppendLoggedSelectionCheck closes it.
void GpetTransparentObjectsItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(fTraits.context));
    AppendObjects(list);
    AppendLoggedSelectionCheck(*this, list, fTraits.context);
}

void GpetTransparentObjectsItem::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (GpetTransparency::ProfileRemovesTransparency(profile)) return;
    // Changes are collected before any selection is appended, so an item with both switches off
    // leaves the list untouched. With both on, the removal comes first and the two changes share
    // the one selection built below.
    GTable<GOVisitorBase*> fixes;
    if (GetBoolParameter(fTraits.removeKey)) fixes.Add(NewRemoveTransparency(logging));
    if (GetBoolParameter(fTraits.overprintKey)) fixes.Add(NewOverprintChange(fTraits.overprintRequest, logging));
    if (fixes.GetSize() == 0) return;
    // The spot colour item starts a new selection of everything.
    if (fTraits.spot) AppendOperator(list, GOVSelectOperator::kNewSelectionOfAll);
    AppendObjects(list);
    AppendHoldingForms(list);
    VisitorListAppendTable(list, fixes);
}

// Old numbers and present keys overlap and must not be mixed up: for type 82, 17001 is the old
// check but also the present removal switch, whose old value is read from 17201. An old value
// other than 0 turns a switch on.
long GpetTransparentObjectsItem::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(
        *this, profile, kLegacyTransparencySection, fTraits.legacyCheck,
        {fTraits.legacyCheck, fTraits.legacyRemove, fTraits.legacyOverprint}, [&] {
            SetParameter(fTraits.removeKey, GValue(GpetLegacyNumber(profile, fTraits.legacyRemove) != 0));
            SetParameter(fTraits.overprintKey, GValue(GpetLegacyNumber(profile, fTraits.legacyOverprint) != 0));
        });
}

void GpetTransparentObjectsItem::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, fTraits.checkLine);
    if (GetBoolParameter(fTraits.removeKey)) GpetPageLine(summary.fixLines, kSumRemoveTransparency);
    if (GetBoolParameter(fTraits.overprintKey)) GpetPageLine(summary.fixLines, fTraits.overprintLine);
}

// GpetTransparencyBlendingCS ----------------------------------------------------------------

const GpetParameterTable& GpetTransparencyBlendingCS::Parameters() const {
    // The keys are fixed here, so one static table serves every object of the class. The defaults
    // are fix off and target 0, which is CMYK.
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false), GpetLongRow(kTarget, 0)});
    return table;
}

// A setting outside the list falls to grey instead of being refused: 0 gives CMYK, 1 gives RGB,
// and 2, 7 or -1 give grey.
long GpetTransparencyBlendingCS::BlendTargetOfSetting(long setting) {
    using C = GOVChangeBlendingColorSpace;
    return GpetChoiceValue(setting, {C::kDeviceCMYK, C::kDeviceRGB}, C::kDeviceGray);
}

void GpetTransparencyBlendingCS::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectTransparentPages);
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckBlendingColorSpace>());
}

void GpetTransparencyBlendingCS::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (GpetTransparency::ProfileRemovesTransparency(profile)) return;
    if (!GetBoolParameter(kFixOn)) return;
    VisitorListAppendSelect(list, new GOVSelectTransparentPages);
    GpetAppendLoggedChange(list, logging,
                           std::make_unique<GOVChangeBlendingColorSpace>(
                               BlendTargetOfSetting(GetLongParameter(kTarget)), GOVChangeBlendingColorSpace::kAny));
}

long GpetTransparencyBlendingCS::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyTransparencySection, 17003, {17003, 17205, 17206}, [&] {
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 17205) != 0));
        // The old number is stored with no range test; BlendTargetOfSetting copes with values
        // outside 0 to 2.
        SetParameter(kTarget, GValue(GpetLegacyNumber(profile, 17206)));
    });
}

void GpetTransparencyBlendingCS::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, kSumBlendingCS);
    if (!GetBoolParameter(kFixOn)) return;
    GpetPageLine(summary.fixLines, kSumBlendingCSFix);
    const long target = GetLongParameter(kTarget);
    // The range test keeps the sum inside the block of three ids: target 1 gives 201939, while 3
    // would reach an id that is not a target line.
    if (target >= 0 && target <= 2) GpetPageLine(summary.fixLines, kSumBlendingCSTargetFirst + target);
}
