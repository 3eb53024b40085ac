/*
 * Makes the visitors for encryption, the trapped flag, PostScript 3 needs, unknown objects, page
 * edges and annotation appearances known to the program. One function fills the action registry,
 * the other the string pool, and neither calls the other. The message ids in the shared header tie
 * a visitor to its texts, so both functions need an entry when a visitor is added.
 */
#include "GOActionRegistry.h"
#include "GOVAnnotAppearanceSelection.h"
#include "GOVDeviceNeedsVisitors.h"
#include "GOVDocEncryption.h"
#include "GOVDocumentLevelIDs.h"
#include "GOVPageEdgeVisitors.h"
#include "GOVTrappedFlag.h"
#include "GStringPool.h"

// The instances are created without arguments and passed on by pointer; no reference to them
// remains here.
void GOVRegisterDocumentLevelActions() {
    GOActionRegistry::AddVisitor(new GOVCheckDocEncryption);
    GOActionRegistry::AddVisitor(new GOVCheckTrappedFlag);
    GOActionRegistry::AddVisitor(new GOVSelectByTrappedFlag);
    GOActionRegistry::AddVisitor(new GOVChangeTrappedFlag);
    GOActionRegistry::AddVisitor(new GOVCheckDocNeedsPostScript3);
    GOActionRegistry::AddVisitor(new GOVCheckUnknown);
    GOActionRegistry::AddVisitor(new GOVCheckObjectOutsideBox);
    GOActionRegistry::AddVisitor(new GOVCheckCloseToPageEdge);
    GOActionRegistry::AddVisitor(new GOVChangeCloseToPageEdge);
    GOActionRegistry::AddVisitor(new GOVSelectAnnotAppearanceContentsFromAnnot);
}

void GOVRegisterDocumentLevelStrings() {
    // Every id of GOVDocumentLevelStringIDs has a row. The two changes need three texts each, for
    // success, failure and title, as with 2204001, 2204002 and 2204100, while the two selections
    // have a title only.
    static const GStringPoolEntry kTexts[] = {
        {kStrDocEncryption, "Document encryption"},
        {kStrTitleCheckDocEncryption, "Check document encryption"},
        {kStrTrappedFlag, "Trapped flag"},
        {kStrTitleCheckTrappedFlag, "Check trapped flag"},
        {kStrTitleSelectByTrappedFlag, "Select document by trapped flag"},
        {kStrTrappedFlagChanged, "Trapped flag set"},
        {kStrTrappedFlagNotChanged, "Trapped flag could not be set"},
        {kStrTitleChangeTrappedFlag, "Set trapped flag"},
        {kStrNeedsPostScript3, "Needs a PostScript 3 output device"},
        {kStrTitleCheckDocNeedsPostScript3, "Check for PostScript 3 features"},
        {kStrUnknownObject, "Unknown object"},
        {kStrTitleCheckUnknown, "Check unknown objects"},
        {kStrObjectOutsideBox, "Object outside the page box"},
        {kStrTitleCheckObjectOutsideBox, "Check objects outside the page box"},
        {kStrCloseToPageEdge, "Object close to the page edge or with too little bleed"},
        {kStrTitleCheckCloseToPageEdge, "Check objects at the page edge"},
        {kStrCloseToPageEdgeChanged, "Object extended to the bleed"},
        {kStrCloseToPageEdgeNotChanged, "Object could not be extended to the bleed"},
        {kStrTitleChangeCloseToPageEdge, "Extend objects to the bleed"},
        {kStrTitleSelectAnnotAppearanceContents, "Select annotation appearance contents"},
    };
    // The texts are registered as WinAnsiEncoding, so new rows must keep to that encoding.
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
