#include "GFFontSubset.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "GException.h"
#include "GFSimpleEncoding.h"

namespace {

[[noreturn]] void Bad(const std::string& what) {
    throw GException(kGErrBadFormat, std::vector<GString>{GString(what)});
}

uint32_t Read(const std::string& data, size_t at, int bytes) {
    if (at > data.size() || size_t(bytes) > data.size() - at) Bad("the font program is cut short");
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(data[at + size_t(i)]);
    return value;
}

void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

void PutAt(std::string& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = char((value >> (8 * (bytes - 1 - i))) & 0xFF);
}

uint32_t Checksum(const std::string& data, size_t at, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < length ? static_cast<unsigned char>(data[at + i + k]) : 0u);
        sum += word;
    }
    return sum;
}

struct Table {
    std::string tag;
    size_t offset = 0, length = 0;
};

// Tables a PDF reader uses to draw TrueType glyphs and map codes to them.
bool KeepTable(const std::string& tag) {
    static const char* const kept[] = {"cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca",
                                       "maxp", "name", "OS/2", "post", "prep", "gasp", "vhea", "vmtx"};
    for (const char* k : kept)
        if (tag == k) return true;
    return false;
}

// The glyphs a composite glyph is built from.
void AddComponents(const std::string& glyph, std::vector<unsigned>& out) {
    if (glyph.size() < 10 || int16_t(Read(glyph, 0, 2)) >= 0) return;
    size_t at = 10;
    for (int guard = 0; guard < 1024; ++guard) {
        const uint32_t flags = Read(glyph, at, 2);
        out.push_back(Read(glyph, at + 2, 2));
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008)
            at += 2;
        else if (flags & 0x0040)
            at += 4;
        else if (flags & 0x0080)
            at += 8;
        if (!(flags & 0x0020)) break;
    }
}

// --- Type 1 -------------------------------------------------------------------------------

std::string Decrypt(const std::string& data, uint16_t r) {
    std::string out(data.size(), '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(data[i]);
        out[i] = char(c ^ (r >> 8));
        r = uint16_t((c + r) * 52845u + 22719u);
    }
    return out;
}

std::string Encrypt(const std::string& plain, uint16_t r) {
    std::string out(plain.size(), '\0');
    for (size_t i = 0; i < plain.size(); ++i) {
        const uint8_t c = uint8_t(static_cast<uint8_t>(plain[i]) ^ (r >> 8));
        out[i] = char(c);
        r = uint16_t((c + r) * 52845u + 22719u);
    }
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

bool IsDelimiter(char c) {
    return IsSpace(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

size_t SkipSpace(const std::string& s, size_t at) {
    while (at < s.size() && IsSpace(s[at])) ++at;
    return at;
}

size_t TokenEnd(const std::string& s, size_t at) {
    if (at < s.size() && s[at] == '/') ++at;
    while (at < s.size() && !IsDelimiter(s[at])) ++at;
    return at;
}

// The StandardEncoding codes of the base and accent glyph of a charstring that is an accented
// composite (seac); false for other charstrings.
bool SeacParts(const std::string& charstring, int lenIV, int& base, int& accent) {
    const std::string plain = lenIV >= 0 ? Decrypt(charstring, 4330) : charstring;
    std::vector<long> stack;
    for (size_t i = lenIV >= 0 ? size_t(lenIV) : 0; i < plain.size();) {
        const int v = static_cast<unsigned char>(plain[i]);
        if (v >= 32) {
            long number = 0;
            if (v <= 246) {
                number = v - 139;
                i += 1;
            } else if (v <= 250) {
                if (i + 1 >= plain.size()) return false;
                number = (v - 247) * 256 + static_cast<unsigned char>(plain[i + 1]) + 108;
                i += 2;
            } else if (v <= 254) {
                if (i + 1 >= plain.size()) return false;
                number = -(v - 251) * 256 - static_cast<unsigned char>(plain[i + 1]) - 108;
                i += 2;
            } else {
                if (i + 4 >= plain.size()) return false;
                number = int32_t(Read(plain, i + 1, 4));
                i += 5;
            }
            stack.push_back(number);
            continue;
        }
        if (v == 12) {
            if (i + 1 >= plain.size()) return false;
            if (static_cast<unsigned char>(plain[i + 1]) == 6 && stack.size() >= 5) {
                base = int(stack[stack.size() - 2]);
                accent = int(stack[stack.size() - 1]);
                return true;
            }
            i += 2;
        } else {
            i += 1;
        }
        // Operators other than the number-carrying ones clear the stack, except callothersubr
        // and friends, which seac never follows.
        stack.clear();
    }
    return false;
}

struct CharString {
    std::string name;
    size_t start = 0, end = 0;  // the entry "/name len RD <bytes> ND" in the plain text
    size_t dataStart = 0, dataLength = 0;
};

}  // namespace

std::string GFFontSubset::TrueType(const std::string& program, const std::set<unsigned>& glyphs, long faceIndex) {
    size_t base = 0;
    if (program.compare(0, 4, "ttcf") == 0) {
        const uint32_t faces = Read(program, 8, 4);
        if (faceIndex < 0 || uint32_t(faceIndex) >= faces) Bad("the collection has no such face");
        base = Read(program, 12 + 4 * size_t(faceIndex), 4);
    }
    const uint32_t version = Read(program, base, 4);
    if (version != 0x00010000 && version != 0x74727565) Bad("not a TrueType program");
    const size_t numTables = Read(program, base + 4, 2);
    std::map<std::string, Table> tables;
    for (size_t i = 0; i < numTables; ++i) {
        const size_t record = base + 12 + i * 16;
        Table t;
        Read(program, record, 16);  // the record is there
        t.tag = program.substr(record, 4);
        t.offset = Read(program, record + 8, 4);
        t.length = Read(program, record + 12, 4);
        if (t.offset > program.size() || t.length > program.size() - t.offset) Bad("a table lies outside the program");
        tables[t.tag] = t;
    }
    for (const char* needed : {"head", "maxp", "loca", "glyf", "hhea", "hmtx"})
        if (!tables.count(needed)) Bad(std::string("the program has no ") + needed + " table");
    const Table& head = tables["head"];
    const Table& loca = tables["loca"];
    const Table& glyf = tables["glyf"];
    if (head.length < 54) Bad("the head table is cut short");
    const bool longLoca = Read(program, head.offset + 50, 2) == 1;
    const size_t numGlyphs = Read(program, tables["maxp"].offset + 4, 2);
    if (loca.length < (numGlyphs + 1) * (longLoca ? 4 : 2)) Bad("the loca table is cut short");
    auto glyphRange = [&](size_t gid, size_t& from, size_t& to) {
        from = longLoca ? Read(program, loca.offset + gid * 4, 4) : Read(program, loca.offset + gid * 2, 2) * 2;
        to = longLoca ? Read(program, loca.offset + gid * 4 + 4, 4) : Read(program, loca.offset + gid * 2 + 2, 2) * 2;
        if (to < from || to > glyf.length) from = to = 0;  // a broken entry draws nothing
    };

    // The glyphs to keep: those asked for, glyph 0 and the components of composites.
    std::vector<bool> keep(numGlyphs, false);
    std::vector<unsigned> pending(glyphs.begin(), glyphs.end());
    pending.push_back(0);
    while (!pending.empty()) {
        const unsigned gid = pending.back();
        pending.pop_back();
        if (gid >= numGlyphs || keep[gid]) continue;
        keep[gid] = true;
        size_t from, to;
        glyphRange(gid, from, to);
        AddComponents(program.substr(glyf.offset + from, to - from), pending);
    }

    std::string newGlyf, newLoca;
    for (size_t gid = 0; gid < numGlyphs; ++gid) {
        Put(newLoca, uint32_t(newGlyf.size()), 4);
        if (!keep[gid]) continue;
        size_t from, to;
        glyphRange(gid, from, to);
        newGlyf.append(program, glyf.offset + from, to - from);
        while (newGlyf.size() % 4) newGlyf.push_back('\0');
    }
    Put(newLoca, uint32_t(newGlyf.size()), 4);

    // The new program: the kept tables in tag order, each on a four-byte boundary.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [tag, t] : tables) {
        if (!KeepTable(tag)) continue;
        std::string data = tag == "glyf" ? newGlyf : tag == "loca" ? newLoca : program.substr(t.offset, t.length);
        if (tag == "head") {
            PutAt(data, 8, 0, 4);   // checkSumAdjustment, set below
            PutAt(data, 50, 1, 2);  // long loca offsets
        }
        out.emplace_back(tag, std::move(data));
    }
    const size_t count = out.size();
    uint16_t entrySelector = 0;
    while ((2u << entrySelector) <= count) ++entrySelector;
    const uint16_t searchRange = uint16_t(16u << entrySelector);
    std::string font;
    Put(font, 0x00010000, 4);
    Put(font, uint32_t(count), 2);
    Put(font, searchRange, 2);
    Put(font, entrySelector, 2);
    Put(font, uint32_t(count * 16 - searchRange), 2);
    size_t offset = 12 + count * 16;
    size_t headAt = 0;
    for (const auto& [tag, data] : out) {
        font += tag;
        Put(font, Checksum(data, 0, data.size()), 4);
        Put(font, uint32_t(offset), 4);
        Put(font, uint32_t(data.size()), 4);
        if (tag == "head") headAt = offset;
        offset += (data.size() + 3) / 4 * 4;
    }
    for (const auto& entry : out) {
        font += entry.second;
        while (font.size() % 4) font.push_back('\0');
    }
    if (headAt) PutAt(font, headAt + 8, 0xB1B0AFBAu - Checksum(font, 0, font.size()), 4);
    return font;
}

std::string GFFontSubset::Type1(const std::string& program, long lengths[3], const std::set<std::string>& glyphNames) {
    if (lengths[0] <= 0 || lengths[1] <= 4 || lengths[2] < 0 ||
        size_t(lengths[0]) + size_t(lengths[1]) + size_t(lengths[2]) > program.size())
        Bad("the Type 1 program's lengths do not fit it");
    const std::string clear = program.substr(0, size_t(lengths[0]));
    const std::string plain = Decrypt(program.substr(size_t(lengths[0]), size_t(lengths[1])), 55665);
    const std::string trailer = program.substr(size_t(lengths[0]) + size_t(lengths[1]));

    int lenIV = 4;
    const size_t lenIVAt = plain.find("/lenIV");
    if (lenIVAt != std::string::npos) lenIV = std::atoi(plain.c_str() + lenIVAt + 6);
    const size_t dictAt = plain.find("/CharStrings");
    if (dictAt == std::string::npos) Bad("the Type 1 program has no CharStrings");
    // "/CharStrings <count> dict dup begin" and then the entries up to "end".
    const size_t countAt = SkipSpace(plain, dictAt + 12);
    const size_t countEnd = TokenEnd(plain, countAt);
    size_t at = countEnd;
    for (const char* word : {"dict", "dup", "begin"}) {
        at = SkipSpace(plain, at);
        const size_t end = TokenEnd(plain, at);
        if (plain.compare(at, end - at, word) != 0) Bad("the Type 1 CharStrings are not of the usual form");
        at = end;
    }
    const size_t entriesAt = at;
    std::vector<CharString> entries;
    std::map<std::string, size_t> byName;
    for (;;) {
        at = SkipSpace(plain, at);
        if (at >= plain.size()) Bad("the Type 1 CharStrings do not end");
        if (plain[at] != '/') break;
        CharString c;
        c.start = at;
        const size_t nameEnd = TokenEnd(plain, at);
        c.name = plain.substr(at + 1, nameEnd - at - 1);
        const size_t lengthAt = SkipSpace(plain, nameEnd);
        const size_t lengthEnd = TokenEnd(plain, lengthAt);
        const long length = std::atol(plain.substr(lengthAt, lengthEnd - lengthAt).c_str());
        const size_t rdAt = SkipSpace(plain, lengthEnd);
        const size_t rdEnd = TokenEnd(plain, rdAt);
        if (length < 0 || rdEnd == rdAt || rdEnd + 1 + size_t(length) > plain.size())
            Bad("a Type 1 charstring is cut short");
        c.dataStart = rdEnd + 1;
        c.dataLength = size_t(length);
        const size_t ndAt = SkipSpace(plain, c.dataStart + c.dataLength);
        c.end = TokenEnd(plain, ndAt);
        // "noaccess def" instead of ND.
        if (plain.compare(ndAt, c.end - ndAt, "noaccess") == 0) c.end = TokenEnd(plain, SkipSpace(plain, c.end));
        at = c.end;
        byName[c.name] = entries.size();
        entries.push_back(c);
    }
    const size_t entriesEnd = at;

    // The glyphs to keep, with the parts of accented composites.
    const GFSimpleEncoding standard(GFSimpleEncoding::eStandard);
    std::set<std::string> keep;
    std::vector<std::string> pending(glyphNames.begin(), glyphNames.end());
    pending.push_back(".notdef");
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        const auto it = byName.find(name);
        if (it == byName.end() || !keep.insert(name).second) continue;
        const CharString& c = entries[it->second];
        int base = 0, accent = 0;
        if (SeacParts(plain.substr(c.dataStart, c.dataLength), lenIV, base, accent)) {
            pending.push_back(standard.GetGlyphName(base));
            pending.push_back(standard.GetGlyphName(accent));
        }
    }

    std::string subset =
        plain.substr(0, countAt) + std::to_string(keep.size()) + plain.substr(countEnd, entriesAt - countEnd) + "\n";
    for (const CharString& c : entries)
        if (keep.count(c.name)) subset += plain.substr(c.start, c.end - c.start) + "\n";
    subset += plain.substr(SkipSpace(plain, entriesEnd));
    const std::string encrypted = Encrypt(subset, 55665);
    lengths[1] = long(encrypted.size());
    return clear + encrypted + trailer;
}

std::string GFFontSubset::MakeTag(const std::string& fontName, const std::string& subset) {
    // FNV-1a over the name and the program, spelled in base 26.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint64_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (char c : fontName) mix(static_cast<unsigned char>(c));
    for (char c : subset) mix(static_cast<unsigned char>(c));
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag.push_back(char('A' + hash % 26));
        hash /= 26;
    }
    return tag;
}
