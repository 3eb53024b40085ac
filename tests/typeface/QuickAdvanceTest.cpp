#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CFFBuilder.h"
#include "GBuffer.h"
#include "GFFontProgram.h"
#include "InstalledFontFile.h"

namespace {

// The advance of every glyph as FreeType gives it for a glyph loaded whole (1/1000 em, -1
// where the glyph does not load): what the widths the fixes write were always taken from.
std::vector<double> LoadedAdvances(const std::string& data, long count) {
    FT_Library library = nullptr;
    std::vector<double> out;
    if (FT_Init_FreeType(&library) != 0) return out;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0, &face) ==
        0) {
        const double unitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
        for (long g = 0; g < count; ++g)
            out.push_back(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING |
                                                              FT_LOAD_IGNORE_TRANSFORM) == 0
                              ? face->glyph->metrics.horiAdvance * 1000.0 / unitsPerEm
                              : -1);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return out;
}

// The bytes of one table of an sfnt program ("CFF " of an OpenType program: a bare CFF program).
std::string SfntTable(const std::string& font, const std::string& tag) {
    auto u16 = [&](size_t at) { return unsigned(uint8_t(font[at])) << 8 | uint8_t(font[at + 1]); };
    auto u32 = [&](size_t at) { return (u16(at) << 16 | u16(at + 2)) & 0xFFFFFFFFu; };
    if (font.size() < 12) return std::string();
    const unsigned tables = u16(4);
    for (unsigned i = 0; i < tables && 12 + 16 * (i + 1) <= font.size(); ++i) {
        const size_t entry = 12 + 16 * i;
        if (font.compare(entry, 4, tag) != 0) continue;
        const size_t offset = u32(entry + 8), length = u32(entry + 12);
        return offset + length <= font.size() ? font.substr(offset, length) : std::string();
    }
    return std::string();
}

std::string DejaVuSansData() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// A CID-keyed CFF program of a few boxes of different advances, glyphs in two font DICTs.
std::string BoxesCIDProgram() {
    CFFBuilder cff("QuickBoxes", true);
    cff.AddGlyph("", 0, CFFBuilder::Box(500, 0, 0, 400, 700));
    int cid = 1;
    for (int advance : {250, 333, 611, 722, 1000, 0}) {
        cff.AddGlyph("", unsigned(cid), CFFBuilder::Box(advance, 10, 0, advance > 20 ? advance - 10 : 10, 600),
                     unsigned(cid % 2));
        ++cid;
    }
    return cff.Build();
}

// A name-keyed CFF program whose glyphs give their widths in the ways a charstring can: with
// the first stem, hint mask, move or end, or not at all (the default width); after a
// subroutine call, and as a fraction.
std::string WidthWaysProgram() {
    using B = CFFBuilder;
    const std::string end(1, char(14)), move(1, char(21)), hstem(1, char(1)), hstemhm(1, char(18));
    const std::string hintmask(1, char(19)), callsubr(1, char(10));
    CFFBuilder cff("QuickWidthWays", false);
    cff.AddGlyph(".notdef", 0, B::Box(500, 0, 0, 400, 700));
    cff.AddGlyph("a", 1, B::Number(600) + B::Number(0) + B::Number(50) + hstem + B::Number(10) + B::Number(10) + move + end);
    cff.AddGlyph("b", 2, B::Number(10) + B::Number(10) + move + end);                     // default width
    cff.AddGlyph("c", 3, B::Number(333) + end);                                           // width and end
    cff.AddGlyph("d", 4, B::Number(0) + B::Number(50) + hstemhm + B::Number(777) + B::Number(0) + B::Number(50) +
                             hintmask + std::string(1, char(0xC0)) + B::Number(5) + B::Number(5) + move + end);
    cff.AddGlyph("e", 5, B::Number(-107) + callsubr + B::Number(10) + B::Number(10) + move + end);
    cff.AddGlyph("f", 6, std::string("\xFF\x02\x58\x80\x00", 5) + B::Number(10) + B::Number(10) + move + end);
    cff.AddGlyph("g", 7, B::Number(250) + B::Number(20) + B::Number(30) + move + end);
    cff.SetLocalSubrs(0, {B::Number(555) + B::Number(0) + B::Number(50) + hstem + std::string(1, char(11))});
    return cff.Build();
}

// Advances are taken from the program's metrics without drawing the glyph where the format
// allows; every glyph (and a glyph past the last one) measures as a glyph loaded whole does,
// asked once (measured) and again (kept), for each kind of program.
TEST(QuickAdvance, EveryGlyphMeasuresAsALoadedGlyphInEachFormat) {
    const std::string otf = InstalledFontData("NimbusRoman-Regular", ".otf");
    const struct {
        const char* what;
        std::string data;
        GFFontProgram::Format format;
    } cases[] = {
        {"Type 1", InstalledFontData("NimbusRoman-Regular", ".t1"), GFFontProgram::eType1},
        {"Type 1 (binary)", InstalledFontData("NimbusSans-Regular", ".pfb"), GFFontProgram::eType1},
        {"OpenType CFF", otf, GFFontProgram::eOpenType},
        {"bare CFF", SfntTable(otf, "CFF "), GFFontProgram::eCFF},
        {"CID-keyed CFF", BoxesCIDProgram(), GFFontProgram::eCFF},
        {"widths in a charstring's ways", WidthWaysProgram(), GFFontProgram::eCFF},
        {"TrueType", DejaVuSansData(), GFFontProgram::eTrueType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.data.empty()) << "font not installed";
        const auto program = GFFontProgram::Open(GBuffer(c.data));
        ASSERT_EQ(program->GetFormat(), c.format);
        const long count = program->GetNumGlyphs();
        ASSERT_GT(count, 3);
        const std::vector<double> loaded = LoadedAdvances(c.data, count + 2);
        ASSERT_EQ(loaded.size(), size_t(count + 2));
        int nonZero = 0;
        for (int round = 0; round < 2; ++round)
            for (long g = 0; g < count + 2; ++g) {
                const double advance = program->GetAdvance(unsigned(g));
                EXPECT_DOUBLE_EQ(advance, loaded[size_t(g)]) << "glyph " << g << ", round " << round;
                if (round == 0 && advance > 0) ++nonZero;
            }
        EXPECT_GT(nonZero, 3);
        EXPECT_EQ(program->GetAdvance(unsigned(count)), -1);
    }
}

}  // namespace
