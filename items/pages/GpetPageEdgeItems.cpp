/*
 * Turns the settings of two page items into check visitors, fix visitors and summary lines. One
 * item finds painted objects wholly outside a page box, the other finds objects near a page edge
 * or with too little bleed. Each reads its parameters at the moment visitors are made, so its
 * check and its fix work from the same box and lengths. Legacy import writes into those same
 * parameters. The bleed item handles its eight lengths as two groups of four, through key arrays
 * that import, comparison and summary share.
 */
#include "GpetPageEdgeItems.h"

#include "GOVDefaultRemove.h"
#include "GOVPageEdgeVisitors.h"
#include "GOVSelectInRegion.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetPageItemSupport.h"
#include "GpetVisitorList.h"

// GpetObjectsOutsidePageBox --------------------------------------------------------------------

const GpetParameterTable& GpetObjectsOutsidePageBox::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false), GpetLongRow(kBoxKind, 0)});
    return table;
}

void GpetObjectsOutsidePageBox::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto* check = new GOVCheckObjectOutsideBox(GpetPageBoxTypeOfKind(GetLongParameter(kBoxKind)));
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

// With the fix flag off nothing is appended. Otherwise the selection goes on the list ahead of the
// removal, and this order has to stay because the removal carries no region of its own.
void GpetObjectsOutsidePageBox::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    // The box comes from the same conversion as in the check, so the fix selects against the box
    // that the check reported on.
    VisitorListAppendSelect(
        list, new GOVSelectInRegion(GpetPageBoxTypeOfKind(GetLongParameter(kBoxKind)), false, false, false, false));
    auto* remove = new GOVDefaultRemove(false);
    remove->SetLogging(logging);
    VisitorListAppendRemove(list, remove);
}

long GpetObjectsOutsidePageBox::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportLegacyValueWithFix(*this, profile, 1005, 8009, kBoxKind, 8010, kFixOn, 8205);
}

// The fix flag is left out, so two items that differ only in whether they repair still count as
// equal.
bool GpetObjectsOutsidePageBox::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kBoxKind) == other.GetLongParameter(kBoxKind);
}

void GpetObjectsOutsidePageBox::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 200578);
    summary.checkLines.Add(GetRegionRelationText(GpetPageBoxTypeOfKind(GetLongParameter(kBoxKind))));
    if (GetBoolParameter(kFixOn)) GpetPageLine(summary.fixLines, 200579);
}

// GpetPageBleed --------------------------------------------------------------------------------

namespace {
// Order matters in both arrays: the import adds the index to a first legacy key, and DescribeGroup
// pairs the index with a label.
const long kNearKeys[] = {GpetPageBleed::kNear1, GpetPageBleed::kNear2, GpetPageBleed::kNear3, GpetPageBleed::kNear4};
const long kBleedKeys[] = {GpetPageBleed::kBleed1, GpetPageBleed::kBleed2, GpetPageBleed::kBleed3,
                           GpetPageBleed::kBleed4};

// The summary lines of a group of four lengths with its flag.
void DescribeGroup(const GpetProfileItem& item, const long keys[4], bool flag, GTable<GLngString>& lines) {
    // The flag changes only the first two labels; the lengths are listed under all four labels
    // either way.
    const long labels[] = {flag ? 200592L : 200587L, flag ? 200591L : 200588L, 200589L, 200590L};
    for (int i = 0; i < 4; ++i) {
        GpetPageLine(lines, labels[i]);
        lines.Add(GpetMeasurementLine(GpetRealParameter(item, keys[i])));
    }
    if (flag) GpetPageLine(lines, 204212);
}

// T is not at least as strict as O in a group when the flags agree and every one of O's four
// lengths is greater than T's (a NaN counts as not greater).
bool GroupMakesLaxer(const GpetProfileItem& t, const GpetProfileItem& o, const long keys[4], long flagKey) {
    // Groups with different flags are not ranked, so the answer is false. With equal flags,
    // lengths 3, 3, 3, 5 here against 5, 5, 5, 5 there also give false, because the last pair is
    // not greater; 3, 3, 3, 3 would give true.
    if (t.GetBoolParameter(flagKey) != o.GetBoolParameter(flagKey)) return false;
    for (int i = 0; i < 4; ++i)
        if (!(GpetRealParameter(o, keys[i]) > GpetRealParameter(t, keys[i]))) return false;
    return true;
}
}  // namespace

const GpetParameterTable& GpetPageBleed::Parameters() const {
    static const GpetParameterTable table(
        {GpetRealRow(kNear1, 0.0), GpetRealRow(kNear2, 0.0), GpetRealRow(kNear3, 0.0), GpetRealRow(kNear4, 0.0),
         GpetBoolRow(kNearFlag, false), GpetRealRow(kBleed1, 0.0), GpetRealRow(kBleed2, 0.0), GpetRealRow(kBleed3, 0.0),
         GpetRealRow(kBleed4, 0.0), GpetBoolRow(kBleedFlag, false), GpetBoolRow(kLastFlag, false),
         GpetBoolRow(kStoredFlag, true), GpetLongRow(kBoxSelector, 0), GpetBoolRow(kFixOn, false)});
    return table;
}

long GpetPageBleed::GetPageBoxType() const {
    return GetLongParameter(kBoxSelector) == 1 ? 5 : 4;
}

void GpetPageBleed::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto r = [&](long key) { return GpetRealParameter(*this, key); };
    // Numbers and flags convert into each other silently in C++, so a swapped argument could still
    // compile. Keep the order: near lengths, near flag, box, bleed lengths, bleed flag, last flag.
    auto* check = new GOVCheckCloseToPageEdge(r(kNear1), r(kNear2), r(kNear3), r(kNear4), GetBoolParameter(kNearFlag),
                                              GetPageBoxType(), r(kBleed1), r(kBleed2), r(kBleed3), r(kBleed4),
                                              GetBoolParameter(kBleedFlag), GetBoolParameter(kLastFlag));
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

void GpetPageBleed::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    auto r = [&](long key) { return GpetRealParameter(*this, key); };
    // These are the check's twelve arguments in the same order. A change to one call belongs in
    // the other as well, or the fix would work to other limits than the check.
    auto* change = new GOVChangeCloseToPageEdge(r(kNear1), r(kNear2), r(kNear3), r(kNear4), GetBoolParameter(kNearFlag),
                                                GetPageBoxType(), r(kBleed1), r(kBleed2), r(kBleed3), r(kBleed4),
                                                GetBoolParameter(kBleedFlag), GetBoolParameter(kLastFlag));
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

// Each legacy key that the lambda reads also stands in the key list, so a newly read key has to be
// added in both places. 38032 is neither listed nor read.
long GpetPageBleed::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(
        *this, profile, 1033, 38020,
        {38020, 38021, 38022, 38023, 38024, 38025, 38026, 38027, 38028, 38029, 38030, 38031, 38033, 38034}, [&] {
            // The index steps both sides together: i = 2 reads 38023 into kNear3, and in the bleed
            // loop below it reads 38029 into kBleed3.
            for (int i = 0; i < 4; ++i) SetParameter(kNearKeys[i], GValue(profile.GetString(38021 + i).GetReal()));
            SetParameter(kNearFlag, GValue(GpetLegacyNumber(profile, 38025) != 0));
            for (int i = 0; i < 4; ++i) SetParameter(kBleedKeys[i], GValue(profile.GetString(38027 + i).GetReal()));
            SetParameter(kBleedFlag, GValue(GpetLegacyNumber(profile, 38031) != 0));
            SetParameter(kLastFlag, GValue(GpetLegacyNumber(profile, 38034) != 0));
            SetParameter(kBoxSelector, GValue(GpetLegacyNumber(profile, 38026)));
            SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 38033) != 0));
        });
}

// Lengths are tested as a negated equality, so a NaN on either side makes the items unequal, even
// an item compared with itself. The fix flag takes no part.
bool GpetPageBleed::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    for (const long* keys : {kNearKeys, kBleedKeys})
        for (int i = 0; i < 4; ++i)
            if (!(GpetRealParameter(*this, keys[i]) == GpetRealParameter(other, keys[i]))) return false;
    for (long key : {long(kNearFlag), long(kBleedFlag), long(kLastFlag)})
        if (GetBoolParameter(key) != other.GetBoolParameter(key)) return false;
    return GetLongParameter(kBoxSelector) == other.GetLongParameter(kBoxSelector);
}

// One group that is laxer in all four lengths is enough for false; a group with mixed lengths does
// not decide. If the last flags differ, neither item is at least as strict as the other.
bool GpetPageBleed::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    if (GroupMakesLaxer(*this, other, kNearKeys, kNearFlag)) return false;
    if (GroupMakesLaxer(*this, other, kBleedKeys, kBleedFlag)) return false;
    return GetBoolParameter(kLastFlag) == other.GetBoolParameter(kLastFlag);
}

void GpetPageBleed::DescribeSettings(GpetItemSummary& summary) {
    GTable<GLngString>& lines = summary.checkLines;
    GpetPageLine(lines, 204226);
    GpetPageLine(lines, 204227);
    DescribeGroup(*this, kNearKeys, GetBoolParameter(kNearFlag), lines);
    GpetPageLine(lines, 204228);
    // A selector of 0 writes two lines, 204217 and 204229; other values write 204218 alone.
    const bool zero = GetLongParameter(kBoxSelector) == 0;
    GpetPageLine(lines, zero ? 204217 : 204218);
    if (zero) GpetPageLine(lines, 204229);
    DescribeGroup(*this, kBleedKeys, GetBoolParameter(kBleedFlag), lines);
    if (GetBoolParameter(kLastFlag)) GpetPageLine(lines, 204220);
    if (GetBoolParameter(kFixOn)) GpetPageLine(summary.fixLines, 204219);
}
