#pragma once
#include <string>
#include <vector>

// Writes a small CFF program for tests: name-keyed (glyphs by name, standard strings for
// the one-letter names and acute and the String INDEX for the others) or CID-keyed (glyphs by CID, each
// with the font DICT it belongs to). Global and local subroutines can be given, so that
// charstrings can call them.
class CFFBuilder {
public:
    CFFBuilder(std::string fontName, bool cidKeyed) : fName(std::move(fontName)), fCID(cidKeyed) {}

    // Glyph 0 (.notdef, or CID 0) comes first; name is used by name-keyed programs, cid and
    // fd by CID-keyed ones.
    void AddGlyph(const std::string& name, unsigned cid, const std::string& charstring, unsigned fd = 0);
    void SetGlobalSubrs(std::vector<std::string> subrs) { fGlobalSubrs = std::move(subrs); }
    // The local subroutines of font DICT fd (of the one Private DICT of a name-keyed program).
    void SetLocalSubrs(unsigned fd, std::vector<std::string> subrs);
    std::string Build() const;

    // Type 2 charstring pieces: a number operand, and a glyph of the given advance drawing a
    // rectangle.
    static std::string Number(int value);
    static std::string Box(int advance, int left, int bottom, int right, int top);

private:
    struct Glyph {
        std::string name;
        unsigned cid;
        std::string charstring;
        unsigned fd;
    };
    std::string fName;
    bool fCID;
    std::vector<Glyph> fGlyphs;
    std::vector<std::string> fGlobalSubrs;
    std::vector<std::vector<std::string>> fLocalSubrs;
};
