#pragma once
#include <qpdf/QPDFObjectHandle.hh>

#include "GName.h"
#include "GOVStandardCheck.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"

class GOAnnotation;
class GODocument;
class GOPage;

// Checks of the interactive parts of a document that the print and archive standards restrict:
// the flags and appearances of annotations, additional actions, alternate presentations, XFA
// forms, sub-page navigation, page boxes named by the viewer preferences and name trees.
// Each finding marks the document as not conforming to the standard the check serves.

// Reports the selected annotations whose /F has the flag bit set (mustBeSet false) or lacks it
// (mustBeSet true). Flag bits: 1 Invisible, 2 Hidden, 4 Print, 32 NoView, 256 ToggleNoView
// (GOAnnotation::Flags). A popup annotation without /F is passed over: it follows its parent.
// The finding logs "AnnotationType" and "Flag" (the flag's name).
class GOVCheckAnnotFlags : public GOVAnnotationsVisitor<GOVStandardCheck> {
public:
    explicit GOVCheckAnnotFlags(long flag = 4, bool mustBeSet = true, bool popupWithoutFlagsExempt = true);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckAnnotFlags)
    void Visit(GOAnnotation& annotation) override;

    // The name of a flag bit ("Print"); "flag N" for other values.
    static GString FlagName(long flag);

private:
    long fFlag;
    bool fMustBeSet;
    // A popup without /F is left alone (ISO 19005-2 6.3.2); ISO 19005-1 6.5.3 asks /F of
    // every annotation.
    bool fPopupExempt;
};

// Reports the selected annotations whose appearance breaks the archive standard. Under
// ISO 19005-2 (6.3.3) every annotation other than a popup or a link needs an appearance
// dictionary, unless its rectangle has neither width nor height; ISO 19005-1 asks one of
// every form field's widget (6.9) and of no other annotation. Where /AP is present it holds only a normal appearance /N, a stream, except for
// check-box and radio-button widgets (field type /Btn), whose /N is a dictionary of state
// streams. Under ISO 19005-1 (6.5.3) an annotation's constant opacity /CA is 1.0 where
// given, and the colour arrays /C and /IC are used only with an RGB output intent. The
// setting is the PDF/A version (GOPDFXSupport::PDFAVersion) whose rules apply.
// The finding logs "AnnotationType" and "Problem".
class GOVCheckAppearances : public GOVAnnotationsVisitor<GOVStandardCheck> {
public:
    explicit GOVCheckAppearances(long pdfaVersion = 3);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckAppearances)
    void Visit(GOAnnotation& annotation) override;

    // What is wrong with the annotation's appearance; empty when nothing is. Without
    // requireAppearance a missing /AP is no problem.
    static std::string AppearanceProblem(QPDFObjectHandle annotation, bool requireAppearance = true);

private:
    long fPDFAVersion;
};

// Reports the actions of the document's interactive form and the additional actions the
// archive standards forbid: an /AA entry in the catalog (ISO 19005-1 6.6.2, ISO 19005-2
// 6.5.2), in a page (ISO 19005-2 6.5.2 only), in a Widget annotation or a form field, an /A
// entry in a Widget annotation (ISO 19005-1 6.6.1 and 6.9, ISO 19005-2 6.4.1), and a true
// NeedAppearances in the interactive form dictionary (ISO 19005-1 6.9, ISO 19005-2 6.4.1).
// Other annotations may hold /AA. The setting is the PDF/A version whose rules apply.
// Findings: additional actions log "Object" and "Triggers" (the trigger names); a widget's
// action logs "Object" and "Triggers" ("A"); NeedAppearances has its own message and logs
// "Object" and "Triggers" ("NeedAppearances").
class GOVCheckAdditionalActions : public GOVOneSettingVisitor<GOVStandardCheck, long, kGOVPDFAVersionSetting> {
public:
    explicit GOVCheckAdditionalActions(long pdfaVersion = 1);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckAdditionalActions)
    void Visit(GODocument& document) override;
};

// Removes what GOVCheckAdditionalActions reports for the PDF/A version given, whatever the
// action types: the catalog's /AA, each page's /AA (ISO 19005-2), the /AA and /A of widget
// annotations and the /AA of form fields (a removed widget action leaves the field without
// the action, as ISO 19005 asks). A true NeedAppearances is left to GOVChangeFieldAppearances,
// which writes the fields' appearances before it clears the flag. Logs "Object" and
// "Triggers" per removed entry.
// Under the PDF/A-2 rules (ISO 19005-2 6.4.2) it also removes /XFA from the interactive form
// dictionary and /NeedsRendering from the catalog: the form's fields and widgets, which a
// conforming file draws from, stay. A document whose /NeedsRendering is true is drawn from
// its XFA data (its pages hold no more than a stand-in), so both keys are kept and logged as a
// fix failure. Logs "Key" per key removed.
class GOVChangeAdditionalActions : public GOVOneSettingVisitor<GOVStandardFix, long, kGOVPDFAVersionSetting> {
public:
    explicit GOVChangeAdditionalActions(long pdfaVersion = 3);
    GOV_DECLARE_LOGGING_CLONE(GOVChangeAdditionalActions)
    RunKind GetRunKind() const override { return kWholeDocument; }
    void Visit(GODocument& document) override;
    // It removes action entries (/AA, and /A of widgets), the form's /XFA and the catalog's
    // /NeedsRendering only: no page's content is read from those.
    bool ChangesNoPageContent() const override { return true; }
};

// Reports alternate presentations (slide shows): /AlternatePresentations in the catalog's
// /Names. The finding logs "Entries" (how many the name tree holds).
class GOVCheckAltPresentations : public GOVStandardCheck {
public:
    GOVCheckAltPresentations();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckAltPresentations)
    void Visit(GODocument& document) override;
};

// Reports an XFA form: /XFA in the interactive form dictionary. With checkNeedsRendering, also
// a catalog that carries /NeedsRendering (the document asks the viewer to draw it from the
// XFA data). Each finding logs "Key".
class GOVCheckXFAForm : public GOVOneSettingVisitor<GOVStandardCheck, bool, kGOVNeedsRenderingSetting> {
public:
    explicit GOVCheckXFAForm(bool checkNeedsRendering = false);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckXFAForm)
    void Visit(GODocument& document) override;
};

// Reports the selected pages with sub-page navigation (/PresSteps). The finding logs "Page"
// (the page number, from 1).
class GOVCheckSubPageNavigation : public GOVStandardCheck {
public:
    GOVCheckSubPageNavigation();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckSubPageNavigation)
    void Visit(GOPage& page) override;
};

// Reports the page-box entries of the catalog's /ViewerPreferences (/ViewArea, /ViewClip,
// /PrintArea, /PrintClip) that name a box other than the media box or the crop box: a print
// file is viewed and printed as a whole page, never cut to its trim, bleed or art box. The
// finding logs "Preference" and "Box".
class GOVCheckViewerPreferences : public GOVStandardCheck {
public:
    GOVCheckViewerPreferences();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckViewerPreferences)
    void Visit(GODocument& document) override;
};

// Reports a name tree of the given name in the catalog's /Names ("EmbeddedFiles",
// "JavaScript", ...). The finding logs "NameTree" and "Entries".
class GOVCheckNameTree : public GOVStandardCheck {
public:
    explicit GOVCheckNameTree(const GName& name = GName("EmbeddedFiles"));
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckNameTree)
    void Visit(GODocument& document) override;

private:
    GString fName;
};
