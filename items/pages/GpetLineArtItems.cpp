#include "GpetLineArtItems.h"

#include <memory>

#include "GOPath.h"
#include "GOVLineArtVisitors.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetPageItemSupport.h"
#include "GpetVisitorList.h"

namespace {
// The section switch of the line-art checks in older profiles.
constexpr long kLegacyLineArtSection = 1020;

// The painted paths (a subpath stands for its path).
GOVSelectType* NewPathSelection() {
    GOObjectType types = GOPath::GetClassType();
    types |= GOSubPath::GetClassType();
    return new GOVSelectType(types);
}
}  // namespace

// GpetLineArtNodes --------------------------------------------------------------------------

GpetLineArtNodes::GpetLineArtNodes() : GpetProfileItem(kTypeID) {}

void GpetLineArtNodes::SetDefaults() {
    SetParameter(kLimit, GValue(1000L));
}

void GpetLineArtNodes::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto check = std::make_unique<GOVCheckPathLength>(GetLongParameter(kLimit));
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, std::move(check));
}

long GpetLineArtNodes::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyLineArtSection, 23005, {23005, 23006},
                                         [&] { SetParameter(kLimit, GValue(GpetLegacyNumber(profile, 23006))); });
}

bool GpetLineArtNodes::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kLimit) < other.GetLongParameter(kLimit);
}

bool GpetLineArtNodes::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kLimit) == other.GetLongParameter(kLimit);
}

void GpetLineArtNodes::WriteParameters(GOPDFDict& dict) {
    GpetPagePutParameters(*this, dict, {kLimit});
}

void GpetLineArtNodes::ReadParameters(const GOPDFDict& dict) {
    GpetPageParameterReader(*this, dict).Long(kLimit);
}

void GpetLineArtNodes::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 202520);
    summary.checkLines.Add(GpetNumberLine(GetLongParameter(kLimit)));
    GpetPageLine(summary.checkLines, 202522);
}

// GpetLineArtInvisible ----------------------------------------------------------------------

GpetLineArtInvisible::GpetLineArtInvisible() : GpetProfileItem(kTypeID) {}

void GpetLineArtInvisible::SetDefaults() {
    SetParameter(kFixOn, GValue(false));
}

void GpetLineArtInvisible::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendSelect(list, NewPathSelection());
    auto check = std::make_unique<GOVCheckInvisible>();
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, std::move(check));
}

void GpetLineArtInvisible::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    VisitorListAppendSelect(list, NewPathSelection());
    auto remove = std::make_unique<GOVRemoveInvisible>();
    remove->SetLogging(logging);
    VisitorListAppendRemove(list, std::move(remove));
}

long GpetLineArtInvisible::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyLineArtSection, 23011, {23011, 23204},
                                         [&] { SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 23204) != 0)); });
}

void GpetLineArtInvisible::WriteParameters(GOPDFDict& dict) {
    GpetPagePutParameters(*this, dict, {kFixOn});
}

void GpetLineArtInvisible::ReadParameters(const GOPDFDict& dict) {
    GpetPageParameterReader(*this, dict).Bool(kFixOn);
}

void GpetLineArtInvisible::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 202527);
    if (GetBoolParameter(kFixOn)) GpetPageLine(summary.fixLines, 202562);
}

// GpetLineArtFlatness -----------------------------------------------------------------------

GpetLineArtFlatness::GpetLineArtFlatness() : GpetProfileItem(kTypeID) {}

void GpetLineArtFlatness::SetDefaults() {
    SetParameter(kComparison, GValue(0L));
    SetParameter(kThreshold, GValue(0.0));
    SetParameter(kFixOn, GValue(false));
}

long GpetLineArtFlatness::GetFlatnessOperator() const {
    return GetLongParameter(kComparison) != 0 ? GOVSelectFlatness::kBelow : GOVSelectFlatness::kAbove;
}

void GpetLineArtFlatness::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    const double threshold = GpetPageReal(*this, kThreshold);
    VisitorListAppendSelect(list, new GOVSelectFlatness(threshold, GetFlatnessOperator()));
    auto check = std::make_unique<GOVCheckFlatness>(threshold, GetFlatnessOperator());
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, std::move(check));
}

void GpetLineArtFlatness::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    const double threshold = GpetPageReal(*this, kThreshold);
    VisitorListAppendSelect(list, new GOVSelectFlatness(threshold, GetFlatnessOperator()));
    auto change = std::make_unique<GOVChangeFlatness>(threshold);
    change->SetLogging(logging);
    VisitorListAppendChange(list, std::move(change));
}

long GpetLineArtFlatness::ImportFromLegacyProfile(GmProfile& profile) {
    // Two older checks map onto this item: flatness above (23007) and below (23009) a value.
    struct LegacyCheck {
        long check, value, fix, comparison;
    };
    static const LegacyCheck checks[] = {{23007, 23008, 23202, 0}, {23009, 23010, 23203, 1}};
    const bool sectionOn = GpetLegacyNumber(profile, kLegacyLineArtSection) != 0;
    for (const LegacyCheck& c : checks) {
        if (!sectionOn || GpetLegacyNumber(profile, c.check) == 0) continue;
        SetParameter(100004, GValue(ImportLegacySeverity(profile, c.check, true)));
        SetParameter(kThreshold, GValue(profile.GetString(c.value).GetReal()));
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, c.fix) != 0));
        SetParameter(kComparison, GValue(c.comparison));
        profile.Remove(c.check);
        return 2;
    }
    for (long key : {23007L, 23008L, 23202L, 23009L, 23010L, 23203L}) profile.Remove(key);
    return 0;
}

bool GpetLineArtFlatness::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return GetLongParameter(kComparison) == other.GetLongParameter(kComparison) &&
           GpetPageReal(*this, kThreshold) == GpetPageReal(other, kThreshold);
}

bool GpetLineArtFlatness::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    const long comparison = GetLongParameter(kComparison);
    if (comparison != other.GetLongParameter(kComparison)) return false;
    const double mine = GpetPageReal(*this, kThreshold), theirs = GpetPageReal(other, kThreshold);
    // Comparison 0 flags flatness above the threshold, so a lower threshold flags more.
    return comparison == 0 ? mine < theirs : mine > theirs;
}

void GpetLineArtFlatness::WriteParameters(GOPDFDict& dict) {
    GpetPagePutParameters(*this, dict, {kComparison, kThreshold, kFixOn});
}

void GpetLineArtFlatness::ReadParameters(const GOPDFDict& dict) {
    GpetPageParameterReader read(*this, dict);
    read.Long(kComparison);
    read.Double(kThreshold);
    read.Bool(kFixOn);
}

void GpetLineArtFlatness::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 202570);
    GpetPageLine(summary.checkLines, GetLongParameter(kComparison) != 0 ? 202572 : 202571);
    const GString threshold(GpetPageReal(*this, kThreshold));
    summary.checkLines.Add(GLngString(0, {threshold}));
    if (GetBoolParameter(kFixOn)) {
        GLngString fix(202558);
        fix.AddLngString(GLngString(0, {threshold}));
        summary.fixLines.Add(fix);
    }
}
