/*
 * Turns the permission and encryption settings of the security items into check visitors, and
 * imports, compares and describes those settings. A permission item is driven by a constant traits
 * row that supplies its keys, default and permission code, and AppendCheck makes its one check
 * from the mode. The encryption usage item instead walks kEncryptionRows, which gives its
 * parameters, checks, import and summary the same order. Where checks are first collected in a
 * local list, AppendLocalChecks clones them into the caller's list and destroys the local one.
 */
#include "GpetSecurity.h"

#include <vector>

#include <memory>

#include "GOVDocEncryption.h"
#include "GOVDocumentProperties.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"

namespace {
// The values are positional and follow the fields of GpetSecurityTraits. This row reads: type 20,
// two text ids, mode key 3049, default 1, permission 2, the old check and mode keys 5007 and 5008,
// and the summary title.
const GpetSecurityTraits kHighResolutionPrinting{20, 204621, 203466, 3049, 1, 2, 5007, 5008, 200423};
const GpetSecurityTraits kCopyExtractContent{21, 204625, 203468, 3050, 0, 5, 5009, 5010, 200430};
const GpetSecurityTraits kContentAccessibility{22, 204624, 203471, 3051, 0, 8, 5011, 5012, 200445};
const GpetSecurityTraits kEditingAnnotations{24, 204629, 203469, 3053, 0, 6, 5015, 5016, 200435};
const GpetSecurityTraits kPrinting{19, 204634, 203464, 3048, 1, 1, 5005, 5006, 200420};
const GpetSecurityTraits kEditingContent{23, 204633, 203467, 3052, 0, 4, 5013, 5014, 200425};
const GpetSecurityTraits kFillingFormFields{25, 204632, 203470, 3054, 0, 7, 5017, 5018, 200440};
const GpetSecurityTraits kDocAssembly{26, 204635, 203472, 3055, 0, 9, 5019, 5020, 200450};

// The encryption checks of the usage item, in the order every operation visits them: the
// flag's key, the check's kind and flag, the older profile's key and the summary text.
struct EncryptionRow {
    long key;
    long kind;
    bool anyEncryption;
    long legacyKey;
    long summaryId;
};
// The row order also decides how incomplete dictionaries read, since UsageRows builds the
// parameters from it and a missing key takes the previous value: with 3046 on and 3056 and 3057
// missing, both read as on. The password and any-encryption rows share kind 0 and differ only in
// the flag.
const EncryptionRow kEncryptionRows[] = {
    {GpetSecurityUsage::kPassword, 0, false, 5001, 200411},  {GpetSecurityUsage::kRC4_40, 1, false, 5002, 200412},
    {GpetSecurityUsage::kRC4_128, 2, false, 5003, 200413},   {GpetSecurityUsage::kAES_128, 8, false, 34000, 200416},
    {GpetSecurityUsage::kAES_256, 10, false, 34001, 200417}, {GpetSecurityUsage::kAnyEncryption, 0, true, 5004, 200414},
};

// Appends clones of the local list's visitors to the item's list, then destroys the local list.
void AppendLocalChecks(GpetVisitorList& list, GpetVisitorList& own) {
    // An empty local list adds nothing to the item's list. The destroy runs in both cases, because
    // the item's list holds clones and the originals still belong to the local list.
    if (VisitorListGetCount(own) > 0) VisitorListAppendCheckClones(list, own);
    VisitorListDestroy(own);
}
}  // namespace

// The item keeps a reference to the row, not a copy, so the row must outlive it; the constant rows
// above do.
GpetSecurityPermissionItem::GpetSecurityPermissionItem(const GpetSecurityTraits& traits, GpetMissingKey missing)
    : GpetProfileItem(traits.typeId),
      fTraits(traits),
      fParameters({GpetLongRow(traits.modeKey, traits.modeDefault)}, missing) {}

const GpetParameterTable& GpetSecurityPermissionItem::Parameters() const {
    return fParameters;
}

// Only mode 1 passes true; any other number acts like 0. Callers that accept just 0 and 1 must
// test the mode before calling this.
void GpetSecurityPermissionItem::AppendCheck(GpetVisitorList& list) const {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckDocPermissions>(fTraits.permission, GetMode() == 1));
}

// There is no test of the mode here, so an item that does not override this appends its check even
// for a mode such as 2.
void GpetSecurityPermissionItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    AppendCheck(list);
}

// The other item is read with this item's mode key, so the comparison is meant for two items of
// the same type.
bool GpetSecurityPermissionItem::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetMode() == other.GetLongParameter(fTraits.modeKey);
}

// The old mode is stored as the number it was, without a range check. For printing, 5005 is the
// old check key and the value of 5006 goes to 3048.
long GpetSecurityPermissionItem::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(
        *this, profile, 1002, fTraits.legacyCheckKey, {fTraits.legacyCheckKey, fTraits.legacyModeKey},
        [&] { SetParameter(fTraits.modeKey, GValue(GpetLegacyNumber(profile, fTraits.legacyModeKey))); });
}

void GpetSecurityPermissionItem::DescribeSettings(GpetItemSummary& summary) {
    DescribePermissionItem(fTraits.summaryTitleId, GetMode(), summary);
}

// These constructors only choose the row and leave the missing-key rule at kKeep, so a dictionary
// without 3049 leaves this item at its default of 1.
GpetHighResolutionPrinting::GpetHighResolutionPrinting() : GpetSecurityPermissionItem(kHighResolutionPrinting) {}
GpetCopyExtractContent::GpetCopyExtractContent() : GpetSecurityPermissionItem(kCopyExtractContent) {}
GpetContentAccessibility::GpetContentAccessibility() : GpetSecurityPermissionItem(kContentAccessibility) {}
GpetEditingAnnotations::GpetEditingAnnotations() : GpetSecurityPermissionItem(kEditingAnnotations) {}

void GpetCopyExtractContent::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const long mode = GetMode();
    // Any other mode leaves the item's list unchanged, so the item then checks nothing.
    if (mode != 0 && mode != 1) return;
    // Built in a list of its own whose clones the item's list takes.
    GpetVisitorList own;
    AppendCheck(own);
    AppendLocalChecks(list, own);
}

// GpetSecurityRuleItem ------------------------------------------------------------------------

GpetSecurityPrinting::GpetSecurityPrinting() : GpetSecurityRuleItem(kPrinting) {}
GpetSecurityEditingContent::GpetSecurityEditingContent() : GpetSecurityRuleItem(kEditingContent) {}
GpetSecurityFillingFormFields::GpetSecurityFillingFormFields() : GpetSecurityRuleItem(kFillingFormFields) {}
GpetSecurityDocAssembly::GpetSecurityDocAssembly() : GpetSecurityRuleItem(kDocAssembly) {}

void GpetSecurityRuleItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // Printing checks whatever its rule says: rule 1 reports denied printing, any other rule
    // granted printing.
    if (fTraits.typeId == GpetSecurityPrinting::kTypeID) return AppendCheck(list);
    const long rule = GetMode();
    // Only the items other than printing get this far; a rule such as 2 gives them no check, while
    // printing with rule 2 still checks with false.
    if (rule != 0 && rule != 1) return;
    GpetVisitorList own;
    AppendCheck(own);
    AppendLocalChecks(list, own);
}

// GpetSecurityUsage ----------------------------------------------------------------------------

namespace {
// The six flags in stored order; a missing key takes the value read for the key before it.
std::vector<GpetParameterRow> UsageRows() {
    std::vector<GpetParameterRow> rows;
    for (const EncryptionRow& row : kEncryptionRows) rows.push_back(GpetBoolRow(row.key, false));
    return rows;
}
}  // namespace

const GpetParameterTable& GpetSecurityUsage::Parameters() const {
    // The default options supply the carry-over rule for missing keys that UsageRows relies on.
    static const GpetParameterTable table(UsageRows(), GpetParameterTable::Options{});
    return table;
}

void GpetSecurityUsage::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetVisitorList own;
    for (const EncryptionRow& row : kEncryptionRows) {
        // Each flag that is on adds its own check: with 3045 and 3047 on, the list gets kind 1
        // without the any-encryption flag, then kind 0 with it.
        if (!GetBoolParameter(row.key)) continue;
        auto* check = new GOVCheckDocEncryption(row.kind, GBuffer::cEmptyBuffer, row.anyEncryption);
        // The severity has to be set on this object, because the item's list receives clones of
        // it.
        GpetApplySeverity(*this, *check);
        VisitorListAppendCheck(own, check);
    }
    AppendLocalChecks(list, own);
}

// The old keys are listed here as well as in kEncryptionRows, so a new row needs its old key added
// in both places. Any nonzero old value turns the flag on.
long GpetSecurityUsage::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1002, 5000, {5000, 5001, 5002, 5003, 34000, 34001, 5004}, [&] {
        for (const EncryptionRow& row : kEncryptionRows)
            SetParameter(row.key, GValue(GpetLegacyNumber(profile, row.legacyKey) != 0));
    });
}

bool GpetSecurityUsage::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Equal exactly when both check the same encryption kinds: agreement on one flag says
    // nothing about the others.
    for (const EncryptionRow& row : kEncryptionRows)
        if (GetBoolParameter(row.key) != other.GetBoolParameter(row.key)) return false;
    return true;
}

// An item with only 3047 on is as strict as one with only 3045 on, but not the reverse: having all
// four method flags on does not stand in for 3047. Another item with no flags on is always
// matched.
bool GpetSecurityUsage::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    auto has = [](const GpetProfileItem& item, long key) { return item.GetBoolParameter(key); };
    if (has(other, kPassword) && !has(*this, kPassword)) return false;
    if (has(other, kAnyEncryption) && !has(*this, kAnyEncryption)) return false;
    for (long key : {long(kRC4_128), long(kRC4_40), long(kAES_128), long(kAES_256)})
        if (has(other, key) && !has(*this, key) && !has(*this, kAnyEncryption)) return false;
    return true;
}

void GpetSecurityUsage::DescribeSettings(GpetItemSummary& summary) {
    // This line is added even when no flag is on.
    summary.checkLines.Add(GLngString(int32_t(200410)));
    for (const EncryptionRow& row : kEncryptionRows)
        if (GetBoolParameter(row.key)) summary.checkLines.Add(GLngString(int32_t(row.summaryId)));
}
