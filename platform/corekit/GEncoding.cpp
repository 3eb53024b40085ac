/*
 * Converts text between UTF-16 code units and several byte encodings. GetByName maps a name to one
 * shared instance, and callers then work through the GEncoding interface. The one-byte encodings
 * other than ASCII are a single class over different tables, and their encoders run through
 * GEncodeBytes, which writes '?' for what has no code. UTF-8 goes through the free functions at
 * the end, which replace malformed input with U+FFFD instead of failing.
 */
#include "GEncoding.h"

#include <map>

#include "GEncodingTables.inc"

bool GEncoding::CanEncode(char16_t c) const {
    // The default test encodes the unit as a text of its own and throws the bytes away. A
    // surrogate is therefore judged alone, without its partner.
    std::string out;
    return Encode(std::u16string(1, c), out);
}

// Names are compared exactly, case included, and an unknown name gives nullptr, so the result
// needs a check before use. The instances are shared and must not be deleted.
const GEncoding* GEncoding::GetByName(const std::string& name) {
    if (name == "UTF-8" || name == "UTF8") return &GUTF8Encoding::GetInstance();
    if (name == "Platform" || name == "PlatformEncoding") return &GPlatformEncoding::GetInstance();
    if (name == "ASCII") return &GASCIIEncoding::GetInstance();
    if (name == "Unicode" || name == "UTF-16" || name == "UTF-16BE") return &GUnicodeEncoding::GetInstance();
    if (name == "WinAnsiEncoding" || name == "WinAnsi") return &GWinAnsiEncoding::GetInstance();
    if (name == "PDFDocEncoding") return &GPDFDocEncoding::GetInstance();
    if (name == "Latin1" || name == "ISO-8859-1") return &GLatin1Encoding::GetInstance();
    if (name == "MacRomanEncoding") return &GMacRomanEncoding::GetInstance();
    if (name == "StandardEncoding") return &GStandardEncoding::GetInstance();
    return nullptr;
}

// Both pointers are kept without a copy, so the name and the table must outlive the object. The
// table needs 256 entries, because Decode indexes it with any byte value.
GTableEncoding::GTableEncoding(const char* name, const char16_t* table) : fName(name), fTable(table) {}

std::u16string GTableEncoding::Decode(const char* data, size_t size) const {
    std::u16string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        // Where char is signed, a byte from 0x80 up would index before the table without this
        // cast.
        char16_t c = fTable[static_cast<unsigned char>(data[i])];
        // A code with no character still yields one unit, so the output always has as many units
        // as the input has bytes.
        out.push_back(c == 0xFFFF ? u'\uFFFD' : c);
    }
    return out;
}

int GTableEncoding::FromUnicode(char16_t c) const {
    // Most texts are ASCII: try the identity first.
    if (c < 256 && fTable[c] == c) return c;
    // A character that is not at its own position is found by a linear search, and the lowest code
    // wins if the table holds it twice.
    for (int i = 0; i < 256; ++i)
        if (fTable[i] == c) return i;
    return -1;
}

bool GTableEncoding::CanEncode(char16_t c) const {
    return FromUnicode(c) >= 0;
}

bool GTableEncoding::Encode(const std::u16string& text, std::string& out) const {
    out.clear();
    out.reserve(text.size());
    return GEncodeBytes(text, out, [this](char16_t c) { return FromUnicode(c); });
}

const GUTF8Encoding& GUTF8Encoding::GetInstance() {
    // Built on the first call, which the language makes thread-safe, so static initialisers
    // elsewhere can ask for it in any order.
    static const GUTF8Encoding instance;
    return instance;
}

std::u16string GUTF8Encoding::Decode(const char* data, size_t size) const {
    return GUTF8ToUTF16(std::string(data, size));
}

bool GUTF8Encoding::Encode(const std::u16string& text, std::string& out) const {
    // Nothing can fail here: every code point has a UTF-8 form, and a lone surrogate is written as
    // U+FFFD.
    out = GUTF16ToUTF8(text);
    return true;
}

const GPlatformEncoding& GPlatformEncoding::GetInstance() {
    static const GPlatformEncoding instance;
    return instance;
}

const GASCIIEncoding& GASCIIEncoding::GetInstance() {
    static const GASCIIEncoding instance;
    return instance;
}

std::u16string GASCIIEncoding::Decode(const char* data, size_t size) const {
    std::u16string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        unsigned char b = static_cast<unsigned char>(data[i]);
        out.push_back(b < 0x80 ? b : u'\uFFFD');
    }
    return out;
}

bool GASCIIEncoding::Encode(const std::u16string& text, std::string& out) const {
    out.clear();
    return GEncodeBytes(text, out, [](char16_t c) { return c < 0x80 ? static_cast<int>(c) : -1; });
}

const GUnicodeEncoding& GUnicodeEncoding::GetInstance() {
    static const GUnicodeEncoding instance;
    return instance;
}

std::u16string GUnicodeEncoding::Decode(const char* data, size_t size) const {
    size_t i = 0;
    // Only the big-endian mark FE FF is skipped. FF FE is not taken as a sign of swapped bytes and
    // decodes as the ordinary unit 0xFFFE.
    if (size >= 2 && static_cast<unsigned char>(data[0]) == 0xFE && static_cast<unsigned char>(data[1]) == 0xFF) i = 2;
    std::u16string out;
    out.reserve(size / 2);
    // An odd last byte is dropped: FE FF 00 41 00 gives just U+0041.
    for (; i + 1 < size; i += 2)
        out.push_back(static_cast<char16_t>((static_cast<unsigned char>(data[i]) << 8) |
                                            static_cast<unsigned char>(data[i + 1])));
    return out;
}

bool GUnicodeEncoding::Encode(const std::u16string& text, std::string& out) const {
    out.clear();
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        // The high byte goes first, so U+20AC becomes 20 AC. No byte order mark is written, so a
        // caller that needs one has to add it.
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return true;
}

const GTableEncoding& GWinAnsiEncoding::GetInstance() {
    static const GTableEncoding instance("WinAnsiEncoding", kWinAnsi);
    return instance;
}
const GTableEncoding& GPDFDocEncoding::GetInstance() {
    static const GTableEncoding instance("PDFDocEncoding", kPDFDoc);
    return instance;
}
const GTableEncoding& GLatin1Encoding::GetInstance() {
    static const GTableEncoding instance("Latin1", kLatin1);
    return instance;
}
const GTableEncoding& GMacRomanEncoding::GetInstance() {
    static const GTableEncoding instance("MacRomanEncoding", kMacRoman);
    return instance;
}
const GTableEncoding& GStandardEncoding::GetInstance() {
    static const GTableEncoding instance("StandardEncoding", kStandard);
    return instance;
}

std::u16string GUTF8ToUTF16(const std::string& s) {
    const size_t n = s.size();
    // Most texts are ASCII (keys, names, paths): their leading ASCII part is widened in one
    // pass, byte by byte, before the decoding below takes over at the first other byte.
    size_t i = 0;
    while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    std::u16string out(i, u'\0');
    for (size_t k = 0; k < i; ++k) out[k] = static_cast<char16_t>(static_cast<unsigned char>(s[k]));
    if (i == n) return out;
    // A UTF-8 sequence never yields more units than it has bytes (four bytes give two units, a
    // malformed byte gives one), so this reservation is enough.
    out.reserve(n);
    // The bound is tested before the byte is read, so a sequence cut off by the end of the text
    // fails the test and falls to the malformed branch.
    auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
            // Example: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            // A value that fits a shorter form is refused; otherwise C0 80 would decode to a zero
            // character.
            if (cp < 0x80) cp = 0xFFFD;
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            // Besides overlong forms this refuses surrogates written as three bytes, which would
            // put unpaired units into the text. The three bytes together give one U+FFFD.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            i += 3;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            // Above 0x10FFFF the split into surrogates below would leave the surrogate range.
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
            i += 4;
        } else {
            // Only one byte is skipped, so decoding picks up again at the next valid start: E2 82
            // 41 gives U+FFFD, U+FFFD, 'A'.
            cp = 0xFFFD;
            i += 1;
        }
        if (cp >= 0x10000) {
            // Example: U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its
            // lower ten, 0x200, give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// i must index a unit of s. It is left on the last unit read, so the caller's loop still adds one
// for each call, as in GUTF16ToUTF8.
char32_t GUTF16CodePointAt(const std::u16string& s, size_t& i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = 0xFFFD;
    }
    return cp;
}

// cp is not checked, so it must already be a valid code point, such as GUTF16CodePointAt returns.
void GAppendUTF8(std::string& out, char32_t cp) {
    if (cp < 0x80)
        out.push_back(static_cast<char>(cp));
    else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // Example: U+20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string GUTF16ToUTF8(const std::u16string& s) {
    const size_t n = s.size();
    // Most texts are ASCII: their leading ASCII part is narrowed in one pass, unit by unit.
    size_t ascii = 0;
    while (ascii < n && s[ascii] < 0x80) ++ascii;
    std::string out(ascii, '\0');
    for (size_t k = 0; k < ascii; ++k) out[k] = static_cast<char>(s[k]);
    if (ascii == n) return out;
    // This is an estimate, not a bound: a unit can need three bytes, and the string grows by
    // itself when the estimate is too low.
    out.reserve(n + (n - ascii) / 2);
    for (size_t i = ascii; i < n; ++i) {
        // Most texts are ASCII: a unit below 0x80 is its own byte.
        if (s[i] < 0x80)
            out.push_back(static_cast<char>(s[i]));
        else
            GAppendUTF8(out, GUTF16CodePointAt(s, i));
    }
    return out;
}
