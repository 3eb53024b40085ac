#pragma once
#include <cstdint>

// Action ids and message ids of the visitors that keep a print standard's marks and auxiliary
// objects: document ID, XMP file identifiers, PDF/X version key, viewer preferences, object
// metadata, PostScript, trap networks and pre-separated pages. Message ids are the action id
// times 1000 plus 1 (the finding), plus 2 (a fix that could not be done) and plus 100 (the title).
enum GOVStandardsAuxActionIDs : long {
    kGOVActionCheckDocumentID = 2751,
    kGOVActionChangeDocumentID = 2752,
    kGOVActionCheckXMPFileIdentifiers = 2753,
    kGOVActionSelectXMPFileIdentifiers = 2754,
    kGOVActionChangeXMPFileIdentifiers = 2755,
    kGOVActionCheckPDFXVersionKey = 2756,
    kGOVActionChangePDFXVersionKey = 2757,
    kGOVActionChangeViewerPreferences = 2758,
    kGOVActionChangeRemoveNonWellFormedMetadata = 2759,
    kGOVActionCheckPS = 2760,
    kGOVActionCheckPDFXTrapnet = 2761,
    kGOVActionCheckSeparatedPage = 2762,
};

enum GOVStandardsAuxStringIDs : int32_t {
    kStrDocumentIDMissing = 2751001,
    kStrTitleCheckDocumentID = 2751100,
    kStrDocumentIDChanged = 2752001,
    kStrTitleChangeDocumentID = 2752100,
    kStrXMPFileIdentifierMissing = 2753001,
    kStrTitleCheckXMPFileIdentifiers = 2753100,
    kStrTitleSelectXMPFileIdentifiers = 2754100,
    kStrXMPFileIdentifierChanged = 2755001,
    kStrXMPFileIdentifierNotChanged = 2755002,
    kStrTitleChangeXMPFileIdentifiers = 2755100,
    kStrPDFXVersionKeyWrong = 2756001,
    kStrTitleCheckPDFXVersionKey = 2756100,
    kStrPDFXVersionKeyChanged = 2757001,
    kStrPDFXVersionKeyNotChanged = 2757002,
    kStrTitleChangePDFXVersionKey = 2757100,
    kStrViewerPreferenceChanged = 2758001,
    kStrTitleChangeViewerPreferences = 2758100,
    kStrObjectMetadataRemoved = 2759001,
    kStrTitleChangeRemoveNonWellFormedMetadata = 2759100,
    kStrPostScriptFound = 2760001,
    kStrTitleCheckPS = 2760100,
    kStrTrapnetProblem = 2761001,
    kStrTitleCheckPDFXTrapnet = 2761100,
    kStrSeparatedPage = 2762001,
    kStrTitleCheckSeparatedPage = 2762100,
    // The page-box layout of the print standards (GOVChangePageBoxLayout, purpose 779).
    kStrTrimBoxNotSet = 2763002,
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterStandardsAuxActions();
void GOVRegisterStandardsAuxStrings();
