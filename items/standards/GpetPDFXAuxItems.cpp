/*
 * Implements four small profile items that each append a check visitor for one PDF/X property, and
 * for two of them a fix as well. The settings live in an item's parameters: the legacy imports
 * fill them, and building visitors, comparing items and writing summaries read them back. None of
 * these methods touches the document itself; they append to the caller's list, where order counts
 * because a visitor works on what earlier ones selected. The two items that hold a version share
 * one lookup for its summary text.
 */
#include "GpetPDFXAuxItems.h"

#include "GOContentPostScript.h"
#include "GOVCheckPDFXTrapnet.h"
#include "GOVCheckPS.h"
#include "GOVCheckSeparatedPage.h"
#include "GOVDefaultRemove.h"
#include "GOVPDFXVersionKey.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetProfileItemManager.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

namespace {
// The PDF/X section of an older profile.
constexpr long kLegacySection = 1028;

// The fix text id of the version key for versions 0 to 5; 0 for other versions.
int32_t VersionKeyFixTextID(long version) {
    // The ids jump from 202847 for version 3 to 202855 for version 4, so they are looked up
    // instead of being computed from the version.
    static const int32_t kIds[] = {202844, 202845, 202846, 202847, 202855, 202856};
    return version >= 0 && version <= 5 ? kIds[version] : 0;
}
}  // namespace

// Unlike the fix text lookup above, an unknown version falls back to a real entry: 7 gives 204252,
// the same text as version 0.
long GpetPDFXVersionTextID(long version) {
    static const long kIds[] = {204252, 204253, 204254, 204255, 204289, 204290};
    return version >= 0 && version <= 5 ? kIds[version] : 204252;
}

// GpetEmbedPSFragments -------------------------------------------------------------------------

void GpetEmbedPSFragments::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckPS>());
}

// kFixOn is not tested here, unlike in GpetPDFVersionKey::CreateFixVisitors. The selection must go
// in ahead of the removal, which would otherwise act on whatever was selected before.
void GpetEmbedPSFragments::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    GOObjectType types = GOPSXObject::GetClassType();
    types |= GOInlinePS::GetClassType();
    VisitorListAppendSelect(list, new GOVSelectType(types));
    auto* remove = new GOVDefaultRemove(false);
    remove->SetLogging(logging);
    VisitorListAppendRemove(list, remove);
}

// GpetPDFTrapnetAnnotation ---------------------------------------------------------------------

const GpetParameterTable& GpetPDFTrapnetAnnotation::Parameters() const {
    // Built once on the first call and shared by every instance, so the rows must not depend on
    // the state of one item.
    static const GpetParameterTable table({GpetLongRow(kVersion, 0)}, GpetMissingKey::kZero);
    return table;
}

void GpetPDFTrapnetAnnotation::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto* check = new GOVCheckPDFXTrapnet(GetLongParameter(kVersion));
    // The severity is set while the pointer is still at hand; after the append this method neither
    // uses nor deletes the check.
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

long GpetPDFTrapnetAnnotation::ImportFromLegacyProfile(GmProfile& profile) {
    // The lambda captures the profile by reference, so it is only valid during this call.
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacySection, 31002, {31002, 39001},
                                         [&] { SetParameter(kVersion, GValue(GpetLegacyNumber(profile, 39001))); });
}

bool GpetPDFTrapnetAnnotation::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kVersion) == other.GetLongParameter(kVersion);
}

void GpetPDFTrapnetAnnotation::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(int32_t(202819)));
    summary.checkLines.Add(GLngString(int32_t(GpetPDFXVersionTextID(GetLongParameter(kVersion)))));
    summary.checkLines.Add(GLngString(int32_t(202820)));
}

// GpetPDFVersionKey ----------------------------------------------------------------------------

const GpetParameterTable& GpetPDFVersionKey::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kVersion, 0), GpetBoolRow(kFixOn, false)},
                                          GpetMissingKey::kZero);
    return table;
}

// Appended whether or not kFixOn is set, whereas the compliance item leaves its own version-key
// check out of the main run when its fix will run.
void GpetPDFVersionKey::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto* check = new GOVCheckPDFXVersionKey(GetLongParameter(kVersion));
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

// Adds no selection of its own and sets no shared flags on the change, so it is independent of the
// status the compliance item's checks collect.
void GpetPDFVersionKey::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    auto* change = new GOVChangePDFXVersionKey(GetLongParameter(kVersion));
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

long GpetPDFVersionKey::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacySection, 31003, {31003, 39002, 30205}, [&] {
        SetParameter(kVersion, GValue(GpetLegacyNumber(profile, 39002)));
        // Any nonzero number switches the fix on: 1 and 2 both become true, 0 becomes false.
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 30205) != 0));
    });
}

// Only the version counts: two items for version 3 are equal even if just one has its fix on.
bool GpetPDFVersionKey::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kVersion) == other.GetLongParameter(kVersion);
}

void GpetPDFVersionKey::DescribeSettings(GpetItemSummary& summary) {
    // Read once because both lookups need it: version 4 gives check text 204289 and fix text
    // 202855.
    const long version = GetLongParameter(kVersion);
    summary.checkLines.Add(GLngString(int32_t(202814)));
    summary.checkLines.Add(GLngString(int32_t(GpetPDFXVersionTextID(version))));
    // A version outside 0 to 5 has no fix text: its fix line stays empty.
    if (GetBoolParameter(kFixOn)) summary.fixLines.Add(GLngString(VersionKeyFixTextID(version)));
}

// GpetPDFPreSeperatedPages ---------------------------------------------------------------------

void GpetPDFPreSeperatedPages::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckSeparatedPage>());
}

long GpetPDFPreSeperatedPages::ImportFromLegacyProfile(GmProfile& profile) {
    // The item has no settings, so the key list holds just the check key and no lambda is passed.
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacySection, 31013, {31013});
}

void GpetPDFPreSeperatedPages::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(int32_t(202821)));
}

// Registration ---------------------------------------------------------------------------------

void GpetRegisterPDFXAuxItems() {
    // A new item class of this family has to be added to this type list, or it is not registered
    // here.
    GpetRegisterItemClasses<GpetEmbedPSFragments, GpetPDFTrapnetAnnotation, GpetPDFVersionKey,
                            GpetPDFPreSeperatedPages>();
}
