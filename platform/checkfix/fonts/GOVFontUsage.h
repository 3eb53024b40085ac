#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

class GFFontProgram;
class GOFontResource;

// What the usage collections of one run read of content streams, kept from one collection
// to the next: each stream reduced to the operations that the usage follows (q, Q, the font
// names of Tf, the strings shown, the names drawn with Do), under its decoded data (kept
// with it and counted in the bound). A stream whose data changed between two collections is read anew; resources and
// fonts are always looked up in the document as it is now. What is kept depends on the
// data alone, never on a document or an object number; it stays below a bound (streams
// past it are read again at every collection). Holders let it go when their run ends.
class GOVFontUsageMemo {
public:
    GOVFontUsageMemo();
    ~GOVFontUsageMemo();
    // A copy (of a visitor that holds a memo) starts empty.
    GOVFontUsageMemo(const GOVFontUsageMemo&) : GOVFontUsageMemo() {}
    GOVFontUsageMemo& operator=(const GOVFontUsageMemo& other) {
        if (this != &other) Clear();
        return *this;
    }

    // Lets go all that is kept.
    void Clear();
    // How many content streams were parsed since the memo was made (for tests).
    long GetNumParsed() const { return fParsed; }

    // The most bytes the decoded data and reduced streams may hold (kKeptBytesLimit unless set).
    static constexpr size_t kKeptBytesLimit = size_t(16) << 20;
    void SetKeptBytesLimit(size_t limit) { fKeptBytesLimit = limit; }

    // What is kept (defined where the collections read it).
    struct Kept;

private:
    friend struct GOVFontUsage;
    std::unique_ptr<Kept> fKept;  // made at the first collection
    long fParsed = 0;
    size_t fKeptBytesLimit = kKeptBytesLimit;
};

// What a document shows with one font dictionary, read from every content stream that can
// use it: the page contents (with the forms they draw), and the forms, tiling patterns and
// annotation appearances that have resources of their own. A font subset must hold a glyph
// for each of these codes, wherever the text is, also outside what a fix selected.
struct GOVFontUsage {
    // The character codes shown, each with its length in bytes.
    std::set<std::pair<uint32_t, int>> codes;
    // Another font dictionary shares this font's descriptor or program, so a subset made for
    // this font's codes could miss the other's glyphs.
    bool shared = false;
    // A content stream that refers to the font could not be read: the codes may be incomplete.
    bool incomplete = false;

    // Reads the usage of a font of a document (its dictionary must be an indirect object).
    // With a memo, content streams read by earlier collections of the memo with the same
    // data are not parsed again; the usage is the same as without.
    static GOVFontUsage Collect(const GOFontResource& font, GOVFontUsageMemo* memo = nullptr);

    // The glyphs of a TrueType program that the codes reach through the font's encoding: by
    // glyph name, by the Unicode value of the name, and by the program's own symbol or
    // Macintosh character map (readers differ in which they take, so each is kept). For
    // composite fonts the glyphs of the CIDs through the font's CID-to-glyph map.
    std::set<unsigned> TrueTypeGlyphs(const GOFontResource& font, const GFFontProgram& program) const;
    // The glyph names the codes of a simple font name through its encoding; false when a code
    // has no name (its glyph would be unknown).
    bool GlyphNames(const GOFontResource& font, std::set<std::string>& names) const;
};
