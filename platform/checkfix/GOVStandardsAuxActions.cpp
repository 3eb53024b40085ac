/*
 * Registers the visitors for file identifiers, version keys, viewer preferences and some further
 * print-related objects, and supplies their English texts. As the ids are consecutive, 2751 to
 * 2762, one block of action ids matches one block of message ids. Objects and texts go to separate
 * services and are joined by id only.
 */
#include "GOActionRegistry.h"
#include "GOVCheckPDFXTrapnet.h"
#include "GOVCheckPS.h"
#include "GOVCheckSeparatedPage.h"
#include "GOVDocumentID.h"
#include "GOVObjectMetadata.h"
#include "GOVPDFXVersionKey.h"
#include "GOVStandardsAuxIDs.h"
#include "GOVViewerPreferences.h"
#include "GOVXMPFileIdentifiers.h"
#include "GStringPool.h"

// The order follows the action ids, which places each check directly before the selection or fix
// that belongs to it. All objects start with their constructors' default settings and are handed
// over as raw pointers.
void GOVRegisterStandardsAuxActions() {
    GOActionRegistry::AddVisitor(new GOVCheckDocumentID);
    GOActionRegistry::AddVisitor(new GOVChangeDocumentID);
    GOActionRegistry::AddVisitor(new GOVCheckXMPFileIdentifiers);
    GOActionRegistry::AddVisitor(new GOVSelectXMPFileIdentifiers);
    // A fix that can fail has two results: 2755001 for an identifier that was added and 2755002
    // for one that could not be. The PDF/X version key fix is numbered the same way.
    GOActionRegistry::AddVisitor(new GOVChangeXMPFileIdentifiers);
    GOActionRegistry::AddVisitor(new GOVCheckPDFXVersionKey);
    GOActionRegistry::AddVisitor(new GOVChangePDFXVersionKey);
    GOActionRegistry::AddVisitor(new GOVChangeViewerPreferences);
    GOActionRegistry::AddVisitor(new GOVChangeRemoveNonWellFormedMetadata);
    GOActionRegistry::AddVisitor(new GOVCheckPS);
    GOActionRegistry::AddVisitor(new GOVCheckPDFXTrapnet);
    GOActionRegistry::AddVisitor(new GOVCheckSeparatedPage);
}

void GOVRegisterStandardsAuxStrings() {
    // Ids are the action id times 1000 plus an offset, so 2757 gives 2757001, 2757002 and the
    // title 2757100. The last row, 2763002, belongs to action 2763, which is not among the
    // visitors registered above; its text is merely supplied from here.
    static const GStringPoolEntry kTexts[] = {
        {kStrDocumentIDMissing, "Document has no valid file identifier"},
        {kStrTitleCheckDocumentID, "Check file identifier"},
        {kStrDocumentIDChanged, "File identifier set"},
        {kStrTitleChangeDocumentID, "Set file identifier"},
        {kStrXMPFileIdentifierMissing, "XMP metadata lacks a file identifier"},
        {kStrTitleCheckXMPFileIdentifiers, "Check XMP file identifiers"},
        {kStrTitleSelectXMPFileIdentifiers, "Select document lacking XMP file identifiers"},
        {kStrXMPFileIdentifierChanged, "XMP file identifier added"},
        {kStrXMPFileIdentifierNotChanged, "XMP file identifier could not be added"},
        {kStrTitleChangeXMPFileIdentifiers, "Add XMP file identifiers"},
        {kStrPDFXVersionKeyWrong, "PDF/X version key does not name the version"},
        {kStrTitleCheckPDFXVersionKey, "Check PDF/X version key"},
        {kStrPDFXVersionKeyChanged, "PDF/X version key set"},
        {kStrPDFXVersionKeyNotChanged, "PDF/X version key could not be set"},
        {kStrTitleChangePDFXVersionKey, "Set PDF/X version key"},
        {kStrViewerPreferenceChanged, "Viewer preference set"},
        {kStrTitleChangeViewerPreferences, "Set viewer preferences"},
        {kStrObjectMetadataRemoved, "Metadata that is not well-formed removed"},
        {kStrTitleChangeRemoveNonWellFormedMetadata, "Remove metadata that is not well-formed"},
        {kStrPostScriptFound, "PostScript in the content"},
        {kStrTitleCheckPS, "Check for PostScript"},
        {kStrTrapnetProblem, "Trap network annotation not allowed as it stands"},
        {kStrTitleCheckPDFXTrapnet, "Check trap network annotations"},
        {kStrSeparatedPage, "Page is a separation of a pre-separated document"},
        {kStrTitleCheckSeparatedPage, "Check for pre-separated pages"},
        {kStrTrimBoxNotSet, "Trim box could not be set: the lengths leave no page"},
    };
    // The call passes no row count, so a row added to the table needs no other change here.
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
