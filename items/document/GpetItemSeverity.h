#pragma once
#include <memory>

#include "GOVFamilies.h"
#include "GOVReportContext.h"
#include "GpetProfileItem.h"
#include "GpetVisitorList.h"
#include "GrDefaultLogging.h"

// Gives a check visitor the item's warning level and sign-off (GetSeverityLevel).
inline void GpetApplySeverity(const GpetProfileItem& item, GrDefaultLogging& check) {
    GrWarningLevel level;
    bool signOff = false;
    item.GetSeverityLevel(level, signOff);
    check.SetWarningLevel(level.GetType());
    check.SetAllowSignOff(signOff);
}

// The check visitor with the item's warning level and sign-off, to append where it is made.
template <class Visitor>
Visitor* GpetWithSeverity(const GpetProfileItem& item, Visitor* check) {
    GpetApplySeverity(item, *check);
    return check;
}

// The change visitor with the run's logging flag, to append where it is made.
template <class Visitor>
Visitor* GpetWithLogging(bool logging, Visitor* change) {
    change->SetLogging(logging);
    return change;
}

// Appends a check visitor with the item's warning level and sign-off.
inline void GpetAppendItemCheck(const GpetProfileItem& item, GpetVisitorList& list,
                                std::unique_ptr<GOVDefaultCheck> check) {
    GpetApplySeverity(item, *check);
    VisitorListAppendCheck(list, std::move(check));
}

// Appends a change visitor that logs its changes when the run logs.
inline void GpetAppendLoggedChange(GpetVisitorList& list, bool logging, std::unique_ptr<GOVDefaultChange> change) {
    change->SetLogging(logging);
    VisitorListAppendChange(list, std::move(change));
}

// Appends a check visitor with the item's warning level and sign-off inside a report context:
// the context's start, the check and the context's end.
inline void GpetAppendItemCheckInContext(const GpetProfileItem& item, GpetVisitorList& list,
                                         std::unique_ptr<GOVDefaultCheck> check, long context) {
    GpetApplySeverity(item, *check);
    VisitorListAppendSetReportContext(list, new GOVSetReportContext(context));
    VisitorListAppendCheck(list, std::move(check));
    VisitorListAppendResetReportContext(list, new GOVResetReportContext);
}
