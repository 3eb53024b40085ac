#include "GOVDocumentProperties.h"

#include <iterator>

#include <qpdf/QPDF.hh>

#include "GException.h"
#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVInteractiveStandardsIDs.h"
#include "GOVNewConfiguration.h"
#include "GOVOptionalContent.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

GrValue YesNo(bool yes) {
    return GrValue(GString(yes ? "yes" : "no"));
}

const char* PermissionName(long permission) {
    switch (permission) {
        case GOVCheckDocPermissions::kPrint:
            return "print";
        case GOVCheckDocPermissions::kPrintHighRes:
            return "print in high resolution";
        case GOVCheckDocPermissions::kModifyContent:
            return "change the content";
        case GOVCheckDocPermissions::kFillForms:
            return "fill in form fields";
        case GOVCheckDocPermissions::kAssemble:
            return "assemble the document";
        case GOVCheckDocPermissions::kCopyExtract:
            return "copy and extract content";
        case GOVCheckDocPermissions::kAnnotate:
            return "add and edit annotations";
        case GOVCheckDocPermissions::kAccessibility:
            return "extract content for accessibility";
        default:
            return "";
    }
}

}  // namespace

// GOVCheckDocPermissions --------------------------------------------------------------------

GOVCheckDocPermissions::GOVCheckDocPermissions(long permission, bool reportDenied)
    : GOVDefaultCheck(kGOVActionCheckDocPermissions, 1, kStrTitleCheckDocPermissions),
      fPermission(permission),
      fReportDenied(reportDenied) {
    SetReportCategory(GrReportCategory::eCheck);
}

bool GOVCheckDocPermissions::IsGranted(const GODocument& document, long permission) {
    GADoc doc = document.GetGADoc();
    if (!doc.IsEncrypted()) return true;
    QPDF& q = doc.GetQPDF();
    // The permissions the document gives its users, whatever password opened it.
    try {
        switch (permission) {
            case kPrint:
                return q.allowPrintLowRes();
            case kPrintHighRes:
                return q.allowPrintHighRes();
            case kModifyContent:
                return q.allowModifyOther();
            case kFillForms:
                return q.allowModifyForm();
            case kAssemble:
                return q.allowModifyAssembly();
            case kCopyExtract:
                return q.allowExtractAll();
            case kAnnotate:
                return q.allowModifyAnnotation();
            case kAccessibility:
                return q.allowAccessibility();
            default:
                return true;
        }
    } catch (...) {
        GRethrowAsGException();
    }
}

void GOVCheckDocPermissions::LogConfiguration() {
    GOVNewConfiguration(*this, kStrDocPermission, {"Permission", "Granted"});
}

void GOVCheckDocPermissions::Visit(GODocument& document) {
    if (*PermissionName(fPermission) == '\0') return;
    const bool granted = IsGranted(document, fPermission);
    if (granted == fReportDenied) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Permission", GrValue(GString(PermissionName(fPermission))));
    GrSetNamedValue(values, "Granted", YesNo(granted));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckDocPermissions, GOVField<&GOVCheckDocPermissions::fPermission>(1, "Permission"),
                          GOVField<&GOVCheckDocPermissions::fReportDenied>(2, "ReportDenied"))

// GOVCheckDocumentFlags ---------------------------------------------------------------------

GOVCheckDocumentFlags::GOVCheckDocumentFlags(long flag, bool reportPresent)
    : GOVDefaultCheck(kGOVActionCheckDocumentFlags, 1, kStrTitleCheckDocumentFlags),
      fFlag(flag),
      fReportPresent(reportPresent) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckDocumentFlags::LogConfiguration() {
    GOVNewConfiguration(*this, kStrDocumentFlag, {"Property", "Details"});
}

void GOVCheckDocumentFlags::Visit(GODocument& document) {
    GADoc doc = document.GetGADoc();
    bool present = false;
    GString property, details;
    switch (fFlag) {
        case kDamaged: {
            present = doc.IsRepairedOnOpen();
            property = GString("damaged");
            const auto warnings = doc.GetWarnings();
            if (present && !warnings.empty()) details = warnings.front();
            break;
        }
        case kFastWebView:
            try {
                present = doc.GetQPDF().isLinearized();
            } catch (...) {
                GRethrowAsGException();
            }
            property = GString("fast web view");
            break;
        default:
            return;
    }
    if (present != fReportPresent) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Property", GrValue(property));
    if (!details.IsEmpty()) GrSetNamedValue(values, "Details", GrValue(details));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckDocumentFlags, GOVField<&GOVCheckDocumentFlags::fFlag>(1, "Flag"),
                          GOVField<&GOVCheckDocumentFlags::fReportPresent>(2, "ReportPresent"))

// GOVCheckOptionalContent -------------------------------------------------------------------

GOVCheckOptionalContent::GOVCheckOptionalContent(bool onlyHidden)
    : GOVDefaultCheck(kGOVActionCheckOptionalContent, 1, kStrTitleCheckOptionalContent), fOnlyHidden(onlyHidden) {
    SetReportCategory(GrReportCategory::eCheck);
}

GOVCheckOptionalContent::GOVCheckOptionalContent(long requirements) : GOVCheckOptionalContent(false) {
    fRequirements = requirements;
}

namespace {
// The message of a requirement of the optional content.
int32_t RequirementMessage(long rule) {
    switch (rule) {
        case GOVOptionalContentSupport::kNoProperties:
            return kStrOptionalContentPresent;
        case GOVOptionalContentSupport::kNoGroupsUsed:
            return kStrOptionalContentUsed;
        case GOVOptionalContentSupport::kGroupsListed:
            return kStrOCGNotListed;
        case GOVOptionalContentSupport::kNoAutoState:
            return kStrOCConfigAS;
        default:
            return kStrOCConfigName;
    }
}
const long kRequirementRules[] = {GOVOptionalContentSupport::kNoProperties, GOVOptionalContentSupport::kNoGroupsUsed,
                                  GOVOptionalContentSupport::kGroupsListed, GOVOptionalContentSupport::kDefaultNamed,
                                  GOVOptionalContentSupport::kNoAutoState};
}  // namespace

void GOVCheckOptionalContent::LogConfiguration() {
    if (fRequirements == 0) {
        GOVNewConfiguration(*this, kStrOptionalContent, {"Layer", "Visible"});
        return;
    }
    // One configuration per message, in the order of kRequirementRules (the two naming rules share one).
    for (long rule : kRequirementRules) GOVNewConfiguration(*this, RequirementMessage(rule), {"Rule", "Details"});
}

void GOVCheckOptionalContent::Visit(GODocument& document) {
    if (fRequirements != 0) {
        std::vector<GOVOptionalContentSupport::Problem> problems;
        try {
            problems = GOVOptionalContentSupport::FindProblems(document.GetGADoc().GetQPDF(), fRequirements);
        } catch (const std::exception&) {
            return;
        }
        for (const auto& problem : problems) {
            size_t index = 0;
            while (index < std::size(kRequirementRules) &&
                   RequirementMessage(kRequirementRules[index]) != RequirementMessage(problem.rule))
                ++index;
            GrNamedValues values;
            GrSetNamedValue(values, "Rule", GrValue(problem.rule));
            GrSetNamedValue(values, "Details", GrValue(GString(problem.details.c_str())));
            MarkPDFXCheckFailed();
            LogCurrentObject(values, index < GetNumLoggingConfigurations() ? GetLoggingConfiguration(index) : nullptr);
        }
        return;
    }
    for (const auto& group : document.GetOptionalContentGroups()) {
        if (fOnlyHidden && group.on) continue;
        GrNamedValues values;
        GrSetNamedValue(values, "Layer", GrValue(group.name));
        GrSetNamedValue(values, "Visible", YesNo(group.on));
        MarkPDFXCheckFailed();
        LogCurrentObject(values);
    }
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckOptionalContent, GOVField<&GOVCheckOptionalContent::fOnlyHidden>(1, "OnlyHidden"),
                          GOVField<&GOVCheckOptionalContent::fRequirements>(2, "Requirements"))
