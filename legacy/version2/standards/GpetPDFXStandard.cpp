#include "GpetPDFXStandard.h"

#include <memory>

#include "GOPDFXSupport.h"
#include "GOVPDFXVersionKey.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GmProfile.h"
#include "GpetLegacyKeys.h"
#include "GpetPDFXColorChecks.h"
#include "GpetPDFXCompliancy.h"
#include "GpetPDFXCompressionChecks.h"
#include "GpetPDFXDocumentChecks.h"
#include "GpetPDFXFontChecks.h"
#include "GpetPDFXInteractiveChecks.h"
#include "GpetPDFXMetadataChecks.h"
#include "GpetPDFXRenderingChecks.h"
#include "GpetStandardCheckSettings.h"
#include "GpetStandardSecurityChecks.h"
#include "GpetVisitorList.h"

namespace GpetPDFXStandardDetail {
constexpr long kCheckKey = 37000;
constexpr long kFixKey = 37200;
constexpr long kVersionKey = 39000;
}  // namespace GpetPDFXStandardDetail

void BuildPDFXVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, GpetVisitorList& finalFixes,
                       GpetVisitorList& finalChecks, GmProfile& profile) {
    using namespace GpetPDFXStandardDetail;
    const bool fixesOn = !GetLegacyFlag(profile, GpetLegacyKey::kFixesOff) && GetLegacyFlag(profile, kFixKey);
    const bool logging = GetLegacyFlag(profile, GpetLegacyKey::kLogFixes);
    const auto level = GrWarningLevel::Type(GetLegacyWarningLevel(profile, kCheckKey));
    const bool signOff = IsLegacySignOffAllowed(profile, kCheckKey);
    // The version as the profile holds it: every visitor takes any value, and the version's
    // report context is looked up only for the versions it is defined for.
    const auto version = GOPDFXSupport::PDFXVersion(GetLegacyInt(profile, kVersionKey));
    const GSmartPtr<bool> checkStatus = std::make_shared<bool>(false);
    const GSmartPtr<bool> versionChangeStatus = std::make_shared<bool>(false);

    GpetVisitorList* const lists[] = {&checks, &fixes, &finalFixes, &finalChecks};
    const long context = GpetPDFXCompliancy::ReportContextID(version);
    if (context >= 0)
        for (GpetVisitorList* list : lists)
            VisitorListAppendSetReportContext(*list, std::make_unique<GOVSetReportContext>(context));

    // The sub-builders in their fixed order, each with the section's arguments.
    const GpetStandardSubBuilderArgs<GOPDFXSupport::PDFXVersion> section{checks, fixes,   profile, fixesOn,    logging,
                                                                         level,  signOff, version, checkStatus};
    section.Run({BuildPDFXDocumentChecks, BuildPDFXImageAlternates, BuildPDFXColorChecks, BuildPDFXFontChecks,
                 BuildPDFXExternalContentChecks, BuildPDFXCompressionChecks});
    section.Run(BuildPDFXMetadataChecks, versionChangeStatus);
    section.Run({BuildPDFXTrappingChecks, BuildPDFXPageBoxChecks, BuildPDFXRenderingChecks, BuildStandardSecurityChecks,
                 BuildPDFXInteractiveChecks, BuildPDFXFileStructureChecks});

    if (fixesOn) {
        // The version key is written once more after every other fix, and logged; it stays
        // unwritten when a check has failed.
        auto change = std::make_unique<GOVChangePDFXVersionKey>(version);
        change->SetWarningLevel(level);
        change->SetAllowSignOff(signOff);
        AppendFinalVersionKeyChange(finalFixes, std::move(change), logging, checkStatus, versionChangeStatus);
        AppendFinalVersionKeyCheck(finalChecks, std::make_unique<GOVCheckPDFXVersionKey>(version), level, signOff);
    }

    // Closed in every list, also where no context was opened.
    for (GpetVisitorList* list : lists)
        VisitorListAppendResetReportContext(*list, std::make_unique<GOVResetReportContext>());
}
