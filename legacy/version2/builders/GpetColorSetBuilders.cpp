/*
 * Builds the colour-set fix and check from the same keys: a selection first, then the visitor with
 * its list of colours. The fix needs the check's key, its own key and fixes switched on; the check
 * needs its key alone.
 */
#include "GpetColorSetBuilders.h"

#include <memory>

#include "GEncoding.h"
#include "GOImage.h"
#include "GOVColorSetVisitors.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetLegacySelections.h"
#include "GpetVersion2Driver.h"
#include "XASnapColor.h"

namespace {
// The keys of the colour-set check.
enum CsKey : long {
    kCsCheck = 14000,
    kCsFlag = 14001,
    kCsIncludeImages = 14037,
    kCsChoice = 14038,
    kCsFix = 14200,
};
// Each base is the last percentage of a seven-key record. For 14006, key 14002 says whether the
// record is used, 14003 to 14006 hold CMYK, 14007 says whether it has a name and 14008 holds the
// name.
constexpr long kCsRecordBases[] = {14006, 14013, 14020, 14027, 14034};

void CsAppendSelection(GpetVisitorList& list, const GmProfile& profile) {
    if (GetLegacyFlag(profile, kCsIncludeImages)) {
        AppendLegacyOperator(list, GOVSelectOperator::kNewSelectionOfAll);
        return;
    }
    // Selecting the images and then complementing leaves everything except images.
    VisitorListAppend(list, std::make_unique<GOVSelectType>(GOImageInterface::GetClassType()));
    AppendLegacyOperator(list, GOVSelectOperator::kComplement);
}

// The used colour records, in order: percentages as fractions, with the colorant name
// when the record has one.
void CsAddColors(GTable<XASnapColor>& colors, const GmProfile& profile) {
    for (long b : kCsRecordBases) {
        if (!GetLegacyFlag(profile, b - 4)) continue;
        XASnapColor color;
        // A stored 50 becomes 0.5.
        color.SetCMYK(GetLegacyReal(profile, b - 3) / 100.0, GetLegacyReal(profile, b - 2) / 100.0,
                      GetLegacyReal(profile, b - 1) / 100.0, GetLegacyReal(profile, b) / 100.0);
        if (GetLegacyFlag(profile, b + 1))
            color.SetColorantName(profile.GetString(b + 2).GetBuffer(GUTF8Encoding::GetInstance()));
        colors.Add(color);
    }
}

}  // namespace

void AddColorSetFix(GpetVisitorList& fixes, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;
    if (!GetLegacyFlag(p, kCsCheck) || !GetLegacyFlag(p, kCsFix) || !AreLegacyFixesOn(p)) return;
    CsAppendSelection(fixes, p);
    auto fix = std::make_unique<GOVChangeColorSet>();
    fix->fColorSet = GetLegacyFlag(p, kCsFlag);
    CsAddColors(fix->fColors, p);
    // With images left out and no colour record in use the choice is forced to -1; the check below
    // passes the stored choice as it is.
    fix->fChoice = GetLegacyFlag(p, kCsIncludeImages) || !fix->fColors.IsEmpty() ? GetLegacyInt(p, kCsChoice) : -1;
    fix->SetLogging(IsLegacyFixLoggingOn(p));
    VisitorListAppend(fixes, std::move(fix));
}

void AddColorSetCheck(GpetVisitorList& checks, GmProfile* profile) {
    if (!profile) return;
    const GmProfile& p = *profile;
    if (!GetLegacyFlag(p, kCsCheck)) return;
    CsAppendSelection(checks, p);
    auto check = std::make_unique<GOVCheckColorSet>();
    check->fData->fColorSet = GetLegacyFlag(p, kCsFlag);
    CsAddColors(check->fData->fColors, p);
    check->fData->fChoice = GetLegacyInt(p, kCsChoice);
    SetLegacyCheckLevel(*check, p, kCsCheck);
    VisitorListAppend(checks, std::move(check));
}
