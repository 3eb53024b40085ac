/*
 * Registers the visitors for external streams, reference XObjects, file specifications and
 * PostScript with the action registry, and their English texts with the string pool. The two
 * functions share no data here. The texts are keyed by message id, so a new finding needs both an
 * id in the header and a row in the table.
 */
#include "GOActionRegistry.h"
#include "GOVExternalContentIDs.h"
#include "GOVExternalContentVisitors.h"
#include "GStringPool.h"

// Each visitor is built with its default arguments and passed on as a raw pointer that nothing
// here keeps or deletes. A second call would hand over a second set of new visitors.
void GOVRegisterExternalContentActions() {
    GOActionRegistry::AddVisitor(new GOVCheckExternalStreams);
    GOActionRegistry::AddVisitor(new GOVChangeRemoveExternalStreams);
    GOActionRegistry::AddVisitor(new GOVCheckReferenceXObjects);
    GOActionRegistry::AddVisitor(new GOVCheckFileSpecs);
    GOActionRegistry::AddVisitor(new GOVCheckFileSpecKeys);
    GOActionRegistry::AddVisitor(new GOVRemovePSX);
    GOActionRegistry::AddVisitor(new GOVChangeRemoveFormPostScript);
}

void GOVRegisterExternalContentStrings() {
    // The id ties a row to its action: 4403003 is the third finding of action 4403, and 4403100 is
    // that action's title.
    static const GStringPoolEntry kTexts[] = {
        {kStrExternalStream, "Stream data lies in a file outside the document"},
        {kStrTitleCheckExternalStreams, "Check for streams with external data"},
        {kStrReferenceXObject, "Reference XObject names a page of another file"},
        {kStrTitleCheckReferenceXObjects, "Check for reference XObjects"},
        {kStrFileSpecEmbeds, "File specification embeds a file"},
        {kStrFileSpecExternal, "File specification names a file outside the document"},
        {kStrFileSpecExternalOutsideReference,
         "File specification outside a reference XObject names a file outside the document"},
        {kStrTitleCheckFileSpecs, "Check file specifications"},
        {kStrFileSpecKeysMissing, "File specification of an embedded file lacks the F or UF key"},
        {kStrFileSpecRelationshipMissing, "File specification of an embedded file lacks the AFRelationship key"},
        {kStrEmbeddedFileNotPDFA, "Embedded file is not a PDF/A-1 or PDF/A-2 file"},
        {kStrTitleCheckFileSpecKeys, "Check keys of file specifications"},
        {kStrPostScriptXObjectRemoved, "PostScript XObject removed"},
        {kStrInlinePostScriptRemoved, "Inline PostScript removed"},
        {kStrTitleRemovePSX, "Remove PostScript"},
        {kStrFormPostScriptRemoved, "PostScript for printing removed from a form XObject"},
        {kStrTitleChangeRemoveFormPostScript, "Remove PostScript from form XObjects"},
        {kStrExternalDataDropped, "Reference to external stream data removed"},
        {kStrExternalImageUseRemoved, "Image whose data lies outside the document removed"},
        {kStrExternalStreamNotMended, "Stream has no data of its own: its external data could not be removed"},
        {kStrTitleChangeRemoveExternalStreams, "Remove external stream data"},
    };
    // The texts are plain ASCII, whose characters have the same codes in WinAnsiEncoding. A text
    // with other characters must be written in the encoding named here.
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
