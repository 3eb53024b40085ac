#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>

class GFFontProgram;
class GOFontResource;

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
    static GOVFontUsage Collect(const GOFontResource& font);

    // The glyphs of a TrueType program that the codes reach through the font's encoding: by
    // glyph name, by the Unicode value of the name, and by the program's own symbol or
    // Macintosh character map (readers differ in which they take, so each is kept). For
    // composite fonts the glyphs of the CIDs through the font's CID-to-glyph map.
    std::set<unsigned> TrueTypeGlyphs(const GOFontResource& font, const GFFontProgram& program) const;
    // The glyph names the codes of a simple font name through its encoding; false when a code
    // has no name (its glyph would be unknown).
    bool GlyphNames(const GOFontResource& font, std::set<std::string>& names) const;
};
