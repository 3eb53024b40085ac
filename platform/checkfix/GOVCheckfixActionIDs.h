/*
 * Numbers the visitors so that a stored action can be matched to its class. The ids run in blocks:
 * 11xx informs, 12xx is mostly fonts, 13xx images, 14xx document information and PDF version.
 * Renumbering one would make stored actions create a different visitor or none.
 */
#pragma once

// The action ids of the visitors of this library (the ids stored actions are created by).
enum GOVCheckfixActionIDs : long {
    kGOVActionInformPages = 1101,
    kGOVActionInformFilterFormatCompr = 1102,
    kGOVActionSelectFontEmbedded = 1201,
    kGOVActionCheckFontEmbedded = 1202,
    kGOVActionSelectFontStandard14 = 1203,
    kGOVActionSelectFontCanBeEmulated = 1204,
    kGOVActionSelectFontSubsetted = 1205,
    kGOVActionSelectFontType = 1206,
    kGOVActionSelectOpenTypeEmbedded = 1207,
    kGOVActionCheckFontComplSubset = 1208,
    kGOVActionCheckOpenTypeEmbedded = 1209,
    kGOVActionUnEmbedFont = 1210,
    kGOVActionChangeEmbedFont = 1211,
    // This selection and the next one share the font block's numbers without being font
    // selections.
    kGOVActionSelectParentContentObject = 1212,
    kGOVActionSelectInRegion = 1213,
    kGOVActionSelectImageType = 1301,
    kGOVActionCheckImageResolution = 1302,
    kGOVActionCheckInfoString = 1401,
    kGOVActionSelectByDocInfo = 1402,
    kGOVActionChangeDocumentInfo = 1403,
    kGOVActionCheckPDFVersion = 1411,
    kGOVActionSelectByPDFVersion = 1412,
    kGOVActionChangePDFVersion = 1413,
};
