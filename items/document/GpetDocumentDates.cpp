/*
 * Creates the visitors that check the document's dates in the information dictionary and the
 * change that sets them.
 */
#include "GpetDocumentDates.h"

#include <memory>

#include "GOVDocumentDates.h"
#include "GmProfile.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetSwitchedFixItem.h"
#include "GpetVisitorList.h"

void GpetDocumentInfoDate::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    // A fix that will set the dates leaves nothing to report.
    if (GetBoolParameter(kFixOn) && IsFixingEnabled(profile)) return;
    GpetAppendItemCheck(*this, list, std::make_unique<GOVCheckDocumentDates>(GOMetadataEnums::kInfoDictionary));
}

// Does not test kFixOn itself: the change is appended whenever this is called.
void GpetDocumentInfoDate::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    GpetAppendLoggedChange(list, logging, std::make_unique<GOVChangeDocumentDates>());
}
