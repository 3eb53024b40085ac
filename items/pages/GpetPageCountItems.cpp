/*
 * Reports empty pages and can remove them, and tests the number of pages against a condition and
 * can add pages. In the second item a condition from 0 to 8 drives nearly everything: CheckCode
 * turns it into the code of the check, the fix shifts it by one to select pages, the summary picks
 * a text by it, and PageCountCondition sorts it into groups when two items are compared. A change
 * to the meaning of one value therefore touches all these places and the legacy import.
 */
#include "GpetPageCountItems.h"

#include <memory>
#include <limits>

#include "GOVCodes.h"
#include "GOVPageCountVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetPageItemSupport.h"
#include "GpetVisitorList.h"
#include "GsmCompare.h"

namespace {

// A page-count condition of the number-of-pages item: the condition 6041 and the number 6042.
struct PageCountCondition {
    // Values 0 to 5 compare the page count with the number, 6 and 7 test parity and need no
    // number, and 8 tests for a multiple of the number.
    long condition;
    long number;
    // Reads through the keys of GpetNumberOfPages, so the item passed in has to be of that type.
    explicit PageCountCondition(const GpetProfileItem& item)
        : condition(item.GetLongParameter(GpetNumberOfPages::kCondition)),
          number(item.GetLongParameter(GpetNumberOfPages::kNumber)) {}
    bool IsComparison() const { return condition >= 0 && condition <= 5; }
    bool IsParity() const { return condition == 6 || condition == 7; }
    bool IsMultiple() const { return condition == 8; }
    // Covers exactly the three groups above. A new condition has to be added here and to a group,
    // or PageCountCompare returns false for it.
    bool IsKnown() const { return condition >= 0 && condition <= 8; }
};

// Whether the multiple-of number a is divisible by b; false where the division has no
// answer (b = 0, or the smallest long divided by -1).
bool Divisible(long a, long b) {
    // The % operator is undefined for both cases, so they are ruled out before it runs. Otherwise
    // the remainder decides: 6 by 3 leaves 0 and gives true, 7 by 3 leaves 1 and gives false.
    if (b == 0 || (b == -1 && a == std::numeric_limits<long>::min())) return false;
    return a % b == 0;
}
}  // namespace

// GpetEmptyPage -----------------------------------------------------------------------------

const GpetParameterTable& GpetEmptyPage::Parameters() const {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false), GpetBoolRow(kUseBox, false),
                                           GpetLongRow(kBoxKind, 0), GpetBoolRow(kStoredFlag, true)});
    return table;
}

// Without kUseBox the stored kind is ignored and the result is 1. The visitors get the switch as
// well, which tells them whether the box counts.
long GpetEmptyPage::GetPageBoxType() const {
    return GetBoolParameter(kUseBox) ? GpetPageBoxTypeOfKind(GetLongParameter(kBoxKind)) : 1;
}

void GpetEmptyPage::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckEmptyPages>(GetBoolParameter(kUseBox), GetPageBoxType()));
}

void GpetEmptyPage::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    // Takes the same two arguments as the check, so pages are removed by the same rule by which
    // they are reported.
    auto remove = std::make_unique<GOVRemoveEmptyPages>(GetBoolParameter(kUseBox), GetPageBoxType());
    remove->SetLogging(logging);
    VisitorListAppendRemove(list, std::move(remove));
}

long GpetEmptyPage::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1005, 8000, {8000, 8002, 8001, 8200}, [&] {
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 8200) != 0));
        SetParameter(kUseBox, GValue(GpetLegacyNumber(profile, 8001) != 0));
        // The kind is stored even when 8001 switches the box off; GetPageBoxType then passes over
        // it.
        SetParameter(kBoxKind, GValue(GpetLegacyNumber(profile, 8002)));
    });
}

bool GpetEmptyPage::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Without a page box every object counts, so fewer pages are empty than with one.
    return other.GetBoolParameter(kUseBox) && !GetBoolParameter(kUseBox);
}

bool GpetEmptyPage::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return other.GetBoolParameter(kUseBox) == GetBoolParameter(kUseBox) &&
           other.GetLongParameter(kBoxKind) == GetLongParameter(kBoxKind);
}

void GpetEmptyPage::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 200510);
    if (GetBoolParameter(kUseBox)) {
        GpetPageLine(summary.checkLines, 200580);
        summary.checkLines.Add(GetRegionRelationText(GetPageBoxType()));
    }
    if (GetBoolParameter(kFixOn)) GpetPageLine(summary.fixLines, 200570);
}

// GpetNumberOfPages -------------------------------------------------------------------------

const GpetParameterTable& GpetNumberOfPages::Parameters() const {
    // With these defaults the check looks for a page count equal to 1: condition 3 is
    // kGOVPagesEqual in CheckCode.
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false), GpetLongRow(kCondition, 3),
                                           GpetLongRow(kNumber, 1), GpetLongRow(kFixNumber, 0),
                                           GpetLongRow(kFixMode, 0)});
    return table;
}

long GpetNumberOfPages::CheckCode(long condition) {
    // The stored condition is the index, so the order of the entries is part of what saved items
    // mean: 0 gives kGOVPagesGreaterOrEqual, 5 gives kGOVPagesLess. An entry put in the middle
    // would shift the meaning of those after it.
    static const long kCodes[] = {kGOVPagesGreaterOrEqual, kGOVPagesGreater, kGOVPagesNotEqual, kGOVPagesEqual,
                                  kGOVPagesLessOrEqual,    kGOVPagesLess,    kGOVPagesOdd,      kGOVPagesEven,
                                  kGOVPagesMultipleOf};
    // The range test keeps an unknown condition from reading outside the array; it is checked as
    // kGOVPagesEqual instead.
    return condition >= 0 && condition <= 8 ? kCodes[condition] : kGOVPagesEqual;
}

void GpetNumberOfPages::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(
        *this, list,
        std::make_unique<GOVCheckNumPages>(CheckCode(GetLongParameter(kCondition)), GetLongParameter(kNumber)));
}

void GpetNumberOfPages::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    const long condition = GetLongParameter(kCondition);
    // The three select visitors form one run: everything, then the pages that meet the condition,
    // then an operator that intersects the two. The operator has to come last because it works on
    // the selections before it.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    // The selection counts its conditions from 1 where the item counts from 0, so condition 3 is
    // passed as 4 and condition 8 as 9. An unknown condition becomes kEqual, the same fallback as
    // in CheckCode.
    VisitorListAppendSelect(
        list, new GOVSelectPages(condition >= 0 && condition <= 8 ? condition + 1 : GOVSelectPages::kEqual,
                                 GetLongParameter(kNumber)));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    // Only mode 1 fills up to a minimum; any other value, known or not, fills up to a multiple.
    // kFixNumber is the minimum or the factor accordingly.
    auto* add = new GOVAddPages(GetLongParameter(kFixMode) == 1 ? GOVAddPages::kToAtLeast : GOVAddPages::kToMultiple,
                                GetLongParameter(kFixNumber));
    add->SetLogging(logging);
    VisitorListAppendAdd(list, add);
}

long GpetNumberOfPages::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1005, 8003,
                                         {8003, 8201, 8006, 8004, 8005, 8007, 8008, 8202, 8203, 8204}, [&] {
                                             SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 8201) != 0));
                                             SetParameter(kNumber, GValue(GpetLegacyNumber(profile, 8006)));
                                             // Legacy 8004 names the group of the condition, and
                                             // each group keeps its detail under its own number:
                                             // 8005, 8007 or 8008. With 8004 = 1 and 8007 = 1 the
                                             // condition becomes 7. Values outside the known ones
                                             // leave the condition as it was.
                                             switch (GpetLegacyNumber(profile, 8004)) {
                                                 case 0: {
                                                     const long comparison = GpetLegacyNumber(profile, 8005);
                                                     if (comparison >= 0 && comparison <= 5)
                                                         SetParameter(kCondition, GValue(comparison));
                                                     break;
                                                 }
                                                 case 1: {
                                                     const long parity = GpetLegacyNumber(profile, 8007);
                                                     if (parity == 0) SetParameter(kCondition, GValue(6L));
                                                     if (parity == 1) SetParameter(kCondition, GValue(7L));
                                                     break;
                                                 }
                                                 case 2:
                                                     SetParameter(kCondition, GValue(8L));
                                                     // Replaces the number taken from 8006 above, so it
                                                     // has to run after that line.
                                                     SetParameter(kNumber, GValue(GpetLegacyNumber(profile, 8008)));
                                                     break;
                                                 default:
                                                     break;
                                             }
                                             const long mode = GpetLegacyNumber(profile, 8202);
                                             SetParameter(kFixMode, GValue(mode));
                                             // Two legacy numbers share the one key kFixNumber,
                                             // and the mode decides which is read. Another mode is
                                             // still stored as it is, but leaves kFixNumber
                                             // unchanged.
                                             if (mode == 0)
                                                 SetParameter(kFixNumber, GValue(GpetLegacyNumber(profile, 8203)));
                                             if (mode == 1)
                                                 SetParameter(kFixNumber, GValue(GpetLegacyNumber(profile, 8204)));
                                         });
}

namespace {
// Compares the page-count conditions of two items: whether this one is at least as strict as
// the other (strict) or equivalent to it.
bool PageCountCompare(const GpetProfileItem& item, const GpetProfileItem& other, bool strict) {
    const PageCountCondition t(item), o(other);
    // An unknown condition in the other item ends here. One in this item fits none of the groups
    // below and also gives false, so an item with an unknown condition does not even equal itself.
    if (!o.IsKnown()) return false;
    // Comparisons are weighed only against comparisons, by helpers that see both numbers and both
    // conditions. A parity or multiple condition on this side gives false whatever its number.
    if (o.IsComparison())
        return t.IsComparison() && (strict ? IsIntConditionAtLeastAsStrict(t.number, o.number, t.condition, o.condition)
                                           : IsIntConditionEquivalent(t.number, o.number, t.condition, o.condition));
    if (o.IsParity()) {
        // The numbers are left out because parity does not use them: two items with condition 7
        // match even if one stores 1 and the other 5.
        if (t.IsParity()) return t.condition == o.condition;
        if (t.IsMultiple()) return o.condition == 6 && t.number == 2;
        return false;
    }
    // An even count: any even number is at least as strict, only 2 is the same.
    if (t.IsParity()) return t.condition == 6 && (strict ? o.number % 2 == 0 : o.number == 2);
    if (t.IsMultiple()) return Divisible(t.number, o.number) && (strict || t.number == o.number);
    return false;
}
}  // namespace

// Only the condition and its number count here; the fix switch, mode and number do not affect
// equality.
bool GpetNumberOfPages::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return PageCountCompare(*this, other, false);
}

bool GpetNumberOfPages::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return PageCountCompare(*this, other, true);
}

void GpetNumberOfPages::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 200519);
    const long condition = GetLongParameter(kCondition);
    // The texts of the six comparisons have consecutive ids in the order of CheckCode, so
    // condition 3 gives 200504. The two orders have to stay in step.
    if (condition >= 0 && condition <= 5)
        GpetPageLine(summary.checkLines, 200501 + condition);
    else if (condition == 6)
        GpetPageLine(summary.checkLines, 200524);
    else if (condition == 7)
        GpetPageLine(summary.checkLines, 200525);
    else if (condition == 8)
        GpetPageLine(summary.checkLines, 200527);
    else
        summary.checkLines.Add(GLngString());
    // The parity conditions get no number line, as their number has no effect on the result.
    if ((condition >= 0 && condition <= 5) || condition == 8)
        summary.checkLines.Add(GpetNumberLine(GetLongParameter(kNumber)));
    if (!GetBoolParameter(kFixOn)) return;
    GpetPageLine(summary.fixLines, 200571);
    GpetPageLine(summary.fixLines, 200581);
    const long mode = GetLongParameter(kFixMode);
    // An unknown mode adds an empty line, so the number below stays the fourth fix line.
    summary.fixLines.Add(mode == 0 ? GLngString(200583) : mode == 1 ? GLngString(200582) : GLngString());
    summary.fixLines.Add(GpetNumberLine(GetLongParameter(kFixNumber)));
}
