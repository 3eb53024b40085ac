#pragma once
#include <cstdint>

// Action ids and message ids of the font checks of the archiving standard. Message ids are
// the action id times 1000 plus the finding's number (1..99) and plus 100 (the title).
enum GOVArchiveFontActionIDs : long {
    kGOVActionCheckType0CMap = 4601,
    kGOVActionCheckType2CIDToGIDMap = 4602,
    kGOVActionCheckFontEncoding = 4603,
    kGOVActionCheckGlyphSet = 4726,
    kGOVActionCheckFontToUnicode = 4748,
};

enum GOVArchiveFontStringIDs : int32_t {
    kStrCMapNotEmbedded = 4601001,
    kStrCMapWMode = 4601002,
    kStrCMapCollection = 4601003,
    kStrCMapUseCMap = 4601004,
    kStrTitleCheckType0CMap = 4601100,
    kStrCIDToGIDMapMissing = 4602001,
    kStrTitleCheckType2CIDToGIDMap = 4602100,
    kStrSymbolicTrueTypeEncoding = 4603001,
    kStrSymbolicTrueTypeCMap = 4603002,
    kStrNonSymbolicTrueTypeEncoding = 4603003,
    kStrTrueTypeDifferences = 4603004,
    kStrNonSymbolicTrueTypeCMap = 4603005,
    kStrTrueTypeSymbolicFlags = 4603006,
    kStrFontDictionaryForm = 4603007,
    kStrTitleCheckFontEncoding = 4603100,
    kStrCharSetMissing = 4726001,
    kStrCharSetIncomplete = 4726002,
    kStrCIDSetMissing = 4726003,
    kStrCIDSetIncomplete = 4726004,
    kStrTitleCheckGlyphSet = 4726100,
    kStrUnicodeMissing = 4748001,
    kStrToUnicodeInvalid = 4748002,
    kStrToUnicodeBadValue = 4748003,
    kStrTitleCheckFontToUnicode = 4748100,
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterArchiveFontActions();
void GOVRegisterArchiveFontStrings();
