#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes a small TrueType program for tests: one glyph for each of the printable ASCII
// characters (U+0020..U+007E, reached through a Unicode cmap), each glyph made of the given
// rectangles, in a 1000-unit em. With bars, the font draws a barcode-like pattern instead of
// letters, as barcode fonts do.
class TrueTypeBuilder {
public:
    // A rectangle; with a slant, a parallelogram whose top edge is moved right by it.
    struct Box {
        int left, bottom, right, top;
        int slant = 0;
    };
    // The PostScript name goes into the name table.
    explicit TrueTypeBuilder(std::string postScriptName, int advance = 600);
    // The rectangles of the glyph of a character (none: an empty glyph).
    void SetGlyph(char c, std::vector<Box> boxes);
    // Every printable character but the space gets bars of its own pattern; with readable,
    // a slanted mark under the bars too (as barcode fonts print the readable character).
    void SetBarsForAll(bool readable = false);
    // The "cmap" subtables, by (platform, encoding) id, each mapping the printable ASCII
    // characters (a (3,0) symbol subtable at U+F020..U+F07E); by default one (3,1) subtable.
    void SetCharMaps(std::vector<std::pair<int, int>> ids) { fCharMaps = std::move(ids); }
    // Glyph names in a "post" table of version 2.0, by glyph index (.notdef is glyph 0, then
    // the printable characters in order); fewer names than glyphs leave the rest unnamed. Each
    // name is written as a string of its own, its length in one byte as given. By default the
    // program has no names (a version 3.0 table).
    void SetGlyphNames(std::vector<std::string> names) {
        fGlyphNames = std::move(names);
        fNamed = true;
    }
    std::string Build() const;

private:
    std::vector<std::pair<int, int>> fCharMaps{{3, 1}};
    std::vector<std::string> fGlyphNames;
    bool fNamed = false;
    std::string fName;
    int fAdvance;
    std::vector<std::vector<Box>> fGlyphs;  // index = character - 0x20
};

// Big-endian numbers as the tables of a font program hold them, appended to out.
namespace TrueTypeBytes {
void U16(std::string& out, int v);
void U32(std::string& out, uint32_t v);
}  // namespace TrueTypeBytes
