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

    // The sub-builders in their fixed order, each with the section's arguments.
    const GpetStandardSubBuilderArgs<GOPDFXSupport::PDFAVersion> section{checks, fixes,   profile, fixesOn, logging,
                                                                         level,  signOff, version, status};
    section.Run({BuildPDFADocumentChecks, BuildPDFAImageAlternates, BuildPDFAColorChecks, BuildPDFAFontChecks,
                 BuildPDFAExternalContentChecks, BuildPDFACompressionChecks});
    section.Run(BuildPDFAMetadataChecks, versionChangeLog);
    section.Run({BuildPDFARenderingChecks});
    BuildStandardSecurityChecks(checks, fixes, profile, fixesOn, logging, level, signOff, parent, status);
    section.Run({BuildPDFAInteractiveChecks, BuildPDFAFileStructureChecks});

    if (fixesOn) {
        // The final version-key fix runs after every other fix and claims the standard only
        // when no check of the section found a fault; the final check examines the result.
        AppendFinalVersionKeyChange(finalFixes, std::make_unique<GOVChangePDFAVersionKey>(version), logging, status,
                                    versionChangeLog);
        AppendFinalVersionKeyCheck(finalChecks, std::make_unique<GOVCheckPDFAVersionKey>(version), level, signOff);
    }

    // Closed in every list, also when no context was opened for the version.
    for (GpetVisitorList* list : {&checks, &fixes, &finalFixes, &finalChecks})
        VisitorListAppend(*list, std::make_unique<GOVResetReportContext>());
}
