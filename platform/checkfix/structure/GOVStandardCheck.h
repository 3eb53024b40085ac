#pragma once
#include <cstdint>
#include <initializer_list>

#include "GOPDFXSupport.h"
#include "GOVFamilies.h"
#include "GrRecordConfiguration.h"
#include "GrReportCategory.h"

// A configuration with the message id and the variable names, made for the logging's run
// (null when the logging does not run).
inline GrRecordConfiguration* GOVNewConfiguration(GrDefaultLogging& logging, int32_t stringID,
                                                  std::initializer_list<const char*> variables) {
    GrRecordConfiguration* c = logging.NewLoggingConfiguration(stringID);
    if (c)
        for (const char* v : variables) c->AddVariableName(v);
    return c;
}

// A check that takes part in a standard's verdict: every finding it logs also marks the
// shared status flag of the standard's checks (whether or not its logging is on).
class GOVStandardCheck : public GOVDefaultCheck, public GOPDFXSupport::GOPartialPDFXCheck {
public:
    GOVStandardCheck(long id, long titleID) : GOVDefaultCheck(id, 1, titleID) {
        SetReportCategory(GrReportCategory::eCheck);
    }

protected:
    // Logs a finding on the visited object into the configuration (null: the first one) and
    // marks the document not conforming.
    GrLoggedValues* LogFinding(const GrNamedValues& values, GrRecordConfiguration* configuration = nullptr) {
        MarkPDFXCheckFailed();
        return LogCurrentObject(values, configuration);
    }
};

// A selection made like GOVStandardCheck (action and title ids only), for templates that
// serve both.
class GOVStandardSelect : public GOVDefaultSelect {
public:
    GOVStandardSelect(long id, long titleID) : GOVDefaultSelect(id, 1, titleID) {}
};
