/*
 * Builds the visitors, parameter tables, legacy import and summaries of two items that look for a
 * spot colour by exact name. The first uses a fixed name and limits both its check and its fix to
 * a page region, whose setting also picks the report context. The second takes the name from its
 * parameters, and RemapCode turns its fix settings into the kind of remapping. Its import takes
 * one legacy slot per call and changes the profile as it goes, so the caller has to repeat it
 * while it returns 2.
 */
#include "GpetSpotColourNameItems.h"

#include <memory>
#include <cstdio>

#include "GOColor.h"
#include "GOVReportContext.h"
#include "GOVSpotColorVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetSpotRegion.h"
#include "GpetVisitorList.h"

namespace {

// A number as summary text.
GLngString NumberLine(double value) {
    // %g gives at most six significant digits and drops trailing zeros: 0.5 becomes "0.5" and
    // 0.3333333 becomes "0.333333". Even with sign and exponent this fits into 32 characters.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return GLngString(0, {GString(text)});
}

GLngString TextLine(const GString& text) {
    return GLngString(0, {text});
}
}  // namespace

// Spot colours used ----------------------------------------------------------------------

long GpetColorSpotColorAll::ReportContext(long regionCode) {
    // By region code 0..5; any other code has the first context.
    static const long kContexts[] = {4309740, 4309740, 4309741, 4309744, 4309742, 4309743};
    // The contexts don't rise with the code: 3 gives 4309744 but 4 gives 4309742, so adding the
    // code to a base number can't replace the table. The range test keeps codes such as -1 or 6
    // from reading outside it.
    return kContexts[regionCode >= 0 && regionCode <= 5 ? regionCode : 0];
}

void GpetColorSpotColorAll::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const long setting = GetLongParameter(kRegionSetting);
    // The selection comes first because the check is meant for the objects of the region only.
    GpetSpotRegion::AppendSelection(list, true, setting);
    auto check =
        std::make_unique<GOVCheckSpotByName>(GString(GOColorSpaceSupport::All), GOVSelectSpotColor::kExactName, false);
    // The severity has to be set before the check is moved into the list below, since the pointer
    // is null afterwards.
    GpetApplySeverity(*this, *check);
    VisitorListAppendSetReportContext(list,
                                      new GOVSetReportContext(ReportContext(GpetSpotRegion::RegionCode(setting))));
    VisitorListAppendCheck(list, std::move(check));
    // Ends the context set before the check, so that it doesn't carry over to visitors appended
    // later.
    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
}

void GpetColorSpotColorAll::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    // Uses the same region setting as the check, so the fix is limited to the same part of the
    // page.
    GpetSpotRegion::AppendSelection(list, true, GetLongParameter(kRegionSetting));
    // The four numbers are cyan, magenta, yellow and black, in the order the named item passes
    // them too: here black alone at 1.0. The new name stays empty because nothing is renamed.
    auto* change =
        new GOVChangeRemapSpot(GString("All"), GOVChangeRemapSpot::kAllToProcess, 0.0, 0.0, 0.0, 1.0, GString(), false);
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

const GpetParameterTable& GpetColorSpotColorAll::Parameters() const {
    // The fix flag brings its own rule for a missing key, while the region setting follows the
    // table's rule and falls back to 2 rather than 0. The table is static: built on the first call
    // and shared by all items of the class.
    static const GpetParameterTable table(
        {GpetBoolRow(kFixOn, false, GpetMissingKey::kZero), GpetLongRow(kRegionSetting, 2)}, GpetMissingKey::kDefault);
    return table;
}

long GpetColorSpotColorAll::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1009, 12003, {12003, 12004, 12201}, [&] {
        SetParameter(kRegionSetting, GValue(long(profile.GetString(12004).GetInt32())));
        SetParameter(kFixOn, GValue(profile.GetString(12201).GetInt32() != 0));
    });
}

bool GpetColorSpotColorAll::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kRegionSetting) == other.GetLongParameter(kRegionSetting);
}

void GpetColorSpotColorAll::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(201520));
    summary.checkLines.Add(GetRegionRelationText(GpetSpotRegion::RegionCode(GetLongParameter(kRegionSetting))));
    if (GetBoolParameter(kFixOn)) summary.fixLines.Add(GLngString(201571));
}

// Named spot colour ----------------------------------------------------------------------

long GpetColorWrongSpotColor::RemapCode() const {
    // kRename counts only with fix kind 1. With kind 0 and kRename on the result is still
    // kToProcess.
    if (GetLongParameter(kFixKind) != 1) return GOVChangeRemapSpot::kToProcess;
    return GetBoolParameter(kRename) ? GOVChangeRemapSpot::kRename : GOVChangeRemapSpot::kToCMYK;
}

void GpetColorWrongSpotColor::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(
        *this, list,
        std::make_unique<GOVCheckSpotByName>(GetStringParameter(kName), GOVSelectSpotColor::kExactName, false));
}

void GpetColorWrongSpotColor::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    // Colour values and new name are passed whatever the remap code is; the code says which kind
    // of change is wanted.
    auto* change = new GOVChangeRemapSpot(GetStringParameter(kName), RemapCode(), GpetRealParameter(*this, kCyan),
                                          GpetRealParameter(*this, kMagenta), GpetRealParameter(*this, kYellow),
                                          GpetRealParameter(*this, kBlack), GetStringParameter(kNewName), false);
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

const GpetParameterTable& GpetColorWrongSpotColor::Parameters() const {
    static const GpetParameterTable table(
        {GpetBoolRow(kFixOn, false), GpetTextRow(kName, ""), GpetLongRow(kFixKind, 0), GpetRealRow(kCyan, 0.0),
         GpetRealRow(kMagenta, 0.0), GpetRealRow(kYellow, 0.0), GpetRealRow(kBlack, 0.0), GpetBoolRow(kRename, false),
         GpetTextRow(kNewName, "")},
        GpetMissingKey::kZero);
    return table;
}

long GpetColorWrongSpotColor::ImportFromLegacyProfile(GmProfile& profile) {
    // With the section switch off the loop doesn't run, and the call goes straight to the cleanup
    // at the end.
    const bool section = profile.GetString(1012).GetInt32() != 0;
    for (long i = 0; i < 4 && section; ++i) {
        // Each slot has two check keys and eight fix keys. Slot 1 has its check at 15002, its name
        // at 15003 and its fix keys from 15208 to 15215, with black at 15208 + 2 + 3 = 15213.
        const long check = 15000 + 2 * i, base = 15200 + 8 * i;
        // Passes over slots that are off as well as those taken by an earlier call, whose check
        // key is gone.
        if (profile.GetString(check).GetInt32() == 0) continue;
        // The severity is looked up with the check key, so this must come before that key is
        // removed.
        SetParameter(100004, GValue(ImportLegacySeverity(profile, check, true)));
        SetParameter(kFixOn, GValue(profile.GetString(base).GetInt32() != 0));
        SetParameter(kName, GValue(profile.GetString(15001 + 2 * i)));
        SetParameter(kFixKind, GValue(long(profile.GetString(base + 1).GetInt32())));
        // Relies on kCyan, kMagenta, kYellow and kBlack being consecutive (11067 to 11070), in the
        // order of the legacy keys.
        for (long k = 0; k < 4; ++k) SetParameter(kCyan + k, GValue(profile.GetString(base + 2 + k).GetReal()));
        SetParameter(kRename, GValue(profile.GetString(base + 6).GetInt32() != 0));
        SetParameter(kNewName, GValue(profile.GetString(base + 7)));
        // Only the slot's check key goes, so that the next call takes the next slot.
        profile.Remove(check);
        return 2;
    }
    // No slot is left to take, so the keys of all four go, including names and fix values left
    // behind by earlier calls: 4 * (2 + 8) = 40 keys.
    for (long i = 0; i < 4; ++i) {
        profile.Remove(15000 + 2 * i);
        profile.Remove(15001 + 2 * i);
        for (long k = 0; k < 8; ++k) profile.Remove(15200 + 8 * i + k);
    }
    return 0;
}

bool GpetColorWrongSpotColor::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetStringParameter(kName) == other.GetStringParameter(kName);
}

void GpetColorWrongSpotColor::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(203210));
    summary.checkLines.Add(TextLine(GetStringParameter(kName)));
    if (!GetBoolParameter(kFixOn)) return;
    GTable<GLngString>& fix = summary.fixLines;
    fix.Add(GLngString(203250));
    const long kind = GetLongParameter(kFixKind);
    if (kind == 0) {
        fix.Add(GLngString(203251));
    } else if (kind == 1) {
        // Labels and values alternate from here on. The values are shown as stored, so 0.5 appears
        // as 0.5 and not as a percentage.
        fix.Add(GLngString(200127));
        fix.Add(GLngString(203252));
        fix.Add(NumberLine(GpetRealParameter(*this, kCyan)));
        fix.Add(GLngString(201814));
        fix.Add(NumberLine(GpetRealParameter(*this, kMagenta)));
        fix.Add(GLngString(201816));
        fix.Add(NumberLine(GpetRealParameter(*this, kYellow)));
        fix.Add(GLngString(201818));
        fix.Add(NumberLine(GpetRealParameter(*this, kBlack)));
        // The new name is mentioned only under kind 1, which matches the condition in RemapCode.
        if (GetBoolParameter(kRename)) {
            fix.Add(GLngString(203260));
            fix.Add(TextLine(GetStringParameter(kNewName)));
        }
    }
}
