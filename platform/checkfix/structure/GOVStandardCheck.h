#pragma once
#include <cstdint>

#include "GOPDFXSupport.h"
#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GrRecordConfiguration.h"
#include "GrReportCategory.h"

// A check that takes part in a standard's verdict: every finding it logs also marks the
// shared status flag of the standard's checks (whether or not its logging is on).
class GOVStandardCheck : public GOVDefaultCheck {
public:
    bool DecidesPDFXVerdictItself() const override { return true; }
    GOVStandardCheck(long id, long titleID) : GOVDefaultCheck(id, 1, titleID) {}

protected:
    // Logs a finding on the visited object into the configuration (null: the first one) and
    // marks the document not conforming.
    GrLoggedValues* LogFinding(const GrNamedValues& values, GrRecordConfiguration* configuration = nullptr) {
        MarkPDFXCheckFailed();
        return LogCurrentObject(values, configuration);
    }
};

// A standard check that reads the whole document at once: the pages before it are finished first.
class GOVStandardDocumentCheck : public GOVStandardCheck {
public:
    using GOVStandardCheck::GOVStandardCheck;
    RunKind GetRunKind() const override { return kWholeDocument; }
};

// A standard check of the page content: it asks for the content objects.
class GOVStandardContentCheck : public GOVStandardCheck {
public:
    using GOVStandardCheck::GOVStandardCheck;
    bool WantsContent() const override { return true; }
};

// A selection made like GOVStandardCheck (action and title ids only), for templates that
// serve both.
class GOVStandardSelect : public GOVDefaultSelect {
public:
    GOVStandardSelect(long id, long titleID) : GOVDefaultSelect(id, 1, titleID) {}
};

// A fix of the whole document for a standard: findings of the fix category without a
// warning level, failures logged through GOVLogFixFailure (one configuration per run).
class GOVStandardFix : public GOVFailureLoggingFix<GOVDocumentChange> {
public:
    GOVStandardFix(long id, long titleID) : GOVFailureLoggingFix(id, 1, titleID, kGOVFixFindings) {}

protected:
    // Records a change of the document and logs it into the configuration (null: the first).
    void LogFix(const GrNamedValues& values, GrRecordConfiguration* configuration = nullptr) {
        GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
        LogCurrentObject(values, configuration);
    }
};

// A change of a standard's version key (the marks by which a document claims a version) of
// the family Base: it shares the status of the standard's checks (a document they found not
// conforming gets no claim) and the record of the standard's partial version changes.
template <class Base>
class GOVVersionKeyChange : public Base,
                            public GOPDFXSupport::GOPartialPDFXCheck,
                            public GOPDFXVersionSupport::GOPartialPDFXVersionChange {
protected:
    using Base::Base;
};
