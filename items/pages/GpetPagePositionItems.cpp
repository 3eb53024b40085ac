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

const GpetParameterTable& GpetPositionMediaBox::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false)});
    return table;
}

void GpetPositionMediaBox::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckMediaBoxOrigin>());
}

void GpetPositionMediaBox::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeMoveBoxToOrigin>());
}

long GpetPositionMediaBox::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1003, 38050, {38050, 38052},
                                         [&] { SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 38052) != 0)); });
}

void GpetPositionMediaBox::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 203082);
    if (GetBoolParameter(kFixOn)) GpetPageLine(summary.fixLines, 203083);
}

// GpetScaledPage ----------------------------------------------------------------------------

const GpetParameterTable& GpetScaledPage::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false), GpetLongRow(kFixMode, 0)});
    return table;
}

void GpetScaledPage::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckScalingFactor>());
}

void GpetScaledPage::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVRemoveScalingFactor>(GetLongParameter(kFixMode) == 0));
}

long GpetScaledPage::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1033, 34003, {34003, 34201, 34202}, [&] {
        SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 34201) != 0));
        SetParameter(kFixMode, GValue(GpetLegacyNumber(profile, 34202)));
    });
}

void GpetScaledPage::DescribeSettings(GpetItemSummary& summary) {
    GpetPageLine(summary.checkLines, 204222);
    if (!GetBoolParameter(kFixOn)) return;
    const long mode = GetLongParameter(kFixMode);
    if (mode == 0) GpetPageLine(summary.fixLines, 204223);
    if (mode == 1) GpetPageLine(summary.fixLines, 204224);
    GpetPageLine(summary.fixLines, 204225);
}
