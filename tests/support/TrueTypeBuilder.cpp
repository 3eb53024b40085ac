/*
 * Assembles a TrueType font in memory from rectangles. The setters only store glyphs, character
 * maps and names; Build turns them into tables and leaves the builder unchanged, so it can be
 * called again. Glyph outlines come first, because they yield the offsets, metrics, bounds and
 * maxima that the other tables need. The directory comes last, once the size of each table is
 * known. Glyph 0 is .notdef, so a character's glyph index is one more than its index in fGlyphs.
 */
#include "TrueTypeBuilder.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace TrueTypeBytes {
// Keeps the low 16 bits, so negative values come out in two's complement: -200 is written as FF
// 38.
void U16(std::string& out, int v) {
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}

void U32(std::string& out, uint32_t v) {
    U16(out, int(v >> 16));
    U16(out, int(v & 0xFFFF));
}
}  // namespace TrueTypeBytes

namespace {

constexpr int kFirst = 0x20, kLast = 0x7E, kCount = kLast - kFirst + 1;

using TrueTypeBytes::U16;
using TrueTypeBytes::U32;

// Sums big-endian 32-bit words, wrapping on overflow. The data is taken by value, so the zero
// padding never reaches the caller's table.
uint32_t CheckSum(std::string data) {
    while (data.size() % 4) data.push_back('\0');
    uint32_t sum = 0;
    for (size_t i = 0; i < data.size(); i += 4)
        sum += uint32_t(uint8_t(data[i])) << 24 | uint32_t(uint8_t(data[i + 1])) << 16 |
               uint32_t(uint8_t(data[i + 2])) << 8 | uint32_t(uint8_t(data[i + 3]));
    return sum;
}

}  // namespace

TrueTypeBuilder::TrueTypeBuilder(std::string postScriptName, int advance)
    : fName(std::move(postScriptName)), fAdvance(advance), fGlyphs(kCount) {}

void TrueTypeBuilder::SetGlyph(char c, std::vector<Box> boxes) {
    // Characters outside the printable range are ignored.
    if (c >= kFirst && c <= kLast) fGlyphs[size_t(c - kFirst)] = std::move(boxes);
}

void TrueTypeBuilder::SetBarsForAll(bool readable) {
    for (int c = kFirst + 1; c <= kLast; ++c) {
        std::vector<Box> bars;
        int x = 40;
        for (int bit = 0; bit < 5; ++bit) {
            // The low five bits of the character choose the widths, lowest bit first. 'A' (0x41)
            // gives 90, 40, 40, 40, 40, with bars starting at x = 40, 190, 290, 390 and 490.
            const int width = (c >> bit) & 1 ? 90 : 40;
            bars.push_back({x, readable ? 0 : -100, x + width, 700});
            x += width + 60;
        }
        // The mark spans -200 to -60, clear of the bars, which end at 0 in this mode.
        if (readable) bars.push_back({200, -200, 260, -60, 60});
        fGlyphs[size_t(c - kFirst)] = bars;
    }
}

std::string TrueTypeBuilder::Build() const {
    const int numGlyphs = kCount + 1;  // .notdef first
    std::string glyf, loca, hmtx;
    int maxPoints = 0, maxContours = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // loca holds one entry more than there are glyphs, 97 in all, since a glyph's length is the
    // difference between its offset and the next. Two equal offsets, as for .notdef here, mean an
    // empty glyph.
    U16(loca, 0);
    U16(hmtx, fAdvance);
    U16(hmtx, 0);  // .notdef: empty
    U16(loca, 0);
    for (const auto& boxes : fGlyphs) {
        std::string g;
        if (!boxes.empty()) {
            int gx0 = boxes[0].left, gy0 = boxes[0].bottom, gx1 = boxes[0].right, gy1 = boxes[0].top;
            for (const Box& b : boxes) {
                gx0 = std::min(gx0, b.left);
                gy0 = std::min(gy0, b.bottom);
                gx1 = std::max(gx1, b.right + std::max(b.slant, 0));
                gy1 = std::max(gy1, b.top);
            }
            xMin = std::min(xMin, gx0);
            yMin = std::min(yMin, gy0);
            xMax = std::max(xMax, gx1);
            yMax = std::max(yMax, gy1);
            U16(g, int(boxes.size()));
            U16(g, gx0);
            U16(g, gy0);
            U16(g, gx1);
            U16(g, gy1);
            // Each box is a contour of four points, so the last point indexes run 3, 7, 11.
            for (size_t i = 0; i < boxes.size(); ++i) U16(g, int(i * 4 + 3));       // end points
            U16(g, 0);                                                              // no instructions
            for (size_t i = 0; i < boxes.size() * 4; ++i) g.push_back(char(0x01));  // on-curve, 16-bit deltas
            std::string xs, ys;
            // Deltas continue from the last point of the previous box, so these are not reset per
            // contour. A first box from (40, 0) to (130, 700) gives x deltas 40, 0, 90, 0 and y
            // deltas 0, 700, 0, -700.
            int px = 0, py = 0;
            for (const Box& b : boxes) {
                // Clockwise, as TrueType fills.
                const int points[4][2] = {
                    {b.left, b.bottom}, {b.left + b.slant, b.top}, {b.right + b.slant, b.top}, {b.right, b.bottom}};
                for (const auto& p : points) {
                    U16(xs, p[0] - px);
                    U16(ys, p[1] - py);
                    px = p[0];
                    py = p[1];
                }
            }
            g += xs + ys;
            maxPoints = std::max(maxPoints, int(boxes.size() * 4));
            maxContours = std::max(maxContours, int(boxes.size()));
            // Short loca offsets are stored halved, so each glyph must have an even length.
            if (g.size() % 2) g.push_back('\0');
            U16(hmtx, fAdvance);
            U16(hmtx, gx0);
        } else {
            U16(hmtx, fAdvance);
            U16(hmtx, 0);
        }
        glyf += g;
        U16(loca, int(glyf.size() / 2));
    }

    // The map sorts the tags, and the table directory must list them in ascending order.
    // References into it stay valid as further tables are added.
    std::map<std::string, std::string> tables;
    std::string& head = tables["head"];
    U32(head, 0x00010000);
    U32(head, 0x00010000);
    U32(head, 0);  // checksum adjustment (not checked by readers)
    U32(head, 0x5F0F3CF5);
    U16(head, 3);  // baseline and left side bearing at 0
    U16(head, 1000);
    for (int i = 0; i < 4; ++i) U32(head, 0);  // created, modified
    U16(head, xMin);
    U16(head, yMin);
    U16(head, xMax);
    U16(head, yMax);
    U16(head, 0);
    U16(head, 8);
    U16(head, 2);
    U16(head, 0);  // short loca offsets
    U16(head, 0);

    std::string& hhea = tables["hhea"];
    U32(hhea, 0x00010000);
    U16(hhea, 800);
    U16(hhea, -200 & 0xFFFF);
    U16(hhea, 0);
    U16(hhea, fAdvance);
    U16(hhea, 0);
    U16(hhea, 0);
    U16(hhea, xMax);
    U16(hhea, 1);
    U16(hhea, 0);
    U16(hhea, 0);
    for (int i = 0; i < 4; ++i) U16(hhea, 0);
    U16(hhea, 0);
    // Every glyph has its own advance and bearing pair in hmtx, so this count equals the number of
    // glyphs.
    U16(hhea, numGlyphs);

    std::string& maxp = tables["maxp"];
    U32(maxp, 0x00010000);
    U16(maxp, numGlyphs);
    U16(maxp, maxPoints);
    U16(maxp, maxContours);
    U16(maxp, 0);
    U16(maxp, 0);
    U16(maxp, 2);
    for (int i = 0; i < 8; ++i) U16(maxp, 0);

    // One format-4 subtable of one segment per character map: the characters (from 0xF020
    // for a (3,0) symbol map, else from U+0020) to glyphs 1..95.
    std::string& cmap = tables["cmap"];
    U16(cmap, 0);
    U16(cmap, int(fCharMaps.size()));
    std::string subtables;
    for (const auto& id : fCharMaps) {
        const int first = id == std::make_pair(3, 0) ? 0xF000 + kFirst : kFirst;
        const int last = first + (kLast - kFirst);
        U16(cmap, id.first);
        U16(cmap, id.second);
        // Offsets count from the start of cmap: with two maps the 32-byte subtables lie at 20 and
        // 52.
        U32(cmap, uint32_t(4 + fCharMaps.size() * 8 + subtables.size()));
        std::string sub;
        const int segments = 2;
        U16(sub, 4);
        U16(sub, 16 + segments * 8);
        U16(sub, 0);
        U16(sub, segments * 2);
        U16(sub, 4);  // search range
        U16(sub, 1);  // entry selector
        U16(sub, 0);  // range shift
        U16(sub, last);
        // Format 4 requires a last segment ending at 0xFFFF; its delta of 1 wraps that code to
        // glyph 0.
        U16(sub, 0xFFFF);
        U16(sub, 0);  // reserved
        U16(sub, first);
        U16(sub, 0xFFFF);
        // The delta is added modulo 65536. For first = 0x20 it is 0xFFE1, which takes 'A' (0x41)
        // to glyph 34.
        U16(sub, (1 - first) & 0xFFFF);
        U16(sub, 1);
        U16(sub, 0);
        U16(sub, 0);
        subtables += sub;
    }
    cmap += subtables;

    tables["glyf"] = glyf;
    tables["loca"] = loca;
    tables["hmtx"] = hmtx;

    std::string& post = tables["post"];
    U32(post, fNamed ? 0x00020000 : 0x00030000);  // names, or no glyph names
    U32(post, 0);
    U16(post, -100 & 0xFFFF);
    U16(post, 50);
    U32(post, 0);
    for (int i = 0; i < 4; ++i) U32(post, 0);
    if (fNamed) {
        U16(post, int(fGlyphNames.size()));
        // Indexes below 258 mean the standard Macintosh names, so the strings stored below start
        // at 258.
        for (size_t i = 0; i < fGlyphNames.size(); ++i) U16(post, int(258 + i));
        for (const std::string& glyphName : fGlyphNames) {
            post.push_back(char(glyphName.size() & 0xFF));
            post += glyphName;
        }
    }

    std::string& name = tables["name"];
    std::string utf16;
    // Each byte becomes one UTF-16 unit, so the name must be plain ASCII.
    for (char c : fName) U16(utf16, c);
    U16(name, 0);
    U16(name, 1);
    U16(name, 6 + 12);
    U16(name, 3);
    U16(name, 1);
    U16(name, 0x409);
    U16(name, 6);  // PostScript name
    U16(name, int(utf16.size()));
    U16(name, 0);
    name += utf16;

    std::string font;
    const int numTables = int(tables.size());
    U32(font, 0x00010000);
    U16(font, numTables);
    int power = 1, selector = 0;
    // Finds the largest power of two within the table count. Nine tables give 8 and selector 3,
    // hence a search range of 128 and a range shift of 16.
    while (power * 2 <= numTables) {
        power *= 2;
        ++selector;
    }
    U16(font, power * 16);
    U16(font, selector);
    U16(font, numTables * 16 - power * 16);
    size_t offset = 12 + size_t(numTables) * 16;
    std::string body;
    for (const auto& table : tables) {
        font += table.first;
        U32(font, CheckSum(table.second));
        U32(font, uint32_t(offset + body.size()));
        // The directory records the unpadded length, while the body is padded so that the next
        // table starts on a multiple of four. With one character map, cmap is 44 bytes at 156 and
        // glyf follows at 200.
        U32(font, uint32_t(table.second.size()));
        body += table.second;
        while (body.size() % 4) body.push_back('\0');
    }
    return font + body;
}
