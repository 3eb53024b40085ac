#pragma once
#include "GOPDFXSupport.h"
#include "GOVFamilies.h"

class GODocument;

// Checks of properties of the document as a whole: its security permissions, whether it
// was damaged or prepared for fast web view, and its layers (optional content).

// Reports the document by one permission of its security settings.
// Permission codes: 1 printing (at any quality), 2 printing in high resolution, 4 changing
// the page content (anything other than annotations, forms and assembly), 5 copying and
// extracting content, 6 adding and editing annotations (and filling in forms), 7 filling in
// form fields (also granted by 6), 8 extracting content for accessibility, 9 assembling the
// document (inserting, rotating, deleting pages, bookmarks, thumbnails). With reportDenied the document is reported
// when it does not grant the permission; without, when it grants it. A document without security grants everything.
// Other codes report nothing. The finding logs "Permission" and "Granted" ("yes"/"no").
class GOVCheckDocPermissions : public GOVDefaultCheck {
public:
    enum Permission : long {
        kPrint = 1,
        kPrintHighRes = 2,
        kModifyContent = 4,
        kCopyExtract = 5,
        kAnnotate = 6,
        kFillForms = 7,
        kAccessibility = 8,
        kAssemble = 9
    };

    GOVCheckDocPermissions(long permission = kPrintHighRes, bool reportDenied = true);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckDocPermissions)
    void Visit(GODocument& document) override;

    // Whether the document grants the permission (true for unknown codes).
    static bool IsGranted(const GODocument& document, long permission);

private:
    long fPermission;
    bool fReportDenied;
};

// Reports the document by a property: flag 1 damaged (the file needed repair to be read, or
// the content of a page, or of what it draws, had to be repaired or could not be read
// completely), flag 2 fast web view (the file is linearized). With reportPresent the document is
// reported when it has the property, without when it lacks it. Other flags report nothing.
// The finding logs "Property" and, for a damaged file, the first repair in "Details".
class GOVCheckDocumentFlags : public GOVDefaultCheck {
public:
    enum Flag : long { kDamaged = 1, kFastWebView = 2 };

    GOVCheckDocumentFlags(long flag = kDamaged, bool reportPresent = true);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckDocumentFlags)
    void Visit(GODocument& document) override;
    void EndVisit(GODocument& document) override;
    // The damage of the pages' content, where the run reads every page, is that of its readings.
    bool JudgesTheRunsReadings() const override { return fFlag == kDamaged; }

private:
    void Report(bool present, const GString& property, const GString& details);

    long fFlag;
    bool fReportPresent;
    // The damage of the pages' content is judged from the run's own readings when the segment
    // ends (see GOVRunScope::SetPagesReadAsTheyAreNow).
    bool fContentDamageLater = false;
};

// Reports a document that uses layers (optional content groups). With onlyHidden only
// layers that the default configuration hides count. One finding per layer, logging
// "Layer" (its name) and "Visible" ("yes"/"no").
// Made with a number instead, it reports the requirements of a standard that the layers do not
// meet, by the bits of GOVOptionalContentSupport::Requirement (1 no optional content
// properties, 2 no groups in use, 8 every group listed, 16 the default configuration named,
// 32 every other configuration named, 64 no automatic state changes); one finding per problem,
// logging "Rule" and "Details". Every finding marks the document as not conforming to the
// standard the check serves.
class GOVCheckOptionalContent : public GOVDefaultCheck {
public:
    bool DecidesPDFXVerdictItself() const override { return true; }
    explicit GOVCheckOptionalContent(bool onlyHidden = false);
    explicit GOVCheckOptionalContent(int requirements) : GOVCheckOptionalContent(long(requirements)) {}
    explicit GOVCheckOptionalContent(long requirements);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckOptionalContent)
    void Visit(GODocument& document) override;

private:
    bool fOnlyHidden;
    long fRequirements = 0;
};
