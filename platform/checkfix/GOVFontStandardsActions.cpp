/*
 * Registers the visitors that check and change font widths, invalid characters, OpenType programs
 * and PDF/X-4 TrueType fonts, and the English texts of their findings and titles. Actions and
 * texts are registered by separate functions and are linked by number alone.
 */
#include "GOActionRegistry.h"
#include "GOVFontStandards.h"
#include "GOVFontStandardsIDs.h"
#include "GStringPool.h"

// The registry receives newly allocated visitors, each with its default settings; no pointer to
// them remains here.
void GOVRegisterFontStandardsActions() {
    GOActionRegistry::AddVisitor(new GOVCheckFontWidths);
    GOActionRegistry::AddVisitor(new GOVChangeFontWidths);
    GOActionRegistry::AddVisitor(new GOVCheckInvalidCharacters);
    GOActionRegistry::AddVisitor(new GOVChangeInvalidCharacters);
    GOActionRegistry::AddVisitor(new GOVChangeStripOpenType);
    GOActionRegistry::AddVisitor(new GOVCheckPDFX4TrueTypeFont);
}

void GOVRegisterFontStandardsStrings() {
    // Each of the three fixes has a text for success and one for failure: for action 4970 these
    // are 4970001 and 4970002, with the title at 4970100. Finding numbers must stay below 100, or
    // they would run into the title's id.
    static const GStringPoolEntry kTexts[] = {
        {kStrPDFX4TrueTypeFont, "TrueType font breaks the encoding rules of PDF/X-4"},
        {kStrTitleCheckPDFX4TrueTypeFont, "Check TrueType fonts for PDF/X-4"},
        {kStrFontWidthsDiffer, "Glyph widths in the font dictionary differ from the font program"},
        {kStrFontWidthsMissing, "Embedded font without glyph widths"},
        {kStrTitleCheckFontWidths, "Check glyph widths of fonts"},
        {kStrFontWidthsWritten, "Glyph widths taken from the font program"},
        {kStrFontWidthsNotWritten, "Glyph widths could not be taken from the font program"},
        {kStrTitleChangeFontWidths, "Write glyph widths of the font programs"},
        {kStrInvalidCharacters, "Character codes without a glyph in the font program"},
        {kStrTitleCheckInvalidCharacters, "Check for characters without a glyph"},
        {kStrInvalidCharactersRemoved, "Character codes without a glyph removed from text"},
        {kStrInvalidCharactersNotRemoved, "Character codes without a glyph could not be removed"},
        {kStrTitleChangeInvalidCharacters, "Remove characters without a glyph"},
        {kStrOpenTypeStripped, "OpenType font program replaced by the program it holds"},
        {kStrOpenTypeNotStripped, "OpenType font program could not be replaced"},
        {kStrTitleChangeStripOpenType, "Replace OpenType font programs"},
    };
    // The encoding name must match the bytes of the literals above, which are all ASCII.
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
