/*
 * Turns a stored condition on the separation count into a check visitor, and decides which of two
 * such conditions is stricter. The settings live as numbered parameters: the table from Rows()
 * declares them, the legacy import fills them from older keys, and the check, the comparisons and
 * the summary read them back. Strictness has two independent parts, the count condition with its
 * flags, and the names left out of the count; both must hold. The names are read in two ways:
 * split into pieces for the check, as whole stored texts for the comparison and the summary.
 */
#include "GpetColorNoOfSeparations.h"

#include <algorithm>

#include "GOVCheckNumSeparations.h"
#include "GOVisitorSettings.h"
#include "GStringSupport.h"
#include "GmProfile.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetSpotRegion.h"
#include "GpetVisitorList.h"
#include "GsmCompare.h"

namespace {
using Seps = GpetColorNoOfSeparations;

// The relation the check is given: the negation of the item's condition (the item names
// what is reported, the check what must hold).
long CheckRelation(long op) {
    // The negation of code n is 5 - n, so the default operator 4 reaches the check as 1. A code
    // outside 0 to 5 falls back to 2 instead of indexing past the table.
    static const long kNegated[] = {5, 4, 3, 2, 1, 0};
    return op >= 0 && op <= 5 ? kNegated[op] : 2;
}

// The direction of the condition, which decides whether leaving out more names makes an item
// stricter (upper), less strict (lower) or simply different (exact).
enum class OpKind { kUpper, kExact, kLower, kNone };

OpKind KindOf(long op) {
    if (op == 0 || op == 1) return OpKind::kUpper;
    if (op == 2 || op == 3) return OpKind::kExact;
    if (op == 4 || op == 5) return OpKind::kLower;
    return OpKind::kNone;
}

// Whether the two operators can be compared (this item's against the other's).
bool Compatible(long thisOp, long otherOp) {
    // Two upper or two lower operators may differ (0 against 1 is comparable), because the names
    // push both the same way. The two exact operators must be identical: 2 against 3 is refused,
    // and so is a code outside 0 to 5.
    const OpKind kind = KindOf(otherOp);
    if (kind == OpKind::kNone || KindOf(thisOp) != kind) return false;
    return kind != OpKind::kExact || thisOp == otherOp;
}

bool Contains(const std::vector<GString>& list, const GString& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Whether every text of a is in b.
bool AllIn(const std::vector<GString>& a, const std::vector<GString>& b) {
    return std::all_of(a.begin(), a.end(), [&](const GString& t) { return Contains(b, t); });
}

}  // namespace

GTable<GBuffer> GpetColorNoOfSeparations::GetNamesTable() const {
    GTable<GBuffer> names;
    GString text = GetStringParameter(kNames);
    text.Trim();
    if (text.IsEmpty()) return names;
    // Up to 27 continuation keys (11028 to 11054) follow the first text. The limit is tested after
    // a text is split and before the next is read, so the text of key 11054 is still used and key
    // 11055 is never read.
    long next = kFirstContinuation;
    for (;;) {
        for (GString piece : GStringSupport::SeparatedStringToStringTable(text)) names.Add(piece.Trim().GetBuffer());
        if (next > kLastContinuation) break;
        text = GetStringParameter(next++);
        if (text.IsEmpty()) break;
    }
    return names;
}

// The texts are neither trimmed nor split, so a comparison sees them as stored: "Gold,Silver" in
// one key does not match "Gold" and "Silver" in two.
std::vector<GString> GpetColorNoOfSeparations::GetNameTexts() const {
    std::vector<GString> texts;
    const GString first = GetStringParameter(kNames);
    if (first.IsEmpty()) return texts;
    texts.push_back(first);
    for (long key = kFirstContinuation; key <= kLastContinuation; ++key) {
        const GString text = GetStringParameter(key);
        if (text.IsEmpty()) break;
        texts.push_back(text);
    }
    return texts;
}

void GpetColorNoOfSeparations::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // The region selection goes into the list ahead of the check that it restricts.
    GpetSpotRegion::AppendSelection(list, GetBoolParameter(kRegionOn), GetLongParameter(kRegionSetting));
    auto* check =
        new GOVCheckNumSeparations(CheckRelation(GetLongParameter(kOperator)), GetLongParameter(kNumber),
                                   GetBoolParameter(kSpotsOnly), GetBoolParameter(kProcessWhenUsed),
                                   GetBoolParameter(kIgnoreCase), GetBoolParameter(kUseNames), GetNamesTable(), false);
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

namespace {
// In read order: the operator and number, the name flags, the names with their continuation keys,
// the region and the two stored flags.
std::vector<GpetParameterRow> Rows() {
    using Seps = GpetColorNoOfSeparations;
    // The row order is the read order, so the continuation rows have to stay between the names and
    // the region rows.
    std::vector<GpetParameterRow> rows = {GpetLongRow(Seps::kOperator, 4),      GpetLongRow(Seps::kNumber, 0),
                                          GpetBoolRow(Seps::kSpotsOnly, false), GpetBoolRow(Seps::kIgnoreCase, false),
                                          GpetBoolRow(Seps::kUseNames, false),  GpetTextRow(Seps::kNames, "")};
    for (long key = Seps::kFirstContinuation; key <= Seps::kLastContinuation; ++key)
        rows.push_back(GpetTextRow(key, ""));
    for (const GpetParameterRow& row :
         {GpetBoolRow(Seps::kRegionOn, false), GpetLongRow(Seps::kRegionSetting, 0),
          GpetBoolRow(Seps::kProcessWhenUsed, true), GpetBoolRow(Seps::kStored11093, true)})
        rows.push_back(row);
    return rows;
}
}  // namespace

const GpetParameterTable& GpetColorNoOfSeparations::Parameters() const {
    // Built on the first call and shared by all items of this type, which works because the rows
    // depend on no item's state.
    static const GpetParameterTable table(Rows(), GpetParameterTable::Options{GpetMissingKey::kKeep, false});
    return table;
}

long GpetColorNoOfSeparations::ImportFromLegacyProfile(GmProfile& profile) {
    long result = 0;
    auto flag = [&](long key) { return GValue(profile.GetString(key).GetInt32() != 0); };
    auto number = [&](long key) { return GValue(long(profile.GetString(key).GetInt32())); };
    // Imports only when both the section switch 1009 and the check's own switch 12007 are
    // non-zero; otherwise the item keeps its parameters and 0 is returned.
    if (profile.GetString(1009).GetInt32() != 0 && profile.GetString(12007).GetInt32() != 0) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, 12007, true)));
        SetParameter(kOperator, number(12008));
        SetParameter(kNumber, number(12009));
        SetParameter(kSpotsOnly, flag(12010));
        SetParameter(kIgnoreCase, flag(12011));
        SetParameter(kUseNames, flag(12012));
        SetParameter(kNames, GValue(profile.GetString(12013)));
        // The legacy continuation keys lie 990 above the item's, so 12018 becomes 11028 and 12044
        // becomes 11054. Keys the profile lacks are skipped.
        for (long key = 12018; key <= 12044; ++key)
            if (profile.Has(key)) SetParameter(key - 990, GValue(profile.GetString(key)));
        SetParameter(kRegionOn, flag(12014));
        SetParameter(kRegionSetting, number(12015));
        SetParameter(kProcessWhenUsed, flag(38015));
        result = 1;
    }
    // The old keys are removed whether or not anything was imported, and only after the reads
    // above. The section switch 1009 stays in the profile.
    for (long key = 12007; key <= 12015; ++key) profile.Remove(key);
    for (long key = 12018; key <= 12044; ++key) profile.Remove(key);
    profile.Remove(38015);
    return result;
}

GpetColorNoOfSeparations::NamesOutcome GpetColorNoOfSeparations::CompareNames(const GpetProfileItem& other) const {
    const bool mine = GetBoolParameter(kUseNames), theirs = other.GetBoolParameter(kUseNames);
    // Without names on either side the operators are not looked at here; the count condition alone
    // decides.
    if (!mine && !theirs) return NamesOutcome::kPass;
    const long thisOp = GetLongParameter(kOperator), otherOp = other.GetLongParameter(kOperator);
    if (!Compatible(thisOp, otherOp)) return NamesOutcome::kFail;
    const OpKind kind = KindOf(otherOp);
    // Named separations are left out of the count: an item with names counts fewer, so it
    // reports more against an upper bound and less against a lower one.
    if (mine && !theirs) return kind == OpKind::kUpper ? NamesOutcome::kNotEqual : NamesOutcome::kFail;
    if (!mine && theirs) return kind == OpKind::kLower ? NamesOutcome::kNotEqual : NamesOutcome::kFail;
    const std::vector<GString> a = GetNameTexts();
    // The cast requires the other item to be of this same type; callers must not pass a different
    // one.
    const std::vector<GString> b = static_cast<const GpetColorNoOfSeparations&>(other).GetNameTexts();
    // Takes the texts as sets, so order and repeats do not matter. Against an upper bound this
    // item must leave out at least the other's names: {Gold, Silver} against {Gold} gives
    // kNotEqual, stricter but not equal, and the reverse gives kFail. A lower bound turns this
    // round, and an exact condition needs the same set.
    switch (kind) {
        case OpKind::kUpper:
            if (!AllIn(b, a)) return NamesOutcome::kFail;
            return AllIn(a, b) ? NamesOutcome::kPass : NamesOutcome::kNotEqual;
        case OpKind::kLower:
            if (!AllIn(a, b)) return NamesOutcome::kFail;
            return AllIn(b, a) ? NamesOutcome::kPass : NamesOutcome::kNotEqual;
        default:
            return AllIn(a, b) && AllIn(b, a) ? NamesOutcome::kPass : NamesOutcome::kFail;
    }
}

namespace {
// Compares all but the names left out: the same flags and region, and a count condition at
// least as strict as the other's (strict) or equivalent to it.
bool SeparationsSettingsCompare(const GpetProfileItem& item, const GpetProfileItem& other, bool strict) {
    for (long key :
         {long(Seps::kSpotsOnly), long(Seps::kIgnoreCase), long(Seps::kProcessWhenUsed), long(Seps::kRegionOn)})
        if (item.GetBoolParameter(key) != other.GetBoolParameter(key)) return false;
    // The region flags are known to match by now, so a differing region setting counts only when
    // both items use it.
    if (item.GetBoolParameter(Seps::kRegionOn) &&
        item.GetLongParameter(Seps::kRegionSetting) != other.GetLongParameter(Seps::kRegionSetting))
        return false;
    const long number = item.GetLongParameter(Seps::kNumber), otherNumber = other.GetLongParameter(Seps::kNumber);
    const long op = item.GetLongParameter(Seps::kOperator), otherOp = other.GetLongParameter(Seps::kOperator);
    return strict ? IsIntConditionAtLeastAsStrict(number, otherNumber, op, otherOp)
                  : IsIntConditionEquivalent(number, otherNumber, op, otherOp);
}
}  // namespace

bool GpetColorNoOfSeparations::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // kNotEqual is accepted here, since it means stricter through the names; equality below
    // demands kPass.
    return SeparationsSettingsCompare(*this, other, true) && CompareNames(other) != NamesOutcome::kFail;
}

bool GpetColorNoOfSeparations::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return SeparationsSettingsCompare(*this, other, false) && CompareNames(other) == NamesOutcome::kPass;
}

void GpetColorNoOfSeparations::DescribeSettings(GpetItemSummary& summary) {
    GTable<GLngString>& lines = summary.checkLines;
    lines.Add(GLngString(201514));
    lines.Add(GetComparisonOperatorText(GetLongParameter(kOperator)));
    lines.Add(GLngString(0, {GString(std::to_string(GetLongParameter(kNumber)).c_str())}));
    if (GetBoolParameter(kSpotsOnly)) lines.Add(GLngString(201516));
    if (GetBoolParameter(kIgnoreCase)) lines.Add(GLngString(201517));
    if (GetBoolParameter(kUseNames)) {
        lines.Add(GLngString(201518));
        GString joined;
        // Joins the texts as stored, so "Gold" and "Silver" in two keys read "Gold, Silver".
        for (const GString& text : GetNameTexts()) {
            if (!joined.IsEmpty()) joined += GString(", ");
            joined += text;
        }
        lines.Add(GLngString(0, {joined}));
    }
    if (GetBoolParameter(kProcessWhenUsed)) lines.Add(GLngString(201519));
    if (GetBoolParameter(kRegionOn)) {
        lines.Add(GLngString(201511));
        lines.Add(GetRegionRelationText(GpetSpotRegion::RegionCode(GetLongParameter(kRegionSetting))));
    }
}
