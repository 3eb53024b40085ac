#pragma once
#include <set>
#include <string>

// Subsets of font programs: the same program with only the glyphs a document uses, for
// embedding. The subsetters keep what identifies a glyph (TrueType and CFF glyph indices,
// with the names and CIDs a CFF charset gives them, Type 1 glyph names), so that the encodings, character maps and
// CID-to-glyph maps that reach the glyphs stay valid. Malformed programs raise GException (kGErrBadFormat); the input
// is never changed.
class GFFontSubset {
public:
    // A TrueType program (a lone font, or face faceIndex of a collection) reduced to the
    // given glyphs, the glyphs their composite glyphs are built from and glyph 0: the other
    // glyphs keep their index but lose their outlines, and the tables a PDF reader does not
    // use for drawing (layout, kerning, device metrics, signatures) are left out.
    // kept, when given, receives the glyph indices whose outlines the subset keeps.
    static std::string TrueType(const std::string& program, const std::set<unsigned>& glyphs, long faceIndex = 0,
                                std::set<unsigned>* kept = nullptr);

    // A Type 1 program in its embedded form (clear text, encrypted binary part, trailer, of
    // the lengths given) reduced to the named glyphs, the glyphs their accented composites
    // (seac) are built from and .notdef. The clear text and the trailer stay as they are;
    // lengths[1] receives the new length of the encrypted part.
    static std::string Type1(const std::string& program, long lengths[3], const std::set<std::string>& glyphNames);

    // A CFF program (as FontFile3 streams of subtype Type1C and CIDFontType0C hold it)
    // reduced to the given glyphs, the glyphs accented composites (endchar with accent
    // operands) are built from and .notdef. Glyphs are given as readers ask the program for
    // them: by glyph index, or by CID when the program is CID-keyed. The glyphs that the
    // program's own encoding gives the codes are kept too (for simple fonts that use it).
    // In a name-keyed program every glyph keeps its index, and with it its name and codes,
    // the glyphs left out drawing nothing; a CID-keyed program keeps only the glyphs kept,
    // each with its CID and font DICT. Subroutines no kept glyph calls are emptied.
    // kept, when given, receives the glyphs kept: their indices, or their CIDs when the
    // program is CID-keyed.
    static std::string CFF(const std::string& program, const std::set<unsigned>& glyphs,
                           const std::set<unsigned>& codes = {}, std::set<unsigned>* kept = nullptr);

    // An OpenType program with CFF outlines reduced in the same way, the glyphs given by
    // index (and, for a CID-keyed CFF table, by CID as well); every glyph keeps its index,
    // which the character and metrics tables refer to. It stays an OpenType program
    // with the tables a PDF reader uses (CFF, character and horizontal/vertical metrics
    // tables, head, maxp, name, OS/2, post); layout tables are left out. keptGlyphs receives the
    // glyphs kept as CFF does.
    static std::string OpenType(const std::string& program, const std::set<unsigned>& glyphs,
                                std::set<unsigned>* keptGlyphs = nullptr);

    // A tag "ABCDEF" of six capital letters for a subset, made from the font's name and the
    // subset program, so that two different subsets of one font get different tags.
    static std::string MakeTag(const std::string& fontName, const std::string& subset);
};
