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
#include "GpetVisitorList.h"

namespace {
// The section switch of the transparency checks in older profiles, and the category.
constexpr long kLegacyTransparencySection = 1014;
constexpr long kTransparencyCategory = 105;

enum TransparencySummaryIDs : long {
    kSumTransparency = 201910,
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
    VisitorListAppendSelect(list, new GOVSelectByOverprint(kOverprintOn, kOverprintAsIs));
    VisitorListAppendSelect(list, new GOVSelectByOverprint(kOverprintAsIs, kOverprintOn));
    AppendOperator(list, GOVSelectOperator::kUnion);
}

// The selection in force together with the forms that hold it.
void AppendHoldingForms(GpetVisitorList& list) {
    AppendOperator(list, GOVSelectOperator::kDuplicate);
    VisitorListAppendSelect(list, new GOVSelectFormFromContents(false));
    AppendOperator(list, GOVSelectOperator::kUnion);
}

// The check of a selection inside the item's report context, labelled with its text.
void AppendLoggedSelectionCheck(const GpetProfileItem& item, GpetVisitorList& list, long context) {
    auto check = std::make_unique<GOVCheckLogSelection>(GStringPool::GetInstance().GetString(int32_t(context)));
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

const GpetParameterTable& GpetTransparency::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false)});
    return table;
}

bool GpetTransparency::ProfileRemovesTransparency(GmProfile* profile) {
    if (!profile) return false;
    GpetOwnedItems items(FindProfileItems(kTransparencyCategory, kTypeID, profile));
    // Only the first item found decides; an entry that gave no item removes nothing.
    return items.items.GetSize() > 0 && items.items[0] && items.items[0]->GetBoolParameter(kFixOn);
}

void GpetTransparency::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckTransparency>(false, false, false));
}

void GpetTransparency::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    VisitorListAppendSelect(list, new GOVSelectTransparency(false, false, false));
    VisitorListAppendChange(list, NewRemoveTransparency(logging));
}

long GpetTransparency::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyTransparencySection, 17000, {17000, 17200},
                                         [&] { SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 17200) != 0)); });
}

void GpetTransparency::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, kSumTransparency);
    if (GetBoolParameter(kFixOn)) GpetPageLine(summary.fixLines, kSumRemoveTransparency);
}

// GpetTransparencyWithSpotColor -------------------------------------------------------------

const GpetParameterTable& GpetTransparencyWithSpotColor::Parameters() const {
    static const GpetParameterTable table(
        {GpetBoolRow(kRemoveTransparency, false), GpetBoolRow(kChangeOverprint, false)});
    return table;
}

void GpetTransparencyWithSpotColor::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(long(kContext)));
    AppendTransparentObjects(list);
    VisitorListAppendSelect(list, new GOVSelectSpotColor);
    AppendOperator(list, GOVSelectOperator::kIntersection);
    AppendLoggedSelectionCheck(*this, list, kContext);
}

void GpetTransparencyWithSpotColor::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (GpetTransparency::ProfileRemovesTransparency(profile)) return;
    GTable<GOVisitorBase*> fixes;
    if (GetBoolParameter(kRemoveTransparency)) fixes.Add(NewRemoveTransparency(logging));
    if (GetBoolParameter(kChangeOverprint)) fixes.Add(NewOverprintChange(kOverprintOnMode1, logging));
    if (fixes.GetSize() == 0) return;
    AppendOperator(list, GOVSelectOperator::kNewSelectionOfAll);
    AppendTransparentObjects(list);
    VisitorListAppendSelect(list, new GOVSelectSpotColor);
    AppendOperator(list, GOVSelectOperator::kIntersection);
    AppendHoldingForms(list);
    VisitorListAppendTable(list, fixes);
}

long GpetTransparencyWithSpotColor::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyTransparencySection, 17001, {17001, 17201, 17202}, [&] {
        SetParameter(kRemoveTransparency, GValue(GpetLegacyNumber(profile, 17201) != 0));
        SetParameter(kChangeOverprint, GValue(GpetLegacyNumber(profile, 17202) != 0));
    });
}

void GpetTransparencyWithSpotColor::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, kSumWithSpotColor);
    if (GetBoolParameter(kRemoveTransparency)) GpetPageLine(summary.fixLines, kSumRemoveTransparency);
    if (GetBoolParameter(kChangeOverprint)) GpetPageLine(summary.fixLines, kSumSpotOverprint);
}

// GpetTransparencyWithOverprint -------------------------------------------------------------

const GpetParameterTable& GpetTransparencyWithOverprint::Parameters() const {
    static const GpetParameterTable table(
        {GpetBoolRow(kRemoveTransparency, false), GpetBoolRow(kChangeOverprint, false)});
    return table;
}

void GpetTransparencyWithOverprint::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(long(kContext)));
    AppendTransparentObjects(list);
    AppendOverprinting(list);
    AppendOperator(list, GOVSelectOperator::kIntersection);
    AppendLoggedSelectionCheck(*this, list, kContext);
}

void GpetTransparencyWithOverprint::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (GpetTransparency::ProfileRemovesTransparency(profile)) return;
    GTable<GOVisitorBase*> fixes;
    if (GetBoolParameter(kRemoveTransparency)) fixes.Add(NewRemoveTransparency(logging));
    if (GetBoolParameter(kChangeOverprint)) fixes.Add(NewOverprintChange(kOverprintOff, logging));
    if (fixes.GetSize() == 0) return;
    AppendTransparentObjects(list);
    AppendOverprinting(list);
    AppendOperator(list, GOVSelectOperator::kIntersection);
    AppendHoldingForms(list);
    VisitorListAppendTable(list, fixes);
}

long GpetTransparencyWithOverprint::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyTransparencySection, 17002, {17002, 17203, 17204}, [&] {
        SetParameter(kRemoveTransparency, GValue(GpetLegacyNumber(profile, 17203) != 0));
        SetParameter(kChangeOverprint, GValue(GpetLegacyNumber(profile, 17204) != 0));
    });
}

void GpetTransparencyWithOverprint::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, kSumWithOverprint);
    if (GetBoolParameter(kRemoveTransparency)) GpetPageLine(summary.fixLines, kSumRemoveTransparency);
    if (GetBoolParameter(kChangeOverprint)) GpetPageLine(summary.fixLines, kSumOverprintOff);
}

// GpetTransparencyBlendingCS ----------------------------------------------------------------

const GpetParameterTable& GpetTransparencyBlendingCS::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false), GpetLongRow(kTarget, 0)});
    return table;
}

long GpetTransparencyBlendingCS::BlendTargetOfSetting(long setting) {
    switch (setting) {
        case 0:
            return GOVChangeBlendingColorSpace::kDeviceCMYK;
        case 1:
            return GOVChangeBlendingColorSpace::kDeviceRGB;
        default:
            return GOVChangeBlendingColorSpace::kDeviceGray;
    }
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
        SetParameter(kTarget, GValue(GpetLegacyNumber(profile, 17206)));
    });
}

void GpetTransparencyBlendingCS::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, kSumBlendingCS);
    if (!GetBoolParameter(kFixOn)) return;
    GpetPageLine(summary.fixLines, kSumBlendingCSFix);
    const long target = GetLongParameter(kTarget);
    if (target >= 0 && target <= 2) GpetPageLine(summary.fixLines, kSumBlendingCSTargetFirst + target);
}
