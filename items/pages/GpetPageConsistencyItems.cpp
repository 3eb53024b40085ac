#include "GpetPageConsistencyItems.h"

#include "GOVPageOrientationVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetPageItemSupport.h"
#include "GpetVisitorList.h"

namespace {
void Line(GTable<GLngString>& lines, long id) { lines.Add(GLngString(int32_t(id))); }

// The trim box: the box whose orientation the orientation visitors judge.
constexpr long kOrientationBox = 4;
}  // namespace

// GpetDifferentPageOrientations -------------------------------------------------------------

GpetDifferentPageOrientations::GpetDifferentPageOrientations() : GpetProfileItem(kTypeID, 204641, 203701, true, true) {}

void GpetDifferentPageOrientations::SetDefaults()
{
    SetParameter(kFixMode, GValue(2L));
    SetParameter(kFixOn, GValue(false));
}

long GpetDifferentPageOrientations::ChangeAction(long mode)
{
    switch (mode) {
    case 0: return GOVChangePageOrientation::kToPortrait;
    case 2: return GOVChangePageOrientation::kLikeFirstPage;
    default: return GOVChangePageOrientation::kToLandscape;
    }
}

void GpetDifferentPageOrientations::CreateCheckVisitors(GmProfile*, GpetVisitorList& list)
{
    auto* check = new GOVCheckPageOrientation(GOVCheckPageOrientation::kSameAsFirstPage, kOrientationBox);
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

void GpetDifferentPageOrientations::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list)
{
    if (!GetBoolParameter(kFixOn)) return;
    auto* turn = new GOVChangePageOrientation(ChangeAction(GetLongParameter(kFixMode)), kOrientationBox);
    turn->fClockwise = true;
    turn->SetLogging(logging);
    VisitorListAppendChange(list, turn);
    auto* apply = new GOVChangeApplyPageRotation;
    apply->SetLogging(logging);
    VisitorListAppendChange(list, apply);
}

long GpetDifferentPageOrientations::ImportFromLegacyProfile(GmProfile& profile)
{
    return GpetImportDocumentLegacyCheck(*this, profile, 1004, 7002, {7002, 7306, 7307, 7308}, [&] {
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 7306) != 0));
        const long how = GpetLegacyNumber(profile, 7307);
        if (how == 0) SetParameter(kFixMode, GValue(2L));
        if (how == 1) {
            const long mode = GpetLegacyNumber(profile, 7308);
            if (mode == 0 || mode == 1) SetParameter(kFixMode, GValue(mode));
        }
    });
}

void GpetDifferentPageOrientations::WriteParameters(GOPDFDict& dict)
{
    GpetPagePutParameters(*this, dict, {kFixMode, kFixOn});
}

void GpetDifferentPageOrientations::ReadParameters(const GOPDFDict& dict)
{
    GpetPageParameterReader read(*this, dict);
    read.Long(kFixMode);
    read.Bool(kFixOn);
}

void GpetDifferentPageOrientations::DescribeSettings(GpetItemSummary& summary)
{
    Line(summary.checkLines, 200730);
    if (!GetBoolParameter(kFixOn)) return;
    Line(summary.fixLines, 200731);
    switch (GetLongParameter(kFixMode)) {
    case 0: Line(summary.fixLines, 200692); break;
    case 1: Line(summary.fixLines, 200693); break;
    case 2: Line(summary.fixLines, 200732); break;
    default: summary.fixLines.Add(GLngString()); break;
    }
}
