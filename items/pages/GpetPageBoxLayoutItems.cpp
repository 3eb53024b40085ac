/*
 * Turns the stored settings of the page box layout item into a check visitor, an optional fix
 * visitor and summary texts. Both visitors take their arguments from GetLayout, so the fix aims at
 * the same layout that the check judges. The box order matters to the fix and its summary lines;
 * the comparisons between items read just the mode, the crop rule and the two lengths.
 */
#include "GpetPageBoxLayoutItems.h"

#include <memory>

#include "GOPage.h"
#include "GOVPageBoxLayoutVisitors.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetPageItemSupport.h"
#include "GpetVisitorList.h"

namespace {
// The position in this array is the place in the box order. Fix, import and summary walk it from
// front to back, so moving an entry changes all three.
const long kOrderKeys[] = {GpetPageBoxLayout::kOrder1, GpetPageBoxLayout::kOrder2, GpetPageBoxLayout::kOrder3,
                           GpetPageBoxLayout::kOrder4, GpetPageBoxLayout::kOrder5};
}  // namespace

const GpetParameterTable& GpetPageBoxLayout::Parameters() const {
    static const GpetParameterTable table(
        {GpetLongRow(kMode, 1), GpetRealRow(kFirstLength, 0.0), GpetRealRow(kSecondLength, 0.0),
         GpetLongRow(kCropRule, 1), GpetBoolRow(kFixOn, false), GpetLongRow(kOrder1, 2), GpetLongRow(kOrder2, 1),
         GpetLongRow(kOrder3, 0), GpetLongRow(kOrder4, 3), GpetLongRow(kOrder5, 4), GpetBoolRow(kStoredFlag, true)});
    return table;
}

// Mode 0 ignores the stored lengths and crop rule and passes fixed values; any other mode, not
// just 1, gives the bleed layout.
GpetPageBoxLayout::Layout GpetPageBoxLayout::GetLayout() const {
    if (GetLongParameter(kMode) == 0)
        return {GOVPageBoxLayoutRules::eBoxesNested, 0.0, 0.0, GOVPageBoxLayoutRules::eCropIsMedia};
    // The lengths change places here because the visitors take kSecondLength first: kFirstLength
    // 10 and kSecondLength 3 give first 3 and second 10. A crop rule other than 1 means trim.
    return {
        GOVPageBoxLayoutRules::eBleedLayout, GpetRealParameter(*this, kSecondLength),
        GpetRealParameter(*this, kFirstLength),
        GetLongParameter(kCropRule) == 1 ? GOVPageBoxLayoutRules::eCropIsMedia : GOVPageBoxLayoutRules::eCropIsTrim};
}

void GpetPageBoxLayout::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const Layout l = GetLayout();
    GpetAppendItemCheck(*this, list,
                        std::make_unique<GOVCheckPageBoxLayout>(l.purpose, l.first, l.second, l.cropAction, 0));
}

void GpetPageBoxLayout::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    const Layout l = GetLayout();
    auto order = std::make_unique<GTable<GOPage::PageBoxType>>();
    for (long key : kOrderKeys) order->Add(GOPage::PageBoxType(GpetPageBoxTypeOfKind(GetLongParameter(key))));
    auto* change = new GOVChangePageBoxLayout(l.purpose, l.first, l.second, l.cropAction, order.get(), 0, false, 0.0,
                                              0.0, 0.0, 0.0);
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

// The legacy numbers overlap the item's own keys but mean other things: legacy 6001 holds the
// mode, while key 6001 is kFirstLength.
long GpetPageBoxLayout::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(
        *this, profile, 1003, 6000, {6000, 6001, 6002, 6003, 6004, 6200, 6201, 6202, 6203, 6204, 6205}, [&] {
            SetParameter(kMode, GValue(long(profile.GetString(6001).GetInt32())));
            SetParameter(kFirstLength, GValue(profile.GetString(6002).GetReal()));
            SetParameter(kSecondLength, GValue(profile.GetString(6003).GetReal()));
            SetParameter(kCropRule, GValue(long(profile.GetString(6004).GetInt32())));
            SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 6200) != 0));
            // Legacy 6201 to 6205 follow kOrderKeys: i = 0 copies 6201 into kOrder1, i = 4 copies
            // 6205 into kOrder5.
            for (int i = 0; i < 5; ++i)
                SetParameter(kOrderKeys[i], GValue(long(profile.GetString(6201 + i).GetInt32())));
        });
}

namespace {
// Compares two layout items: different modes check different things (neither is stricter than
// the other); in mode 1 the crop rule must agree and both lengths be at least the other's
// (strict, a NaN is never at least) or the same.
bool PageBoxLayoutCompare(const GpetPageBoxLayout& item, const GpetProfileItem& other, bool strict) {
    using L = GpetPageBoxLayout;
    const auto* o = dynamic_cast<const GpetPageBoxLayout*>(&other);
    if (!o) return false;
    if (item.GetLongParameter(L::kMode) != o->GetLongParameter(L::kMode)) return false;
    // The modes are equal from here on, so testing one is enough; in mode 0 GetLayout uses no
    // other setting.
    if (o->GetLongParameter(L::kMode) == 0) return true;
    if (item.GetLongParameter(L::kCropRule) != o->GetLongParameter(L::kCropRule)) return false;
    // Each length must pass by itself. Second and first lengths of 3 and 10 are at least as strict
    // as 2 and 10, but against 2 and 12 neither item is stricter.
    for (long key : {long(L::kSecondLength), long(L::kFirstLength)}) {
        const double mine = GpetRealParameter(item, key), theirs = GpetRealParameter(*o, key);
        if (!(strict ? mine >= theirs : mine == theirs)) return false;
    }
    return true;
}
}  // namespace

// The fix switch and the box order play no part, so items that differ only in their fix are equal.
bool GpetPageBoxLayout::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return PageBoxLayoutCompare(*this, other, false);
}

bool GpetPageBoxLayout::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return PageBoxLayoutCompare(*this, other, true);
}

void GpetPageBoxLayout::DescribeSettings(GpetItemSummary& summary) {
    GTable<GLngString>& check = summary.checkLines;
    GpetPageLine(check, 203100);
    const long mode = GetLongParameter(kMode);
    if (mode == 0) {
        for (long id : {203011L, 203094L, 203022L}) GpetPageLine(check, id);
    } else if (mode == 1) {
        // Each length follows its own text, kFirstLength after 203090 and kSecondLength after
        // 203091, so the order of these calls carries meaning.
        for (long id : {203099L, 203093L, 203092L, 203090L}) GpetPageLine(check, id);
        check.Add(GpetMeasurementLine(GpetRealParameter(*this, kFirstLength)));
        GpetPageLine(check, 203091);
        check.Add(GpetMeasurementLine(GpetRealParameter(*this, kSecondLength)));
        GpetPageLine(check, 203087);
        const long crop = GetLongParameter(kCropRule);
        if (crop == 0)
            GpetPageLine(check, 203088);
        else if (crop == 1)
            GpetPageLine(check, 203089);
    }
    if (!GetBoolParameter(kFixOn)) return;
    GTable<GLngString>& fix = summary.fixLines;
    GLngString first(203098);
    if (mode == 1)
        first.AddLngString(GLngString(203099));
    else if (mode == 0)
        first.AddLngString(GLngString(203084));
    fix.Add(first);
    // An unknown mode still adds an empty line, so the box names start at the third fix line in
    // every mode.
    if (mode == 1)
        GpetPageLine(fix, 203085);
    else if (mode == 0)
        GpetPageLine(fix, 203086);
    else
        fix.Add(GLngString());
    for (long key : kOrderKeys) fix.Add(GetRegionRelationText(GpetPageBoxTypeOfKind(GetLongParameter(key))));
}
