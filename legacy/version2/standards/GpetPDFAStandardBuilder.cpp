#include "GpetPDFAStandardBuilder.h"

#include <memory>

#include "GOPDFXSupport.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVXMPSchemaVisitors.h"
#include "GmProfile.h"
#include "GpetLegacyKeys.h"
#include "GpetPDFAColorChecks.h"
#include "GpetPDFACompressionChecks.h"
#include "GpetPDFADocumentChecks.h"
#include "GpetPDFAFontChecks.h"
#include "GpetPDFAInteractiveChecks.h"
#include "GpetPDFAMetadataChecks.h"
#include "GpetPDFARenderingChecks.h"
#include "GpetPDFASectionSupport.h"
#include "GpetStandardSecurityChecks.h"
#include "GpetVisitorList.h"

namespace {
constexpr long kPDFACheckKey = 40200;
constexpr long kPDFAFixKey = 40203;
constexpr long kPDFAVersionKey = 40202;
}  // namespace

void BuildPDFAVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GpetVisitorList& finalFixes,
                       GpetVisitorList& finalChecks, GmProfile& profile) {
    // Key 40203 is read only when fixes are not turned off for the whole profile.
    const bool fixesOn = !GetLegacyFlag(profile, GpetLegacyKey::kFixesOff) && GetLegacyFlag(profile, kPDFAFixKey);
    const bool logging = GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);
    const GrWarningLevel::Type level = GetPDFAWarningLevel(GetLegacyInt(profile, GetLegacyErrorKey(kPDFACheckKey)));
    const bool signOff = IsLegacySignOffAllowed(profile, kPDFACheckKey);
    const auto version = GOPDFXSupport::PDFAVersion(GetLegacyInt(profile, kPDFAVersionKey));

    const long context = GetPDFAReportContext(version);
    if (context >= 0)
        for (GpetVisitorList* list : {&checks, &fixes, &finalFixes, &finalChecks})
            VisitorListAppend(*list, std::make_unique<GOVSetReportContext>(context));

    const GSmartPtr<bool> status = std::make_shared<bool>(false);
    const GSmartPtr<bool> versionChangeLog = std::make_shared<bool>(false);
    const GOPDFXSupport::PDFXVersion parent = GOPDFXSupport::GetPDFAParentVersion(version);

    BuildPDFADocumentChecks(checks, fixes, profile, fixesOn, logging, level, signOff, version, status);
    BuildPDFAImageAlternates(checks, fixes, profile, fixesOn, logging, level, signOff, version, status);
    BuildPDFAColorChecks(checks, fixes, profile, fixesOn, logging, level, signOff, version, status);
    BuildPDFAFontChecks(checks, fixes, profile, fixesOn, logging, level, signOff, version, status);
    BuildPDFAExternalContentChecks(checks, fixes, profile, fixesOn, logging, level, signOff, version, status);
    BuildPDFACompressionChecks(checks, fixes, profile, fixesOn, logging, level, signOff, version, status);
    BuildPDFAMetadataChecks(checks, fixes, profile, fixesOn, logging, level, signOff, version, status,
                            versionChangeLog);
    BuildPDFARenderingChecks(checks, fixes, profile, fixesOn, logging, level, signOff, version, status);
    BuildStandardSecurityChecks(checks, fixes, profile, fixesOn, logging, level, signOff, parent, status);
    BuildPDFAInteractiveChecks(checks, fixes, profile, fixesOn, logging, level, signOff, version, status);
    BuildPDFAFileStructureChecks(checks, fixes, profile, fixesOn, logging, level, signOff, version, status);

    if (fixesOn) {
        // The final version-key fix runs after every other fix and claims the standard only
        // when no check of the section found a fault; the final check examines the result.
        VisitorListAppend(finalFixes, std::make_unique<GOVSelectOperator>(GOVSelectOperator::kNewSelectionOfAll));
        auto change = std::make_unique<GOVChangePDFAVersionKey>(version);
        change->SetLogging(logging);
        change->SetSharedPDFXCheckStatus(status);
        change->SetSharedLogVersionChangeStatus(versionChangeLog);
        VisitorListAppend(finalFixes, std::unique_ptr<GOVisitorBase>(std::move(change)));

        VisitorListAppend(finalChecks, std::make_unique<GOVSelectOperator>(GOVSelectOperator::kNewSelectionOfAll));
        auto check = std::make_unique<GOVCheckPDFAVersionKey>(version);
        check->SetWarningLevel(level);
        check->SetAllowSignOff(signOff);
        VisitorListAppend(finalChecks, std::unique_ptr<GOVisitorBase>(std::move(check)));
    }

    // Closed in every list, also when no context was opened for the version.
    for (GpetVisitorList* list : {&checks, &fixes, &finalFixes, &finalChecks})
        VisitorListAppend(*list, std::make_unique<GOVResetReportContext>());
}
