#include "GFAFMMetrics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "GException.h"
#include "GFileSystemBase.h"
#include "GFResourceFolders.h"

namespace {
struct Base14 {
    const char* name;
    const char* leaf;
};
// The standard fonts and the metric-compatible files that stand for them.
const Base14 kBase14[] = {
    {"Courier", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "NimbusMonoPS-Bold"},
    {"Courier-Oblique", "NimbusMonoPS-Italic"},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"Helvetica", "NimbusSans-Regular"},
    {"Helvetica-Bold", "NimbusSans-Bold"},
    {"Helvetica-Oblique", "NimbusSans-Italic"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"Times-Roman", "NimbusRoman-Regular"},
    {"Times-Bold", "NimbusRoman-Bold"},
    {"Times-Italic", "NimbusRoman-Italic"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"Symbol", "StandardSymbolsPS"},
    {"ZapfDingbats", "D050000L"},
};

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// White space as `>>` sees it in the "C" locale, looked up by byte: the character metric
// lines are read a character at a time.
struct AFMSpaceTable {
    bool space[256] = {};
    constexpr AFMSpaceTable() {
        for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) space[c] = true;
    }
};
constexpr AFMSpaceTable kAFMSpace{};

inline bool IsAFMSpace(char c) {
    return kAFMSpace.space[static_cast<unsigned char>(c)];
}

// The first position from pos on that is not white space (text.size() when there is none).
size_t SkipSpace(std::string_view text, size_t pos) {
    while (pos < text.size() && IsAFMSpace(text[pos])) ++pos;
    return pos;
}

// The first position from pos on that is white space (text.size() when there is none).
size_t SkipWordChars(std::string_view text, size_t pos) {
    while (pos < text.size() && !IsAFMSpace(text[pos])) ++pos;
    return pos;
}

// The next word of text from pos on (what `>>` reads as a word); pos is moved past it.
inline std::string_view NextWord(std::string_view text, size_t& pos) {
    const char* const data = text.data();
    const size_t size = text.size();
    size_t start = pos;
    while (start < size && IsAFMSpace(data[start])) ++start;
    size_t end = start;
    while (end < size && !IsAFMSpace(data[end])) ++end;
    pos = end;
    return std::string_view(data + start, end - start);
}

// The number at the start of the next word (independent of the locale), as `>>` reads it.
inline bool ReadNumber(std::string_view text, size_t& pos, double& out) {
    const std::string_view word = NextWord(text, pos);
    if (word.empty()) return false;
    // Most numbers of a metrics file are whole words of digits: read directly (exact as a
    // double up to 15 digits); anything else, and "-0", as from_chars reads it.
    {
        const bool negative = word[0] == '-';
        const size_t first = negative ? 1 : 0;
        if (word.size() > first && word.size() - first <= 15) {
            int64_t value = 0;
            size_t i = first;
            for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) value = value * 10 + (word[i] - '0');
            if (i == word.size() && !(negative && value == 0)) {
                out = static_cast<double>(negative ? -value : value);
                return true;
            }
        }
    }
    const auto parsed = std::from_chars(word.data(), word.data() + word.size(), out);
    if (parsed.ec != std::errc()) return false;
    // (A word such as "12;" yields 12 and leaves the rest for the next read, as a stream does.)
    pos -= static_cast<size_t>(word.data() + word.size() - parsed.ptr);
    return true;
}

// A metrics file's bytes, read whole (not mapped: mapping a file, faulting its pages in and
// unmapping it costs several times what reading it does); throws GException (kGErrFileRead)
// when it cannot be opened or read (an empty file gives empty text, and so does what is no
// regular file: it has no metrics to read).
std::string ReadMetricsFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw GException(kGErrFileRead, std::vector<GString>{GString(path)});
    struct stat st {};
    size_t size = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<size_t>(st.st_size);
    std::string text(size, '\0');
    const bool read = GFileSystemBase::ReadFileAt(fd, text.data(), size, 0);
    ::close(fd);
    if (!read) throw GException(kGErrFileRead, std::vector<GString>{GString(path)});
    return text;
}

// What a digest starts with: its kind and layout, then the stamp of the file it was made from.
constexpr char kDigestMagic[8] = {'T', 'X', 'A', 'F', 'M', 'D', '1', '\n'};
struct DigestStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t seconds = 0, nanoseconds = 0;
};

// The stamp of a file as it is now (through links); false when it is no regular file.
bool StampOf(const std::string& path, DigestStamp& stamp) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = uint64_t(st.st_size);
    stamp.seconds = int64_t(st.st_mtim.tv_sec);
    stamp.nanoseconds = int64_t(st.st_mtim.tv_nsec);
    return true;
}

template <typename T>
void AppendValue(std::string& out, const T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

void AppendStamp(std::string& out, const DigestStamp& stamp) {
    for (const uint64_t v : {stamp.device, stamp.inode, stamp.size, uint64_t(stamp.seconds), uint64_t(stamp.nanoseconds)})
        AppendValue(out, v);
}

// Reads the values of a digest in the order they were written; fails (and stays failed)
// past the end.
class DigestReader {
public:
    explicit DigestReader(std::string_view text) : fText(text) {}
    template <typename T>
    bool Read(T& value) {
        static_assert(std::is_trivially_copyable<T>::value, "plain values only");
        if (!fGood || fText.size() - fPos < sizeof(T)) return fGood = false;
        std::memcpy(&value, fText.data() + fPos, sizeof(T));
        fPos += sizeof(T);
        return true;
    }
    bool Read(std::string& text) {
        uint32_t size = 0;
        if (!Read(size) || fText.size() - fPos < size) return fGood = false;
        text.assign(fText.data() + fPos, size);
        fPos += size;
        return true;
    }
    // The next size bytes, in place.
    const char* Take(size_t size) {
        if (!fGood || fText.size() - fPos < size) {
            fGood = false;
            return nullptr;
        }
        const char* at = fText.data() + fPos;
        fPos += size;
        return at;
    }
    bool AtEnd() const { return fGood && fPos == fText.size(); }

private:
    std::string_view fText;
    size_t fPos = 0;
    bool fGood = true;
};

void AppendText(std::string& out, const std::string& text) {
    AppendValue(out, uint32_t(text.size()));
    out.append(text);
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// The keys of a metrics line that the reader takes in.
bool IsReadKey(std::string_view key) {
    // Most lines are kerning pairs and comments: passed over on their first letter.
    if (key.size() < 5 || std::string_view("ACDEFISX").find(key[0]) == std::string_view::npos) return false;
    static const char* const kKeys[] = {"StartFontMetrics", "FontName",      "FamilyName", "EncodingScheme",
                                        "IsFixedPitch",     "ItalicAngle",   "Ascender",   "Descender",
                                        "CapHeight",        "XHeight",       "StdVW",      "FontBBox",
                                        "StartCharMetrics", "EndCharMetrics"};
    for (const char* k : kKeys)
        if (key == k) return true;
    return false;
}
}  // namespace

std::string GFAFMMetrics::GetStandard14Name(const std::string& fullName) {
    std::string name = fullName;
    // A subset tag does not change the font.
    if (name.size() > 7 && name[6] == '+' &&
        std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        name = name.substr(7);
    for (const auto& b : kBase14)
        if (name == b.name) return b.name;
    // Alternative names: family and style, separated by ',' or '-'.
    std::string family = name, style;
    const size_t sep = name.find_first_of(",-");
    if (sep != std::string::npos) {
        family = name.substr(0, sep);
        style = Lower(name.substr(sep + 1));
    }
    family = Lower(family);
    family.erase(std::remove(family.begin(), family.end(), ' '), family.end());
    std::string base;
    if (family == "arial" || family == "helvetica" || family == "arialmt")
        base = "Helvetica";
    else if (family == "timesnewroman" || family == "times" || family == "timesnewromanps" ||
             family == "timesnewromanpsmt")
        base = "Times";
    else if (family == "couriernew" || family == "courier" || family == "couriernewpsmt")
        base = "Courier";
    else if (family == "symbol")
        return "Symbol";
    else if (family == "zapfdingbats")
        return "ZapfDingbats";
    else
        return "";
    const bool bold = style.find("bold") != std::string::npos;
    const bool italic = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
    if (base == "Times") {
        if (bold && italic) return "Times-BoldItalic";
        if (bold) return "Times-Bold";
        if (italic) return "Times-Italic";
        return "Times-Roman";
    }
    if (bold && italic) return base + "-BoldOblique";
    if (bold) return base + "-Bold";
    if (italic) return base + "-Oblique";
    return base;
}

std::string GFAFMMetrics::GetStandard14FileLeaf(const std::string& name) {
    const std::string canonical = GetStandard14Name(name);
    for (const auto& b : kBase14)
        if (canonical == b.name) return std::string(b.leaf) + ".afm";
    return "";
}

std::shared_ptr<const GFAFMMetrics> GFAFMMetrics::GetStandard14(const std::string& name) {
    const std::string canonical = GetStandard14Name(name);
    if (canonical.empty()) return nullptr;
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const GFAFMMetrics>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = cache.find(canonical);
    if (it != cache.end()) return it->second;
    std::shared_ptr<const GFAFMMetrics> metrics;
    const GPathName folder = GFResourceFolders::GetFolder("FontMetrics");
    const std::string leaf = GetStandard14FileLeaf(canonical);
    try {
        metrics = LoadWithDigest(folder.Child(leaf.c_str()).GetNativePath(),
                                 folder.Child(GetDigestLeaf(leaf).c_str()).GetNativePath());
    } catch (const GException&) {
        metrics = nullptr;
    }
    cache[canonical] = metrics;
    return metrics;
}

std::shared_ptr<const GFAFMMetrics> GFAFMMetrics::Load(const std::string& path) {
    // The whole file is read, and its lines are looked at in place: a metrics file is mostly
    // kerning pairs, which are passed over without being copied anywhere.
    const std::string file = ReadMetricsFile(path);
    auto m = std::make_shared<GFAFMMetrics>();
    bool inMetrics = false, sawStart = false;
    // The boxes of the glyphs that stand for missing global values (see below).
    std::map<std::string, GRect, std::less<>> glyphBoxes;
    // The character metric lines with a name, in the order of the file.
    std::vector<Glyph> lines;
    const std::string_view all = file;
    size_t next = 0;
    while (next < all.size()) {
        // The next line (as getline gives it: up to '\n', without a trailing '\r').
        const size_t newline = all.find('\n', next);
        std::string_view text =
            all.substr(next, newline == std::string_view::npos ? std::string_view::npos : newline - next);
        next = newline == std::string_view::npos ? all.size() : newline + 1;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // The line's first word; most lines (kerning pairs, comments) are of no interest and
        // are passed over without anything being made of them.
        const size_t keyStart = SkipSpace(text, 0);
        if (keyStart == text.size()) continue;
        const size_t keyEnd = SkipWordChars(text, keyStart);
        const std::string_view key = text.substr(keyStart, keyEnd - keyStart);
        if (key == "C") {
            if (!inMetrics) continue;
            // C code ; WX width ; N name ; B ... ;
            const size_t pos = SkipSpace(text, keyEnd);
            if (pos == text.size()) continue;
            int code = -1;
            const auto parsed = std::from_chars(text.data() + pos, text.data() + text.size(), code);
            if (parsed.ec != std::errc()) continue;
            double width = 0;
            std::string_view name, boxItem;
            // The items after the code, each up to its ';': a key word and its values. One
            // pass over the line's characters (a metrics file is some hundreds of these lines,
            // read by every process that meets a standard font).
            const char* p = parsed.ptr;
            const char* const end = text.data() + text.size();
            while (p < end) {
                const void* semicolon = std::memchr(p, ';', static_cast<size_t>(end - p));
                const char* itemEnd = semicolon ? static_cast<const char*>(semicolon) : end;
                const char* k = p;
                while (k < itemEnd && IsAFMSpace(*k)) ++k;
                const char* kEnd = k;
                while (kEnd < itemEnd && !IsAFMSpace(*kEnd)) ++kEnd;
                const std::string_view values(kEnd, static_cast<size_t>(itemEnd - kEnd));
                const size_t keySize = static_cast<size_t>(kEnd - k);
                if (keySize == 2 && k[0] == 'W' && k[1] == 'X') {
                    size_t at = 0;
                    ReadNumber(values, at, width);
                } else if (keySize == 1 && k[0] == 'N') {
                    size_t at = 0;
                    name = NextWord(values, at);
                } else if (keySize == 1 && k[0] == 'B') {
                    boxItem = values;
                }
                p = itemEnd < end ? itemEnd + 1 : end;
            }
            if (name.empty()) continue;
            // Only the boxes of the glyphs that stand for missing global values are read.
            if (!boxItem.empty() && name.size() == 1 &&
                (name[0] == 'd' || name[0] == 'p' || name[0] == 'H' || name[0] == 'x')) {
                size_t at = 0;
                double a, b, c, d;
                if (ReadNumber(boxItem, at, a) && ReadNumber(boxItem, at, b) && ReadNumber(boxItem, at, c) &&
                    ReadNumber(boxItem, at, d))
                    glyphBoxes[std::string(name)] = GRect(a, b, c, d);
            }
            const NameRange range{static_cast<uint32_t>(m->fNames.size()), static_cast<uint32_t>(name.size())};
            m->fNames.append(name);
            if (code >= 0 && code < 256) m->fBuiltIn[code] = range;
            lines.push_back(Glyph{range, width});
            continue;
        }
        if (key == "StartKernData") {
            // Kerning pairs (most of a metrics file) are of no use here: on to the end of them.
            const size_t end = all.find("EndKernData", next);
            next = end == std::string_view::npos ? all.size() : end;
            continue;
        }
        if (!IsReadKey(key)) continue;
        // The few global lines are read as a stream reads them.
        std::istringstream ls(std::string(text.substr(keyEnd)));
        if (key == "StartFontMetrics")
            sawStart = true;
        else if (key == "FontName")
            ls >> m->fFontName;
        else if (key == "FamilyName") {
            std::getline(ls >> std::ws, m->fFamilyName);
        } else if (key == "EncodingScheme")
            ls >> m->fEncodingScheme;
        else if (key == "IsFixedPitch") {
            std::string v;
            ls >> v;
            m->fFixedPitch = v == "true";
        } else if (key == "ItalicAngle")
            ls >> m->fItalicAngle;
        else if (key == "Ascender")
            ls >> m->fAscender;
        else if (key == "Descender")
            ls >> m->fDescender;
        else if (key == "CapHeight")
            ls >> m->fCapHeight;
        else if (key == "XHeight")
            ls >> m->fXHeight;
        else if (key == "StdVW")
            ls >> m->fStemV;
        else if (key == "FontBBox") {
            double a, b, c, d;
            if (ls >> a >> b >> c >> d) m->fBBox = GRect(a, b, c, d);
        } else if (key == "StartCharMetrics") {
            inMetrics = true;
            // Room for the lines announced (only a hint: the lines themselves count).
            size_t announced = 0;
            if (ls >> announced && announced < 65536 && lines.empty()) {
                lines.reserve(announced);
                m->fNames.reserve(announced * 12);
            }
        }
        else if (key == "EndCharMetrics")
            inMetrics = false;
    }
    // Some metric files state no ascender and descender: those of 'd' and 'p' stand for them.
    auto top = [&glyphBoxes](const char* glyph) {
        auto it = glyphBoxes.find(glyph);
        return it == glyphBoxes.end() ? 0.0 : it->second.top;
    };
    auto bottom = [&glyphBoxes](const char* glyph) {
        auto it = glyphBoxes.find(glyph);
        return it == glyphBoxes.end() ? 0.0 : it->second.bottom;
    };
    if (m->fAscender == 0) m->fAscender = top("d") != 0 ? top("d") : m->fBBox.top;
    if (m->fDescender == 0) m->fDescender = bottom("p") != 0 ? bottom("p") : m->fBBox.bottom;
    if (m->fCapHeight == 0) m->fCapHeight = top("H");
    if (m->fXHeight == 0) m->fXHeight = top("x");
    if (!sawStart || lines.empty()) throw GException(kGErrBadFormat, std::vector<GString>{GString(path)});
    // Sorted by name; of the lines of one name, the last one counts. Names are compared by
    // their first eight bytes packed into a number (big-endian, so that the numbers compare as
    // the bytes do), and in full only where those agree.
    const char* const base = m->fNames.data();
    struct Keyed {
        uint64_t key;
        Glyph glyph;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(lines.size());
    for (const Glyph& g : lines) {
        uint64_t key = 0;
        for (uint32_t i = 0; i < 8; ++i)
            key = (key << 8) | (i < g.name.size ? static_cast<unsigned char>(base[g.name.offset + i]) : 0u);
        keyed.push_back(Keyed{key, g});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [base](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        return std::string_view(base + a.glyph.name.offset, a.glyph.name.size) <
               std::string_view(base + b.glyph.name.offset, b.glyph.name.size);
    });
    m->fGlyphs.reserve(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        if (i + 1 == keyed.size() || keyed[i].key != keyed[i + 1].key ||
            m->Name(keyed[i].glyph.name) != m->Name(keyed[i + 1].glyph.name))
            m->fGlyphs.push_back(keyed[i].glyph);
    return m;
}

double GFAFMMetrics::GetWidth(const std::string& glyphName, bool* found) const {
    const std::string_view wanted(glyphName);
    const auto it = std::lower_bound(fGlyphs.begin(), fGlyphs.end(), wanted,
                                     [this](const Glyph& g, std::string_view n) { return Name(g.name) < n; });
    const bool has = it != fGlyphs.end() && Name(it->name) == wanted;
    if (found) *found = has;
    return has ? it->width : 0.0;
}

std::string GFAFMMetrics::GetGlyphName(int code) const {
    return code >= 0 && code < 256 ? std::string(Name(fBuiltIn[code])) : std::string();
}

std::string GFAFMMetrics::GetDigestLeaf(const std::string& afmLeaf) {
    std::string leaf = afmLeaf;
    if (leaf.size() > 4 && leaf.compare(leaf.size() - 4, 4, ".afm") == 0) leaf.resize(leaf.size() - 4);
    return leaf + ".afmdigest";
}

std::string GFAFMMetrics::ToDigest() const {
    std::string out;
    out.reserve(256 + fNames.size() + fGlyphs.size() * sizeof(Glyph) + sizeof(fBuiltIn));
    AppendText(out, fFontName);
    AppendText(out, fFamilyName);
    AppendText(out, fEncodingScheme);
    AppendValue(out, uint8_t(fFixedPitch ? 1 : 0));
    for (const double v : {fItalicAngle, fAscender, fDescender, fCapHeight, fXHeight, fStemV, fBBox.left, fBBox.bottom,
                           fBBox.right, fBBox.top})
        AppendValue(out, v);
    AppendText(out, fNames);
    AppendValue(out, uint32_t(fGlyphs.size()));
    for (const Glyph& g : fGlyphs) {
        AppendValue(out, g.name.offset);
        AppendValue(out, g.name.size);
        AppendValue(out, g.width);
    }
    for (const NameRange& r : fBuiltIn) {
        AppendValue(out, r.offset);
        AppendValue(out, r.size);
    }
    return out;
}

std::shared_ptr<GFAFMMetrics> GFAFMMetrics::FromDigest(std::string_view digest) {
    auto m = std::make_shared<GFAFMMetrics>();
    DigestReader in(digest);
    uint8_t fixedPitch = 0;
    in.Read(m->fFontName);
    in.Read(m->fFamilyName);
    in.Read(m->fEncodingScheme);
    in.Read(fixedPitch);
    m->fFixedPitch = fixedPitch != 0;
    for (double* v : {&m->fItalicAngle, &m->fAscender, &m->fDescender, &m->fCapHeight, &m->fXHeight, &m->fStemV,
                      &m->fBBox.left, &m->fBBox.bottom, &m->fBBox.right, &m->fBBox.top})
        in.Read(*v);
    in.Read(m->fNames);
    uint32_t count = 0;
    in.Read(count);
    const size_t glyphBytes = size_t(count) * (2 * sizeof(uint32_t) + sizeof(double));
    const char* glyphs = in.Take(glyphBytes);
    const char* builtIn = in.Take(m->fBuiltIn.size() * 2 * sizeof(uint32_t));
    if (!glyphs || !builtIn || !in.AtEnd() || count == 0) return nullptr;
    const size_t namesSize = m->fNames.size();
    auto within = [namesSize](const NameRange& r) { return r.offset <= namesSize && r.size <= namesSize - r.offset; };
    // The glyphs were written field by field in the order and size of the record itself.
    static_assert(sizeof(Glyph) == 2 * sizeof(uint32_t) + sizeof(double) && offsetof(Glyph, width) == 2 * sizeof(uint32_t),
                  "a glyph record is its fields without padding");
    m->fGlyphs.resize(count);
    std::memcpy(m->fGlyphs.data(), glyphs, glyphBytes);
    for (const Glyph& g : m->fGlyphs)
        if (!within(g.name)) return nullptr;
    for (NameRange& r : m->fBuiltIn) {
        std::memcpy(&r.offset, builtIn, sizeof(uint32_t));
        std::memcpy(&r.size, builtIn + sizeof(uint32_t), sizeof(uint32_t));
        builtIn += 2 * sizeof(uint32_t);
        if (!within(r)) return nullptr;
    }
    return m;
}

void GFAFMMetrics::WriteDigest(const std::string& afmPath, const std::string& digestPath) {
    DigestStamp stamp;
    if (!StampOf(afmPath, stamp)) throw GException(kGErrFileRead, std::vector<GString>{GString(afmPath)});
    const std::shared_ptr<const GFAFMMetrics> metrics = Load(afmPath);
    // The stamp is taken again after the read: a file changed meanwhile gets no digest.
    DigestStamp after;
    if (!StampOf(afmPath, after) || std::memcmp(&stamp, &after, sizeof(stamp)) != 0)
        throw GException(kGErrFileRead, std::vector<GString>{GString(afmPath)});
    std::string out(kDigestMagic, sizeof(kDigestMagic));
    AppendStamp(out, stamp);
    out += metrics->ToDigest();
    // Written beside and renamed into place: a reader sees a whole digest or none.
    if (!GFileSystemBase::WriteOwnFile(digestPath, out))
        throw GException(kGErrFileWrite, std::vector<GString>{GString(digestPath)});
}

std::shared_ptr<const GFAFMMetrics> GFAFMMetrics::ReadDigest(const std::string& afmPath, const std::string& digestPath) {
    DigestStamp stamp;
    if (!StampOf(afmPath, stamp) || ::access(digestPath.c_str(), R_OK) != 0) return nullptr;
    try {
        const std::string digest = ReadMetricsFile(digestPath);
        std::string expected(kDigestMagic, sizeof(kDigestMagic));
        AppendStamp(expected, stamp);
        const std::string_view text = digest;
        if (text.size() > expected.size() && text.compare(0, expected.size(), expected) == 0)
            return FromDigest(text.substr(expected.size()));
    } catch (const GException&) {
        // No digest to be read.
    }
    return nullptr;
}

std::shared_ptr<const GFAFMMetrics> GFAFMMetrics::LoadWithDigest(const std::string& afmPath,
                                                                 const std::string& digestPath) {
    if (auto metrics = ReadDigest(afmPath, digestPath)) return metrics;
    return Load(afmPath);
}

bool GFAFMMetrics::SameMetrics(const GFAFMMetrics& other) const {
    if (fFontName != other.fFontName || fFamilyName != other.fFamilyName ||
        fEncodingScheme != other.fEncodingScheme || fFixedPitch != other.fFixedPitch)
        return false;
    const double mine[] = {fItalicAngle, fAscender, fDescender, fCapHeight, fXHeight, fStemV,
                           fBBox.left,   fBBox.bottom, fBBox.right, fBBox.top};
    const double theirs[] = {other.fItalicAngle, other.fAscender,  other.fDescender,   other.fCapHeight,
                             other.fXHeight,     other.fStemV,     other.fBBox.left,   other.fBBox.bottom,
                             other.fBBox.right,  other.fBBox.top};
    for (size_t i = 0; i < std::size(mine); ++i)
        if (!SameBits(mine[i], theirs[i])) return false;
    if (fGlyphs.size() != other.fGlyphs.size()) return false;
    for (size_t i = 0; i < fGlyphs.size(); ++i)
        if (Name(fGlyphs[i].name) != other.Name(other.fGlyphs[i].name) ||
            !SameBits(fGlyphs[i].width, other.fGlyphs[i].width))
            return false;
    for (size_t code = 0; code < fBuiltIn.size(); ++code)
        if (Name(fBuiltIn[code]) != other.Name(other.fBuiltIn[code])) return false;
    return true;
}
