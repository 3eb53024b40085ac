#pragma once
// Visitors of the report tests: a check whose title names its id ("Check 6001") and a fix
// with the default rows, registered by the tests under ids of their own; and what a visitor
// whose older findings cannot be read does in its report.
#include <string>

#include "GException.h"
#include "GODBInterpreter.h"
#include "GOVFamilies.h"
#include "GString.h"

class TitledCheck : public GOVCheck {
public:
    explicit TitledCheck(long id) : GOVCheck(id) {}
    GOV_DECLARE_CLONE(TitledCheck)
    void GetTitle(GString& title) const override { title = GString("Check ") + GString(std::to_string(GetID())); }
};

class TitledFix : public GOVChange {
public:
    explicit TitledFix(long id) : GOVChange(id) {}
    GOV_DECLARE_CLONE(TitledFix)
};

// Writes half a report row, then fails for the reason given, as the report of a visitor whose
// findings cannot be read back does.
[[noreturn]] inline void WriteHalfAReportAndFail(const char* reason) {
    GODBInterpreter::GetInstance()->WriteErrorRow(GODBInterpreter::kWarning, GString("half a report"),
                                                  GODBInterpreter::kNoObjects);
    throw GException(kGErrBadFormat, GString(reason));
}
