/*
 * Turns the item's stored settings into visitors that report and convert documents by PDF version,
 * and also compares, imports and describes those settings. GetVersionConditions translates the
 * stored numbers into visitor values for both the checks and the fix. The comparisons take a
 * separate path: GetVersionConditionRange reduces an item's conditions to a range of version
 * ordinals, and the two ranges are then ordered. The operators handed to the checks are the
 * opposite of the reporting conditions, so the fix has to invert them again before it selects
 * documents.
 */
#include "GpetPDFVersionCheck.h"

#include <memory>

#include "GComparatorBase.h"
#include "GOVPDFVersionVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"
#include "GsmCompare.h"

namespace {
// Settings 0..5 name PDF 1.2 .. 1.7.
const long kNumbering1[] = {6, 7, 8, 9, 11, 13};
// Both tables are indexed by the setting and must keep six entries in the same version order:
// setting 1 (PDF 1.3) gives 7 in numbering 1 and 3 otherwise.
const long kNumbering0[] = {2, 3, 4, 10, 12, 14};

bool IsVersionSetting(long setting) {
    return setting >= 0 && setting <= 5;
}

// The version ordinal of a setting (3..8), 0 for settings outside the table.
long Ordinal(long setting) {
    return IsVersionSetting(setting) ? setting + 3 : 0;
}

// Older profiles' keys and the parameters they feed.
const std::pair<long, long> kLegacyKeys[] = {{3001, 3000}, {3002, 3001}, {3003, 3002},  {3004, 3003},
                                             {3005, 3004}, {3006, 3005}, {31208, 3012}, {31209, 3013}};
}  // namespace

// A setting outside 0..5 falls back to the last table entry, so setting 9 gives 13 in numbering 1
// and 14 otherwise, just as setting 5 does.
long GpetPDFVersionCheck::VersionValue(long setting, long numbering) {
    if (!IsVersionSetting(setting)) return numbering == 1 ? 13 : 14;
    return numbering == 1 ? kNumbering1[setting] : kNumbering0[setting];
}

long GpetPDFVersionCheck::OperatorValue(long setting) {
    // The profile says when to report; the check is given the relation that must hold.
    static const long kOperators[] = {5, 6, 4, 3, 2, 1};
    // Setting 0 (less) passes 5 and setting 5 (greater or equal) passes 1; a setting outside the
    // table also passes 1.
    return setting >= 0 && setting <= 5 ? kOperators[setting] : 1;
}

const GpetParameterTable& GpetPDFVersionCheck::Parameters() const {
    // Built on the first call and shared by the items of this class. The defaults report documents
    // that are not PDF 1.3: operator setting 3 is "not equal", version setting 1 is 1.3, and
    // condition 2 is off.
    static const GpetParameterTable table(
        {GpetLongRow(kNumbering, 1), GpetLongRow(kOperator1, 3), GpetLongRow(kVersion1, 1),
         GpetBoolRow(kUseCondition2, false), GpetLongRow(kOperator2, 2), GpetLongRow(kVersion2, 0),
         GpetBoolRow(kFixOn, false), GpetLongRow(kFixVersion, 1)},
        GpetMissingKey::kKeep);
    return table;
}

void GpetPDFVersionCheck::GetVersionConditions(long& version1, long& operator1, long& version2, long& operator2) const {
    const long numbering = GetLongParameter(kNumbering);
    version1 = VersionValue(GetLongParameter(kVersion1), numbering);
    operator1 = OperatorValue(GetLongParameter(kOperator1));
    // The second pair stays unwritten here, so callers start it at 0 and test kUseCondition2
    // before using it.
    if (!GetBoolParameter(kUseCondition2)) return;
    version2 = VersionValue(GetLongParameter(kVersion2), numbering);
    operator2 = OperatorValue(GetLongParameter(kOperator2));
}

void GpetPDFVersionCheck::GetVersionConditionRange(const GpetProfileItem& item, GRange& range) {
    // The profile's operator settings 0..5 (less, less or equal, equal, not equal, greater,
    // greater or equal) are the integer-condition operators of the same numbers.
    auto add = [&](long setting, long op) {
        // The ordinal ignores the numbering, so items that differ only in numbering give the same
        // range. Version setting 1 with operator 3 adds "not equal to 4"; an operator outside 0..5
        // adds nothing.
        const long ordinal = Ordinal(setting);
        if (op < 0 || op > 5) return;
        IntConditionToRange(ordinal, op, range);
    };
    add(item.GetLongParameter(kVersion1), item.GetLongParameter(kOperator1));
    if (item.GetBoolParameter(kUseCondition2)) add(item.GetLongParameter(kVersion2), item.GetLongParameter(kOperator2));
}

void GpetPDFVersionCheck::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    long version1 = 0, operator1 = 0, version2 = 0, operator2 = 0;
    GetVersionConditions(version1, operator1, version2, operator2);
    auto append = [&](long version, long op) {
        GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckPDFVersion>(version, op));
    };
    // Each condition gets a check of its own, so meeting either one is enough for a report.
    append(version1, operator1);
    if (GetBoolParameter(kUseCondition2)) append(version2, operator2);
}

void GpetPDFVersionCheck::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    long version1 = 0, operator1 = 0, version2 = 0, operator2 = 0;
    GetVersionConditions(version1, operator1, version2, operator2);
    // The operators come back negated for the checks; inverting them selects the documents the
    // checks report.
    VisitorListAppendSelect(list, new GOVSelectByPDFVersion(version1, GComparatorBase::InvertOperator(operator1)));
    if (GetBoolParameter(kUseCondition2)) {
        VisitorListAppendSelect(list, new GOVSelectByPDFVersion(version2, GComparatorBase::InvertOperator(operator2)));
        // The union merges the two selections before it, so it must follow both and come before
        // the change.
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
    }
    // A fix version outside the known versions reaches the change, which refuses it and logs
    // the failure instead of writing a header that readers reject.
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangePDFVersion>(1, GetLongParameter(kFixVersion) + 2));
}

long GpetPDFVersionCheck::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1000, 3000,
                                         {3000, 3001, 3003, 3002, 3004, 3006, 3005, 31208, 31209}, [&] {
                                             // Old and new numbers overlap but mean different
                                             // things: the old 3001 feeds 3000, and the old 3000
                                             // is the switch of the check itself.
                                             for (const auto& key : kLegacyKeys) {
                                                 const long value = profile.GetString(key.first).GetInt32();
                                                 // These two parameters are flags, so their old
                                                 // number is stored as a bool; the others keep the
                                                 // number.
                                                 if (key.second == kUseCondition2 || key.second == kFixOn)
                                                     SetParameter(key.second, GValue(value != 0));
                                                 else
                                                     SetParameter(key.second, GValue(value));
                                             }
                                         });
}

bool GpetPDFVersionCheck::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    GRange otherRange, thisRange;
    GetVersionConditionRange(other, otherRange);
    GetVersionConditionRange(*this, thisRange);
    // The other item's range comes first; swapping the two would ask the reverse question. Result
    // 1, which IsEqualTo reads as equal, also passes here.
    return otherRange.PartialOrderLessThan(thisRange) != 2;
}

// Only the ranges count: differing fix settings or numberings do not make two items unequal.
bool GpetPDFVersionCheck::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    GRange otherRange, thisRange;
    GetVersionConditionRange(other, otherRange);
    GetVersionConditionRange(*this, thisRange);
    return otherRange.PartialOrderLessThan(thisRange) == 1;
}

void GpetPDFVersionCheck::DescribeSettings(GpetItemSummary& summary) {
    const long numbering = GetLongParameter(kNumbering);
    const bool flag = numbering == 1;
    if (numbering == 0) summary.checkLines.Add(GLngString(200211));
    if (numbering == 1) summary.checkLines.Add(GLngString(200212));
    // The summary uses the stored operator, not OperatorValue, because it words the condition to
    // report rather than the relation that must hold.
    summary.checkLines.Add(GetComparisonOperatorText(GetLongParameter(kOperator1)));
    summary.checkLines.Add(GetPDFVersionText(GetLongParameter(kVersion1), flag));
    if (GetBoolParameter(kUseCondition2)) {
        summary.checkLines.Add(GLngString(200241));
        summary.checkLines.Add(GetComparisonOperatorText(GetLongParameter(kOperator2)));
        summary.checkLines.Add(GetPDFVersionText(GetLongParameter(kVersion2), flag));
    }
    if (GetBoolParameter(kFixOn)) {
        summary.fixLines.Add(GLngString(flag ? 200279 : 200278));
        summary.fixLines.Add(GetPDFVersionText(GetLongParameter(kFixVersion), flag));
    }
}
