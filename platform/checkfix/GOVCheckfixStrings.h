#pragma once
#include <cstdint>

// Texts of the findings this library makes (string-pool ids; GOVActionsLayer registers them).
enum GOVCheckfixStringIDs : int32_t {
    kStrFontNotEmbedded = 1202001,
    kStrFontEmbedded = 1202002,
    kStrImageResolution = 1302001,
    kStrPageInfo = 1101001,
    kStrFilterFormatCompr = 1102001,
    kStrTitleInformPages = 1101100,
    kStrTitleInformFilters = 1102100,
    kStrTitleSelectFontEmbedded = 1201100,
    kStrTitleCheckFontEmbedded = 1202100,
    kStrTitleSelectImageType = 1301100,
    kStrTitleCheckImageResolution = 1302100,
    kStrInfoStringFails = 1401001,
    kStrDocumentInfoChanged = 1403001,
    kStrDocumentInfoNotChanged = 1403002,
    kStrPDFVersionFails = 1411001,
    kStrPDFVersionChanged = 1413001,
    kStrPDFVersionNotChanged = 1413002,
    kStrTitleCheckInfoString = 1401100,
    kStrTitleSelectByDocInfo = 1402100,
    kStrTitleChangeDocumentInfo = 1403100,
    kStrTitleCheckPDFVersion = 1411100,
    kStrTitleSelectByPDFVersion = 1412100,
    kStrTitleChangePDFVersion = 1413100,
};

// Registers the texts in the string pool (once).
void GOVRegisterCheckfixStrings();
