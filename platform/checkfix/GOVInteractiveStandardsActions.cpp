/*
 * Registers the visitors that check or change annotations, form fields, actions, viewer
 * preferences, name trees, access control and optional content, together with the English texts
 * for them. One function fills the action registry and the other the string pool, and neither
 * calls the other or depends on its results. The link between a visitor and its texts is the
 * message id, whose leading digits are the action id. Adding a finding therefore touches the id
 * header and the table here, while adding a visitor also needs a line in the first function.
 */
#include "GOActionRegistry.h"
#include "GOVCheckAccessControl.h"
#include "GOVFieldAppearances.h"
#include "GOVInteractiveStandardChecks.h"
#include "GOVInteractiveStandardsIDs.h"
#include "GOVOptionalContent.h"
#include "GStringPool.h"

// Checks and fixes for the same subject are separate visitors with their own action ids:
// additional actions are checked under 4607 and changed under 4609. Each object is created with
// its default arguments and given to the registry as a raw pointer, which this function does not
// keep or delete. Each call creates a new set.
void GOVRegisterInteractiveStandardsActions() {
    GOActionRegistry::AddVisitor(new GOVCheckAnnotFlags);
    GOActionRegistry::AddVisitor(new GOVCheckAppearances);
    GOActionRegistry::AddVisitor(new GOVChangeAdditionalActions);
    GOActionRegistry::AddVisitor(new GOVChangeFieldAppearances);
    GOActionRegistry::AddVisitor(new GOVCheckAdditionalActions);
    GOActionRegistry::AddVisitor(new GOVCheckAltPresentations);
    GOActionRegistry::AddVisitor(new GOVCheckXFAForm);
    GOActionRegistry::AddVisitor(new GOVCheckSubPageNavigation);
    GOActionRegistry::AddVisitor(new GOVCheckViewerPreferences);
    GOActionRegistry::AddVisitor(new GOVCheckNameTree);
    GOActionRegistry::AddVisitor(new GOVCheckAccessControl);
    GOActionRegistry::AddVisitor(new GOVChangeOptionalContent);
    GOActionRegistry::AddVisitor(new GOVChangeOCFlatten);
}

void GOVRegisterInteractiveStandardsStrings() {
    // Each row pairs a message id with its text, and each of the thirteen actions registered above
    // has one title row. Several fixes have paired texts for done and not done, such as 4992001
    // for flattened content and 4992002 for content that could not be flattened. The last five
    // rows differ: their ids, 1733002 to 1733006, belong to action 1733, and they come without a
    // title row. The table is static, so its rows remain valid after the function returns.
    static const GStringPoolEntry kTexts[] = {
        {kStrViewerPreferenceBox, "Viewer preferences name a page box other than the media box or crop box"},
        {kStrTitleCheckViewerPreferences, "Check page boxes of the viewer preferences"},
        {kStrDocumentEncrypted, "Document is encrypted"},
        {kStrPermsKey, "Permissions dictionary holds entries other than DocMDP and UR3"},
        {kStrPrintingNotPermitted, "Security settings do not permit printing"},
        {kStrCryptFilter, "Stream decoded through a crypt filter"},
        {kStrTitleCheckAccessControl, "Check access restrictions"},
        {kStrAltPresentations, "Document has alternate presentations"},
        {kStrTitleCheckAltPresentations, "Check alternate presentations"},
        {kStrSubPageNavigation, "Page has sub-page navigation"},
        {kStrTitleCheckSubPageNavigation, "Check sub-page navigation"},
        {kStrXFAForm, "Interactive form holds XFA data"},
        {kStrXFANeedsRendering, "Catalog asks the viewer to render the document from XFA data"},
        {kStrTitleCheckXFAForm, "Check XFA forms"},
        {kStrAnnotFlagMissing, "Annotation flag not set"},
        {kStrAnnotFlagSet, "Annotation flag set that is not allowed"},
        {kStrTitleCheckAnnotFlags, "Check annotation flags"},
        {kStrAdditionalActions, "Additional actions present"},
        {kStrNeedAppearancesSet, "Interactive form asks the viewer to construct appearances (NeedAppearances)"},
        {kStrTitleCheckAdditionalActions, "Check additional actions"},
        {kStrAppearanceMissing, "Annotation appearance missing or not as required"},
        {kStrTitleCheckAppearances, "Check annotation appearances"},
        {kStrArchiveActionRemoved, "Additional actions or widget action removed"},
        {kStrNeedAppearancesCleared, "NeedAppearances set to false: the fields' appearances were written from their values"},
        {kStrNeedAppearancesKept, "NeedAppearances kept: a field's appearance could not be written from its value"},
        {kStrXFARemoved, "XFA form data removed: the form's fields and widgets remain"},
        {kStrXFAKept, "XFA form kept: the document asks to be drawn from its XFA data"},
        {kStrTitleChangeAdditionalActions, "Remove additional actions and widget actions"},
        {kStrFieldAppearancesWritten, "Form field appearances written from their values for widgets that had none"},
        {kStrTitleChangeFieldAppearances, "Write form field appearances from their values"},
        {kStrNameTree, "Document has a name tree that is not allowed"},
        {kStrTitleCheckNameTree, "Check name trees"},
        {kStrOptionalContentRepaired, "Optional content configuration repaired"},
        {kStrOptionalContentNotRepaired, "Optional content configuration could not be repaired"},
        {kStrTitleChangeOptionalContent, "Repair optional content configuration"},
        {kStrOptionalContentFlattened, "Optional content flattened"},
        {kStrOptionalContentNotFlattened, "Optional content could not be flattened"},
        {kStrTitleChangeOCFlatten, "Flatten optional content"},
        {kStrOptionalContentPresent, "Document has optional content properties"},
        {kStrOptionalContentUsed, "Document uses optional content"},
        {kStrOCGNotListed, "Optional content group not listed"},
        {kStrOCConfigName, "Optional content configuration without a name"},
        {kStrOCConfigAS, "Optional content configuration changes states automatically"},
    };
    // The array is passed without a separate count, so rows can be added or removed without
    // changing this call. The literals are ASCII, apostrophes included, and so read the same in
    // the encoding named here.
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
