#pragma once
#include <cstdint>

// Action ids and message ids of the document-level and page-edge visitors: encryption,
// trapped flag, PostScript 3 needs, unknown objects, objects outside or near the page box.
// Message ids are the action id times 1000 plus 1 (the finding) and plus 100 (the title).
enum GOVDocumentLevelActionIDs : long {
    kGOVActionCheckDocEncryption = 2201,
    kGOVActionCheckTrappedFlag = 2202,
    kGOVActionSelectByTrappedFlag = 2203,
    kGOVActionChangeTrappedFlag = 2204,
    kGOVActionCheckDocNeedsPostScript3 = 2205,
    kGOVActionCheckUnknown = 2206,
    kGOVActionCheckObjectOutsideBox = 2207,
    kGOVActionCheckCloseToPageEdge = 2208,
    kGOVActionChangeCloseToPageEdge = 2209,
    kGOVActionSelectAnnotAppearanceContents = 2210,
};

enum GOVDocumentLevelStringIDs : int32_t {
    kStrDocEncryption = 2201001,
    kStrTitleCheckDocEncryption = 2201100,
    kStrTrappedFlag = 2202001,
    kStrTitleCheckTrappedFlag = 2202100,
    kStrTitleSelectByTrappedFlag = 2203100,
    kStrTrappedFlagChanged = 2204001,
    kStrTrappedFlagNotChanged = 2204002,
    kStrTitleChangeTrappedFlag = 2204100,
    kStrNeedsPostScript3 = 2205001,
    kStrTitleCheckDocNeedsPostScript3 = 2205100,
    kStrUnknownObject = 2206001,
    kStrTitleCheckUnknown = 2206100,
    kStrObjectOutsideBox = 2207001,
    kStrTitleCheckObjectOutsideBox = 2207100,
    kStrCloseToPageEdge = 2208001,
    kStrTitleCheckCloseToPageEdge = 2208100,
    kStrCloseToPageEdgeChanged = 2209001,
    kStrCloseToPageEdgeNotChanged = 2209002,
    kStrTitleChangeCloseToPageEdge = 2209100,
    kStrTitleSelectAnnotAppearanceContents = 2210100,
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterDocumentLevelActions();
void GOVRegisterDocumentLevelStrings();
