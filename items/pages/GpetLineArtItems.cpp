#include "GpetLineArtItems.h"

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
GOVSelectType* NewPathSelection()
{
    GOObjectType types = GOPath::GetClassType();
    types |= GOSubPath::GetClassType();
    return new GOVSelectType(types);
}
}  // namespace

// GpetLineArtNodes --------------------------------------------------------------------------

GpetLineArtNodes::GpetLineArtNodes() : GpetProfileItem(kTypeID, 204708, 203682, false, true) {}

void GpetLineArtNodes::SetDefaults()
{
    SetParameter(kLimit, GValue(1000L));
}

void GpetLineArtNodes::CreateCheckVisitors(GmProfile*, GpetVisitorList& list)
{
    auto* check = new GOVCheckPathLength(GetLongParameter(kLimit));
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

long GpetLineArtNodes::ImportFromLegacyProfile(GmProfile& profile)
{
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyLineArtSection, 23005, {23005, 23006},
                                         [&] { SetParameter(kLimit, GValue(GpetLegacyNumber(profile, 23006))); });
}

bool GpetLineArtNodes::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&)
{
    return GetLongParameter(kLimit) < other.GetLongParameter(kLimit);
}

bool GpetLineArtNodes::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&)
{
    return GetLongParameter(kLimit) == other.GetLongParameter(kLimit);
}

void GpetLineArtNodes::WriteParameters(GOPDFDict& dict)
{
    GpetPagePutParameters(*this, dict, {kLimit});
}

void GpetLineArtNodes::ReadParameters(const GOPDFDict& dict)
{
    GpetPageParameterReader(*this, dict).Long(kLimit);
}

void GpetLineArtNodes::DescribeSettings(GpetItemSummary& summary)
{
    GpetPageLine(summary.checkLines, 202520);
    summary.checkLines.Add(GpetNumberLine(GetLongParameter(kLimit)));
    GpetPageLine(summary.checkLines, 202522);
}

// GpetLineArtInvisible ----------------------------------------------------------------------

GpetLineArtInvisible::GpetLineArtInvisible() : GpetProfileItem(kTypeID, 204707, 203685, true, true) {}

void GpetLineArtInvisible::SetDefaults()
{
    SetParameter(kFixOn, GValue(false));
}

void GpetLineArtInvisible::CreateCheckVisitors(GmProfile*, GpetVisitorList& list)
{
    VisitorListAppendSelect(list, NewPathSelection());
    auto* check = new GOVCheckInvisible;
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

void GpetLineArtInvisible::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list)
{
    if (!GetBoolParameter(kFixOn)) return;
    VisitorListAppendSelect(list, NewPathSelection());
    auto* remove = new GOVRemoveInvisible;
    remove->SetLogging(logging);
    VisitorListAppendRemove(list, remove);
}

long GpetLineArtInvisible::ImportFromLegacyProfile(GmProfile& profile)
{
    return GpetImportDocumentLegacyCheck(*this, profile, kLegacyLineArtSection, 23011, {23011, 23204},
                                         [&] { SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 23204) != 0)); });
}

void GpetLineArtInvisible::WriteParameters(GOPDFDict& dict)
{
    GpetPagePutParameters(*this, dict, {kFixOn});
}

void GpetLineArtInvisible::ReadParameters(const GOPDFDict& dict)
{
    GpetPageParameterReader(*this, dict).Bool(kFixOn);
}

void GpetLineArtInvisible::DescribeSettings(GpetItemSummary& summary)
{
    GpetPageLine(summary.checkLines, 202527);
    if (GetBoolParameter(kFixOn)) GpetPageLine(summary.fixLines, 202562);
}
