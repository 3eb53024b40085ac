#pragma once
#include <vector>

#include "GOVLoggers.h"

// The change logger of the certification workflow: every change a fix makes becomes a
// record of the active session's edit history (the fixing action and the changed areas),
// which the certification writes into the document when it is saved.
class GOVChangeLoggerCertify : public GOVChangeLogger {
public:
    struct Record {
        int32_t actionID = 0;
        GRect before;
        GRect after;
    };
    const std::vector<Record>& GetRecords() const { return fRecords; }
    void ClearRecords() { fRecords.clear(); }

protected:
    void LogChangeSelf(const GOVisitorBase& visitor, const GRect& before, const GRect& after) override;

private:
    std::vector<Record> fRecords;
};
