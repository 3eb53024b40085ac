#pragma once
#include "GpetProfileItem.h"
#include "GrDefaultLogging.h"

// Gives a check visitor the item's warning level and sign-off (GetSeverityLevel).
inline void GpetApplySeverity(const GpetProfileItem& item, GrDefaultLogging& check) {
    GrWarningLevel level;
    bool signOff = false;
    item.GetSeverityLevel(level, signOff);
    check.SetWarningLevel(level.GetType());
    check.SetAllowSignOff(signOff);
}
