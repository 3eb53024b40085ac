#include "GpetPagePositionItems.h"

#include <memory>

#include "GOVPagePositionVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetPageItemSupport.h"
#include "GpetVisitorList.h"

// GpetPositionMediaBox ----------------------------------------------------------------------

GpetPositionMediaBox::GpetPositionMediaBox() : GpetProfileItem(kTypeID) {}

void GpetPositionMediaBox::SetDefaults() {
    SetParameter(kFixOn, GValue(false));
}

void GpetPositionMediaBox::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto check = std::make_unique<GOVCheckMediaBoxOrigin>();
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, std::move(check));
}

void GpetPositionMediaBox::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    auto change = std::make_unique<GOVChangeMoveBoxToOrigin>();
    change->SetLogging(logging);
    VisitorListAppendChange(list, std::move(change));
}

long GpetPositionMediaBox::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1003, 38050, {38050, 38052},
                                         [&] { SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 38052) != 0)); });
}

void GpetPositionMediaBox::WriteParameters(GOPDFDict& dict) {
    GpetPagePutParameters(*this, dict, {kFixOn});
}

void GpetPositionMediaBox::ReadParameters(const GOPDFDict& dict) {
    GpetPageParameterReader read(*this, dict);
    read.Bool(kFixOn);
}

void GpetPositionMediaBox::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 203082);
    if (GetBoolParameter(kFixOn)) GpetPageLine(summary.fixLines, 203083);
}

// GpetScaledPage ----------------------------------------------------------------------------

GpetScaledPage::GpetScaledPage() : GpetProfileItem(kTypeID) {}

void GpetScaledPage::SetDefaults() {
    SetParameter(kFixOn, GValue(false));
    SetParameter(kFixMode, GValue(0L));
}

void GpetScaledPage::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto check = std::make_unique<GOVCheckScalingFactor>();
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, std::move(check));
}

void GpetScaledPage::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    auto change = std::make_unique<GOVRemoveScalingFactor>(GetLongParameter(kFixMode) == 0);
    change->SetLogging(logging);
    VisitorListAppendChange(list, std::move(change));
}

long GpetScaledPage::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1033, 34003, {34003, 34201, 34202}, [&] {
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 34201) != 0));
        SetParameter(kFixMode, GValue(GpetLegacyNumber(profile, 34202)));
    });
}

void GpetScaledPage::WriteParameters(GOPDFDict& dict) {
    GpetPagePutParameters(*this, dict, {kFixOn, kFixMode});
}

void GpetScaledPage::ReadParameters(const GOPDFDict& dict) {
    GpetPageParameterReader read(*this, dict);
    read.Bool(kFixOn);
    read.Long(kFixMode);
}

void GpetScaledPage::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 204222);
    if (!GetBoolParameter(kFixOn)) return;
    const long mode = GetLongParameter(kFixMode);
    if (mode == 0) GpetPageLine(summary.fixLines, 204223);
    if (mode == 1) GpetPageLine(summary.fixLines, 204224);
    GpetPageLine(summary.fixLines, 204225);
}
