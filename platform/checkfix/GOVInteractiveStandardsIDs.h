#pragma once
#include <cstdint>

// Action ids and message ids of the visitors that judge a document's interactive and optional
// parts against the print and archive standards: annotation flags and appearances, additional
// actions, alternate presentations, XFA forms, sub-page navigation, viewer preferences, name
// trees, access control and optional content. Message ids are the action id times 1000 plus
// the finding's number (1..99) and plus 100 (the title).
enum GOVInteractiveStandardsActionIDs : long {
    kGOVActionCheckViewerPreferences = 4317,
    kGOVActionCheckAccessControl = 4388,
    kGOVActionCheckAltPresentations = 4392,
    kGOVActionCheckSubPageNavigation = 4393,
    kGOVActionCheckXFAForm = 4394,
    kGOVActionCheckAnnotFlags = 4605,
    kGOVActionCheckAdditionalActions = 4607,
    kGOVActionCheckAppearances = 4608,
    kGOVActionChangeAdditionalActions = 4609,
    kGOVActionChangeFieldAppearances = 4614,
    kGOVActionCheckNameTree = 4990,
    kGOVActionChangeOptionalContent = 4991,
    kGOVActionChangeOCFlatten = 4992,
};

enum GOVInteractiveStandardsStringIDs : int32_t {
    kStrViewerPreferenceBox = 4317001,
    kStrTitleCheckViewerPreferences = 4317100,
    kStrDocumentEncrypted = 4388001,
    kStrPermsKey = 4388002,
    kStrPrintingNotPermitted = 4388003,
    kStrCryptFilter = 4388004,
    kStrTitleCheckAccessControl = 4388100,
    kStrAltPresentations = 4392001,
    kStrTitleCheckAltPresentations = 4392100,
    kStrSubPageNavigation = 4393001,
    kStrTitleCheckSubPageNavigation = 4393100,
    kStrXFAForm = 4394001,
    kStrXFANeedsRendering = 4394002,
    kStrTitleCheckXFAForm = 4394100,
    kStrAnnotFlagMissing = 4605001,
    kStrAnnotFlagSet = 4605002,
    kStrTitleCheckAnnotFlags = 4605100,
    kStrAdditionalActions = 4607001,
    kStrNeedAppearancesSet = 4607002,
    kStrTitleCheckAdditionalActions = 4607100,
    kStrAppearanceMissing = 4608001,
    kStrTitleCheckAppearances = 4608100,
    kStrArchiveActionRemoved = 4609001,
    kStrNeedAppearancesCleared = 4609002,
    kStrNeedAppearancesKept = 4609003,
    kStrXFARemoved = 4609004,
    kStrXFAKept = 4609005,
    kStrTitleChangeAdditionalActions = 4609100,
    kStrFieldAppearancesWritten = 4614001,
    kStrTitleChangeFieldAppearances = 4614100,
    kStrNameTree = 4990001,
    kStrTitleCheckNameTree = 4990100,
    kStrOptionalContentRepaired = 4991001,
    kStrOptionalContentNotRepaired = 4991002,
    kStrTitleChangeOptionalContent = 4991100,
    kStrOptionalContentFlattened = 4992001,
    kStrOptionalContentNotFlattened = 4992002,
    kStrTitleChangeOCFlatten = 4992100,
    // Findings of the requirements form of the optional-content check (action 1733).
    kStrOptionalContentPresent = 1733002,
    kStrOptionalContentUsed = 1733003,
    kStrOCGNotListed = 1733004,
    kStrOCConfigName = 1733005,
    kStrOCConfigAS = 1733006,
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterInteractiveStandardsActions();
void GOVRegisterInteractiveStandardsStrings();
