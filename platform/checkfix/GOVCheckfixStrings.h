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
};

// Registers the texts in the string pool (once).
void GOVRegisterCheckfixStrings();
