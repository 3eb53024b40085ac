#include "GpetLineArtItems.h"

#include "GOVLineArtVisitors.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetPageItemSupport.h"
#include "GpetVisitorList.h"

namespace {
// The section switch of the line-art checks in older profiles.
constexpr long kLegacyLineArtSection = 1020;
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
