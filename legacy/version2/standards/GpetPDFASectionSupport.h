#pragma once
#include <memory>

#include "GContainers.h"
#include "GOPDFXSupport.h"
#include "GOVSelectOperators.h"
#include "GpetStandardCheckSettings.h"
#include "GrWarningLevel.h"

class GOVisitorBase;
class GpetVisitorList;

// How the sub-builders of the PDF/A section of a version-2 profile append their visitors.
// Every check of the section reports with the one warning level and sign-off permission of
// the section's check key and shares one status flag (GpetStandardCheckSettings.h); every
// change and remove visitor logs as key 2001 says; selections get no settings.
class GpetPDFAAppender {
public:
    GpetPDFAAppender(GpetVisitorList& checks, GpetVisitorList& fixes, bool logging, GrWarningLevel::Type level,
                     bool signOff, const GSmartPtr<bool>& status)
        : fChecks(checks), fFixes(fixes), fLogging(logging), fSettings{level, signOff, status} {}

    // A check with the section's warning level, sign-off and shared status, to the check list.
    void Check(std::unique_ptr<GOVDefaultCheck> check);
    // A selection (or report-context visitor) without settings, to the check or fix list.
    void CheckSelect(std::unique_ptr<GOVisitorBase> select);
    void FixSelect(std::unique_ptr<GOVisitorBase> select);
    void CheckOperator(GOVSelectOperator::Operation operation);
    void FixOperator(GOVSelectOperator::Operation operation);
    // A change or remove visitor with the section's logging, to the fix list.
    void Fix(std::unique_ptr<GOVDefaultChange> fix);
    void Fix(std::unique_ptr<GOVDefaultRemoveBase> fix);

    GpetVisitorList& Checks() { return fChecks; }
    GpetVisitorList& Fixes() { return fFixes; }
    bool Logging() const { return fLogging; }

private:
    GpetVisitorList& fChecks;
    GpetVisitorList& fFixes;
    bool fLogging;
    GpetStandardCheckSettings fSettings;
};

// The warning level of the section: its error key 0 gives a warning, 1 an error, any other
// value neither.
GrWarningLevel::Type GetPDFAWarningLevel(long errorKeyValue);
// The report context that brackets the section of a PDF/A version; -1 for a code outside
// the known versions (no context is opened then).
long GetPDFAReportContext(long pdfaVersion);
