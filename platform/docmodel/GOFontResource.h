#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GAObject.h"
#include "GEncoding.h"
#include "GGeometry.h"
#include "GString.h"

class GFAFMMetrics;
class GFCMap;
class GFFontProgram;
class GFSimpleEncoding;
class GOCloneStrategy;
class GOutline;

// A font of a PDF document, read from its font dictionary: kind, names, embedding, encoding,
// widths and metrics, and (for embedded fonts other than Type 3) its font program. Fonts are
// shared by the text objects that use them.
class GOFontResource {
public:
    enum FontType {
        eUnknown = -1,
        eType1 = 0,
        eTrueType = 1,
        eType3 = 2,
        eType0 = 3,
        eMMType1 = 4,
    };
    // Font-descriptor flags.
    enum Flags {
        eFixedPitch = 1,
        eSerif = 2,
        eSymbolic = 4,
        eScript = 8,
        eNonSymbolic = 32,
        eItalic = 64,
        eAllCap = 1 << 16,
        eSmallCap = 1 << 17,
        eForceBold = 1 << 18
    };

    // Reads a font dictionary. Odd or incomplete fonts are read as far as they go (missing
    // widths come from the standard metrics or the font program); throws GException only
    // when the object is no dictionary. Type 1 fonts come as GOType1FontResource, Type 0
    // fonts as GOType0FontResource.
    static std::shared_ptr<GOFontResource> Create(QPDFObjectHandle fontDict);
    virtual ~GOFontResource();

    // The font copied into the strategy's target document, as a font of the same class (so
    // that a derived font keeps its behaviour in the copy).
    virtual std::shared_ptr<GOFontResource> CreateClone(GOCloneStrategy& strategy) const;

    FontType GetType() const { return fType; }
    QPDFObjectHandle GetObject() const { return fDict; }
    // The font dictionary as an object of the low-level layer (GetDoc gives its document).
    GAObject GetGAObject() const { return GAObject(fDict); }
    QPDFObjectHandle GetHandle() const { return fDict; }
    // /Subtype ("Type1", "TrueType", "Type0", ...) and, for Type 0, the descendant's ("CIDFontType0", "CIDFontType2").
    const std::string& GetSubtypeName() const { return fSubtype; }
    const std::string& GetDescendantSubtypeName() const { return fCIDSubtype; }
    // /BaseFont as written (with a subset tag); with stripSubsetTag the tag "ABCDEF+" is removed.
    GString GetFontName(bool stripSubsetTag = false) const;
    const std::string& GetBaseFontName() const { return fBaseFont; }
    bool IsSubset() const { return fSubset; }
    bool IsEmbedded() const { return fEmbedded; }
    // "FontFile", "FontFile2" or "FontFile3" and, for FontFile3, its /Subtype ("Type1C", "CIDFontType0C", "OpenType").
    const std::string& GetEmbeddedKey() const { return fEmbeddedKey; }
    const std::string& GetEmbeddedSubtype() const { return fEmbeddedSubtype; }
    QPDFObjectHandle GetFontFile() const { return fFontFile; }
    // One of the 14 standard fonts by name (not embedded and a standard name).
    bool IsStandard14() const;

    int GetFlags() const { return fFlags; }
    bool IsSymbolic() const { return (fFlags & eSymbolic) != 0; }
    const GRect& GetFontBBox() const { return fBBox; }
    // Ascent, descent and cap height in 1/1000 em (glyph space scaled for Type 3).
    double GetAscent() const { return fAscent; }
    double GetDescent() const { return fDescent; }
    double GetCapHeight() const { return fCapHeight; }
    double GetItalicAngle() const { return fItalicAngle; }
    // Glyph space to text space: 0.001 scaling, or a Type 3 font's /FontMatrix.
    const GMatrix& GetFontMatrix() const { return fFontMatrix; }
    bool IsVertical() const { return fVertical; }
    // True for fonts whose codes are all one byte long.
    bool IsSimple() const { return fType != eType0; }
    // Whether the font has widths of its own (/Widths or /W); otherwise they come from elsewhere.
    bool HasWidths() const { return fHasWidths; }
    // Whether a simple or Type 3 font's dictionary gives its widths in the form PDF asks of
    // them: integer /FirstChar and /LastChar and a /Widths array of one entry per code of
    // that range (as read with the dictionary).
    bool HasWellFormedWidths() const { return fWidthsWellFormed; }

    // Reads the character code at pos of a shown string; returns the position after it.
    size_t NextCode(std::string_view bytes, size_t pos, uint32_t& code, int& length) const {
        // Text is measured and judged code by code: one-byte codes are read here.
        if (fType == eType0 && fCMap) return NextCompositeCode(bytes, pos, code, length);
        code = static_cast<unsigned char>(bytes[pos]);
        length = 1;
        return pos + 1;
    }
    // Horizontal advance of a code in 1/1000 text space units (before the font size).
    double GetWidth(uint32_t code) const {
        if (fType != eType0 && code < 256 && fCodeWidthKnown[code]) return fCodeWidths[code];
        return FindWidth(code);
    }
    // Vertical advance (w1y) of a code for vertical writing, in 1/1000 units (negative downwards).
    double GetVerticalAdvance(uint32_t code) const;
    // The Unicode text of a code: ToUnicode, then the encoding's glyph names; empty when unknown.
    std::u16string GetUnicode(uint32_t code, int length) const;
    // The text of a whole shown string.
    std::u16string Decode(const std::string& bytes) const;
    // The CID of a code (Type 0) or the code itself.
    uint32_t GetCID(uint32_t code, int length) const;

    // The encoding that turns Unicode text into codes of this font (for simple fonts its
    // font encoding, for Type 0 the reverse of its ToUnicode map).
    const GEncoding& GetEncoding() const;
    const std::shared_ptr<GFSimpleEncoding>& GetSimpleEncoding() const { return fSimpleEncoding; }
    const std::shared_ptr<const GFCMap>& GetCMap() const { return fCMap; }
    std::shared_ptr<const GFCMap> GetToUnicode() const { return fToUnicode; }

    // The font program: the embedded one, or for a font that is not embedded the one that
    // FindFontProgram finds (null for Type 3, fonts without one, and damaged ones).
    const std::shared_ptr<GFFontProgram>& GetFontProgram() const {
        if (fProgramRead->load(std::memory_order_acquire)) return fProgram;
        return ReadFontProgram();
    }
    // How many CIDs the CIDToGIDMap stream of a CIDFontType2 font maps; -1 when the font maps
    // its CIDs to glyphs by identity or is no such font.
    long GetCIDToGIDMapSize() const {
        return fType == eType0 && fCIDSubtype == "CIDFontType2" && !fCIDToGIDIdentity ? long(fCIDToGID.size()) : -1;
    }
    // The glyph of a code in the font program (0 when not found).
    unsigned GetGlyph(uint32_t code, int length) const {
        // A simple font's code always reaches the same glyph: the checks ask for every character.
        if (fType != eType0 && code < 256 && fGlyphOfCode[code] >= 0) return unsigned(fGlyphOfCode[code]);
        return FindGlyph(code, length);
    }
    // The glyph outline of a code in 1/1000 units (glyph space); false without a program or glyph.
    bool GetGlyphOutline(uint32_t code, int length, GOutline& out) const;

    bool IsEqual(const GOFontResource& o) const;

    // Reads the font dictionary again, after a fix changed it (embedded or removed its
    // program, gave it widths or a descriptor). Every text object that shares this font then
    // sees the font as the document now has it, also later in the same run.
    void Reload();
    // The same, offering a program read from the bytes a fix has just embedded: the font takes
    // it for its program when its font file holds those bytes.
    void Reload(std::shared_ptr<GFFontProgram> offered);
    // How many times the font was reloaded: what a client derived from the font stands while
    // the count stays the same.
    unsigned GetReloadCount() const { return fReloads; }

protected:
    GOFontResource() = default;
    GOFontResource& operator=(GOFontResource&&) = default;
    // Reads the font dictionary into this object (for the constructors of derived fonts).
    void ReadFrom(QPDFObjectHandle fontDict);
    // The program of a font that is not embedded, looked up once on first demand. The object
    // model finds none; derived fonts look among the installed font files.
    virtual bool FindFontProgram(std::shared_ptr<GFFontProgram>& program) const { return false; }

private:
    // A font read with the embedded program read before a reload (see fEarlierProgram).
    static std::shared_ptr<GOFontResource> Create(QPDFObjectHandle fontDict, std::shared_ptr<GFFontProgram> earlier);
    size_t NextCompositeCode(std::string_view bytes, size_t pos, uint32_t& code, int& length) const;
    double FindWidth(uint32_t code) const;
    unsigned FindGlyph(uint32_t code, int length) const;
    const std::shared_ptr<GFFontProgram>& ReadFontProgram() const;
    double LookUpWidth(uint32_t code) const;
    unsigned LookUpSimpleGlyph(const GFFontProgram& program, uint32_t code) const;
    void Read();
    void ReadSimpleEncoding();
    void ReadDescriptor(QPDFObjectHandle descriptor);
    void ReadCIDWidths(QPDFObjectHandle cidFont);

    mutable QPDFObjectHandle fDict, fDescendant, fFontFile;
    FontType fType = eUnknown;
    std::string fSubtype, fCIDSubtype, fBaseFont, fEmbeddedKey, fEmbeddedSubtype;
    bool fSubset = false, fEmbedded = false, fVertical = false, fHasWidths = false, fWidthsWellFormed = false;
    int fFlags = 0;
    GRect fBBox;
    double fAscent = 0, fDescent = 0, fCapHeight = 0, fItalicAngle = 0, fMissingWidth = 0;
    GMatrix fFontMatrix = GMatrix(0.001, 0, 0, 0.001, 0, 0);
    // Simple fonts.
    int fFirstChar = 0;
    std::vector<double> fWidths;
    std::shared_ptr<GFSimpleEncoding> fSimpleEncoding;
    std::shared_ptr<const GFAFMMetrics> fAFM;
    // Composite fonts.
    std::shared_ptr<const GFCMap> fCMap;
    std::unordered_map<uint32_t, double> fCIDWidths;
    double fDefaultWidth = 1000, fDefaultVertical = -1000;
    std::unordered_map<uint32_t, double> fCIDVertical;
    std::vector<uint16_t> fCIDToGID;
    bool fCIDToGIDIdentity = true;
    std::shared_ptr<const GFCMap> fToUnicode;
    std::unique_ptr<GEncoding> fCompositeEncoding;

    // Held apart so that a reloaded font starts with a program that is not read yet.
    mutable std::shared_ptr<std::once_flag> fProgramOnce = std::make_shared<std::once_flag>();
    // Set once the program has been looked for (fProgram then holds what was found).
    std::shared_ptr<std::atomic<bool>> fProgramRead = std::make_shared<std::atomic<bool>>(false);
    mutable std::shared_ptr<GFFontProgram> fProgram;
    // The embedded program the font had before its last reload: the font takes it again when
    // its font file holds the same bytes (a fix changed the widths, say), and with it what the
    // program has measured and looked up so far.
    mutable std::shared_ptr<GFFontProgram> fEarlierProgram;
    mutable std::unordered_map<uint32_t, double> fProgramWidths;
    // Widths of the one-byte codes once looked up.
    mutable double fCodeWidths[256] = {};
    mutable bool fCodeWidthKnown[256] = {};
    static std::array<int32_t, 256> UnknownGlyphs() {
        std::array<int32_t, 256> glyphs;
        glyphs.fill(-1);
        return glyphs;
    }
    mutable std::array<int32_t, 256> fGlyphOfCode = UnknownGlyphs();  // -1: not looked up yet
    unsigned fReloads = 0;
};

// A Type 1 font (also a multiple-master one).
class GOType1FontResource : public GOFontResource {
public:
    // A Type 1 font over a font dictionary (see GOFontResource::Create).
    explicit GOType1FontResource(QPDFObjectHandle fontDict) { ReadFrom(fontDict); }

protected:
    GOType1FontResource() = default;
    friend class GOFontResource;
};

// A composite (Type 0) font.
class GOType0FontResource : public GOFontResource {
public:
    // Gives the font the predefined CMap of that name ("UniJIS-UCS2-H", "UniGB-UCS2-H", ...)
    // as its encoding: the codes become those of the CMap, the descendant font is set up for
    // the CMap's character collection (CIDSystemInfo, widths by CID, a CID-to-glyph map of
    // the embedded TrueType program) and the ToUnicode map follows the new codes. Characters
    // of the program that the CMap does not reach are no longer encodable. Raises GException
    // (kGOErrBadFont) for an unknown CMap, a vertical one, or a font that has no embedded
    // TrueType program; the font is then unchanged.
    void SetEncoding(const std::string& cmapName);

protected:
    GOType0FontResource() = default;
    friend class GOFontResource;
};
