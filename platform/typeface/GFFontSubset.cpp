/*
 * Cuts TrueType, Type 1, bare CFF and CFF-flavoured OpenType programs down to the glyphs a caller
 * asks for, and derives a six-letter tag from a font name and a subset. Each format is handled in
 * the same three steps: parse the program into places and sizes, grow the wanted set through a
 * worklist until composites have their parts, then write a new program with its offsets or lengths
 * worked out again. TrueType and OpenType share the table directory code and WriteSfnt, while CFF
 * and OpenType both go through SubsetCFF. Glyph numbers stay as they were, except in a bare
 * CID-keyed CFF program with a custom charset, where the glyphs are packed together. Malformed
 * input is reported through Bad, which throws.
 */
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

// Big-endian read with the bounds test built in. The test subtracts from the size instead of
// adding to the position, so a huge offset taken from the font cannot wrap around and pass. Some
// callers drop the result and use the call only to prove that the bytes are there.
uint32_t Read(const std::string& data, size_t at, int bytes) {
    if (at > data.size() || size_t(bytes) > data.size() - at) Bad("the font program is cut short");
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(data[at + size_t(i)]);
    return value;
}

// Appends the low bytes of value, highest first, so 0x1234 in two bytes gives 12 34. Bits above
// the given width are dropped without notice, so the width must suit the value.
void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Overwrites bytes in place and does not grow the string. The caller must have made sure that at +
// bytes lies inside it.
void PutAt(std::string& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = char((value >> (8 * (bytes - 1 - i))) & 0xFF);
}

// Sums big-endian 32-bit words modulo 2^32, counting a short last word as if zeros followed it.
// The five bytes 00 00 00 01 80 give 1 + 0x80000000 = 0x80000001. The result is therefore the same
// with or without the padding WriteSfnt adds.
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

// A font file of the given tables (in the order given), each on a four-byte boundary, with
// the table checksums and head's checkSumAdjustment computed anew.
std::string WriteSfnt(uint32_t version, std::vector<std::pair<std::string, std::string>>& out) {
    // The adjustment field has to be zero both for head's own checksum and for the sum over the
    // whole file, so it is cleared before either is taken. This changes the caller's table data.
    for (auto& [tag, data] : out)
        if (tag == "head" && data.size() >= 12) PutAt(data, 8, 0, 4);  // checkSumAdjustment, set below
    // The search fields describe the largest power of two not above the table count. Ten tables
    // give entrySelector 3, searchRange 16 * 8 = 128 and a last field of 160 - 128 = 32.
    const size_t count = out.size();
    uint16_t entrySelector = 0;
    while ((2u << entrySelector) <= count) ++entrySelector;
    const uint16_t searchRange = uint16_t(16u << entrySelector);
    std::string font;
    Put(font, version, 4);
    Put(font, uint32_t(count), 2);
    Put(font, searchRange, 2);
    Put(font, entrySelector, 2);
    Put(font, uint32_t(count * 16 - searchRange), 2);
    // Table data starts after the 12-byte header and one 16-byte record for each table.
    size_t offset = 12 + count * 16;
    // Zero can stand for "no head table" because table data cannot start before byte 12.
    size_t headAt = 0;
    for (const auto& [tag, data] : out) {
        // A record holds exactly four tag bytes, so the tags passed in must be four characters
        // long, trailing spaces included.
        font += tag;
        Put(font, Checksum(data, 0, data.size()), 4);
        Put(font, uint32_t(offset), 4);
        Put(font, uint32_t(data.size()), 4);
        if (tag == "head" && data.size() >= 12) headAt = offset;
        // Rounds up to a multiple of four, 54 to 56 for example. It must agree with the zero
        // padding in the loop below, or the offsets in the directory would miss their tables. The
        // length in the record stays unpadded.
        offset += (data.size() + 3) / 4 * 4;
    }
    for (const auto& entry : out) {
        font += entry.second;
        while (font.size() % 4) font.push_back('\0');
    }
    // Can only be done last, since the sum covers the finished file, directory included, with the
    // field still zero.
    if (headAt) PutAt(font, headAt + 8, 0xB1B0AFBAu - Checksum(font, 0, font.size()), 4);
    return font;
}

// Offsets count from the start of the whole program, even for a face inside a collection, where
// only the directory itself sits at base.
struct Table {
    std::string tag;
    size_t offset = 0, length = 0;
};

// The table directory of the font at base (a lone font, or a face of a collection).
std::map<std::string, Table> ReadTables(const std::string& program, size_t base) {
    // The table count is at byte 4 of the directory, and the 16-byte records start at byte 12.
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
        // When a tag is repeated, the last record wins. The map also sorts by tag, and the writers
        // rely on that for the order of the new directory.
        tables[t.tag] = t;
    }
    return tables;
}

// Tables a PDF reader uses to draw TrueType glyphs and map codes to them.
bool KeepTable(const std::string& tag) {
    // Tags are compared with all four bytes, which is why "cvt " has its trailing space. A table
    // not named here, such as GSUB, is dropped from the subset.
    static const char* const kept[] = {"cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca",
                                       "maxp", "name", "OS/2", "post", "prep", "gasp", "vhea", "vmtx"};
    for (const char* k : kept)
        if (tag == k) return true;
    return false;
}

// The glyphs a composite glyph is built from.
void AddComponents(const std::string& glyph, std::vector<unsigned>& out) {
    // The first two bytes are a signed contour count, and only a negative one marks a composite.
    // An empty glyph has no header at all and returns here as well. The component records follow
    // the ten header bytes.
    if (glyph.size() < 10 || int16_t(Read(glyph, 0, 2)) >= 0) return;
    size_t at = 10;
    // Limits how many components one glyph can list. A record running past the glyph's end makes
    // Read throw before that.
    for (int guard = 0; guard < 1024; ++guard) {
        const uint32_t flags = Read(glyph, at, 2);
        out.push_back(Read(glyph, at + 2, 2));
        // A record is flags and glyph index (4 bytes), two arguments as bytes or words, then one,
        // two or four 2-byte scale values. Flags 0x0029 mean word arguments, a single scale and
        // another record to follow, so the step is 4 + 4 + 2 = 10 bytes.
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008)
            at += 2;
        else if (flags & 0x0040)
            at += 4;
        else if (flags & 0x0080)
            at += 8;
        // Bit 0x0020 says that another component follows.
        if (!(flags & 0x0020)) break;
    }
}

// --- Type 1 -------------------------------------------------------------------------------

std::string Decrypt(const std::string& data, uint16_t r) {
    // The output has the length of the input: the lead bytes at the front of encrypted data are
    // decrypted too and left for the caller to skip or keep.
    std::string out(data.size(), '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(data[i]);
        out[i] = char(c ^ (r >> 8));
        // The key moves on with the cipher byte, not the plain one. The cast keeps it to 16 bits.
        r = uint16_t((c + r) * 52845u + 22719u);
    }
    return out;
}

// The inverse of Decrypt for the same starting key, as both feed the cipher byte into the next
// key. One changed plain byte alters the cipher bytes after it, so an edited section has to be
// encrypted again as a whole and cannot be patched.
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

// A leading slash belongs to the token although it is a delimiter, so in "/A 12" the token from 0
// ends at 2. When at already stands on another delimiter the result equals at, which callers see
// as an empty token.
size_t TokenEnd(const std::string& s, size_t at) {
    if (at < s.size() && s[at] == '/') ++at;
    while (at < s.size() && !IsDelimiter(s[at])) ++at;
    return at;
}

// The StandardEncoding codes of the base and accent glyph of a charstring that is an accented
// composite (seac); false for other charstrings.
bool SeacParts(const std::string& charstring, int lenIV, int& base, int& accent) {
    // A negative lenIV means the charstrings are not encrypted and have no lead bytes. Otherwise
    // the first lenIV decrypted bytes are filler and are skipped below.
    const std::string plain = lenIV >= 0 ? Decrypt(charstring, 4330) : charstring;
    std::vector<long> stack;
    for (size_t i = lenIV >= 0 ? size_t(lenIV) : 0; i < plain.size();) {
        const int v = static_cast<unsigned char>(plain[i]);
        // Bytes from 32 up start a number. One byte covers -107 to 107 (239 gives 100), two bytes
        // cover 108 to 1131 and the negatives of that range (247 0 gives 108, 251 0 gives -108),
        // and 255 is followed by a 32-bit integer.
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
        // Byte 12 starts a two-byte operator. Its second byte 6 is seac, whose five operands end
        // with the base code and then the accent code, so both are read from the top of the stack.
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
    // Also reached by a charstring that is empty or shorter than its lead bytes.
    return false;
}

struct CharString {
    std::string name;
    size_t start = 0, end = 0;  // the entry "/name len RD <bytes> ND" in the plain text
    // The charstring's own bytes, still encrypted where the font encrypts them and with their lead
    // bytes counted in. Like start and end, dataStart is a position in the decrypted section.
    size_t dataStart = 0, dataLength = 0;
};

}  // namespace

// Glyphs left out keep their numbers but become empty, so cmap, hmtx and the component references
// can be used unchanged. Glyph numbers are added to kept, when given, without clearing it first.
// faceIndex matters only when the program is a collection.
std::string GFFontSubset::TrueType(const std::string& program, const std::set<unsigned>& glyphs, long faceIndex,
                                   std::set<unsigned>* kept) {
    size_t base = 0;
    if (program.compare(0, 4, "ttcf") == 0) {
        // A collection has its face count at byte 8 and one 4-byte directory offset for each face
        // from byte 12, so face 2 is found through byte 20.
        const uint32_t faces = Read(program, 8, 4);
        if (faceIndex < 0 || uint32_t(faceIndex) >= faces) Bad("the collection has no such face");
        base = Read(program, 12 + 4 * size_t(faceIndex), 4);
    }
    const uint32_t version = Read(program, base, 4);
    if (version != 0x00010000 && version != 0x74727565) Bad("not a TrueType program");
    std::map<std::string, Table> tables = ReadTables(program, base);
    // Checked before the lookups below, because operator[] on the map would quietly create an
    // empty table for a missing tag.
    for (const char* needed : {"head", "maxp", "loca", "glyf", "hhea", "hmtx"})
        if (!tables.count(needed)) Bad(std::string("the program has no ") + needed + " table");
    const Table& head = tables["head"];
    const Table& loca = tables["loca"];
    const Table& glyf = tables["glyf"];
    // Covers the loca format field at byte 50, which is read here and overwritten in the copy
    // later.
    if (head.length < 54) Bad("the head table is cut short");
    const bool longLoca = Read(program, head.offset + 50, 2) == 1;
    const size_t numGlyphs = Read(program, tables["maxp"].offset + 4, 2);
    // loca has one entry more than there are glyphs, because a glyph ends where the next begins. A
    // hundred glyphs need 202 bytes in the short form or 404 in the long one.
    if (loca.length < (numGlyphs + 1) * (longLoca ? 4 : 2)) Bad("the loca table is cut short");
    auto glyphRange = [&](size_t gid, size_t& from, size_t& to) {
        // Short entries hold half the real offset, hence the doubling.
        from = longLoca ? Read(program, loca.offset + gid * 4, 4) : Read(program, loca.offset + gid * 2, 2) * 2;
        to = longLoca ? Read(program, loca.offset + gid * 4 + 4, 4) : Read(program, loca.offset + gid * 2 + 2, 2) * 2;
        if (to < from || to > glyf.length) from = to = 0;  // a broken entry draws nothing
    };

    // The glyphs to keep: those asked for, glyph 0 and the components of composites.
    std::vector<bool> keep(numGlyphs, false);
    // A worklist rather than recursion: each glyph taken from it may add its components, which may
    // be composites themselves.
    std::vector<unsigned> pending(glyphs.begin(), glyphs.end());
    pending.push_back(0);
    while (!pending.empty()) {
        const unsigned gid = pending.back();
        pending.pop_back();
        // Skipping glyphs already kept makes composites that refer to each other come to an end.
        // Numbers past the last glyph are ignored, not treated as an error.
        if (gid >= numGlyphs || keep[gid]) continue;
        keep[gid] = true;
        if (kept) kept->insert(gid);
        size_t from, to;
        glyphRange(gid, from, to);
        AddComponents(program.substr(glyf.offset + from, to - from), pending);
    }

    std::string newGlyf, newLoca;
    for (size_t gid = 0; gid < numGlyphs; ++gid) {
        // The entry is written before the test, so a dropped glyph starts and ends at the same
        // place. With glyph 0 of 50 bytes, glyph 1 dropped and glyph 2 of 20 bytes, the entries
        // are 0, 52, 52 and 72; the padding counts as part of the glyph before it.
        Put(newLoca, uint32_t(newGlyf.size()), 4);
        if (!keep[gid]) continue;
        size_t from, to;
        glyphRange(gid, from, to);
        newGlyf.append(program, glyf.offset + from, to - from);
        while (newGlyf.size() % 4) newGlyf.push_back('\0');
    }
    // The closing entry, which gives the last glyph its end.
    Put(newLoca, uint32_t(newGlyf.size()), 4);

    // The new program: the kept tables in tag order.
    std::vector<std::pair<std::string, std::string>> out;
    // The map hands out tags in sorted order, as a table directory needs them. Apart from glyf,
    // loca and the format field in head, tables are copied byte for byte.
    for (const auto& [tag, t] : tables) {
        if (!KeepTable(tag)) continue;
        std::string data = tag == "glyf" ? newGlyf : tag == "loca" ? newLoca : program.substr(t.offset, t.length);
        // Must match newLoca, which has four-byte entries whatever form the source used.
        if (tag == "head") PutAt(data, 50, 1, 2);  // long loca offsets
        out.emplace_back(tag, std::move(data));
    }
    return WriteSfnt(0x00010000, out);
}

// The three lengths are those of the clear text, the encrypted section and the trailer. On success
// lengths[1] is changed to the new size, while the other two still hold because those parts are
// copied as they are. Names the font does not have are skipped.
std::string GFFontSubset::Type1(const std::string& program, long lengths[3], const std::set<std::string>& glyphNames) {
    if (lengths[0] <= 0 || lengths[1] <= 4 || lengths[2] < 0 ||
        size_t(lengths[0]) + size_t(lengths[1]) + size_t(lengths[2]) > program.size())
        Bad("the Type 1 program's lengths do not fit it");
    const std::string clear = program.substr(0, size_t(lengths[0]));
    // The section is decrypted as raw bytes. Its lead bytes stay at the front of plain, so they
    // are copied into the subset and encrypted again with the same key.
    const std::string plain = Decrypt(program.substr(size_t(lengths[0]), size_t(lengths[1])), 55665);
    const std::string trailer = program.substr(size_t(lengths[0]) + size_t(lengths[1]));

    // Four lead bytes are the Type 1 default when the font does not set lenIV.
    int lenIV = 4;
    const size_t lenIVAt = plain.find("/lenIV");
    if (lenIVAt != std::string::npos) lenIV = std::atoi(plain.c_str() + lenIVAt + 6);
    const size_t dictAt = plain.find("/CharStrings");
    if (dictAt == std::string::npos) Bad("the Type 1 program has no CharStrings");
    // "/CharStrings <count> dict dup begin" and then the entries up to "end".
    const size_t countAt = SkipSpace(plain, dictAt + 12);
    // The stretch from countAt to countEnd is the glyph count, which is replaced when the subset
    // is put together.
    const size_t countEnd = TokenEnd(plain, countAt);
    size_t at = countEnd;
    // The three words have to follow in this order. Anything else is refused, as the start of the
    // entries would then be a guess.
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
        // The first token that is not a name ends the list, normally "end".
        if (plain[at] != '/') break;
        CharString c;
        c.start = at;
        const size_t nameEnd = TokenEnd(plain, at);
        c.name = plain.substr(at + 1, nameEnd - at - 1);
        const size_t lengthAt = SkipSpace(plain, nameEnd);
        const size_t lengthEnd = TokenEnd(plain, lengthAt);
        // The declared length is the only way past the charstring, since its binary bytes may look
        // like spaces or delimiters.
        const long length = std::atol(plain.substr(lengthAt, lengthEnd - lengthAt).c_str());
        const size_t rdAt = SkipSpace(plain, lengthEnd);
        const size_t rdEnd = TokenEnd(plain, rdAt);
        if (length < 0 || rdEnd == rdAt || rdEnd + 1 + size_t(length) > plain.size())
            Bad("a Type 1 charstring is cut short");
        // Exactly one byte separates the RD token from the data. In "/A 5 RD xxxxx ND" starting at
        // 0, RD ends at 7, the data runs from 8 to 13 and the entry ends at 16.
        c.dataStart = rdEnd + 1;
        c.dataLength = size_t(length);
        const size_t ndAt = SkipSpace(plain, c.dataStart + c.dataLength);
        c.end = TokenEnd(plain, ndAt);
        // "noaccess def" instead of ND.
        if (plain.compare(ndAt, c.end - ndAt, "noaccess") == 0) c.end = TokenEnd(plain, SkipSpace(plain, c.end));
        at = c.end;
        // Maps the name to its place in entries, so that the worklist below can find parts by
        // name.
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
        // Only names the font has get into keep, each once, so its size can serve as the new
        // count. The failed insert also stops composites that name each other.
        if (it == byName.end() || !keep.insert(name).second) continue;
        const CharString& c = entries[it->second];
        int base = 0, accent = 0;
        // An accented glyph with codes 65 and 194 brings in A and acute, which it would otherwise
        // lack when drawn.
        if (SeacParts(plain.substr(c.dataStart, c.dataLength), lenIV, base, accent)) {
            pending.push_back(standard.GetGlyphName(base));
            pending.push_back(standard.GetGlyphName(accent));
        }
    }

    // Everything ahead of the entries is kept, subroutines included, so charstrings can go on
    // calling them by number. Only the count is new.
    std::string subset =
        plain.substr(0, countAt) + std::to_string(keep.size()) + plain.substr(countEnd, entriesAt - countEnd) + "\n";
    // Walks the entries in their original order and copies each from its name through its closing
    // token, without decrypting the charstring.
    for (const CharString& c : entries)
        if (keep.count(c.name)) subset += plain.substr(c.start, c.end - c.start) + "\n";
    subset += plain.substr(SkipSpace(plain, entriesEnd));
    const std::string encrypted = Encrypt(subset, 55665);
    // The caller has to store this value with the program, because the border between encrypted
    // section and trailer has moved.
    lengths[1] = long(encrypted.size());
    return clear + encrypted + trailer;
}

// Depends on nothing but its two inputs, so the same name and subset give the same tag on each
// run.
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
    // Takes the lowest base-26 digit first: if the hash were 27, the digits would be 1, 1, 0, 0,
    // 0, 0 and the tag BBAAAA.
    for (int i = 0; i < 6; ++i) {
        tag.push_back(char('A' + hash % 26));
        hash /= 26;
    }
    return tag;
}

// --- CFF ----------------------------------------------------------------------------------

namespace {

// The places of an INDEX's items in the program.
struct CFFIndex {
    size_t start = 0, end = 0;    // the whole INDEX
    // Absolute positions in the program, one more than there are items. Items of 3 and 5 bytes
    // starting at 100 give 100, 103 and 108. An empty INDEX leaves the vector empty.
    std::vector<size_t> offsets;  // where each item starts, and where the last one ends
    size_t Count() const { return offsets.empty() ? 0 : offsets.size() - 1; }
    // i must be below Count(), and data must be the same string the INDEX was read from, since
    // only positions are stored.
    std::string Item(const std::string& data, size_t i) const {
        return data.substr(offsets[i], offsets[i + 1] - offsets[i]);
    }
    std::string Raw(const std::string& data) const { return data.substr(start, end - start); }
};

// Checks the whole offset array up front, so that later Item calls can slice the program without
// tests of their own.
CFFIndex ReadIndex(const std::string& data, size_t at) {
    CFFIndex index;
    index.start = at;
    const size_t count = Read(data, at, 2);
    // An empty INDEX is just its two count bytes, with no offset size or offsets after them.
    if (count == 0) {
        index.end = at + 2;
        return index;
    }
    const int offSize = int(Read(data, at + 2, 1));
    if (offSize < 1 || offSize > 4) Bad("a CFF INDEX has an unknown offset size");
    const size_t offsetsAt = at + 3;
    // Proves that offsetsAt lies inside the data, so the subtraction on the next line cannot wrap.
    Read(data, offsetsAt, 1);
    if ((count + 1) * size_t(offSize) > data.size() - offsetsAt) Bad("a CFF INDEX is cut short");
    // Offsets in the file count from 1, so base is the byte before the item data. With at = 10,
    // two items and one-byte offsets, the offsets fill 13 to 15, base is 15 and the first item
    // starts at 16.
    const size_t base = offsetsAt + (count + 1) * size_t(offSize) - 1;
    index.offsets.reserve(count + 1);
    size_t previous = 1;
    for (size_t i = 0; i <= count; ++i) {
        const size_t offset = Read(data, offsetsAt + i * size_t(offSize), offSize);
        // Offsets may repeat, which makes an empty item, but may not go down, or an item would
        // have a negative length.
        if ((i == 0 && offset != 1) || offset < previous) Bad("a CFF INDEX has offsets out of order");
        if (offset > data.size() - base) Bad("a CFF INDEX runs past the end of the program");
        index.offsets.push_back(base + offset);
        previous = offset;
    }
    index.end = index.offsets.back();
    return index;
}

std::string WriteIndex(const std::vector<std::string>& items) {
    std::string out;
    Put(out, uint32_t(items.size()), 2);
    if (items.empty()) return out;
    // The last offset is one more than the size of all items, and it decides the offset width.
    // Items of 100 and 200 bytes have offsets 1, 101 and 301, which need two bytes each, for 2 + 1
    // + 6 + 300 = 309 bytes in all.
    size_t total = 1;
    for (const std::string& item : items) total += item.size();
    const int offSize = total <= 0xFF ? 1 : total <= 0xFFFF ? 2 : total <= 0xFFFFFF ? 3 : 4;
    out.push_back(char(offSize));
    size_t offset = 1;
    Put(out, uint32_t(offset), offSize);
    for (const std::string& item : items) {
        offset += item.size();
        Put(out, uint32_t(offset), offSize);
    }
    for (const std::string& item : items) out += item;
    return out;
}

// DICT operators whose operands this subsetter rewrites or reads (escaped ones as 1200 + b1).
enum CFFOperator {
    kCFFCharset = 15,
    kCFFEncoding = 16,
    kCFFCharStrings = 17,
    kCFFPrivate = 18,
    kCFFSubrs = 19,
    kCFFCharstringType = 1206,
    kCFFROS = 1230,
    kCFFFDArray = 1236,
    kCFFFDSelect = 1237,
};

// In a DICT the operands come before their operator, so an entry is complete only once the
// operator has been read.
struct DictEntry {
    int op = 0;
    std::vector<double> operands;
    std::string raw;  // the operands and the operator as the program writes them
};

using Dict = std::vector<DictEntry>;

// Reads packed decimal, two nibbles to a byte, until nibble F: 0A 5F spells "0.5". The position is
// left after the byte holding the F, even when that is its high nibble.
double ReadReal(const std::string& data, size_t& at, size_t end) {
    static const char* const nibbles[] = {"0", "1", "2", "3", "4",  "5", "6", "7",
                                          "8", "9", ".", "E", "E-", "",  "-", ""};
    std::string text;
    for (;;) {
        if (at >= end) Bad("a CFF DICT number is cut short");
        const int byte = static_cast<unsigned char>(data[at++]);
        for (const int nibble : {byte >> 4, byte & 0x0F}) {
            if (nibble == 0x0F) return std::strtod(text.c_str(), nullptr);
            if (nibble == 0x0D || text.size() > 64) Bad("a CFF DICT number is malformed");
            text += nibbles[nibble];
        }
    }
}

Dict ReadDict(const std::string& data, size_t from, size_t to) {
    if (from > to || to > data.size()) Bad("a CFF DICT lies outside the program");
    Dict dict;
    DictEntry entry;
    size_t entryStart = from;
    for (size_t at = from; at < to;) {
        const int b0 = static_cast<unsigned char>(data[at]);
        // Bytes up to 21 are operators, with 12 leading a two-byte one, and close the entry
        // gathered so far. Bytes 28 to 30 and from 32 up start operands.
        if (b0 <= 21) {
            if (b0 == 12) {
                if (at + 1 >= to) Bad("a CFF DICT operator is cut short");
                entry.op = 1200 + static_cast<unsigned char>(data[at + 1]);
                at += 2;
            } else {
                entry.op = b0;
                at += 1;
            }
            // Keeping the original bytes lets WriteDict copy an entry exactly, with no rounding of
            // real numbers.
            entry.raw = data.substr(entryStart, at - entryStart);
            dict.push_back(std::move(entry));
            entry = DictEntry();
            entryStart = at;
            continue;
        }
        double value = 0;
        if (b0 == 28) {
            if (at + 3 > to) Bad("a CFF DICT number is cut short");
            value = int16_t(Read(data, at + 1, 2));
            at += 3;
        } else if (b0 == 29) {
            if (at + 5 > to) Bad("a CFF DICT number is cut short");
            value = int32_t(Read(data, at + 1, 4));
            at += 5;
        } else if (b0 == 30) {
            ++at;
            value = ReadReal(data, at, to);
        } else if (b0 >= 32 && b0 <= 246) {
            value = b0 - 139;
            at += 1;
        } else if (b0 >= 247 && b0 <= 254) {
            if (at + 2 > to) Bad("a CFF DICT number is cut short");
            const int b1 = static_cast<unsigned char>(data[at + 1]);
            // The two-byte forms: 248 10 is 256 + 10 + 108 = 374, and 252 10 is -374.
            value = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
            at += 2;
        } else {
            Bad("a CFF DICT holds a reserved byte");
        }
        if (entry.operands.size() >= 48) Bad("a CFF DICT entry has too many operands");
        entry.operands.push_back(value);
    }
    if (!entry.operands.empty()) Bad("a CFF DICT ends in operands without an operator");
    return dict;
}

// Returns the first entry with this operator, or null. The pointer refers into dict and is good
// only while dict lives unchanged.
const DictEntry* Find(const Dict& dict, int op) {
    for (const DictEntry& entry : dict)
        if (entry.op == op) return &entry;
    return nullptr;
}

// Operand i of an entry as an offset or size within a program of the given size.
size_t OffsetOperand(const DictEntry& entry, size_t i, size_t limit) {
    if (entry.operands.size() <= i) Bad("a CFF DICT entry lacks an operand");
    const double value = entry.operands[i];
    // The range is tested first because converting a double that does not fit size_t is undefined.
    // Writing the test as a negation also refuses NaN, and the last comparison refuses fractions
    // such as 12.5.
    if (!(value >= 0 && value <= double(limit)) || value != double(size_t(value))) Bad("a CFF offset is out of range");
    return size_t(value);
}

// The DICT written again: the operands of the operators in `values` as five-byte integers
// (so that its size does not depend on them), every other entry as it was.
std::string WriteDict(const Dict& dict, const std::map<int, std::vector<size_t>>& values) {
    std::string out;
    for (const DictEntry& entry : dict) {
        // Values for an operator the DICT lacks are ignored: no entry is added.
        const auto it = values.find(entry.op);
        if (it == values.end()) {
            out += entry.raw;
            continue;
        }
        for (const size_t value : it->second) {
            // Byte 29 announces a 32-bit integer, so each operand takes five bytes. A Subrs offset
            // of 300 comes out as 1D 00 00 01 2C 13.
            out.push_back(char(29));
            Put(out, uint32_t(value), 4);
        }
        if (entry.op >= 1200) {
            out.push_back(char(12));
            out.push_back(char(entry.op - 1200));
        } else {
            out.push_back(char(entry.op));
        }
    }
    return out;
}

struct CFFPrivate {
    Dict dict;
    // Kept apart from the subroutine count because a DICT may point at an empty INDEX, whose
    // offset must still be rewritten.
    bool hasSubrs = false;
    CFFIndex subrs;
};

// The parts of the first font of a CFF program.
struct CFFFont {
    CFFIndex names, topDicts, strings, globalSubrs, charStrings, fdArray;
    Dict top;
    bool cid = false;
    size_t numGlyphs = 0;
    // The custom charset, encoding and FDSelect as they stand (empty when predefined).
    size_t charsetAt = 0, charsetEnd = 0, encodingAt = 0, encodingEnd = 0, fdSelectAt = 0, fdSelectEnd = 0;
    std::vector<uint32_t> charset;       // SID (name-keyed) or CID of each glyph
    std::map<unsigned, unsigned> codes;  // the built-in encoding: code to glyph
    // Index into privates for each glyph; all zeros in a name-keyed font, which has a single
    // Private DICT.
    std::vector<uint8_t> fdOfGlyph;
    std::vector<Dict> fontDicts;       // FDArray entries (CID-keyed)
    std::vector<CFFPrivate> privates;  // one per font DICT, or the one of a name-keyed font
};

// The standard strings that name the glyphs of StandardEncoding are SIDs 1 to 149, in the
// order of their codes.
uint32_t StandardSID(int code) {
    // Built once on first use by numbering the named codes in order: space at 32 gets 1 and A at
    // 65 gets 34. Codes without a name stay 0, which callers take as "none".
    static const std::vector<uint32_t> sids = [] {
        const GFSimpleEncoding standard(GFSimpleEncoding::eStandard);
        std::vector<uint32_t> out(256, 0);
        uint32_t sid = 0;
        for (int c = 0; c < 256; ++c)
            if (!standard.GetGlyphName(c).empty()) out[size_t(c)] = ++sid;
        return out;
    }();
    return code >= 0 && code < 256 ? sids[size_t(code)] : 0;
}

// Needs top and numGlyphs to be filled in already. A predefined charset leaves charsetAt at 0,
// which later tells the writer to leave that operator alone.
void ReadCharset(const std::string& data, CFFFont& font) {
    const DictEntry* entry = Find(font.top, kCFFCharset);
    const size_t offset = entry ? OffsetOperand(*entry, 0, data.size()) : 0;
    font.charset.assign(font.numGlyphs, 0);
    if (offset <= 2) {
        // Predefined charsets: ISOAdobe names glyph i by SID i (the expert ones are only
        // used for their names, which the subset keeps anyway).
        if (offset == 0)
            for (size_t gid = 0; gid < font.numGlyphs && gid <= 228; ++gid) font.charset[gid] = uint32_t(gid);
        return;
    }
    font.charsetAt = offset;
    const int format = int(Read(data, offset, 1));
    // Glyph 0 is not listed in a charset, so reading starts at glyph 1.
    size_t at = offset + 1, gid = 1;
    if (format == 0) {
        for (; gid < font.numGlyphs; ++gid, at += 2) font.charset[gid] = Read(data, at, 2);
    } else if (format == 1 || format == 2) {
        while (gid < font.numGlyphs) {
            const uint32_t first = Read(data, at, 2);
            // The count says how many follow the first, so first 34 and left 25 name 26 glyphs, 34
            // to 59. Reading ends once each glyph has its number, as the table does not store its
            // own length.
            const size_t left = Read(data, at + 2, format == 1 ? 1 : 2);
            at += format == 1 ? 3 : 4;
            for (size_t k = 0; k <= left && gid < font.numGlyphs; ++k) font.charset[gid++] = first + uint32_t(k);
        }
    } else {
        Bad("the CFF charset is of an unknown format");
    }
    font.charsetEnd = at;
}

// Must run after ReadCharset, since names are matched to glyphs through the charset.
void ReadEncoding(const std::string& data, CFFFont& font) {
    const DictEntry* entry = Find(font.top, kCFFEncoding);
    const size_t offset = entry ? OffsetOperand(*entry, 0, data.size()) : 0;
    std::map<uint32_t, unsigned> glyphOfSID;
    // Counts down so that the lowest glyph wins when several share a SID. Glyph 0 is left out.
    for (size_t gid = font.numGlyphs; gid-- > 1;) glyphOfSID[font.charset[gid]] = unsigned(gid);
    if (offset <= 1) {
        // Offset 0 is StandardEncoding. For the other predefined encoding, offset 1, codes stays
        // empty.
        if (offset == 0)
            for (int code = 0; code < 256; ++code) {
                const auto it = glyphOfSID.find(StandardSID(code));
                if (StandardSID(code) && it != glyphOfSID.end()) font.codes[unsigned(code)] = it->second;
            }
        return;
    }
    font.encodingAt = offset;
    const int format = int(Read(data, offset, 1));
    size_t at = offset + 1;
    // The low seven bits are the format, while the high bit only says that supplements follow.
    if ((format & 0x7F) == 0) {
        const size_t count = Read(data, at, 1);
        for (size_t i = 0; i < count; ++i)
            if (i + 1 < font.numGlyphs) font.codes[Read(data, at + 1 + i, 1)] = unsigned(i + 1);
        at += 1 + count;
        // Makes sure the whole code array is present, even where the font has fewer glyphs than
        // codes.
        Read(data, at - 1, 1);
    } else if ((format & 0x7F) == 1) {
        const size_t ranges = Read(data, at, 1);
        size_t gid = 1;
        for (size_t r = 0; r < ranges; ++r) {
            const unsigned first = Read(data, at + 1 + r * 2, 1);
            const unsigned left = Read(data, at + 2 + r * 2, 1);
            // gid moves on even for codes that are not stored, so later ranges stay in step. A
            // first range of 65 with 2 left maps 65, 66 and 67 to glyphs 1, 2 and 3.
            for (unsigned k = 0; k <= left; ++k, ++gid)
                if (gid < font.numGlyphs && first + k < 256) font.codes[first + k] = unsigned(gid);
        }
        at += 1 + ranges * 2;
    } else {
        Bad("the CFF encoding is of an unknown format");
    }
    // Supplements give a glyph further codes, each as three bytes: the code and the SID of the
    // glyph.
    if (format & 0x80) {
        const size_t supplements = Read(data, at, 1);
        for (size_t i = 0; i < supplements; ++i) {
            const unsigned code = Read(data, at + 1 + i * 3, 1);
            const auto it = glyphOfSID.find(Read(data, at + 2 + i * 3, 2));
            if (it != glyphOfSID.end()) font.codes[code] = it->second;
        }
        at += 1 + supplements * 3;
    }
    font.encodingEnd = at;
}

// The font DICTs must be read before this, because each index is checked against their number.
void ReadFDSelect(const std::string& data, CFFFont& font) {
    const DictEntry* entry = Find(font.top, kCFFFDSelect);
    if (!entry) Bad("the CID-keyed CFF program has no FDSelect");
    const size_t offset = OffsetOperand(*entry, 0, data.size());
    font.fdSelectAt = offset;
    font.fdOfGlyph.assign(font.numGlyphs, 0);
    const int format = int(Read(data, offset, 1));
    size_t at = offset + 1;
    if (format == 0) {
        for (size_t gid = 0; gid < font.numGlyphs; ++gid) font.fdOfGlyph[gid] = uint8_t(Read(data, at + gid, 1));
        at += font.numGlyphs;
    } else if (format == 3) {
        const size_t ranges = Read(data, at, 2);
        at += 2;
        for (size_t r = 0; r < ranges; ++r, at += 3) {
            // A range ends where the next one starts, and the last ends at the sentinel, which
            // sits where another first glyph would. Ranges starting at 0 and 10 with sentinel 25
            // cover glyphs 0 to 9 and 10 to 24.
            const size_t first = Read(data, at, 2), next = Read(data, at + 3, 2);
            const uint8_t fd = uint8_t(Read(data, at + 2, 1));
            if (first > next || (r == 0 && first != 0)) Bad("the CFF FDSelect ranges are out of order");
            for (size_t gid = first; gid < next && gid < font.numGlyphs; ++gid) font.fdOfGlyph[gid] = fd;
        }
        at += 2;  // the sentinel
    } else {
        Bad("the CFF FDSelect is of an unknown format");
    }
    // After this check fdOfGlyph can index fontDicts and privates directly, as CharstringWalk
    // does.
    for (const uint8_t fd : font.fdOfGlyph)
        if (fd >= font.fontDicts.size()) Bad("the CFF FDSelect names a font DICT that is not there");
    font.fdSelectEnd = at;
}

CFFPrivate ReadPrivate(const std::string& data, const Dict& owner) {
    CFFPrivate p;
    const DictEntry* entry = Find(owner, kCFFPrivate);
    // An owner without a Private DICT yields an empty one, which keeps privates parallel to
    // fontDicts.
    if (!entry) return p;
    const size_t size = OffsetOperand(*entry, 0, data.size());
    const size_t offset = OffsetOperand(*entry, 1, data.size());
    if (size > data.size() - offset) Bad("the CFF Private DICT lies outside the program");
    p.dict = ReadDict(data, offset, offset + size);
    if (const DictEntry* subrs = Find(p.dict, kCFFSubrs)) {
        // The Subrs offset counts from the start of the Private DICT: with the DICT at 1000 and an
        // operand of 40, the INDEX is at 1040.
        const size_t at = OffsetOperand(*subrs, 0, data.size());
        if (at > data.size() - offset) Bad("the CFF local subroutines lie outside the program");
        p.subrs = ReadIndex(data, offset + at);
        p.hasSubrs = true;
    }
    return p;
}

// The order matters. The four leading INDEXes have no stored positions, so each starts where the
// one before ends; the charset needs the glyph count, the encoding needs the charset, and FDSelect
// needs the font DICTs.
CFFFont ReadCFF(const std::string& data) {
    CFFFont font;
    if (Read(data, 0, 1) != 1) Bad("not a CFF program of version 1");
    const size_t headerSize = Read(data, 2, 1);
    if (headerSize < 4) Bad("the CFF header is too short");
    font.names = ReadIndex(data, headerSize);
    font.topDicts = ReadIndex(data, font.names.end);
    font.strings = ReadIndex(data, font.topDicts.end);
    font.globalSubrs = ReadIndex(data, font.strings.end);
    if (font.names.Count() < 1 || font.topDicts.Count() < 1) Bad("the CFF program holds no font");
    font.top = ReadDict(data, font.topDicts.offsets[0], font.topDicts.offsets[1]);
    // A missing CharstringType passes, because type 2 is the default in CFF.
    if (const DictEntry* type = Find(font.top, kCFFCharstringType))
        if (type->operands.empty() || type->operands[0] != 2) Bad("the CFF program's charstrings are not of type 2");
    const DictEntry* charStrings = Find(font.top, kCFFCharStrings);
    if (!charStrings) Bad("the CFF program has no CharStrings");
    font.charStrings = ReadIndex(data, OffsetOperand(*charStrings, 0, data.size()));
    font.numGlyphs = font.charStrings.Count();
    if (font.numGlyphs == 0) Bad("the CFF program has no glyphs");
    font.cid = Find(font.top, kCFFROS) != nullptr;
    ReadCharset(data, font);
    if (font.cid) {
        const DictEntry* fdArray = Find(font.top, kCFFFDArray);
        if (!fdArray) Bad("the CID-keyed CFF program has no FDArray");
        font.fdArray = ReadIndex(data, OffsetOperand(*fdArray, 0, data.size()));
        // FDSelect stores the index in one byte, so more than 256 font DICTs could not be told
        // apart.
        if (font.fdArray.Count() == 0 || font.fdArray.Count() > 256) Bad("the CFF FDArray is empty or too long");
        for (size_t i = 0; i < font.fdArray.Count(); ++i) {
            font.fontDicts.push_back(ReadDict(data, font.fdArray.offsets[i], font.fdArray.offsets[i + 1]));
            font.privates.push_back(ReadPrivate(data, font.fontDicts.back()));
        }
        ReadFDSelect(data, font);
    } else {
        ReadEncoding(data, font);
        font.privates.push_back(ReadPrivate(data, font.top));
        font.fdOfGlyph.assign(font.numGlyphs, 0);
    }
    return font;
}

// Charstrings call a subroutine by its index minus this bias: among 200 subroutines, operand -107
// means number 0. The bias depends on the count, so dropping a subroutine could shift the meaning
// of the calls that remain.
int SubrBias(size_t count) {
    return count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
}

// Follows the Type 2 charstrings of glyphs to learn which subroutines they call and which
// glyphs an endchar with accent operands (the seac of Type 1) builds them from. Where the
// calls cannot be followed for sure (arithmetic on the stack, calls out of range, too deep or
// too long), `uncertain` is set, and every subroutine must stay.
class CharstringWalk {
public:
    // Keeps references to data and font, so both must outlive the walk.
    CharstringWalk(const std::string& data, const CFFFont& font) : fData(data), fFont(font) {
        usedGlobal.assign(font.globalSubrs.Count(), false);
        for (const CFFPrivate& p : font.privates) usedLocal.emplace_back(p.subrs.Count(), false);
    }

    // Walks glyph gid; true with the accent's operands when it ends as an accented composite.
    bool Glyph(size_t gid, int& base, int& accent) {
        // Only the state of one glyph is reset. The used flags and uncertain build up over all
        // glyphs walked, which is what the subroutine pruning needs.
        fStack.clear();
        fStems = 0;
        fSteps = 0;
        fSeac = false;
        fFD = fFont.fdOfGlyph[gid];
        Walk(fFont.charStrings.offsets[gid], fFont.charStrings.offsets[gid + 1], 0);
        // The two codes mean something only when the result is true; otherwise they may be left
        // from an earlier glyph.
        base = fBase;
        accent = fAccent;
        return fSeac;
    }

    std::vector<bool> usedGlobal;
    std::vector<std::vector<bool>> usedLocal;
    bool uncertain = false;

private:
    // True when the glyph ends (endchar, or a walk given up).
    bool Walk(size_t at, size_t end, int depth) {
        if (depth > 10) return Stop();
        while (at < end) {
            // Counts over all nested calls of a glyph, because subroutines calling others
            // repeatedly could multiply the work even within the depth limit.
            if (++fSteps > 100000) return Stop();
            const int b0 = static_cast<unsigned char>(fData[at]);
            if (b0 == 28 || b0 >= 32) {
                // Sizes include the lead byte. The five-byte form is 16.16 fixed point, so 00 01
                // 80 00 after byte 255 is 1.5.
                const size_t size = b0 == 28 ? 3 : b0 <= 246 ? 1 : b0 <= 254 ? 2 : 5;
                if (at + size > end || fStack.size() >= 48) return Stop();
                const int b1 = size > 1 ? static_cast<unsigned char>(fData[at + 1]) : 0;
                double value = b0 == 28    ? double(int16_t(Read(fData, at + 1, 2)))
                               : b0 <= 246 ? double(b0 - 139)
                               : b0 <= 250 ? double((b0 - 247) * 256 + b1 + 108)
                               : b0 <= 254 ? double(-(b0 - 251) * 256 - b1 - 108)
                                           : double(int32_t(Read(fData, at + 1, 4))) / 65536.0;
                fStack.push_back(value);
                at += size;
                continue;
            }
            switch (b0) {
                case 1:   // hstem
                case 3:   // vstem
                case 18:  // hstemhm
                case 23:  // vstemhm
                    // Each stem takes two operands. A glyph width in front makes the number odd
                    // and the division drops it: five operands are two stems.
                    fStems += fStack.size() / 2;
                    fStack.clear();
                    at += 1;
                    break;
                case 19:  // hintmask
                case 20:  // cntrmask: operands before them are vertical stems
                    fStems += fStack.size() / 2;
                    fStack.clear();
                    // The mask has one bit for each stem, rounded up to bytes, so nine stems mean
                    // two bytes. A wrong stem count would make the walk read mask bytes as
                    // operators.
                    at += 1 + (fStems + 7) / 8;
                    break;
                case 10:    // callsubr
                case 29: {  // callgsubr
                    const bool local = b0 == 10;
                    const CFFIndex& subrs = local ? fFont.privates[fFD].subrs : fFont.globalSubrs;
                    if (fStack.empty()) return Stop();
                    const double number = fStack.back() + SubrBias(subrs.Count());
                    fStack.pop_back();
                    if (!(number >= 0 && number < double(subrs.Count()))) return Stop();
                    const size_t index = size_t(number);
                    (local ? usedLocal[fFD] : usedGlobal)[index] = true;
                    // True means the glyph has ended inside the subroutine, so the callers stop
                    // too. False means it returned, and the walk goes on after the call with the
                    // stack and stem count it left behind.
                    if (Walk(subrs.offsets[index], subrs.offsets[index + 1], depth + 1)) return true;
                    at += 1;
                    break;
                }
                case 11:  // return
                    return false;
                case 14:  // endchar, with the operands of an accented composite
                    // The operands are an x and y shift, then the base and accent codes. A width
                    // may come before them, hence at least four, read from the top.
                    if (fStack.size() >= 4) {
                        fSeac = true;
                        fBase = int(fStack[fStack.size() - 2]);
                        fAccent = int(fStack[fStack.size() - 1]);
                    }
                    return true;
                case 12: {
                    // Flex operators clear the stack; the arithmetic and storage ones make the
                    // operands of later calls unknown.
                    const int b1 = at + 1 < end ? static_cast<unsigned char>(fData[at + 1]) : -1;
                    if (b1 < 34 || b1 > 37) return Stop();
                    fStack.clear();
                    at += 2;
                    break;
                }
                default:
                    fStack.clear();
                    at += 1;
                    break;
            }
        }
        return false;
    }

    // Gives up on the glyph. Returning true unwinds the nested calls, and uncertain stays set for
    // the rest of the walk's life.
    bool Stop() {
        uncertain = true;
        return true;
    }

    const std::string& fData;
    const CFFFont& fFont;
    std::vector<double> fStack;
    size_t fStems = 0, fSteps = 0, fFD = 0;
    bool fSeac = false;
    int fBase = 0, fAccent = 0;
};

// The glyph an accent operand (a StandardEncoding code) names, through the charset; 0 when none.
unsigned ComponentGlyph(const std::string& data, const CFFFont& font, int code) {
    // Codes outside StandardEncoding yield 0, which is harmless to the caller because glyph 0 is
    // kept anyway.
    const uint32_t sid = StandardSID(code);
    if (!sid) return 0;
    const GFSimpleEncoding standard(GFSimpleEncoding::eStandard);
    const std::string& name = standard.GetGlyphName(code);
    for (size_t gid = 1; gid < font.numGlyphs; ++gid) {
        const uint32_t s = font.charset[gid];
        if (s == sid) return unsigned(gid);
        // Numbers from 391 up refer to the font's own strings, 393 being the third of them. A font
        // may spell out a standard name there, so the names are compared as well.
        if (s >= 391 && s - 391 < font.strings.Count() && font.strings.Item(data, s - 391) == name)
            return unsigned(gid);
    }
    return 0;
}

// The subset of a CFF program: glyphs (by index) and, for CID-keyed programs, CIDs to keep,
// and codes whose glyphs through the built-in encoding are kept too. With compactCID, a
// CID-keyed program keeps only those glyphs (a bare program, reached by CID alone).
std::string SubsetCFF(const std::string& data, const std::set<unsigned>& glyphs, const std::set<unsigned>& cids,
                      const std::set<unsigned>& codes, bool compactCID, std::set<unsigned>* kept) {
    const CFFFont font = ReadCFF(data);
    std::vector<bool> keep(font.numGlyphs, false);
    // Glyph 0 is kept whatever is asked for.
    std::vector<unsigned> pending{0};
    for (const unsigned g : glyphs) pending.push_back(g);
    if (font.cid && !cids.empty()) {
        std::map<uint32_t, unsigned> glyphOfCID;
        // Counts down so that the lowest glyph wins when a CID is repeated.
        for (size_t gid = font.numGlyphs; gid-- > 0;) glyphOfCID[font.charset[gid]] = unsigned(gid);
        for (const unsigned cid : cids) {
            const auto it = glyphOfCID.find(cid);
            if (it != glyphOfCID.end()) pending.push_back(it->second);
        }
    }
    for (const unsigned code : codes) {
        const auto it = font.codes.find(code);
        if (it != font.codes.end()) pending.push_back(it->second);
    }
    CharstringWalk walk(data, font);
    while (!pending.empty()) {
        const unsigned gid = pending.back();
        pending.pop_back();
        if (gid >= font.numGlyphs || keep[gid]) continue;
        keep[gid] = true;
        // Reports what callers use to name glyphs: CIDs for a CID-keyed font, glyph indices
        // otherwise.
        if (kept) kept->insert(font.cid && gid < font.charset.size() ? unsigned(font.charset[gid]) : gid);
        int base = 0, accent = 0;
        if (walk.Glyph(gid, base, accent) && !font.cid) {
            pending.push_back(ComponentGlyph(data, font, base));
            pending.push_back(ComponentGlyph(data, font, accent));
        }
    }

    // Glyphs left out keep their place (and so their name or CID, their code and their font
    // DICT) with a charstring that draws nothing; subroutines no kept glyph calls become a
    // bare return, so that the numbers of the others stay. A bare CID-keyed program, whose
    // glyphs readers reach by CID alone, loses the glyphs left out instead: its charset and
    // FDSelect are written anew for the glyphs kept.
    const bool compact = compactCID && font.cid && font.charsetAt;
    std::vector<std::string> charStrings;
    // Both ends are 0 when the font has no custom table, which gives an empty string that adds
    // nothing to the layout.
    std::string charset = data.substr(font.charsetAt, font.charsetEnd - font.charsetAt);
    std::string fdSelect = data.substr(font.fdSelectAt, font.fdSelectEnd - font.fdSelectAt);
    if (compact) {
        // Without a custom charset there is no offset to point at a new one, so such a program is
        // not packed even when asked.
        charset.assign(1, '\0');  // format 0: the CID of each glyph after .notdef
        std::string ranges;       // FDSelect format 3
        size_t count = 0, numRanges = 0;
        for (size_t gid = 0; gid < font.numGlyphs; ++gid) {
            if (!keep[gid]) continue;
            if (count > 0) Put(charset, font.charset[gid], 2);
            // Each range record ends in its font DICT number, so the last byte of ranges is the
            // one in force. Kept glyphs using DICTs 0, 0 and 1 give ranges at 0 and 2 and a
            // sentinel of 3.
            if (count == 0 || font.fdOfGlyph[gid] != static_cast<unsigned char>(ranges.back())) {
                Put(ranges, uint32_t(count), 2);
                ranges.push_back(char(font.fdOfGlyph[gid]));
                ++numRanges;
            }
            charStrings.push_back(font.charStrings.Item(data, gid));
            ++count;
        }
        fdSelect.assign(1, char(3));
        Put(fdSelect, uint32_t(numRanges), 2);
        fdSelect += ranges;
        Put(fdSelect, uint32_t(count), 2);
    } else {
        for (size_t gid = 0; gid < font.numGlyphs; ++gid)
            charStrings.push_back(keep[gid] ? font.charStrings.Item(data, gid) : std::string(1, char(14)));
    }
    auto subrsOf = [&](const CFFIndex& index, const std::vector<bool>& used) {
        // When some calls could not be followed, the whole INDEX is copied, since a subroutine
        // that looks unused may be needed.
        if (walk.uncertain) return index.Raw(data);
        std::vector<std::string> items;
        for (size_t i = 0; i < index.Count(); ++i)
            items.push_back(used[i] ? index.Item(data, i) : std::string(1, char(11)));
        return WriteIndex(items);
    };

    // The parts in their new order: header, names, top DICT, strings, global subroutines,
    // charset, encoding, FDSelect, charstrings, FDArray, Private DICTs with their subroutines.
    std::string header = data.substr(0, 2);
    // The new header is four bytes long whatever the source had. The second 4 is its offset size.
    header += std::string("\x04\x04", 2);
    const std::string names = WriteIndex({font.names.Item(data, 0)});
    // Copied whole, because the charset and the DICTs refer to strings by position.
    const std::string strings = font.strings.Raw(data);
    const std::string globalSubrs = subrsOf(font.globalSubrs, walk.usedGlobal);
    const std::string encoding = data.substr(font.encodingAt, font.encodingEnd - font.encodingAt);
    const std::string charStringsIndex = WriteIndex(charStrings);

    std::vector<std::string> privates;  // each Private DICT followed by its subroutines
    std::vector<size_t> privateSizes;
    for (size_t i = 0; i < font.privates.size(); ++i) {
        const CFFPrivate& p = font.privates[i];
        std::map<int, std::vector<size_t>> values;
        if (p.hasSubrs) values[kCFFSubrs] = {0};
        // The subroutines follow directly after their DICT, so the Subrs offset equals the DICT's
        // own size. Writing it once with 0 gives that size, and five-byte operands keep it the
        // same in the second writing: a 60-byte DICT gets offset 60.
        const size_t size = WriteDict(p.dict, values).size();
        if (p.hasSubrs) values[kCFFSubrs] = {size};
        privates.push_back(WriteDict(p.dict, values) + (p.hasSubrs ? subrsOf(p.subrs, walk.usedLocal[i]) : ""));
        privateSizes.push_back(size);
    }
    const bool topPrivate = !font.cid && Find(font.top, kCFFPrivate);

    // The top DICT and the FDArray have fixed sizes whatever their offsets are, so the
    // layout is computed with zeros first and written with the real offsets second.
    auto topValues = [&](size_t charsetAt, size_t encodingAt, size_t fdSelectAt, size_t charStringsAt, size_t fdArrayAt,
                         size_t privateAt) {
        std::map<int, std::vector<size_t>> values;
        // A predefined charset or encoding is given by a small number, not a place, so its entry
        // must be copied as it is.
        if (font.charsetAt) values[kCFFCharset] = {charsetAt};
        if (font.encodingAt) values[kCFFEncoding] = {encodingAt};
        values[kCFFCharStrings] = {charStringsAt};
        if (font.cid) {
            values[kCFFFDSelect] = {fdSelectAt};
            values[kCFFFDArray] = {fdArrayAt};
        }
        if (topPrivate) values[kCFFPrivate] = {privateSizes[0], privateAt};
        return values;
    };
    auto fdArrayOf = [&](const std::vector<size_t>& privateAt) {
        std::vector<std::string> dicts;
        for (size_t i = 0; i < font.fontDicts.size(); ++i) {
            std::map<int, std::vector<size_t>> values;
            // A font DICT without a Private entry is copied unchanged, though it still has an
            // empty slot in privates.
            if (Find(font.fontDicts[i], kCFFPrivate)) values[kCFFPrivate] = {privateSizes[i], privateAt[i]};
            dicts.push_back(WriteDict(font.fontDicts[i], values));
        }
        return WriteIndex(dicts);
    };
    const size_t topSize = WriteIndex({WriteDict(font.top, topValues(0, 0, 0, 0, 0, 0))}).size();
    // The additions from here on must follow the order in which the parts are joined below, or the
    // offsets would point into the wrong part.
    size_t at = header.size() + names.size() + topSize + strings.size() + globalSubrs.size();
    const size_t charsetAt = at;
    at += charset.size();
    const size_t encodingAt = at;
    at += encoding.size();
    const size_t fdSelectAt = at;
    at += fdSelect.size();
    const size_t charStringsAt = at;
    at += charStringsIndex.size();
    const size_t fdArrayAt = at;
    if (font.cid) at += fdArrayOf(std::vector<size_t>(font.privates.size(), 0)).size();
    std::vector<size_t> privateAt;
    for (const std::string& p : privates) {
        privateAt.push_back(at);
        at += p.size();
    }
    const std::string top =
        WriteIndex({WriteDict(font.top, topValues(charsetAt, encodingAt, fdSelectAt, charStringsAt, fdArrayAt,
                                                  privateAt.empty() ? 0 : privateAt[0]))});
    std::string out = header + names + top + strings + globalSubrs + charset + encoding + fdSelect + charStringsIndex;
    if (font.cid) out += fdArrayOf(privateAt);
    for (const std::string& p : privates) out += p;
    // Confirms that both passes agreed. Had the top DICT changed size between them, the offsets
    // written into it would be wrong.
    if (out.size() != at || top.size() != topSize) Bad("the CFF subset could not be laid out");
    return out;
}

}  // namespace

// Reads the program once to learn whether it is CID-keyed and again inside SubsetCFF. For a
// CID-keyed one the glyphs are CIDs, the unused glyphs are removed, and kept receives CIDs;
// otherwise all of these are glyph indices and the numbering stays.
std::string GFFontSubset::CFF(const std::string& program, const std::set<unsigned>& glyphs,
                              const std::set<unsigned>& codes, std::set<unsigned>* kept) {
    // CID-keyed programs are asked for glyphs by CID; the others by glyph index.
    if (ReadCFF(program).cid) return SubsetCFF(program, {}, glyphs, codes, true, kept);
    return SubsetCFF(program, glyphs, {}, codes, false, kept);
}

// The glyphs are not packed here, because cmap, hmtx and the other tables are copied unchanged and
// go by glyph index. For a CID-keyed CFF table keptGlyphs receives CIDs.
std::string GFFontSubset::OpenType(const std::string& program, const std::set<unsigned>& glyphs,
                                   std::set<unsigned>* keptGlyphs) {
    if (Read(program, 0, 4) != 0x4F54544Fu) Bad("not an OpenType program with CFF outlines");
    std::map<std::string, Table> tables = ReadTables(program, 0);
    for (const char* needed : {"CFF ", "head", "hhea", "hmtx", "maxp", "cmap"})
        if (!tables.count(needed)) Bad(std::string("the program has no ") + needed + " table");
    // Readers take the numbers of an OpenType program's glyphs as glyph indices, or (for a
    // CID-keyed CFF table in a CID font) as CIDs: the subset keeps both.
    const Table& cff = tables["CFF "];
    // The same numbers are passed twice, as glyph indices and as CIDs; the CID set has no effect
    // on a name-keyed table.
    const std::string subset = SubsetCFF(program.substr(cff.offset, cff.length), glyphs, glyphs, {}, false, keptGlyphs);
    static const char* const kept[] = {"CFF ", "OS/2", "cmap", "head", "hhea", "hmtx",
                                       "maxp", "name", "post", "vhea", "vmtx"};
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [tag, t] : tables) {
        if (std::find_if(std::begin(kept), std::end(kept), [&](const char* k) { return tag == k; }) == std::end(kept))
            continue;
        // Only the CFF table is replaced, and WriteSfnt works out the directory and checksums
        // again.
        out.emplace_back(tag, tag == "CFF " ? subset : program.substr(t.offset, t.length));
    }
    return WriteSfnt(0x4F54544Fu, out);
}
