/*
 * Makes five font checks, and the English texts that go with them, known to the program: one
 * function hands a new instance of each check to the action registry, the other gives the string
 * pool a table of titles and finding texts. The two halves meet only through numbers, since a
 * text's id is built from its action's id: action 4603 has the title 4603100 and findings from
 * 4603001 up. A new check therefore needs an entry in both functions and its ids in the header.
 */
#include "GOActionRegistry.h"
#include "GOVFontStandardChecks.h"
#include "GOVArchiveFontIDs.h"
#include "GStringPool.h"

void GOVRegisterArchiveFontActions() {
    // The instances are created here with their default constructor arguments, and no pointer to
    // them is kept after the call.
    GOActionRegistry::AddVisitor(new GOVCheckType0CMap);
    GOActionRegistry::AddVisitor(new GOVCheckType2CIDToGIDMap);
    GOActionRegistry::AddVisitor(new GOVCheckFontEncoding);
    GOActionRegistry::AddVisitor(new GOVCheckGlyphSet);
    GOActionRegistry::AddVisitor(new GOVCheckFontToUnicode);
}

void GOVRegisterArchiveFontStrings() {
    // The array's length follows from its entries, so a text can be added without changing a
    // count. Being static, the table also outlives the call.
    static const GStringPoolEntry kTexts[] = {
        {kStrCMapNotEmbedded, "CMap of a composite font neither predefined nor embedded"},
        {kStrCMapWMode, "Writing mode of an embedded CMap differs from its dictionary's"},
        {kStrCMapCollection, "Character collections of a CMap and its CIDFont do not agree"},
        {kStrCMapUseCMap, "Embedded CMap builds on a CMap that is not predefined"},
        {kStrTitleCheckType0CMap, "Check CMaps of composite fonts"},
        {kStrCIDToGIDMapMissing, "TrueType-based CIDFont without a valid CIDToGIDMap"},
        {kStrTitleCheckType2CIDToGIDMap, "Check CIDToGIDMap of TrueType-based CIDFonts"},
        {kStrSymbolicTrueTypeEncoding, "Symbolic TrueType font with an encoding"},
        {kStrSymbolicTrueTypeCMap, "Symbolic TrueType font program's cmap subtables not as the standard allows"},
        {kStrNonSymbolicTrueTypeEncoding, "Non-symbolic TrueType font without MacRoman or WinAnsi encoding"},
        {kStrTrueTypeDifferences, "Non-symbolic TrueType font's differences not as the standard allows"},
        {kStrNonSymbolicTrueTypeCMap, "Non-symbolic TrueType font program without a Unicode cmap"},
        {kStrTrueTypeSymbolicFlags, "TrueType font flagged both symbolic and non-symbolic"},
        {kStrFontDictionaryForm, "Font dictionary not of the form PDF defines"},
        {kStrTitleCheckFontEncoding, "Check font encodings"},
        {kStrCharSetMissing, "Type 1 font subset without a glyph list (CharSet)"},
        {kStrCharSetIncomplete, "Glyph list (CharSet) does not match the font program"},
        {kStrCIDSetMissing, "CIDFont subset without a CID set (CIDSet)"},
        {kStrCIDSetIncomplete, "CID set (CIDSet) does not match the font program"},
        {kStrTitleCheckGlyphSet, "Check glyph sets of font subsets"},
        {kStrUnicodeMissing, "Characters without a Unicode mapping"},
        {kStrToUnicodeInvalid, "ToUnicode map cannot be read"},
        {kStrToUnicodeBadValue, "ToUnicode map maps to U+0000, U+FEFF or U+FFFE"},
        {kStrTitleCheckFontToUnicode, "Check Unicode mapping of fonts"},
    };
    // The first argument names the encoding of the table's bytes. The present texts are pure
    // ASCII, which reads the same in WinAnsi; an accented letter or a dash would have to be stored
    // as its WinAnsi byte, not as UTF-8.
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
