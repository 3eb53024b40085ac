/*
 * Builds the RGB checks and the conversion to CMYK, with the ICC option steering both. Without the
 * option the item relies on the selection group it asks for; with it, the item asks for none and
 * puts its own selection of everything in front of its visitors. The fix starts with a device RGB
 * remap, and the option adds two conversions, each behind a selection by ICC tag. Comparisons look
 * at the ICC option alone.
 */
#include "GpetColorRGB.h"

#include <memory>

#include "GOColor.h"
#include "GOVCheckColorType.h"
#include "GOVColorRemapData.h"
#include "GOVConvertColorVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetColorRemapEntries.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"

// Has to agree with the create methods below: group none is right only because they append a
// selection of everything themselves when the option is on.
long GpetColorRGB::GetCheckSelectionGroup() const {
    return GetBoolParameter(kICCOption) ? kGpetGroupNone : kGpetGroupAll;
}

long GpetColorRGB::GetFixSelectionGroup() const {
    return GetCheckSelectionGroup();
}

void GpetColorRGB::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const bool icc = GetBoolParameter(kICCOption);
    auto content =
        std::make_unique<GOVCheckColorType>(GOVCheckColorType::kScopeContent, GOVCheckColorType::kRGB, true, true);
    content->SetSpecialColorRangeIncludesICC(icc);
    GpetApplySeverity(*this, *content);
    auto* annotations =
        new GOVCheckColorType(GOVCheckColorType::kScopeAnnotations, GOVCheckColorType::kRGB, true, true);
    GpetApplySeverity(*this, *annotations);
    annotations->SetSpecialColorRangeIncludesICC(icc);
    // Appended before both checks so that they work on the whole selection.
    if (icc) VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    VisitorListAppendCheck(list, std::move(content));
    VisitorListAppendCheck(list, annotations);
}

void GpetColorRGB::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const bool fix = GetBoolParameter(kFixOn), icc = GetBoolParameter(kICCOption);
    // Stays empty when the fix is off; AddColorRemapFix is called either way.
    GTable<GOVColorRemapData*> table;
    if (fix) GpetRemap::SpaceToSpace(table, GOVColorRemapData::kDeviceRGB, GOVColorRemapData::kDeviceCMYK);
    if (fix && icc) VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    AddColorRemapFix(table, list, logging);
    // The remap above names only device RGB as its source, so ICC-tagged objects need the
    // conversions below.
    if (!fix || !icc) return;
    // Each conversion directly follows its own selection; separating the pair would let it act on
    // another selection.
    auto appendConvert = [&](long kinds, long excluded, long rgbOnly, GOVChangeColorRemap::ConvertState state) {
        VisitorListAppendSelect(list, new GOVSelectByICCTagSubType(kinds, excluded, rgbOnly));
        GpetAppendLoggedChange(list, logging,
                               std::make_unique<GOVChangeConvertColor>(GOColorSpaceResource::eDeviceCMYK, state));
    };
    appendConvert(1, 4, 1, GOVChangeColorRemap::kConvertContentColors);
    appendConvert(4, 1, 4, GOVChangeColorRemap::kConvertContentAndImages);
}

const GpetParameterTable& GpetColorRGB::Parameters() const {
    static const GpetParameterTable table(
        {GpetBoolRow(kStored11011, true), GpetBoolRow(kICCOption, false), GpetBoolRow(kFixOn, false)},
        GpetMissingKey::kKeep);
    return table;
}

long GpetColorRGB::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1008, 11000, {11000, 11200, 40103}, [&] {
        SetParameter(kFixOn, GValue(profile.GetString(11200).GetInt32() != 0));
        SetParameter(kICCOption, GValue(profile.GetString(40103).GetInt32() != 0));
    });
}

bool GpetColorRGB::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Only the ICC option takes part. The option widens the checks to ICC-based RGB, so an
    // item with it reports everything one without it reports, and more.
    return GetBoolParameter(kICCOption) && !other.GetBoolParameter(kICCOption);
}

bool GpetColorRGB::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Items that differ only in the fix switch are equal, because the fix does not alter what is
    // reported.
    return other.GetBoolParameter(kICCOption) == GetBoolParameter(kICCOption);
}

void GpetColorRGB::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(201471));
    if (GetBoolParameter(kICCOption)) summary.checkLines.Add(GLngString(11022025));
    if (GetBoolParameter(kFixOn)) summary.fixLines.Add(GLngString(201440));
}
