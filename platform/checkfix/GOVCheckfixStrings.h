/*
 * Gives the findings and titles of the visitors their string-pool ids. Each id is an action id
 * times 1000 plus a small number: findings count from 1 and a title adds 100, so action 1302 has
 * the finding 1302001 and the title 1302100.
 */
#pragma once
#include <cstdint>

// Texts of the findings this library makes (string-pool ids; GOVActionsLayer registers them).
enum GOVCheckfixStringIDs : int32_t {
    kStrFontNotEmbedded = 1202001,
    kStrFontEmbedded = 1202002,
    kStrFontSubset = 1208001,
    kStrFontComplete = 1208002,
    kStrFontOpenType = 1209001,
    kStrFontNotOpenType = 1209002,
    kStrFontUnembedded = 1210001,
    kStrFontEmbeddedNow = 1211001,
    kStrFontNotEmbeddedFailure = 1211002,
    // Numbered after action 1203; the selections 1204 to 1207 have no title id of their own in
    // this enum.
    kStrTitleFontSelection = 1203100,
    kStrTitleCheckFontComplSubset = 1208100,
    kStrTitleCheckOpenTypeEmbedded = 1209100,
    kStrTitleUnEmbedFont = 1210100,
    kStrTitleChangeEmbedFont = 1211100,
    kStrTitleSelectParentContentObject = 1212100,
    kStrTitleSelectInRegion = 1213100,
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
    // The changing visitors have a pair of outcomes, 001 for done and 002 for not done, as here
    // for action 1403.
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
