#include "GpetDocumentDates.h"

#include <memory>

#include "GOVDocumentDates.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"

const GpetParameterTable& GpetDocumentInfoDate::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kFixOn, false)}, GpetMissingKey::kKeep);
    return table;
}

void GpetDocumentInfoDate::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    // A fix that will set the dates leaves nothing to report.
    if (GetBoolParameter(kFixOn) && IsFixingEnabled(profile)) return;
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckDocumentDates>(GOMetadataEnums::kInfoDictionary));
}

void GpetDocumentInfoDate::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeDocumentDates>());
}

long GpetDocumentInfoDate::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1001, 4018, {4018, 4211},
                                         [&] { SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 4211) != 0)); });
}

void GpetDocumentInfoDate::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(200351));
    if (GetBoolParameter(kFixOn)) summary.fixLines.Add(GLngString(200355));
}
