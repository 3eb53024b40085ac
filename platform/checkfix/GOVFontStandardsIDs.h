#pragma once
#include <cstdint>

// Action ids and message ids of the font visitors that the PDF/X and PDF/A items use.
// Message ids are the action id times 1000 plus the finding's number (1..99) and plus 100
// (the title).
enum GOVFontStandardsActionIDs : long {
    kGOVActionCheckPDFX4TrueTypeFont = 4379,
    kGOVActionCheckFontWidths = 4507,
    kGOVActionChangeFontWidths = 4970,
    kGOVActionCheckInvalidCharacters = 4971,
    kGOVActionChangeInvalidCharacters = 4972,
    kGOVActionChangeStripOpenType = 4973,
};

enum GOVFontStandardsStringIDs : int32_t {
    kStrPDFX4TrueTypeFont = 4379001,
    kStrTitleCheckPDFX4TrueTypeFont = 4379100,
    kStrFontWidthsDiffer = 4507001,
    kStrFontWidthsMissing = 4507002,
    kStrTitleCheckFontWidths = 4507100,
    kStrFontWidthsWritten = 4970001,
    kStrFontWidthsNotWritten = 4970002,
    kStrTitleChangeFontWidths = 4970100,
    kStrInvalidCharacters = 4971001,
    kStrTitleCheckInvalidCharacters = 4971100,
    kStrInvalidCharactersRemoved = 4972001,
    kStrInvalidCharactersNotRemoved = 4972002,
    kStrTitleChangeInvalidCharacters = 4972100,
    kStrOpenTypeStripped = 4973001,
    kStrOpenTypeNotStripped = 4973002,
    kStrTitleChangeStripOpenType = 4973100,
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterFontStandardsActions();
void GOVRegisterFontStandardsStrings();
