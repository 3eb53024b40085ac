/*
 * Turns the text of a character map into lookup tables and answers queries on them. Parse
 * tokenizes the data, gathers each begin/end section and decodes it when its end word arrives,
 * then Finish sorts the CID ranges and fills in missing code spaces. A usecmap operator pulls a
 * named map in through GetPredefined, which reads it from the resource folder with Parse again, so
 * the two recurse into each other. Readers first cut a string into codes with NextCode, then hand
 * each code and its length to GetCID or GetUnicode. GetCID relies on the order and the span that
 * Finish leaves.
 */
#include "GFCMap.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "GFResourceFolders.h"

namespace {
// Bounds the nesting of usecmap, both for the depth handed to Parse and for the per-thread count
// in GetPredefined.
constexpr int kMaxUseDepth = 8;
// Hard limit on the codes that one bfrange may spell out, against hostile ranges.
constexpr uint32_t kMaxRangeSpan = 0x10000;

// Reads at most four bytes, high byte first: the bytes 81 40 give 0x8140. Leading zeros vanish in
// the result (41 and 00 41 both give 0x41), so callers keep the byte length beside the code.
uint32_t BytesToCode(const std::string& s) {
    uint32_t v = 0;
    for (size_t i = 0; i < s.size() && i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[i]);
    return v;
}

// Joins byte pairs, high byte first, into UTF-16 units, so a surrogate pair passes through as two
// units. A lone byte counts as one unit (41 gives U+0041), but an odd last byte of a longer string
// is dropped.
std::u16string BytesToUTF16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(
            static_cast<char16_t>((static_cast<unsigned char>(s[i]) << 8) | static_cast<unsigned char>(s[i + 1])));
    if (s.size() == 1) out.push_back(static_cast<unsigned char>(s[0]));
    return out;
}

// Gives an empty string when the file cannot be opened; Parse then yields a map without entries
// rather than an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The tokenizer's name values keep their leading slash, while map names and keys are compared
// without it.
std::string StripSlash(const std::string& name) {
    return !name.empty() && name[0] == '/' ? name.substr(1) : name;
}
}  // namespace

// Never returns null. The result keeps whatever was read, and Finish runs even after an exception,
// because lookups need its code spaces and sorted ranges.
std::shared_ptr<GFCMap> GFCMap::Parse(const std::string& data, int depth) {
    auto cmap = std::make_shared<GFCMap>();
    auto input = std::make_shared<BufferInputSource>("cmap", data);
    QPDFTokenizer tokenizer;
    // Makes the end of the data arrive as a tt_eof token, which ends the loop. The true passed to
    // readToken likewise turns unreadable tokens into tt_bad, which are skipped.
    tokenizer.allowEOF();
    std::vector<QPDFTokenizer::Token> operands;
    std::string section;  // the open begin… section
    std::vector<QPDFTokenizer::Token> sectionItems;
    std::string lastName;
    QPDFTokenizer::token_type_e previous = QPDFTokenizer::tt_bad;
    try {
        for (int guard = 0; guard < 10000000; ++guard) {
            QPDFTokenizer::Token tok = tokenizer.readToken(input, "cmap", true);
            const auto type = tok.getType();
            if (type == QPDFTokenizer::tt_eof) break;
            if (type == QPDFTokenizer::tt_bad) continue;
            if (type == QPDFTokenizer::tt_word) {
                const std::string& w = tok.getValue();
                if (w == "begincodespacerange" || w == "begincidrange" || w == "begincidchar" || w == "beginbfrange" ||
                    w == "beginbfchar" || w == "beginnotdefrange") {
                    // Drops "begin", so "begincidrange" leaves "cidrange", which is what
                    // "endcidrange" leaves without "end". The notdefrange entries are gathered
                    // too, which keeps them out of the operands, but no branch below stores them.
                    section = w.substr(5);
                    sectionItems.clear();
                } else if (w.compare(0, 3, "end") == 0 && !section.empty() && w.substr(3) == section) {
                    const auto& it = sectionItems;
                    if (section == "codespacerange") {
                        // Items come in pairs of low and high code. Both ends must have the same
                        // length of one to four bytes, since NextCode compares them byte by byte.
                        for (size_t i = 0; i + 1 < it.size(); i += 2) {
                            const std::string& lo = it[i].getValue();
                            const std::string& hi = it[i + 1].getValue();
                            if (lo.empty() || lo.size() > 4 || lo.size() != hi.size()) continue;
                            cmap->fCodeSpaces.push_back({int(lo.size()), BytesToCode(lo), BytesToCode(hi)});
                        }
                    } else if (section == "cidrange") {
                        for (size_t i = 0; i + 2 < it.size(); i += 3) {
                            const std::string& lo = it[i].getValue();
                            if (lo.empty() || lo.size() > 4 || it[i + 2].getType() != QPDFTokenizer::tt_integer)
                                continue;
                            // std::stoul throws on a number beyond its range, which ends the parse
                            // at the catch below; the ranges already added stay.
                            cmap->fCIDRanges.push_back({int(lo.size()), BytesToCode(lo),
                                                        BytesToCode(it[i + 1].getValue()),
                                                        uint32_t(std::stoul(it[i + 2].getValue()))});
                        }
                    } else if (section == "cidchar") {
                        for (size_t i = 0; i + 1 < it.size(); i += 2) {
                            const std::string& c = it[i].getValue();
                            if (c.empty() || c.size() > 4 || it[i + 1].getType() != QPDFTokenizer::tt_integer) continue;
                            const uint32_t code = BytesToCode(c);
                            // A single code is stored as a range with equal ends, so GetCID has
                            // one table to search.
                            cmap->fCIDRanges.push_back(
                                {int(c.size()), code, code, uint32_t(std::stoul(it[i + 1].getValue()))});
                        }
                    } else if (section == "bfchar") {
                        for (size_t i = 0; i + 1 < it.size(); i += 2) {
                            const std::string& c = it[i].getValue();
                            if (c.empty() || c.size() > 4) continue;
                            std::u16string u;
                            if (it[i + 1].getType() == QPDFTokenizer::tt_string)
                                u = BytesToUTF16(it[i + 1].getValue());
                            else if (it[i + 1].getType() == QPDFTokenizer::tt_name)
                                continue;  // glyph names: not text
                            // The key holds the length as well as the value, so <41> and <0041>
                            // are separate entries. A later entry for the same code replaces an
                            // earlier one, including one merged from a used map.
                            cmap->fUnicode[{int(c.size()), BytesToCode(c)}] = u;
                        }
                    } else if (section == "bfrange") {
                        for (size_t i = 0; i + 2 < it.size();) {
                            const std::string& lo = it[i].getValue();
                            const std::string& hi = it[i + 1].getValue();
                            const uint32_t a = BytesToCode(lo), b = BytesToCode(hi);
                            const int len = int(lo.size());
                            if (it[i + 2].getType() == QPDFTokenizer::tt_array_open) {
                                // The array form lists one text per code: <01> <03> [<0041> <0042>
                                // <0043>] maps 1, 2 and 3 to A, B and C. Elements past the high
                                // code are read over but not stored, and i resumes behind the
                                // closing bracket.
                                size_t j = i + 3;
                                uint32_t code = a;
                                for (; j < it.size() && it[j].getType() != QPDFTokenizer::tt_array_close; ++j, ++code)
                                    if (len >= 1 && len <= 4 && code <= b)
                                        cmap->fUnicode[{len, code}] = BytesToUTF16(it[j].getValue());
                                i = j + 1;
                                continue;
                            }
                            // Testing b >= a first keeps the unsigned difference from wrapping. A
                            // full <0000> <FFFF> still fits, its difference of 0xFFFF being below
                            // the limit. A refused range is still stepped over by its three items.
                            if (len >= 1 && len <= 4 && b >= a && b - a < kMaxRangeSpan &&
                                it[i + 2].getType() == QPDFTokenizer::tt_string) {
                                std::u16string u = BytesToUTF16(it[i + 2].getValue());
                                for (uint32_t code = a; code <= b && !u.empty(); ++code) {
                                    cmap->fUnicode[{len, code}] = u;
                                    // Only the last UTF-16 unit counts up: <20> <22> <0041> gives
                                    // A, B, C, and a range starting at "fi" goes on with "fj".
                                    ++u.back();
                                }
                            }
                            i += 3;
                        }
                    }
                    section.clear();
                    sectionItems.clear();
                } else if (w == "usecmap" && !lastName.empty()) {
                    // Keeps the first used name, even when no map of that name can be loaded.
                    if (cmap->fUseCMap.empty()) cmap->fUseCMap = lastName;
                    if (depth < kMaxUseDepth) {
                        const auto base = GetPredefined(lastName);
                        // Merged on the spot, so entries that follow usecmap land after the base's
                        // and take precedence over them.
                        if (base) cmap->Merge(*base);
                    }
                } else if (w == "def" && operands.size() >= 2 && operands[0].getType() == QPDFTokenizer::tt_name) {
                    const std::string key = StripSlash(operands[0].getValue());
                    if (key == "CMapName" && operands[1].getType() == QPDFTokenizer::tt_name)
                        cmap->fName = StripSlash(operands[1].getValue());
                    else if (key == "WMode" && operands[1].getType() == QPDFTokenizer::tt_integer)
                        cmap->fWMode = std::stoi(operands[1].getValue());
                }
                if (w != "def")
                    operands.clear();
                else
                    operands.clear();
                continue;
            }
            if (!section.empty()) {
                sectionItems.push_back(tok);
                // An oversized section is dropped whole: with section empty, its end word no
                // longer matches.
                if (sectionItems.size() > 2000000) section.clear();
                continue;
            }
            // The character collection, written with def or as a dictionary's entries.
            if (!lastName.empty() && previous == QPDFTokenizer::tt_name) {
                // The value must directly follow its key, so this runs before previous and
                // lastName take in the current token. The first value found for each key is kept.
                if (type == QPDFTokenizer::tt_string && lastName == "Registry" && cmap->fRegistry.empty())
                    cmap->fRegistry = tok.getValue();
                else if (type == QPDFTokenizer::tt_string && lastName == "Ordering" && cmap->fOrdering.empty())
                    cmap->fOrdering = tok.getValue();
                else if (type == QPDFTokenizer::tt_integer && lastName == "Supplement" && cmap->fSupplement < 0)
                    cmap->fSupplement = int(std::strtol(tok.getValue().c_str(), nullptr, 10));
            }
            previous = type;
            if (type == QPDFTokenizer::tt_name) lastName = StripSlash(tok.getValue());
            if (type == QPDFTokenizer::tt_name || type == QPDFTokenizer::tt_integer ||
                type == QPDFTokenizer::tt_string) {
                operands.push_back(tok);
                // Only the last two operands matter, the key and value of "/WMode 1 def"; any word
                // empties the list.
                if (operands.size() > 2) operands.erase(operands.begin());
            }
        }
    } catch (...) {
        // A damaged map keeps what was read before the damage.
    }
    cmap->Finish();
    return cmap;
}

// Appends the base's code spaces and ranges behind those already here. The sort is left to Finish,
// which must run before any lookup.
void GFCMap::Merge(const GFCMap& base) {
    fCodeSpaces.insert(fCodeSpaces.end(), base.fCodeSpaces.begin(), base.fCodeSpaces.end());
    fCIDRanges.insert(fCIDRanges.end(), base.fCIDRanges.begin(), base.fCIDRanges.end());
    // insert leaves an existing key alone, so texts this map already has win over the base's.
    for (const auto& u : base.fUnicode) fUnicode.insert(u);
    if (base.fIdentity) fIdentity = true;
}

void GFCMap::Finish() {
    // The sort must be stable: ranges that compare equal stay in the order they were added, and
    // GetCID, walking backwards, meets the last added first.
    std::stable_sort(fCIDRanges.begin(), fCIDRanges.end());
    fMaxSpan = 0;
    // The widest range's hi - lo lets GetCID stop early. An inverted range counts as 0, as the
    // unsigned difference would wrap to a huge span and defeat that stop.
    for (const auto& r : fCIDRanges) fMaxSpan = std::max(fMaxSpan, r.hi >= r.lo ? r.hi - r.lo : 0u);
    if (fCodeSpaces.empty()) {
        if (!fUnicode.empty() || !fCIDRanges.empty()) {
            // Without code spaces, the lengths of the mapped codes decide.
            std::vector<int> lens;
            for (const auto& u : fUnicode) lens.push_back(u.first.first);
            for (const auto& r : fCIDRanges) lens.push_back(r.length);
            // Each length in use gets a code space covering all its values: length 2 gives 0 to
            // 0xFFFF. Length 4 is written out because shifting a 32-bit value by 32 is undefined.
            for (int l = 1; l <= 4; ++l)
                if (std::find(lens.begin(), lens.end(), l) != lens.end())
                    fCodeSpaces.push_back({l, 0, l == 4 ? 0xFFFFFFFFu : (1u << (8 * l)) - 1});
        } else {
            // A map with no entries at all is read as two-byte codes.
            fCodeSpaces.push_back({2, 0, 0xFFFF});
        }
    }
}

// Tries one byte, then two, up to four, and takes the first length at which a code space fits.
// With spaces 00-80 and 8140-9FFC, the bytes 81 45 fail at one byte and match at two, moving pos
// by 2. The caller must keep pos below bytes.size(), since at least one byte is consumed.
uint32_t GFCMap::NextCode(std::string_view bytes, size_t& pos, int* length) const {
    uint32_t code = 0;
    for (int n = 1; n <= 4 && pos + n <= bytes.size(); ++n) {
        code = (code << 8) | static_cast<unsigned char>(bytes[pos + n - 1]);
        for (const auto& cs : fCodeSpaces) {
            if (cs.length != n) continue;
            // Each byte must lie within the range's bytes at its position.
            bool in = true;
            // Comparing whole numbers would be too loose: 0x8230 lies between 0x8140 and 0x9FFC,
            // yet its second byte 30 is below 40, so it is no match.
            for (int k = 0; k < n && in; ++k) {
                const int shift = 8 * (n - 1 - k);
                const uint32_t b = (code >> shift) & 0xFF, lo = (cs.lo >> shift) & 0xFF, hi = (cs.hi >> shift) & 0xFF;
                in = b >= lo && b <= hi;
            }
            if (in) {
                pos += n;
                if (length) *length = n;
                return code;
            }
        }
    }
    // No code space matches: take as many bytes as the shortest code space wants.
    int n = 4;
    for (const auto& cs : fCodeSpaces) n = std::min(n, cs.length);
    // Limits the length to the bytes left, but to no less than 1, so that a caller's loop over the
    // string moves on.
    n = std::max(1, std::min<int>(n, int(bytes.size() - pos)));
    code = 0;
    for (int k = 0; k < n; ++k) code = (code << 8) | static_cast<unsigned char>(bytes[pos + k]);
    pos += n;
    if (length) *length = n;
    return code;
}

// Gives the CID of a code read with the given length, or 0 when no range holds it. An identity map
// returns the code itself without looking at the ranges.
uint32_t GFCMap::GetCID(uint32_t code, int length) const {
    if (fIdentity) return code;
    // Later ranges override earlier ones (the map's own entries come after a used map's).
    uint32_t result = 0;
    const CIDRange key{length, code, code, 0};
    // Starts just past the last range that could begin at or before the code and walks backwards
    // from there.
    auto it = std::upper_bound(fCIDRanges.begin(), fCIDRanges.end(), key);
    while (it != fCIDRanges.begin()) {
        --it;
        if (it->length != length) break;
        // The CID advances with the code: in a range 0x20 to 0x7E starting at CID 1, code 0x41
        // gives 1 + 0x21 = 34.
        if (code >= it->lo && code <= it->hi) return it->cid + (code - it->lo);
        // No range is wider than fMaxSpan, so once this one could not reach the code, those
        // starting lower cannot either. With a span of 0xFF and code 0x500, the walk ends at a
        // range starting at 0x400.
        if (it->lo + fMaxSpan < code) break;
    }
    return result;
}

std::u16string GFCMap::GetUnicode(uint32_t code, int length) const {
    const auto it = fUnicode.find({length, code});
    return it == fUnicode.end() ? std::u16string() : it->second;
}

// Returns a shared map cached for the life of the process, or nullptr when the name is unusable or
// has no file.
std::shared_ptr<const GFCMap> GFCMap::GetPredefined(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const GFCMap>> cache;
    {
        // Held only for the lookup. Parse may come back here through usecmap, and a lock still
        // held on this non-recursive mutex would deadlock. Two threads may therefore read the same
        // map at once, and the later store stays in the cache.
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = cache.find(name);
        if (it != cache.end()) return it->second;
    }
    // Maps that use each other in a circle end at the depth limit.
    static thread_local int tDepth = 0;
    // Tested before the guard counts this call, so it sees the number of calls already open on
    // this thread. This return skips the cache, so running into the limit does not mark the name
    // as absent.
    if (tDepth > kMaxUseDepth) return nullptr;
    struct DepthGuard {
        DepthGuard() { ++tDepth; }
        ~DepthGuard() { --tDepth; }
    } guard;
    std::shared_ptr<GFCMap> cmap;
    if (name == "Identity-H" || name == "Identity-V") {
        cmap = std::make_shared<GFCMap>();
        cmap->fName = name;
        cmap->fWMode = name == "Identity-V" ? 1 : 0;
        cmap->fIdentity = true;
        cmap->fCodeSpaces.push_back({2, 0, 0xFFFF});
    } else if (!name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos) {
        // Looks for the file in the folder itself, then one level down in its subfolders, taking
        // the first hit in directory order.
        const std::filesystem::path folder = GFResourceFolders::GetFolder("CMap").Path();
        std::filesystem::path file = folder / name;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            file.clear();
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                const auto candidate = entry.path() / name;
                if (std::filesystem::is_regular_file(candidate, ec)) {
                    file = candidate;
                    break;
                }
            }
        }
        if (!file.empty()) {
            cmap = Parse(ReadFile(file), 1);
            if (cmap->fName.empty()) cmap->fName = name;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    // A missing map is remembered as null only by an outermost call, so a file added later is not
    // noticed for that name. A miss inside a usecmap chain is looked up again next time.
    if (tDepth == 1 || cmap) cache[name] = cmap;
    return cmap;
}
