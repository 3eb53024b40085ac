#include "GpetAlternateImages.h"

#include "GOVImageAlternates.h"
#include "GpetImageItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"

using namespace GpetImageItems;

GpetImagesAlternateImages::GpetImagesAlternateImages() : GpetProfileItem(kTypeID, 204717, 203594, true, true) {}

long GpetImagesAlternateImages::KeepType(long setting)
{
    if (setting == 0) return GOVChangeRemoveAlternates::kKeepBase;
    if (setting == 2) return GOVChangeRemoveAlternates::kKeepPrinting;
    return GOVChangeRemoveAlternates::kKeepLargest;
}

void GpetImagesAlternateImages::SetDefaults()
{
    SetParameter(kEveryImage, GValue(false));
    SetParameter(kFixOn, GValue(false));
    SetParameter(kKeep, GValue(0L));
}

void GpetImagesAlternateImages::CreateCheckVisitors(GmProfile*, GpetVisitorList& list)
{
    auto* check = new GOVCheckImageAlternates(GetBoolParameter(kEveryImage));
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

void GpetImagesAlternateImages::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list)
{
    if (!GetBoolParameter(kFixOn)) return;
    VisitorListAppendSelect(list, new GOVSelectImageAlternates(GetBoolParameter(kEveryImage)));
    auto* change = new GOVChangeRemoveAlternates(KeepType(GetLongParameter(kKeep)));
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

bool GpetImagesAlternateImages::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&)
{
    return GetBoolParameter(kEveryImage) && !other.GetBoolParameter(kEveryImage);
}

bool GpetImagesAlternateImages::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&)
{
    return GetBoolParameter(kEveryImage) == other.GetBoolParameter(kEveryImage);
}

void GpetImagesAlternateImages::WriteParameters(GOPDFDict& dict)
{
    PutBool(dict, *this, kEveryImage);
    PutBool(dict, *this, kFixOn);
    PutLong(dict, *this, kKeep);
}

void GpetImagesAlternateImages::ReadParameters(const GOPDFDict& dict)
{
    ReadBool(dict, *this, kEveryImage);
    ReadBool(dict, *this, kFixOn);
    ReadLong(dict, *this, kKeep);
}

void GpetImagesAlternateImages::DescribeSettings(GpetItemSummary& summary)
{
    AddLine(summary.checkLines, 202018);
    if (GetBoolParameter(kEveryImage)) AddLine(summary.checkLines, 202021);
    if (!GetBoolParameter(kFixOn)) return;
    AddLine(summary.fixLines, 202048);
    const long keep = GetLongParameter(kKeep);
    if (keep >= 0 && keep <= 2) AddLine(summary.fixLines, 202049 + keep);
    else summary.fixLines.Add(GLngString());
}

long GpetImagesAlternateImages::ImportFromLegacyProfile(GmProfile& profile)
{
    long imported = 0;
    if (LegacyCheckIsOn(profile, 1022, 25008)) {
        SetParameter(100004, GValue(ImportLegacySeverity(profile, 25008, true)));
        SetParameter(kEveryImage, GValue(LegacyNumber(profile, 31016) != 0));
        SetParameter(kFixOn, GValue(LegacyNumber(profile, 25206) != 0));
        SetParameter(kKeep, GValue(LegacyNumber(profile, 25207)));
        imported = 1;
    }
    RemoveLegacyKeys(profile, {25008, 31016, 25206, 25207});
    return imported;
}
