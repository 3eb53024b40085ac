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

// The keys of the PDF/A section of a version-2 profile that its builders read, in key order
// (the default colour spaces take 40210-40212 and their ICC profiles 40300-40302).
enum GpetPDFAKey : long {
    kPDFACheckKey = 40200,
    kPDFAVersionKey = 40202,
    kPDFAFixKey = 40203,
    kPDFAOutputIntentFixKey = 40204,
    kPDFAOutputIntentICCKey = 40205,
    kPDFAConditionIdentifierKey = 40207,
    kPDFARegistryNameKey = 40208,
    kPDFAOutputColorSpaceKey = 40209,
    kPDFAOtherImagesKey = 40213,
    kPDFAOtherImagesMethodKey = 40214,
    kPDFAJPEGQualityKey = 40215,
    kPDFAOneBitImagesKey = 40216,
    kPDFAOneBitMethodKey = 40217,
    kPDFAOutputIntentLastFlagKey = 40218,
    kPDFAScalingFixKey = 40250,
    kPDFAScalingModeKey = 40251,
    kPDFARemoveTransferKey = 40252,
    kPDFAApplyTransferKey = 40253,
    kPDFARemoveTransparencyKey = 40254,
};
