#pragma once
#include <memory>
#include <string>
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
    static std::shared_ptr<GFFontProgram> Open(const GBuffer& data, long faceIndex = 0);
    static std::shared_ptr<GFFontProgram> OpenFile(const std::string& path, long faceIndex = 0);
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

private:
    GFFontProgram() = default;
    void Init();
    GBuffer fData;
    FT_FaceRec_* fFace = nullptr;
    Format fFormat = eUnknown;
    double fUnitsPerEm = 1000;
    bool fCIDKeyed = false;
    // Look-ups the checks repeat for every character shown: FreeType finds a glyph by name
    // by comparing it with every name of the program, and loads a glyph to measure it. Like
    // the face itself, a program is used by one thread at a time.
    mutable std::unordered_map<std::string, unsigned> fGlyphByName;
    // Every name of the program with its first glyph, read once several names were asked for.
    void ReadNameIndex() const;
    mutable std::unordered_map<std::string, unsigned> fNameIndex;
    mutable bool fNameIndexRead = false;
    // Every glyph's name is in the index as FreeType's search sees it: a name the index
    // lacks is the name of no glyph.
    mutable bool fNameIndexComplete = false;
    mutable std::vector<double> fAdvances;  // by glyph; NaN where not measured yet
};
