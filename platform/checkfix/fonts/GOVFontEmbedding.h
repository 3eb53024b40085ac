#pragma once
#include <memory>
#include <set>
#include <string>

#include <qpdf/QPDFObjGen.hh>

#include "GFSystemFonts.h"
#include "GOVFamilies.h"
#include "GOVFontFix.h"

class GFFontProgram;
class GOFontResource;
class GrRecordConfiguration;
struct GOVFontUsage;

// The "CFF " table of an OpenType program: the bare CFF program it wraps (empty when it has
// none, as OpenType programs with TrueType outlines).
std::string GOVOpenTypeCFFTable(const std::string& otf);

// Fixes that put font programs into the document or take them out. Both work on the fonts
// of the selected text objects; each font is changed once per run, and a font that cannot
// be changed is logged as a failure for the first text object that uses it.

// Removes the font programs of the selected text objects' fonts (FontFile, FontFile2,
// FontFile3) and the subset tag of their names, so that viewers set the text with a font of
// their own. With emulatableOnly, only fonts a viewer can emulate (see
// GOVSelectFontCanBeEmulated) lose their program; others are failures. Composite and Type 3
// fonts are never unembedded.
class GOVUnEmbedFont : public GOVFontFix {
public:
    explicit GOVUnEmbedFont(bool emulatableOnly = true);
    GOV_DECLARE_LOGGING_VISITOR(GOVUnEmbedFont)
    void Visit(GOContentObject& object) override;

private:
    bool fEmulatableOnly;
};

// Embeds the programs of the selected text objects' simple fonts, taken from the fonts
// installed on the system (found with fontconfig, read with FreeType), or makes embedded
// programs into subsets:
//   mode 0 embed fonts that are not embedded, with their complete program,
//   mode 3 embed fonts that are not embedded as subsets: only the glyphs the document shows
//          with the font, anywhere in it (not only in the selected text), go in, and the
//          font's name gets a subset tag ("ABCDEF+Name"). Type 1, TrueType, CFF and
//          OpenType programs are made into subsets (Type 1 keeps its glyph names, TrueType
//          and CFF their glyph indices, with the names and CIDs a CFF charset gives them; a
//          bare CID-keyed CFF program keeps the CIDs of its kept glyphs, so that the encoding
//          reaches the same glyphs); a Type 1 font whose codes name no
//          glyph, one that shares its descriptor with another font, or one in a content
//          stream that cannot be read is embedded with its complete program (the finding
//          says "Subset" false),
//   mode 2 replace subset programs by the complete program of the same font,
//   mode 4 make the embedded complete programs of simple fonts and of composite fonts over
//          TrueType (CIDFontType2) or CFF (CIDFontType0) into subsets of their own glyphs,
//          in the same way; CFF programs keep their form (FontFile3 Type1C, CIDFontType0C or
//          OpenType). Programs that cannot be read and fonts whose usage is not fully known
//          are failures.
// Composite fonts without a program (modes 0 and 3) get an installed TrueType program of
// their descendant's name as a CIDFontType2 font, with a CID-to-glyph map made through the
// Unicode values of the codes the document shows (their ToUnicode map): a font whose text
// has no Unicode values, or whose characters the program lacks, is a failure.
// Type 3 fonts have their glyphs in the document (their glyph procedures): they count as
// embedded, have no program to embed or make into a subset, and are left to themselves by
// every mode.
// A font is often installed in several forms; the program goes in as one of them: Type 1
// (PFB, or clear text with a binary or hexadecimal encrypted part) as FontFile, TrueType as
// FontFile2, the CFF program of an OpenType file as FontFile3/Type1C (PDF 1.2), or the whole
// OpenType file as FontFile3/OpenType (PDF 1.6). The form chosen is first one that the
// document's version already allows (so that an embedding does not override the version
// another fix set), then one whose type fits the font dictionary; the dictionary's subtype
// follows the program (TrueType programs make TrueType fonts, the others Type 1 fonts), and
// the version is raised only when no allowed form is installed. The finding names the
// program's type and, when the program has another name than the font, the substitute's
// name. A font without widths gets them from its metrics,
// so that the text keeps its layout; a font without a descriptor gets one from the program.
// With systemFonts false nothing is looked up (every font is a failure). With
// anySubstitute, a font of another name that fontconfig offers may be embedded; otherwise
// only a font of the same name, or the metric-compatible equivalent of one of the 14
// standard fonts. Composite and Type 3 fonts, fonts that are not found and programs that
// FreeType cannot read are failures; the font is left as it was.
class GOVChangeEmbedFont : public GOVFontFix {
public:
    enum Mode : long { kEmbed = 0, kSubsetToComplete = 2, kEmbedSubset = 3, kCompleteToSubset = 4 };

    // With programWidths, the widths of every font this fix embeds are taken from the program
    // embedded, not only those of fonts that had none.
    GOVChangeEmbedFont(long mode = kEmbed, bool systemFonts = true, bool anySubstitute = false,
                       bool programWidths = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeEmbedFont)
    void StartProcessing() override {
        GOVFontFix::StartProcessing();
        fWidthsWritten = nullptr;
    }
    long GetMode() const { return fMode; }
    void Visit(GOContentObject& object) override;

    // What was embedded: the file, the program's PostScript name and its form ("Type 1",
    // "TrueType", "Type 1C", "OpenType").
    struct Embedded {
        std::string path;
        std::string postScriptName;
        std::string form;
        bool subset = false;
        // The program as read from the file, when the font file holds it as read (not a
        // subset, nor one face of a collection): the font may take it after its reload.
        std::shared_ptr<GFFontProgram> program;
    };
    // Embeds the best form of the given installed files of one font into the font dictionary
    // (see above); raises GException with the reason when it cannot, leaving the font as it
    // was. With subsetOf, the program goes in as the subset of what that usage shows when
    // its form allows. Exposed for tests and other fixes.
    static Embedded EmbedProgram(const GOFontResource& font, const std::vector<GFSystemFonts::Match>& faces);
    static Embedded EmbedProgram(const GOFontResource& font, const std::vector<GFSystemFonts::Match>& faces,
                                 const GOVFontUsage* subsetOf);
    // Replaces the embedded complete program of a font by its subset for the usage and tags
    // the font's names; raises GException with the reason when it cannot, leaving the font
    // as it was.
    static void SubsetEmbeddedProgram(const GOFontResource& font, const GOVFontUsage& usage);
    // Embeds an installed TrueType program (complete or as a subset) into a composite font
    // that has none, as a CIDFontType2 font with a CID-to-glyph map made for the CIDs the
    // usage shows (their glyphs are found by the Unicode values of their codes); raises
    // GException with the reason when it cannot, leaving the font as it was.
    static Embedded EmbedCompositeProgram(const GOFontResource& font, const std::vector<GFSystemFonts::Match>& faces,
                                          const GOVFontUsage& usage, bool subset);
    static Embedded EmbedProgram(const GOFontResource& font, const std::string& path, long faceIndex);

private:
    void Fail(const GOFontResource& font, const GString& reason);
    void MakeSubsetOf(GOFontResource& font);

    long fMode;
    bool fSystemFonts;
    bool fAnySubstitute;
    bool fProgramWidths;
    // Made when a font's widths are first taken from the program embedded in their place.
    GrRecordConfiguration* fWidthsWritten = nullptr;
};

// Selects the containers (forms) of the objects of the current selection, up to the page,
// leaving the current selection in place (a following union adds them to it).
class GOVSelectParentContentObject : public GOVSelect {
public:
    GOVSelectParentContentObject();
    GOV_DECLARE_CLONE(GOVSelectParentContentObject)
    bool WantsContent() const override { return true; }
    long GetUsedPreviousSelections() const override { return 1; }
    void ApplySelection(GOVRunScope& scope) override;
};
