/*
 * Turns the spot colour item's stored settings into visitors, comparisons and summary lines. Check
 * and fix follow the same path: the region selection goes into the visitor list first, then the
 * visitor that works on it. Import writes the same parameters that visitor creation, comparison
 * and description later read, so a key has to keep one meaning in all of them.
 */
#include "GpetColorSpotColor.h"

#include <memory>

#include "GOVChangeColorRemap.h"
#include "GOVCheckColorType.h"
#include "GOVColorRemapData.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetSpotRegion.h"
#include "GpetVisitorList.h"

void GpetColorSpotColor::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetSpotRegion::AppendSelection(list, GetBoolParameter(kRegionOn), GetLongParameter(kRegionSetting));
    GpetAppendItemCheck(*this, list,
                        std::make_unique<GOVCheckColorType>(GOVCheckColorType::kScopeContent,
                                                            GOVCheckColorType::kSeparation, true, true));
}

void GpetColorSpotColor::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // With the fix off nothing is appended, so no region selection is left in the list without a
    // change behind it.
    if (!GetBoolParameter(kFixOn)) return;
    GpetSpotRegion::AppendSelection(list, GetBoolParameter(kRegionOn), GetLongParameter(kRegionSetting));
    // One entry, Separation to CMYK, for real spot colours only (not All, None or process
    // colorants); no end entry, so every other colour stays as it is.
    GOVColorRemapData entry;
    entry.SetFrom(GOVColorRemapData::kFromColorSpace);
    entry.SetFromSpace(GOVColorRemapData::kSeparation);
    entry.SetTo(GOVColorRemapData::kToColorSpace);
    entry.SetToSpace(GOVColorRemapData::kDeviceCMYK);
    entry.SetIncludeAll(false);
    entry.SetIncludeNone(false);
    entry.SetIncludeProcess(false);
    // The table holds the address of the local entry, so the entry must stay in scope until the
    // change has been built from the table.
    GTable<GOVColorRemapData*> table;
    table.Add(&entry);
    GpetAppendLoggedChange(list, logging,
                           std::make_unique<GOVChangeColorRemap>(table, GOVChangeColorRemap::kConvertContentAndImages));
}

const GpetParameterTable& GpetColorSpotColor::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kStored11018, true), GpetBoolRow(kRegionOn, false),
                                           GpetBoolRow(kFixOn, false), GpetLongRow(kRegionSetting, 2)},
                                          GpetMissingKey::kDefault);
    return table;
}

long GpetColorSpotColor::ImportFromLegacyProfile(GmProfile& profile) {
    // The lambda sets just this item's own settings. Legacy values are strings read as numbers, so
    // "1" in 12001 turns the region on and "0" turns it off.
    return GpetImportDocumentLegacyCheck(*this, profile, 1009, 12000, {12000, 12001, 12002, 12200}, [&] {
        SetParameter(kRegionOn, GValue(profile.GetString(12001).GetInt32() != 0));
        SetParameter(kRegionSetting, GValue(long(profile.GetString(12002).GetInt32())));
        SetParameter(kFixOn, GValue(profile.GetString(12200).GetInt32() != 0));
    });
}

// Two whole-page items give false here, as do two items with different regions; equality is left
// to IsEqualTo.
bool GpetColorSpotColor::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // An item over the whole page reports everything a restricted one reports.
    return other.GetBoolParameter(kRegionOn) && !GetBoolParameter(kRegionOn);
}

// The fix flag takes no part, so two items that differ only in kFixOn count as equal.
bool GpetColorSpotColor::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetBoolParameter(kRegionOn) == other.GetBoolParameter(kRegionOn) &&
           GetLongParameter(kRegionSetting) == other.GetLongParameter(kRegionSetting);
}

void GpetColorSpotColor::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(201510));
    if (GetBoolParameter(kRegionOn)) {
        summary.checkLines.Add(GLngString(201511));
        summary.checkLines.Add(GetRegionRelationText(GpetSpotRegion::RegionCode(GetLongParameter(kRegionSetting))));
    }
    if (GetBoolParameter(kFixOn)) summary.fixLines.Add(GLngString(201570));
}
