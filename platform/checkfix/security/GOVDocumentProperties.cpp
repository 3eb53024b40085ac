#include "GOVDocumentProperties.h"

#include <qpdf/QPDF.hh>

#include "GException.h"
#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
const GName kAttrPermission("Permission");
const GName kAttrReportDenied("ReportDenied");
const GName kAttrFlag("Flag");
const GName kAttrReportPresent("ReportPresent");
const GName kAttrOnlyHidden("OnlyHidden");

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

void SaveLongAndBool(GOVisitorSettings& s, long a, bool b) {
    s.GetDict().PutInteger(1, a);
    s.GetDict().PutBoolean(2, b);
}

void LoadLongAndBool(const GOVisitorSettings& s, long& a, bool& b) {
    s.GetDict().GetInteger(1, a);
    s.GetDict().GetBoolean(2, b);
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
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrDocPermission)) {
        c->AddVariableName("Permission");
        c->AddVariableName("Granted");
    }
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

void GOVCheckDocPermissions::InitializeAttributes() {
    AddAttribute(kAttrPermission, GValue(fPermission));
    AddAttribute(kAttrReportDenied, GValue(fReportDenied));
}

void GOVCheckDocPermissions::UpdateSelf() {
    fPermission = long(GetAttribute(kAttrPermission).GetLong());
    fReportDenied = GetAttribute(kAttrReportDenied).GetBool();
}

void GOVCheckDocPermissions::SaveSelf(GOVisitorSettings& s) const {
    SaveLongAndBool(s, fPermission, fReportDenied);
}
void GOVCheckDocPermissions::LoadSelf(const GOVisitorSettings& s) {
    LoadLongAndBool(s, fPermission, fReportDenied);
}

// GOVCheckDocumentFlags ---------------------------------------------------------------------

GOVCheckDocumentFlags::GOVCheckDocumentFlags(long flag, bool reportPresent)
    : GOVDefaultCheck(kGOVActionCheckDocumentFlags, 1, kStrTitleCheckDocumentFlags),
      fFlag(flag),
      fReportPresent(reportPresent) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckDocumentFlags::LogConfiguration() {
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrDocumentFlag)) {
        c->AddVariableName("Property");
        c->AddVariableName("Details");
    }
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

void GOVCheckDocumentFlags::InitializeAttributes() {
    AddAttribute(kAttrFlag, GValue(fFlag));
    AddAttribute(kAttrReportPresent, GValue(fReportPresent));
}

void GOVCheckDocumentFlags::UpdateSelf() {
    fFlag = long(GetAttribute(kAttrFlag).GetLong());
    fReportPresent = GetAttribute(kAttrReportPresent).GetBool();
}

void GOVCheckDocumentFlags::SaveSelf(GOVisitorSettings& s) const {
    SaveLongAndBool(s, fFlag, fReportPresent);
}
void GOVCheckDocumentFlags::LoadSelf(const GOVisitorSettings& s) {
    LoadLongAndBool(s, fFlag, fReportPresent);
}

// GOVCheckOptionalContent -------------------------------------------------------------------

GOVCheckOptionalContent::GOVCheckOptionalContent(bool onlyHidden)
    : GOVDefaultCheck(kGOVActionCheckOptionalContent, 1, kStrTitleCheckOptionalContent), fOnlyHidden(onlyHidden) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckOptionalContent::LogConfiguration() {
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrOptionalContent)) {
        c->AddVariableName("Layer");
        c->AddVariableName("Visible");
    }
}

void GOVCheckOptionalContent::Visit(GODocument& document) {
    for (const auto& group : document.GetOptionalContentGroups()) {
        if (fOnlyHidden && group.on) continue;
        GrNamedValues values;
        GrSetNamedValue(values, "Layer", GrValue(group.name));
        GrSetNamedValue(values, "Visible", YesNo(group.on));
        LogCurrentObject(values);
    }
}

void GOVCheckOptionalContent::InitializeAttributes() {
    AddAttribute(kAttrOnlyHidden, GValue(fOnlyHidden));
}
void GOVCheckOptionalContent::UpdateSelf() {
    fOnlyHidden = GetAttribute(kAttrOnlyHidden).GetBool();
}
void GOVCheckOptionalContent::SaveSelf(GOVisitorSettings& s) const {
    s.GetDict().PutBoolean(1, fOnlyHidden);
}
void GOVCheckOptionalContent::LoadSelf(const GOVisitorSettings& s) {
    s.GetDict().GetBoolean(1, fOnlyHidden);
}
