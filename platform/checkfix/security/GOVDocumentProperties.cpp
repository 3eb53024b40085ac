#include "GOVDocumentProperties.h"
#include <filesystem>

#include <iterator>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "GADoc.h"
#include "GADocKeepFile.h"
#include "GException.h"
#include "GPathName.h"
#include "GProgress.h"
#include "GOContentInterpreter.h"
#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVContentDamage.h"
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

// The permissions: the name a finding gives each, and the question the document answers for it.
struct PermissionRow {
    long permission;
    const char* name;
    bool (QPDF::*allowed)();
};
const PermissionRow kPermissionRows[] = {
    {GOVCheckDocPermissions::kPrint, "print", &QPDF::allowPrintLowRes},
    {GOVCheckDocPermissions::kPrintHighRes, "print in high resolution", &QPDF::allowPrintHighRes},
    {GOVCheckDocPermissions::kModifyContent, "change the content", &QPDF::allowModifyOther},
    {GOVCheckDocPermissions::kFillForms, "fill in form fields", &QPDF::allowModifyForm},
    {GOVCheckDocPermissions::kAssemble, "assemble the document", &QPDF::allowModifyAssembly},
    {GOVCheckDocPermissions::kCopyExtract, "copy and extract content", &QPDF::allowExtractAll},
    {GOVCheckDocPermissions::kAnnotate, "add and edit annotations", &QPDF::allowModifyAnnotation},
    {GOVCheckDocPermissions::kAccessibility, "extract content for accessibility", &QPDF::allowAccessibility},
};

// The row of a permission (null for an unknown one).
const PermissionRow* FindPermission(long permission) {
    for (const PermissionRow& row : kPermissionRows)
        if (row.permission == permission) return &row;
    return nullptr;
}

const char* PermissionName(long permission) {
    const PermissionRow* row = FindPermission(permission);
    return row ? row->name : "";
}

}  // namespace

// GOVCheckDocPermissions --------------------------------------------------------------------

GOVCheckDocPermissions::GOVCheckDocPermissions(long permission, bool reportDenied)
    : GOVDefaultCheck(kGOVActionCheckDocPermissions, 1, kStrTitleCheckDocPermissions),
      fPermission(permission),
      fReportDenied(reportDenied) {}

bool GOVCheckDocPermissions::IsGranted(const GODocument& document, long permission) {
    GADoc doc = document.GetGADoc();
    if (!doc.IsEncrypted()) return true;
    const PermissionRow* row = FindPermission(permission);
    if (!row) return true;
    // The permissions the document gives its users, whatever password opened it.
    try {
        return (doc.GetQPDF().*row->allowed)();
    } catch (...) {
        GRethrowAsGException();
    }
}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckDocPermissions, kStrDocPermission, "Permission", "Granted")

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
      fReportPresent(reportPresent) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckDocumentFlags, kStrDocumentFlag, "Property", "Details")

namespace {
// The first warning of the PDF library that tells of damage, naming the file by its name
// alone: the folder the job read it from is the worker's own business.
GString FirstDamageWarning(const GADoc& doc) {
    for (const GString& warning : doc.GetWarnings()) {
        std::string text = warning.GetUTF8();
        if (!GAIsDamageWarning(text)) continue;
        const GPathName path = doc.GetPathName();
        if (!path.IsEmpty()) {
            const std::string native = path.GetNativePath();
            const std::string name = std::filesystem::path(native).filename().string();
            for (size_t at = text.find(native); at != std::string::npos; at = text.find(native, at + name.size()))
                text.replace(at, native.size(), name);
        }
        return GString(text.c_str());
    }
    return GString();
}

// The first page whose content (with its forms, glyph procedures and appearances) the
// reading had to repair or could not read completely, in words; "" when every page reads
// cleanly. Read apart from the pages the run holds, but for content the run kept from an
// earlier pass that was read from what its page is read from now.
std::string FirstContentDamage(const GADoc& doc, GOVDocumentAccess* run) {
    try {
        std::unique_ptr<GOContentInterpreter> interpreter;
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc.GetQPDF()).getAllPages();
        // Nothing changes the document while the pages are read here.
        const GOVOnlyReading reading(run);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (GProgressCenter* center = GProgressCenter::PeekInstance()) center->ThrowIfAborted();
            const std::string what = GOVPageContentDamage(run, long(i), pages[i].getObjectHandle(), interpreter);
            if (!what.empty()) return "page " + std::to_string(i + 1) + ": " + what;
        }
    } catch (const GAbortException&) {
        throw;
    } catch (const std::exception& e) {
        return std::string("the page content could not be read: ") + e.what();
    }
    return std::string();
}
}  // namespace

void GOVCheckDocumentFlags::Visit(GODocument& document) {
    GADoc doc = document.GetGADoc();
    bool present = false;
    GString property, details;
    switch (fFlag) {
        case kDamaged: {
            // A run that edits the document has it written anew from what was read: the file
            // it writes is not damaged, whatever the input's bytes were.
            present = doc.IsRepairedOnOpen() && !GAIsSavedAnew(doc);
            property = GString("damaged");
            if (present) details = FirstDamageWarning(doc);
            if (!present && GetRunScope() && GetRunScope()->PagesReadAsTheyAreNow()) {
                // The run reads every page's content in this segment: what it had to repair
                // or could not read is known when the segment ends.
                fContentDamageLater = true;
                return;
            }
            if (!present) {
                const std::string damage =
                    FirstContentDamage(doc, GetRunScope() ? GetRunScope()->GetAccess() : nullptr);
                present = !damage.empty();
                details = GString(damage.c_str());
            }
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
    Report(present, property, details);
}

void GOVCheckDocumentFlags::EndVisit(GODocument&) {
    if (!fContentDamageLater) return;
    fContentDamageLater = false;
    std::string damage;
    // A segment cut short (the run ends with its error) judges nothing.
    if (!GetRunScope() || !GetRunScope()->GetFirstContentDamage(damage)) return;
    Report(!damage.empty(), GString("damaged"), GString(damage.c_str()));
}

void GOVCheckDocumentFlags::Report(bool present, const GString& property, const GString& details) {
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
    : GOVDefaultCheck(kGOVActionCheckOptionalContent, 1, kStrTitleCheckOptionalContent), fOnlyHidden(onlyHidden) {}

GOVCheckOptionalContent::GOVCheckOptionalContent(long requirements) : GOVCheckOptionalContent(false) {
    fRequirements = requirements;
}

namespace {
// The requirements of the optional content with their messages, in the order of the
// configurations (the two naming rules share one message).
struct RequirementRow {
    long rule;
    int32_t message;
};
const RequirementRow kRequirementRules[] = {
    {GOVOptionalContentSupport::kNoProperties, kStrOptionalContentPresent},
    {GOVOptionalContentSupport::kNoGroupsUsed, kStrOptionalContentUsed},
    {GOVOptionalContentSupport::kGroupsListed, kStrOCGNotListed},
    {GOVOptionalContentSupport::kDefaultNamed, kStrOCConfigName},
    {GOVOptionalContentSupport::kNoAutoState, kStrOCConfigAS},
};
// The message of a requirement of the optional content.
int32_t RequirementMessage(long rule) {
    for (const RequirementRow& row : kRequirementRules)
        if (row.rule == rule) return row.message;
    return kStrOCConfigName;
}
}  // namespace

void GOVCheckOptionalContent::LogConfiguration() {
    if (fRequirements == 0) {
        GOVNewConfiguration(*this, kStrOptionalContent, {"Layer", "Visible"});
        return;
    }
    // One configuration per message, in the order of kRequirementRules (the two naming rules share one).
    for (const RequirementRow& row : kRequirementRules) GOVNewConfiguration(*this, row.message, {"Rule", "Details"});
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
                   kRequirementRules[index].message != RequirementMessage(problem.rule))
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
