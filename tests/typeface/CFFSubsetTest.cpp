#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "CFFBuilder.h"
#include "GException.h"
#include "GFFontProgram.h"
#include "GFFontSubset.h"
#include "GFSystemFonts.h"
#include "GOutline.h"
#include "InstalledFontFile.h"

namespace {

std::string InstalledOpenType(const std::string& postScriptName) {
    return InstalledFontData(postScriptName, ".otf");
}

uint32_t BigEndian(const std::string& data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(data.at(at + size_t(i)));
    return value;
}

uint32_t Sum(const std::string& data, size_t at, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4)
        for (size_t k = 0; k < 4; ++k)
            sum += uint32_t(i + k < length ? static_cast<unsigned char>(data[at + i + k]) : 0) << (24 - 8 * k);
    return sum;
}

struct TableEntry {
    uint32_t checksum;
    size_t offset, length;
};

std::map<std::string, TableEntry> Tables(const std::string& font) {
    std::map<std::string, TableEntry> tables;
    for (size_t i = 0; i < BigEndian(font, 4, 2); ++i) {
        const size_t record = 12 + i * 16;
        tables[font.substr(record, 4)] = {BigEndian(font, record + 4, 4), BigEndian(font, record + 8, 4),
                                          BigEndian(font, record + 12, 4)};
    }
    return tables;
}

long Nodes(const GFFontProgram& program, unsigned glyph) {
    GOutline outline;
    return program.GetOutline(glyph, outline) ? outline.GetNumNodes() : -1;
}

// Glyphs named A, acute (a standard string, as accent parts must be), B (after the others,
// so that its code does not give its index) and Aacute (an accented composite drawn from A
// and acute by an endchar with accent operands) over .notdef; A calls a local and a global
// subroutine.
std::string NameKeyedFont() {
    CFFBuilder cff("Accents", false);
    cff.SetGlobalSubrs({CFFBuilder::Number(0) + CFFBuilder::Number(300) + char(5) + char(11)});
    cff.SetLocalSubrs(0, {CFFBuilder::Number(300) + CFFBuilder::Number(0) + char(5) + char(11),
                          CFFBuilder::Number(9) + CFFBuilder::Number(9) + char(5) + char(11)});
    cff.AddGlyph(".notdef", 0, CFFBuilder::Box(500, 50, 0, 450, 700));
    cff.AddGlyph("A", 0,
                 CFFBuilder::Number(600) + CFFBuilder::Number(100) + CFFBuilder::Number(0) + char(21) +
                     CFFBuilder::Number(-107) + char(10) + CFFBuilder::Number(-107) + char(29) + char(14));
    cff.AddGlyph("acute", 0, CFFBuilder::Box(300, 100, 750, 200, 850));
    cff.AddGlyph("B", 0, CFFBuilder::Box(600, 100, 0, 500, 700));
    cff.AddGlyph("Aacute", 0,
                 CFFBuilder::Number(600) + CFFBuilder::Number(0) + CFFBuilder::Number(0) + CFFBuilder::Number(65) +
                     CFFBuilder::Number(194) + char(14));
    return cff.Build();
}

// CIDs 0, 100, 200 and 300 in two font DICTs with local subroutines of their own; CID 200
// calls the second DICT's subroutine through a global one.
std::string CIDKeyedFont() {
    CFFBuilder cff("CIDBoxes", true);
    cff.SetGlobalSubrs({CFFBuilder::Number(-107) + char(10) + char(11)});
    cff.SetLocalSubrs(0, {CFFBuilder::Number(200) + CFFBuilder::Number(0) + char(5) + char(11)});
    cff.SetLocalSubrs(1, {CFFBuilder::Number(0) + CFFBuilder::Number(400) + CFFBuilder::Number(-200) +
                          CFFBuilder::Number(0) + char(5) + char(11)});
    cff.AddGlyph("", 0, CFFBuilder::Box(1000, 100, 0, 900, 800), 0);
    cff.AddGlyph("", 100, CFFBuilder::Box(1000, 100, 100, 500, 500), 0);
    cff.AddGlyph("", 200,
                 CFFBuilder::Number(1000) + CFFBuilder::Number(300) + CFFBuilder::Number(100) + char(21) +
                     CFFBuilder::Number(200) + CFFBuilder::Number(0) + char(5) + CFFBuilder::Number(-107) + char(29) +
                     char(14),
                 1);
    cff.AddGlyph("", 300, CFFBuilder::Box(1000, 200, 200, 800, 800), 1);
    return cff.Build();
}

// The CFF table of an OpenType file.
std::string CFFTableOf(const std::string& otf) {
    const auto tables = Tables(otf);
    const auto it = tables.find("CFF ");
    return it == tables.end() ? std::string() : otf.substr(it->second.offset, it->second.length);
}

// An installed OpenType font subset: the file stays an OpenType file FreeType reads, with
// correct table checksums and only the tables readers need; every glyph keeps its index and
// name, the kept ones draw as before, the others draw nothing, and the file is much smaller.
// The bare CFF table of the same file is subset alike.
TEST(CFFSubset, OpenTypeAndBareCFFSubsetsKeepGlyphIndicesAndDrawTheKeptGlyphs) {
    const std::string otf = InstalledOpenType("NimbusSans-Regular");
    ASSERT_FALSE(otf.empty()) << "NimbusSans-Regular.otf is not installed (fonts-urw-base35)";
    const auto full = GFFontProgram::Open(GBuffer(otf));
    const unsigned a = full->GetGlyphByUnicode(U'a'), z = full->GetGlyphByUnicode(U'z');
    const unsigned aacute = full->GetGlyphByUnicode(U'\u00e1'), euro = full->GetGlyphByUnicode(U'\u20ac');
    ASSERT_TRUE(a && z && aacute && euro);
    const std::set<unsigned> kept{a, aacute, euro};

    const std::string bare = CFFTableOf(otf);
    ASSERT_FALSE(bare.empty());
    struct Case {
        const char* name;
        std::string original, subset;
    } cases[] = {
        {"OpenType", otf, GFFontSubset::OpenType(otf, kept)},
        {"bare CFF", bare, GFFontSubset::CFF(bare, kept)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.subset.size() * 3, c.original.size());
        const auto before = GFFontProgram::Open(GBuffer(c.original));
        const auto after = GFFontProgram::Open(GBuffer(c.subset));
        EXPECT_EQ(after->GetNumGlyphs(), before->GetNumGlyphs());
        EXPECT_EQ(after->GetPostScriptName(), before->GetPostScriptName());
        EXPECT_EQ(Nodes(*after, 0), Nodes(*before, 0));
        for (unsigned glyph : {a, aacute, euro}) {
            EXPECT_GT(Nodes(*after, glyph), 0) << glyph;
            EXPECT_EQ(Nodes(*after, glyph), Nodes(*before, glyph)) << glyph;
            EXPECT_EQ(after->GetAdvance(glyph), before->GetAdvance(glyph)) << glyph;
            EXPECT_EQ(after->GetGlyphName(glyph), before->GetGlyphName(glyph)) << glyph;
        }
        EXPECT_EQ(Nodes(*after, z), 0);
        EXPECT_EQ(after->GetGlyphName(z), "z");
        EXPECT_EQ(after->GetGlyphByName("z"), z);
    }

    const std::string subset = cases[0].subset;
    EXPECT_EQ(subset.substr(0, 4), "OTTO");
    const auto tables = Tables(subset);
    std::set<std::string> tags;
    for (const auto& [tag, entry] : tables) {
        tags.insert(tag);
        ASSERT_LE(entry.offset + entry.length, subset.size()) << tag;
        if (tag != "head") {
            EXPECT_EQ(entry.checksum, Sum(subset, entry.offset, entry.length)) << tag;
        }
    }
    EXPECT_EQ(tags.count("GSUB") + tags.count("GPOS"), 0u);
    for (const char* needed : {"CFF ", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "name", "post"})
        EXPECT_EQ(tags.count(needed), 1u) << needed;
    EXPECT_EQ(Sum(subset, 0, subset.size()), 0xB1B0AFBAu);  // head's checkSumAdjustment
    EXPECT_EQ(GFFontProgram::Open(GBuffer(subset))->GetGlyphByUnicode(U'a'), a);
}

// Name-keyed programs: the parts of accented composites stay with them, codes reach their
// glyphs through the built-in (standard) encoding, and subroutines no kept glyph calls are
// emptied while the called ones stay where they were.
TEST(CFFSubset, AccentedCompositesKeepTheirPartsAndCodesReachGlyphsThroughTheEncoding) {
    const std::string font = NameKeyedFont();
    const auto full = GFFontProgram::Open(GBuffer(font));
    ASSERT_EQ(full->GetNumGlyphs(), 5);
    const unsigned a = full->GetGlyphByName("A"), acute = full->GetGlyphByName("acute"), b = full->GetGlyphByName("B"),
                   aacute = full->GetGlyphByName("Aacute");
    ASSERT_TRUE(a && acute && b && aacute);
    ASSERT_GT(Nodes(*full, aacute), Nodes(*full, a));

    struct Case {
        const char* name;
        std::set<unsigned> glyphs, codes;
        std::set<unsigned> drawn;
    } cases[] = {
        {"the composite", {aacute}, {}, {0, a, acute, aacute}},
        {"a code of StandardEncoding", {}, {'B'}, {0, b}},
        {"nothing but .notdef", {}, {}, {0}},
        {"glyphs out of range", {77, 4000}, {300}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string subset = GFFontSubset::CFF(font, c.glyphs, c.codes);
        const auto part = GFFontProgram::Open(GBuffer(subset));
        ASSERT_EQ(part->GetNumGlyphs(), 5);
        for (unsigned glyph = 0; glyph < 5; ++glyph) {
            EXPECT_EQ(part->GetGlyphName(glyph), full->GetGlyphName(glyph));
            EXPECT_EQ(Nodes(*part, glyph), c.drawn.count(glyph) ? Nodes(*full, glyph) : 0) << glyph;
        }
    }
    // A calls local subroutine 0 and global subroutine 0, which stay with it; without A
    // they are emptied as well.
    EXPECT_LT(GFFontSubset::CFF(font, {}).size(), GFFontSubset::CFF(font, {a}).size());
}

// CID-keyed programs are subset by CID: only the glyphs of the CIDs asked for (and CID 0)
// stay, the charset and FDSelect are written for them, so every kept CID keeps its glyph and
// font DICT, and subroutines reached through a global one keep their DICT's numbers.
TEST(CFFSubset, CIDKeyedProgramsAreSubsetByCID) {
    const std::string font = CIDKeyedFont();
    const auto full = GFFontProgram::Open(GBuffer(font));
    ASSERT_TRUE(full->IsCIDKeyed());
    struct Case {
        std::set<unsigned> cids;
        std::set<unsigned> drawn;
    } cases[] = {
        {{200}, {0, 200}}, {{100, 300}, {0, 100, 300}}, {{300, 200, 100}, {0, 100, 200, 300}},
        {{}, {0}},         {{5, 250, 70000}, {0}},  // CIDs the program does not have
    };
    for (const Case& c : cases) {
        const std::string subset = GFFontSubset::CFF(font, c.cids);
        const auto part = GFFontProgram::Open(GBuffer(subset));
        EXPECT_TRUE(part->IsCIDKeyed());
        for (unsigned cid : {0u, 100u, 200u, 300u})
            EXPECT_EQ(Nodes(*part, cid), c.drawn.count(cid) ? Nodes(*full, cid) : -1) << cid;
        if (c.drawn.size() < 4) {
            EXPECT_LT(subset.size(), font.size());
        }
    }
}

// Damaged programs raise GException (or give some program) and never read outside the data:
// every cut, and bytes changed at places spread over the program.
TEST(CFFSubset, DamagedProgramsAreRefusedWithoutCrashing) {
    for (const std::string& broken :
         {std::string(), std::string("\x01\x00\x04\x04", 4), std::string("OTTO"), std::string("\x02\x00\x05\x04", 4)})
        EXPECT_THROW(GFFontSubset::CFF(broken, {1}), GException);
    EXPECT_THROW(GFFontSubset::OpenType("OTTO\0\1", {1}), GException);
    EXPECT_THROW(GFFontSubset::OpenType(NameKeyedFont(), {1}), GException);

    for (const std::string& font : {NameKeyedFont(), CIDKeyedFont()}) {
        for (size_t cut = 0; cut < font.size(); ++cut) {
            try {
                GFFontSubset::CFF(font.substr(0, cut), {1, 2, 3, 100, 200});
            } catch (const GException&) {
            }
        }
        uint32_t seed = 12345;
        for (int round = 0; round < 3000; ++round) {
            std::string garbled = font;
            for (int k = 0; k < 3; ++k) {
                seed = seed * 1103515245u + 12345u;
                garbled[(seed >> 8) % garbled.size()] = char(seed >> 24);
            }
            try {
                GFFontSubset::CFF(garbled, {1, 2, 3, 100, 200}, {65, 66});
            } catch (const GException&) {
            }
        }
    }
}

}  // namespace
