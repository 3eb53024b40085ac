#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjGen.hh>

#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GOVStandardCheck.h"
#include "GOVFontFix.h"

class GFFontProgram;
class GOFontResource;
class GrRecordConfiguration;

// Font checks and fixes of the print and archive standards: widths that agree with the
// embedded program, shown codes that reach a real glyph, the encoding rules of TrueType fonts,
// and font programs in the forms older versions allow. Like the other font visitors they work
// on the text objects of the current selection; fonts that are not embedded, Type 3 fonts and
// programs that cannot be read are passed over (other checks report those).

// How a shown code of an embedded font reaches the program's glyphs.
enum class GOVCodeGlyph {
    kValid,     // a glyph of the program other than .notdef
    kNotDef,    // the .notdef glyph (glyph 0): the encoding names no glyph the program has
    kNoGlyph,   // a glyph index beyond the program's glyphs
    kUnmapped,  // a composite font's CMap gives the code no character (CID 0)
};
GOVCodeGlyph GOVJudgeCode(const GOFontResource& font, const GFFontProgram& program, uint32_t code, int length);

class GOTextBase;
class GOVRunScope;

// A set of one-byte codes (bit c of word c / 64).
using GOVCodeSet = std::array<uint64_t, 4>;
// The distinct one-byte codes of a text's shown strings. Read once per text object for the
// visitors of a scope whose object memo is open (it closes around every step that may change
// the document); read anew otherwise.
std::shared_ptr<const GOVCodeSet> GOVDistinctCodesOf(const GOTextBase& text, GOVRunScope* scope);

// What the font checks ask of each one-byte code of a simple font (not Type 0, not Type 3) with
// an embedded program, answered once per font instead of once per character shown: how the
// code reaches the program (GOVJudgeCode) and whether its dictionary width differs from the
// program's advance (as GOVCheckFontWidths judges it). A font reloaded after a fix is answered
// anew. Each visitor keeps its own; a copy starts empty.
class GOVSimpleCodeMarks {
public:
    class Font {
    public:
        Font(std::shared_ptr<GOFontResource> font, const GFFontProgram* program);
        GOVCodeGlyph Judge(unsigned char code) {
            if (fJudged[code] < 0) fJudged[code] = int8_t(JudgeCode(code));
            return GOVCodeGlyph(fJudged[code]);
        }
        bool WidthDiffers(unsigned char code) {
            if (fWidthDiffers[code] < 0) fWidthDiffers[code] = int8_t(FindWidthDiffers(code) ? 1 : 0);
            return fWidthDiffers[code] != 0;
        }
        // Whether a code of the set is judged one of the kinds marked (indexed by GOVCodeGlyph),
        // or has a width that differs. Each code is answered as Judge and WidthDiffers answer it.
        bool AnyJudged(const GOVCodeSet& codes, const bool (&kinds)[4]) {
            return AnyCode(codes, [&](unsigned char code) { return kinds[static_cast<int>(Judge(code))]; });
        }
        bool AnyWidthDiffers(const GOVCodeSet& codes) {
            return AnyCode(codes, [&](unsigned char code) { return WidthDiffers(code); });
        }

    private:
        friend class GOVSimpleCodeMarks;
        template <class Test>
        static bool AnyCode(const GOVCodeSet& codes, Test&& test) {
            for (size_t word = 0; word < codes.size(); ++word)
                for (uint64_t bits = codes[word]; bits != 0; bits &= bits - 1)
                    if (test(static_cast<unsigned char>(word * 64 + size_t(__builtin_ctzll(bits))))) return true;
            return false;
        }
        GOVCodeGlyph JudgeCode(unsigned char code) const;
        bool FindWidthDiffers(unsigned char code) const;

        std::shared_ptr<GOFontResource> fFont;  // held, so that no other font takes its place
        const GFFontProgram* fProgram;
        unsigned fReloads;
        std::array<int8_t, 256> fJudged;
        std::array<int8_t, 256> fWidthDiffers;
    };

    GOVSimpleCodeMarks() = default;
    GOVSimpleCodeMarks(const GOVSimpleCodeMarks&) {}
    GOVSimpleCodeMarks& operator=(const GOVSimpleCodeMarks&) {
        Clear();
        return *this;
    }
    // The marks of a font; null for fonts they do not answer for.
    Font* Of(const std::shared_ptr<GOFontResource>& font);
    void Clear() { fFonts.clear(); }

private:
    std::unordered_map<const GOFontResource*, std::unique_ptr<Font>> fFonts;
};

// Reports text whose codes have a width in the font dictionary (/Widths, or /W and /DW of a
// CIDFont) that differs from the advance of the glyph in the embedded program by more than
// kTolerance thousandths of an em, and text in an embedded simple font (or a Type 3 font)
// whose dictionary does not give its widths as PDF asks: integer /FirstChar and /LastChar and
// a /Widths array of one entry per code of that range. For
// Type 3 fonts the glyph's program is its glyph procedure: the /Widths entry must agree with
// the width its d0 or d1 operator gives (both in glyph space). Text drawn with rendering mode
// 3 (neither filled nor stroked) is not used for rendering and is not judged (ISO 19005-1
// 6.3.6, ISO 19005-2 6.2.11.5). Codes that reach no glyph are left to
// GOVCheckInvalidCharacters. Logs "FontName", "Codes" (the codes in hexadecimal, each once)
// and "Count".
class GOVCheckFontWidths : public GOVStandardContentCheck {
public:
    static constexpr double kTolerance = 1.0;

    GOVCheckFontWidths();
    GOV_DECLARE_CLONE(GOVCheckFontWidths)
    void StartProcessing() override;
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;

    // The codes of a shown string whose dictionary width disagrees with the program (each code
    // with its length, once, in the order shown).
    static std::vector<std::pair<uint32_t, int>> WrongWidths(const GOFontResource& font, const std::string& codes);
    // The advance of a code's glyph in the program in 1/1000 em; false when the code reaches
    // no glyph.
    static bool ProgramWidth(const GOFontResource& font, uint32_t code, int length, double& width);
    // The codes of a shown string in a Type 3 font whose /Widths entry disagrees with the
    // width of its glyph procedure's d0 or d1 (each code once, in the order shown).
    static std::vector<std::pair<uint32_t, int>> WrongType3Widths(const GOFontResource& font,
                                                                  const std::string& codes);

private:
    GrRecordConfiguration* fWrong = nullptr;
    GrRecordConfiguration* fMissing = nullptr;
    GOVSimpleCodeMarks fMarks;
};

// Writes the widths of the embedded programs into the dictionaries of the selected text
// objects' fonts: for a simple font every code of its /FirstChar../LastChar range (widened to
// the codes the document shows) that reaches a glyph, for a composite font every CID the
// document shows (other /W entries stay). Codes without a glyph keep their width. Each font is
// changed once a run, and only when a width differs; fonts written inside their resources and
// programs that cannot be read are failures.
class GOVChangeFontWidths : public GOVFontFix {
public:
    GOVChangeFontWidths();
    GOV_DECLARE_CLONE(GOVChangeFontWidths)
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;

    // Writes the program's widths into the font dictionary; gives the number of widths that
    // changed (0: the dictionary was right). Raises GException with the reason when it cannot.
    // The usage of the font, when it is needed, is collected with the memo (may be null).
    static long WriteProgramWidths(const GOFontResource& font, GOVFontUsageMemo* memo = nullptr);
    // Writes a Type 3 font's /Widths entries that disagree with their glyph procedures' d0 or
    // d1 widths; the number of entries written.
    static long WriteType3Widths(const GOFontResource& font);
};

// Reports text with codes that reach no real glyph of the embedded program:
//   notDef     codes that reach the .notdef glyph,
//   noGlyph    codes that reach a glyph index the program does not have,
//   unmapped   codes of a composite font that its CMap maps to no character,
//   invisible  also judges text that is not painted (render modes 3 and 7); without it such
//              text is passed over.
// Logs "FontName", "Codes" (hexadecimal, each once) and "Count".
class GOVCheckInvalidCharacters : public GOVStandardContentCheck {
public:
    GOVCheckInvalidCharacters(bool notDef = true, bool noGlyph = true, bool unmapped = true, bool invisible = true);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckInvalidCharacters)
    void Visit(GOContentObject& object) override;
    bool Reports(GOVCodeGlyph kind) const;

    void StartProcessing() override { fMarks.Clear(); }
    void StopProcessing() override { fMarks.Clear(); }

private:
    bool fNotDef;
    bool fNoGlyph;
    bool fUnmapped;
    bool fInvisible;
    GOVSimpleCodeMarks fMarks;
};

// Removes from the selected text the codes that reach no real glyph (every kind
// GOVCheckInvalidCharacters knows, in every render mode). Each removed code is replaced by a
// position adjustment of its advance (with character and word spacing), so that the codes
// after it stay where they were; the other codes stay byte for byte. Text whose font size is
// 0 cannot keep its layout and is a failure, left as it was.
class GOVChangeInvalidCharacters : public GOVFailureLoggingFix<GOVDefaultChange> {
public:
    GOVChangeInvalidCharacters();
    GOV_DECLARE_CLONE(GOVChangeInvalidCharacters)
    long Change(GOTextBase& text) override;
    void LogConfiguration() override;
    void StartProcessing() override;
    void StopProcessing() override;

private:
    GOVSimpleCodeMarks fMarks;
};

// Replaces the OpenType programs (FontFile3 /OpenType) of the selected text objects' fonts by
// the program they wrap, for versions that do not know OpenType: the CFF table as FontFile3
// /Type1C (simple Type 1 fonts) or /CIDFontType0C (CIDFontType0 fonts), TrueType outlines
// as FontFile2 (TrueType and CIDFontType2 fonts). Programs whose outlines do not fit the font
// dictionary, a CID-keyed CFF program in a simple font, and programs that cannot be read are
// failures, left as they were. Logs "FontName" and "ProgramType".
class GOVChangeStripOpenType : public GOVFontFix {
public:
    GOVChangeStripOpenType();
    GOV_DECLARE_CLONE(GOVChangeStripOpenType)
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;

    // Replaces the font's OpenType program; gives the new form ("Type1C", "CIDFontType0C",
    // "TrueType"). Raises GException with the reason when it cannot, leaving the font as it was.
    static std::string StripProgram(const GOFontResource& font);
};

// Reports embedded simple TrueType fonts that break the encoding rules of PDF/X-4: a symbolic
// font without /Encoding needs a (3,0) character map in its program; a non-symbolic font
// needs /MacRomanEncoding or /WinAnsiEncoding (as the encoding or its /BaseEncoding), a (3,1)
// or (1,0) character map, and a glyph in the program for every name of its /Differences. Each
// font is reported once a run, for the first text object that uses it. Logs "FontName" and
// "Reason".
class GOVCheckPDFX4TrueTypeFont : public GOVStandardContentCheck {
public:
    GOVCheckPDFX4TrueTypeFont();
    GOV_DECLARE_CLONE(GOVCheckPDFX4TrueTypeFont)
    void StartProcessing() override { fJudged.clear(); }
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;

    // What the font breaks ("" when nothing, or when it is no embedded TrueType font with a
    // readable program).
    static std::string Violation(const GOFontResource& font);

private:
    std::set<QPDFObjGen> fJudged;
};
