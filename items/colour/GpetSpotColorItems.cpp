/*
 * Turns three spot colour items into check and change visitors and summary lines, and loads
 * settings from older profiles. The suffix item keeps its state in its parameters: SetDefaults,
 * ImportFromLegacyProfile or ReadParameters fills them, and the visitor, comparison, writing and
 * summary methods read them back. The ambiguity item has a check only. The alternate-space item
 * supplies just its two visitor steps here, while its keys and text numbers sit in kRow in the
 * class.
 */
#include "GpetSpotColorItems.h"

#include <memory>

#include "GOVSpotNameVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

namespace {
// The section switch of the spot-colour checks in older profiles.
constexpr long kLegacySpotSection = 1009;

long SpotLegacyNumber(GmProfile& profile, long key) {
    // Older profiles hold numbers as strings, so on/off switches are read through here too and
    // compared with 0 by the caller.
    return profile.GetString(key).GetInt32();
}
}  // namespace

// GpetSpotColorBadSuffix ----------------------------------------------------------------------

void GpetSpotColorBadSuffix::SetDefaults() {
    SetParameter(kStoredFlag, GValue(true));
    SetParameter(kSuffix, GValue(0L));
    SetParameter(kFixOn, GValue(false));
}

void GpetSpotColorBadSuffix::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckSpotSuffix>(GetLongParameter(kSuffix)));
}

void GpetSpotColorBadSuffix::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // With the fix off the list stays as it was. Otherwise the change gets the same suffix kind as
    // the check, so both aim at the same names.
    if (!GetBoolParameter(kFixOn)) return;
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeSpotSuffix>(GetLongParameter(kSuffix)));
}

long GpetSpotColorBadSuffix::ImportFromLegacyProfile(GmProfile& profile) {
    // The keys read in the callback, 40100 and 12202, also stand in the key list beside the check
    // key 12005. The callback doesn't set kStoredFlag.
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacySpotSection, 12005, {12005, 40100, 12202}, [&] {
        SetParameter(kSuffix, GValue(SpotLegacyNumber(profile, 40100)));
        SetParameter(kFixOn, GValue(SpotLegacyNumber(profile, 12202) != 0));
    });
}

bool GpetSpotColorBadSuffix::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kSuffix) == other.GetLongParameter(kSuffix);
}

void GpetSpotColorBadSuffix::WriteParameters(GOPDFDict& dict) {
    dict.PutBoolean(GAKey(long(kStoredFlag)), GetBoolParameter(kStoredFlag));
    dict.PutInteger(GAKey(long(kSuffix)), GetLongParameter(kSuffix));
    dict.PutBoolean(GAKey(long(kFixOn)), GetBoolParameter(kFixOn));
}

void GpetSpotColorBadSuffix::ReadParameters(const GOPDFDict& dict) {
    // One variable per type: a missing key keeps what the previous key of its type read.
    bool flag = false;
    // A dictionary without kSuffix gives 0, the value SetDefaults uses as well.
    long number = 0;
    dict.GetBoolean(GAKey(long(kStoredFlag)), flag);
    SetParameter(kStoredFlag, GValue(flag));
    dict.GetInteger(GAKey(long(kSuffix)), number);
    SetParameter(kSuffix, GValue(number));
    dict.GetBoolean(GAKey(long(kFixOn)), flag);
    SetParameter(kFixOn, GValue(flag));
}

void GpetSpotColorBadSuffix::DescribeSettings(GpetItemSummary& summary) {
    const long suffix = GetLongParameter(kSuffix);
    summary.checkLines.Add(GLngString(201591));
    summary.checkLines.Add(GLngString(201592));
    summary.checkLines.Add(GetSpotSuffixText(suffix));
    if (GetBoolParameter(kFixOn)) {
        GLngString fix(201575);
        // Kind 8 has a fix text of its own. The other kinds reuse the check's text, so kind 3
        // shows GetSpotSuffixText(3) in both places.
        fix.AddLngString(suffix == 8 ? GLngString(201585) : GetSpotSuffixText(suffix));
        summary.fixLines.Add(fix);
    }
}

// GpetSpotColorAmbiguous ----------------------------------------------------------------------

void GpetSpotColorAmbiguous::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckSpotAmbiguity>(false));
}

long GpetSpotColorAmbiguous::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacySpotSection, 12016, {12016});
}

void GpetSpotColorAmbiguous::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(201513));
}

// GpetSpotColorAlternate ----------------------------------------------------------------------

void GpetSpotColorAlternate::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckSpotAltSpace>());
}

void GpetSpotColorAlternate::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // Doesn't test kFixOn itself, unlike the suffix item's CreateFixVisitors; the switch is named
    // in kRow.
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeConvertAltToCMYK>(true));
}
