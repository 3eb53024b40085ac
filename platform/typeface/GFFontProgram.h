#pragma once
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GBuffer.h"
#include "GGeometry.h"
#include "GNonCopyable.h"
#include "GOutline.h"

struct FT_FaceRec_;

// A font program opened with FreeType: an embedded font file of a PDF or a font file on disk.
// Gives glyph lookup, advance widths and outlines in a 1000-unit em.
class GFFontProgram : public GNonCopyable {
public:
    enum Format { eUnknown = 0, eType1 = 1, eTrueType = 2, eCFF = 3, eOpenType = 4 };

    // Opens font data (kept by the program). Throws GException (kGErrBadFormat) when FreeType cannot read it.
    static std::shared_ptr<GFFontProgram> Open(GBuffer data, long faceIndex = 0);
    static std::shared_ptr<GFFontProgram> OpenFile(const std::string& path, long faceIndex = 0);
    // Opens a whole program read from an installed font file (never a program of a document or
    // a subset) and uses its memo (see UseAdvanceMemo): a memo of these bytes answers what is
    // asked of the program, and FreeType opens the face only for a question the memo cannot
    // answer (an outline, an advance not measured yet, ...). A memo is only written for a
    // program FreeType opened, so with one the program reads as FreeType reads it. Without a
    // memo the program is opened with FreeType as by Open (and throws as it does).
    static std::shared_ptr<GFFontProgram> OpenInstalled(GBuffer data, long faceIndex = 0);
    ~GFFontProgram();

    Format GetFormat() const { return fFormat; }
    std::string GetPostScriptName() const;
    std::string GetFamilyName() const;
    std::string GetStyleName() const;
    long GetNumGlyphs() const;
    bool HasGlyphNames() const;
    bool IsCIDKeyed() const;
    double GetAscender() const;
    double GetDescender() const;
    GRect GetBBox() const;
    bool IsBold() const;
    bool IsItalic() const;

    // Glyph lookup; 0 is the missing glyph.
    unsigned GetGlyphByName(const std::string& name) const;
    unsigned GetGlyphByUnicode(char32_t unicode) const;
    // Every character of the font's Unicode map with its glyph, in character order.
    std::vector<std::pair<char32_t, unsigned>> GetUnicodeMap() const;
    // By code through the font's own encoding: its (3,0) symbol or (1,0) Macintosh character
    // map, as simple TrueType fonts without an encoding ask for; the built-in encoding of a
    // Type 1 or CFF program; else the Unicode map of a TrueType or OpenType program.
    unsigned GetGlyphBySymbolCode(unsigned code) const;
    // The (platform id, encoding id) of each of the program's character maps, in their order
    // (for TrueType programs the subtables of its cmap table).
    std::vector<std::pair<int, int>> GetCharMaps() const;
    // By CID: for CID-keyed CFF the CID, otherwise the glyph index itself.
    unsigned GetGlyphByCID(unsigned cid) const;
    // The name of a glyph ("" when the font has no names).
    std::string GetGlyphName(unsigned glyph) const;
    // The (platform, encoding) ids of the character maps of a TrueType or OpenType program
    // (its "cmap" subtables), in the program's order; empty for other programs.
    std::vector<std::pair<int, int>> GetCharMapIDs() const;
    // The CIDs of the glyphs of a CID-keyed program, in glyph order; empty for programs that
    // are not CID-keyed.
    std::vector<unsigned> GetCIDs() const;

    // Advance width in 1/1000 em; -1 when the glyph cannot be loaded.
    double GetAdvance(unsigned glyph) const;
    // The outline in 1/1000 em; false when the glyph cannot be loaded or is not an outline.
    bool GetOutline(unsigned glyph, GOutline& out) const;

    const GBuffer& GetData() const { return fData; }

    // What whole programs from installed font files answer, kept across jobs: the embedding fix
    // reads and measures the same installed programs in every job. A memo file holds the
    // program's bytes, face index, FreeType's version, glyph count, units per em, the advances
    // measured so far and FreeType's answers to every other question that does not draw a glyph
    // (names, metrics, character maps, glyph names, look-ups by Unicode value and by symbol
    // code); it serves only when all of them agree (the bytes compared whole), its check value
    // holds and the file is this user's and writable by nobody else. Empty folder: no memo.
    static void SetAdvanceMemoFolder(const std::string& folder);
    static std::string GetAdvanceMemoFolder();
    // Takes the advances the memo of this program holds, and keeps the ones measured from now on
    // (and, without a memo, the program's answers) for SaveAdvanceMemo. Only for a whole program
    // read from an installed font file (never for a program of a document or a subset); failures
    // only mean no memo.
    void UseAdvanceMemo();
    // Writes the memo when it was missing or advances were measured since UseAdvanceMemo (also
    // done when the program goes away), at most once per program. Failures are ignored.
    void SaveAdvanceMemo() const noexcept;
    // The memo file of this program (empty without a folder), for tests.
    std::string GetAdvanceMemoFile() const;
    // Whether FreeType has opened the program's face (a program answered by its memo has not), for tests.
    bool IsFaceOpen() const { return fFace != nullptr; }

private:
    GFFontProgram() = default;
    void Init();
    // The face, opened when a question comes that the memo cannot answer.
    FT_FaceRec_* Face() const;
    // The answers a memo keeps, read from the face.
    struct Facts;
    std::unique_ptr<Facts> ReadFacts() const;
    void TakeFacts(std::unique_ptr<Facts> facts);
    // Reads the memo file of this program: its facts and advances, when it serves.
    bool ReadMemo(const std::string& file, std::unique_ptr<Facts>& facts, std::vector<double>& advances) const;
    GBuffer fData;
    mutable FT_FaceRec_* fFace = nullptr;
    // The answers of the memo, when the program was opened from one or its memo was read.
    std::unique_ptr<Facts> fFacts;
    Format fFormat = eUnknown;
    double fUnitsPerEm = 1000;
    bool fCIDKeyed = false;
    // Look-ups the checks repeat for every character shown: FreeType finds a glyph by name
    // by comparing it with every name of the program, and loads a glyph to measure it. Like
    // the face itself, a program is used by one thread at a time.
    mutable std::unordered_map<std::string, unsigned> fGlyphByName;
    // Every name of the program with its first glyph, read once several names were asked for.
    void ReadNameIndex() const;
    // Names and their glyphs kept in a few blocks (the names one after the other, a table of
    // them open by hash): a program has hundreds of names, read in every job that reads it.
    class NameIndex {
    public:
        void Reserve(size_t count);
        // Adds a name with its glyph; a name already there keeps the glyph it has.
        void Add(std::string_view name, unsigned glyph);
        // The glyph of a name; false when the index has no such name.
        bool Find(std::string_view name, unsigned& glyph) const;

    private:
        struct Entry {
            uint32_t offset, size;
            unsigned glyph;
        };
        void Grow();
        size_t Home(std::string_view name) const;
        std::string fNames;
        std::vector<Entry> fEntries;
        std::vector<uint32_t> fSlots;  // an entry's index + 1 by hash; 0 where free
    };
    mutable NameIndex fNameIndex;
    mutable bool fNameIndexRead = false;
    // Every glyph's name is in the index as FreeType's search sees it: a name the index
    // lacks is the name of no glyph.
    mutable bool fNameIndexComplete = false;
    // The index gives the names asked before it was read the glyphs FreeType's search gave.
    mutable bool fNameIndexAgrees = false;
    mutable std::vector<double> fAdvances;  // by glyph; NaN where not measured yet
    // Whether advances are taken without loading the glyph (GetAdvance): 0 not known yet, 1 yes, -1 no.
    mutable int fQuickAdvances = 0;
    // The widths of a bare name-keyed CFF program, read from its charstrings (made at the first advance asked).
    mutable std::unique_ptr<class GFCFFWidths> fCFFWidths;
    long fFaceIndex = 0;
    // The memo file's path while the memo is used, and whether advances were measured since
    // it was read or written.
    std::string fMemoFile;
    mutable bool fMemoDirty = false;
    mutable bool fMemoWritten = false;
};
