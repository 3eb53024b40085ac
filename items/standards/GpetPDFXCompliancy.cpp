/*
 * Builds the visitors that check a document against one PDF/X version and convert it to that
 * version, and looks up the version's texts and report context. The four visitor-creating methods
 * each bracket what they append between a set and a reset of that context. The two main ones pack
 * the list, version and flags into a run struct and pass it through the topic methods in a fixed
 * order, while the two final ones deal only with the version key. With the fix off, only the main
 * check run appends anything.
 */
#include "GpetPDFXCompliancy.h"

#include <memory>

#include "GOVPDFXVersionKey.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"

// Helpers in a namespace of their own (the library is built in unity batches).
namespace GpetPDFXItemDetail {
// The version and fix keys; the PDF/X section of an older profile and its keys: the check
// (with its severity keys), the fix and the version.
const GpetCompliancyItem::Keys kKeys{
    GpetPDFXCompliancy::kVersion, GpetPDFXCompliancy::kFixOn, 1028, 37000, 37200, 39000};

// Per version 0 to 5: the summary text and the report context.
struct VersionTexts {
    // The same six ids as in GpetPDFXVersionTextID, though the fallback for other versions
    // differs: 200299 here, 204252 there.
    long summaryText;
    long reportContext;
};
// The row index is the version, so rows must stay in version order. IsOfferedVersion guards the
// index and must match the row count: a bound raised to 6 without a seventh row would read past
// the end.
constexpr VersionTexts kVersionTexts[] = {
    {204252, 4309996}, {204253, 4309997}, {204254, 4309998}, {204255, 4309999}, {204289, 4310260}, {204290, 4310261},
};
constexpr long kOtherVersionText = 200299;

bool IsOfferedVersion(long version) {
    return version >= 0 && version <= 5;
}

void AppendContext(GpetVisitorList& list, long contextID) {
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(contextID));
}

void AppendContextReset(GpetVisitorList& list) {
    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
}
}  // namespace GpetPDFXItemDetail

GpetPDFXCompliancy::GpetPDFXCompliancy()
    : GpetCompliancyItem(kTypeID, 204611, 203975, true, GpetPDFXItemDetail::kKeys) {}

const GpetParameterTable& GpetPDFXCompliancy::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kVersion, 0), GpetBoolRow(kFixOn, false)},
                                          GpetMissingKey::kZero);
    return table;
}

// Both implementations are called by qualified name because this override replaces them; dropping
// one call would lose that part's defaults.
void GpetPDFXCompliancy::SetDefaults() {
    GpetProfileItem::SetDefaults();
    GpetPDFStandardsProblemItem::SetDefaults();
}

// This order does not set the order of the fix run, since the topics look fixes up by kind: kind 3
// is tenth here but comes first in the colour topic. Kinds 9 and 15, which topics also ask for,
// are not added here; a topic row whose fix is not held appends nothing.
void GpetPDFXCompliancy::AddDefaultFixes() {
    static const long kKinds[] = {0, 1, 4, 7, 8, 11, 10, 6, 5, 3, 12, 13, 2};
    for (long kind : kKinds) AddFix(kind);
}

// The -1 is not filtered by the callers here: for version 7 the run opens with context -1.
long GpetPDFXCompliancy::ReportContextID(long version) {
    return GpetPDFXItemDetail::IsOfferedVersion(version) ? GpetPDFXItemDetail::kVersionTexts[version].reportContext
                                                         : -1;
}

long GpetPDFXCompliancy::SummaryTextID(long version) {
    return GpetPDFXItemDetail::IsOfferedVersion(version) ? GpetPDFXItemDetail::kVersionTexts[version].summaryText
                                                         : GpetPDFXItemDetail::kOtherVersionText;
}

void GpetPDFXCompliancy::DescribeSettings(GpetItemSummary& summary) {
    const long versionText = SummaryTextID(GetStandardVersion());
    summary.checkLines.Add(GLngString(int32_t(204251)));
    summary.checkLines.Add(GLngString(int32_t(versionText)));
    if (!GetBoolParameter(kFixOn)) return;
    summary.fixLines.Add(GLngString(int32_t(204292)));
    GLngString target(int32_t(204257));
    // The target line carries the id of the version's text along with its own, so it names the
    // same version as the check line.
    target.AddStringID(int32_t(versionText));
    summary.fixLines.Add(target);
    DescribeFixes(summary);
}

void GpetPDFXCompliancy::AddAnnotationSelection(GpetVisitorList& list, long version) const {
    GpetAppendPDFXAnnotationSelection(list, version);
}

void GpetPDFXCompliancy::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    GrWarningLevel level;
    bool signOff = false;
    GetSeverityLevel(level, signOff);
    const long version = GetStandardVersion();
    // Both conditions are needed. With kFixOn set but fixing disabled for the profile this is
    // false, and the main run keeps its OPI and version-key checks.
    const bool fixWillRun = GetBoolParameter(kFixOn) && IsFixingEnabled(profile);
    // The struct refers to this item and the list by reference; that holds because the topics
    // append their rows before this method returns.
    const CheckTopicRun run{*this, list, level.GetType(), signOff, version, fixWillRun};
    GpetPDFXItemDetail::AppendContext(list, GetReportContextID());
    AddStructureChecks(run);
    AddColorChecks(run);
    // Outside versions 4 and 5 the first font check has no selection of its own and uses the one
    // the colour topic ends with, so the two topics must stay in this order.
    AddFontChecks(run);
    AddExternalContentChecks(run);
    AddCompressionChecks(run);
    AddMetadataChecks(run);
    // This topic selects nothing itself and relies on the selection of everything made at the
    // start of the metadata topic.
    AddTrappedChecks(run);
    AddPageBoxChecks(run);
    AddRenderingChecks(run);
    AddSecurityChecks(run);
    AddInteractiveChecks(run);
    AddFileStructureChecks(run);
    GpetPDFXItemDetail::AppendContextReset(list);
}

void GpetPDFXCompliancy::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    // Returning before the context is set keeps the list free of an empty set and reset pair.
    if (!GetBoolParameter(kFixOn)) return;
    const FixTopicRun run{*this, list, profile, logging, GetStandardVersion()};
    GpetPDFXItemDetail::AppendContext(list, GetReportContextID());
    AddStructureFixes(run);
    AddAlternateImageFixes(run);
    AddColorFixes(run);
    AddFontFixes(run);
    AddExternalContentFixes(run);
    AddCompressionFixes(run);
    AddMetadataFixes(run);
    AddTrappedFixes(run);
    AddPageBoxFixes(run);
    AddRenderingFixes(run);
    AddInteractiveFixes(run);
    AddPostScriptFixes(run);
    GpetPDFXItemDetail::AppendContextReset(list);
}

void GpetPDFXCompliancy::CreateFinalFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetPDFXItemDetail::AppendContext(list, GetReportContextID());
    // Starts from everything again, because the visitors of other items may have left a narrower
    // selection.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    auto* change = new GOVChangePDFXVersionKey(GetStandardVersion());
    change->SetLogging(logging);
    // The silent change in the metadata fixes does not get this status, so only this final change
    // depends on what the checks found.
    change->SetSharedPDFXCheckStatus(GetSharedPDFXCheckStatus());
    change->SetSharedLogVersionChangeStatus(GetSharedLogVersionChangeStatus());
    VisitorListAppendChange(list, change);
    GpetPDFXItemDetail::AppendContextReset(list);
}

// Expects a profile with fixing enabled, which is not tested here: otherwise the main run has
// already appended the same check.
void GpetPDFXCompliancy::CreateFinalCheckVisitors(GmProfile*, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetPDFXItemDetail::AppendContext(list, GetReportContextID());
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckPDFXVersionKey>(GetStandardVersion()));
    GpetPDFXItemDetail::AppendContextReset(list);
}

void GpetRegisterPDFXCompliancy() {
    // The constructor passes the same kTypeID to its base, so the id registered here and the type
    // of the created item agree.
    GpetRegisterItemClass(GpetPDFXCompliancy::kTypeID, []() -> GpetProfileItem* { return new GpetPDFXCompliancy; });
}
