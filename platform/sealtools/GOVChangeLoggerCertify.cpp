#include "GOVChangeLoggerCertify.h"

#include "GOVisitorBase.h"

void GOVChangeLoggerCertify::LogChangeSelf(const GOVisitorBase& visitor, const GRect& before, const GRect& after)
{
    Record record;
    record.actionID = static_cast<int32_t>(visitor.GetID());
    record.before = before;
    record.after = after;
    fRecords.push_back(record);
}
