#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GBuffer.h"
#include "GFFontProgram.h"
#include "TrueTypeBuilder.h"

namespace {

using TrueTypeBytes::U16;
using TrueTypeBytes::U32;

// A glyph of a TrueType program: a square (no components), or a composite of components
// (glyph index, x offset, whether it lends the composite its metrics).
struct Component {
    int glyph, dx;
    bool useMyMetrics;
};
struct TestGlyph {
    int advance;  // the glyph's own horizontal metrics
    std::vector<Component> components;
};

constexpr int kMoreComponents = 0x0020, kUseMyMetrics = 0x0200;
constexpr int kWordsXY = 0x0001 | 0x0002;  // 16-bit arguments that are x and y offsets

// A TrueType program of the given glyphs in a 1000-unit em (glyph 0 is the first), with the
// tables FreeType needs to open it and measure glyphs.
std::string CompositeFont(const std::vector<TestGlyph>& glyphs) {
    std::string glyf, loca, hmtx;
    for (const TestGlyph& g : glyphs) {
        U32(loca, uint32_t(glyf.size()));
        U16(hmtx, g.advance);
        U16(hmtx, 100);
        if (g.components.empty()) {
            U16(glyf, 1);  // one contour: a square from (100, 0) to (500, 400)
            for (int v : {100, 0, 500, 400}) U16(glyf, v);
            U16(glyf, 3);  // its last point
            U16(glyf, 0);  // no instructions
            glyf.append(4, char(0x01));
            for (int dx : {100, 0, 400, 0}) U16(glyf, dx);
            for (int dy : {0, 400, 0, -400}) U16(glyf, dy);
        } else {
            U16(glyf, -1);
            for (int v : {100, 0, 900, 400}) U16(glyf, v);
            for (size_t i = 0; i < g.components.size(); ++i) {
                const Component& c = g.components[i];
                U16(glyf, kWordsXY | (c.useMyMetrics ? kUseMyMetrics : 0) |
                              (i + 1 < g.components.size() ? kMoreComponents : 0));
                U16(glyf, c.glyph);
                U16(glyf, c.dx);
                U16(glyf, 0);
            }
        }
    }
    U32(loca, uint32_t(glyf.size()));
    const int count = int(glyphs.size());

    std::map<std::string, std::string> tables;  // by tag, as the directory lists them
    std::string& head = tables["head"];
    U32(head, 0x00010000);
    U32(head, 0x00010000);
    U32(head, 0);
    U32(head, 0x5F0F3CF5);
    U16(head, 3);
    U16(head, 1000);
    for (int i = 0; i < 4; ++i) U32(head, 0);  // created, modified
    for (int v : {0, 0, 1000, 1000}) U16(head, v);
    U16(head, 0);  // style
    U16(head, 8);  // smallest readable size
    U16(head, 2);  // direction hint
    U16(head, 1);  // long loca offsets
    U16(head, 0);
    std::string& hhea = tables["hhea"];
    U32(hhea, 0x00010000);
    for (int v : {800, -200, 0, 1000, 0, 0, 900, 1, 0, 0, 0, 0, 0, 0, 0}) U16(hhea, v);
    U16(hhea, count);  // every glyph has its own metrics
    std::string& maxp = tables["maxp"];
    U32(maxp, 0x00010000);
    U16(maxp, count);
    for (int v : {8, 2, 8, 2, 2, 0, 0, 0, 0, 0, 0, 2, 1}) U16(maxp, v);
    tables["glyf"] = glyf;
    tables["loca"] = loca;
    tables["hmtx"] = hmtx;

    std::string font;
    U32(font, 0x00010000);
    U16(font, int(tables.size()));
    U16(font, 64);  // search range for 6 tables
    U16(font, 2);
    U16(font, int(tables.size()) * 16 - 64);
    size_t offset = 12 + tables.size() * 16;
    std::string data;
    for (const auto& [tag, bytes] : tables) {
        font += tag;
        U32(font, 0);  // checksum (not checked by readers)
        U32(font, uint32_t(offset + data.size()));
        U32(font, uint32_t(bytes.size()));
        data += bytes;
        while (data.size() % 4) data.push_back('\0');
    }
    return font + data;
}

// The advance of a composite glyph is its own unless a component lends it its metrics
// ("use my metrics"), however far that component is moved; a reader of the advances table
// alone would give the composite's own advance in every case.
TEST(CompositeAdvance, AComponentThatLendsItsMetricsGivesTheCompositeItsAdvance) {
    const std::vector<TestGlyph> glyphs = {
        {500, {}},                                  // 0 .notdef
        {700, {}},                                  // 1 base
        {900, {}},                                  // 2 wide base
        {400, {{1, 0, true}}},                      // 3 lends glyph 1's metrics
        {450, {{1, 0, false}}},                     // 4 its own metrics
        {420, {{1, 30, false}, {2, 250, true}}},    // 5 the second, moved, component lends them
        {430, {{2, 0, false}, {1, -40, false}}},    // 6 none lends them
    };
    const auto program = GFFontProgram::Open(GBuffer(CompositeFont(glyphs)));
    ASSERT_EQ(program->GetFormat(), GFFontProgram::eTrueType);
    ASSERT_EQ(program->GetNumGlyphs(), long(glyphs.size()));
    const struct {
        unsigned glyph;
        double advance;
    } cases[] = {{1, 700}, {2, 900}, {3, 700}, {4, 450}, {5, 900}, {6, 430}};
    for (int round = 0; round < 2; ++round)  // measured, then known
        for (const auto& c : cases) EXPECT_DOUBLE_EQ(program->GetAdvance(c.glyph), c.advance) << "glyph " << c.glyph;
}

}  // namespace
