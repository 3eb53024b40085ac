/*
 * Turns the item's stored PDF/A version and fix switch into visitor lists for four stages: check,
 * fix, final fix and final check. Each stage builds a pass from the item and profile, fills in the
 * fields it needs and hands it to a GpetAppendPDFA function, with the appended visitors bracketed
 * by the version's report context. With the fix switch off, only the check stage adds visitors.
 * The summary lines are built from the same two parameters.
 */
#include "GpetPDFACompliancy.h"

#include <memory>

#include "GOPDFXSupport.h"
#include "GOVReportContext.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetPDFAProgrammes.h"
#include "GpetProfileItemManager.h"
#include "GpetVisitorList.h"

namespace GpetPDFAItem {
// The version and fix keys; the PDF/A section of an older profile and its check, fix and
// version keys.
const GpetCompliancyItem::Keys kKeys{
    GpetPDFACompliancy::kVersion, GpetPDFACompliancy::kFixOn, 1035, 40200, 40203, 40202};

// Summary texts.
constexpr int32_t kSumCheck = 205100;
constexpr int32_t kSumFix = 205171;
constexpr int32_t kSumFixVersion = 205150;
constexpr int32_t kSumUnknownVersion = 200299;

// Fills only the first four fields; the severity, sign-off, logging and fixRuns fields are left
// for the calling stage to set.
GpetPDFAPass MakePass(GpetPDFACompliancy& item, GmProfile* profile) {
    const long version = item.GetLongParameter(GpetPDFACompliancy::kVersion);
    return GpetPDFAPass{item, profile, version, GOPDFXSupport::GetPDFAParentVersion(version)};
}

// The item's visitors of a pass, bracketed by the version's report context.
template <class Append>
void InVersionContext(long version, GpetVisitorList& list, Append append) {
    // The order of these three steps matters: append runs at once, so its visitors land in the
    // list between the one that sets the context and the one that resets it.
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(GpetPDFACompliancy::GetReportContextID(version)));
    append();
    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
}
}  // namespace GpetPDFAItem

GpetPDFACompliancy::GpetPDFACompliancy() : GpetCompliancyItem(kTypeID, 204612, 203985, false, GpetPDFAItem::kKeys) {}

long GpetPDFACompliancy::GetReportContextID(long version) {
    // Version 2 gives 4310264; a version outside 0 to 4 gives -1.
    return version >= 0 && version <= 4 ? 4310262 + version : -1;
}

long GpetPDFACompliancy::GetVersionTextID(long version) {
    // Version 1 gives 205111, while an unknown version still gets a text that can be shown.
    return version >= 0 && version <= 4 ? 205110 + version : GpetPDFAItem::kSumUnknownVersion;
}

const GpetParameterTable& GpetPDFACompliancy::Parameters() const {
    // A stored dictionary without a key reads 0 (version 0) or false.
    static const GpetParameterTable table({GpetLongRow(kVersion, 1), GpetBoolRow(kFixOn, false)},
                                          GpetMissingKey::kZero);
    return table;
}

void GpetPDFACompliancy::SetDefaults() {
    Parameters().SetDefaults(*this);
    GpetPDFStandardsProblemItem::SetDefaults();
}

void GpetPDFACompliancy::AddDefaultFixes() {
    // Kind 14 is the PDF/A output intent fix.
    for (long kind : {0, 1, 6, 5, 14}) AddFix(kind);
}

void GpetPDFACompliancy::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    GpetPDFAPass pass = GpetPDFAItem::MakePass(*this, profile);
    GrWarningLevel level;
    // Fills both the level and the pass's sign-off flag, so it has to come before the level's type
    // is copied.
    GetSeverityLevel(level, pass.signOff);
    pass.level = level.GetType();
    // The check pass counts on a fix only when the item's switch is on and the profile also has
    // fixing enabled.
    pass.fixRuns = GetBoolParameter(kFixOn) && IsFixingEnabled(profile);
    GpetPDFAItem::InVersionContext(pass.version, list, [&] { GpetAppendPDFACheckGroups(pass, list); });
}

void GpetPDFACompliancy::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetPDFAPass pass = GpetPDFAItem::MakePass(*this, profile);
    pass.logging = logging;
    GpetPDFAItem::InVersionContext(pass.version, list, [&] { GpetAppendPDFAFixGroups(pass, list); });
}

void GpetPDFACompliancy::CreateFinalFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetPDFAPass pass = GpetPDFAItem::MakePass(*this, profile);
    pass.logging = logging;
    GpetPDFAItem::InVersionContext(pass.version, list, [&] { GpetAppendPDFAFinalFix(pass, list); });
}

void GpetPDFACompliancy::CreateFinalCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetPDFAPass pass = GpetPDFAItem::MakePass(*this, profile);
    GrWarningLevel level;
    GetSeverityLevel(level, pass.signOff);
    pass.level = level.GetType();
    GpetPDFAItem::InVersionContext(pass.version, list, [&] { GpetAppendPDFAFinalCheck(pass, list); });
}

void GpetPDFACompliancy::DescribeSettings(GpetItemSummary& summary) {
    const int32_t versionText = int32_t(GetVersionTextID(GetLongParameter(kVersion)));
    summary.checkLines.Add(GLngString(GpetPDFAItem::kSumCheck));
    summary.checkLines.Add(GLngString(versionText));
    if (!GetBoolParameter(kFixOn)) return;
    summary.fixLines.Add(GLngString(GpetPDFAItem::kSumFix));
    GLngString versionLine(GpetPDFAItem::kSumFixVersion);
    // The version text goes into the fix line as a string ID, the same one that stands alone in
    // the check lines.
    versionLine.AddStringID(versionText);
    summary.fixLines.Add(versionLine);
    DescribeFixes(summary);
}

void GpetRegisterPDFACompliancy() {
    GpetRegisterItemClass(GpetPDFACompliancy::kTypeID, []() -> GpetProfileItem* { return new GpetPDFACompliancy; });
}
