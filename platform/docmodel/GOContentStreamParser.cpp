#include "GOContentStreamParser.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <set>
#include <unordered_set>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Bytes that separate tokens (white space with NUL, and the delimiters).
struct CharTable {
    bool space[256] = {};
    bool delimiter[256] = {};
    int8_t hex[256];
    CharTable() {
        for (unsigned char c : std::string_view(" \t\n\v\f\r", 6)) space[c] = true;
        space[0] = true;
        for (int c = 0; c < 256; ++c) delimiter[c] = space[c];
        for (unsigned char c : std::string_view("()<>[]{}/%")) delimiter[c] = true;
        std::memset(hex, -1, sizeof hex);
        for (int c = '0'; c <= '9'; ++c) hex[c] = int8_t(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) hex[c] = int8_t(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) hex[c] = int8_t(c - 'A' + 10);
    }
};
const CharTable kChars;

inline bool IsSpace(char c) {
    return kChars.space[static_cast<unsigned char>(c)];
}
inline bool IsDelimiter(char c) {
    return kChars.delimiter[static_cast<unsigned char>(c)];
}
inline int Hex(char c) {
    return kChars.hex[static_cast<unsigned char>(c)];
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The end of the bytes from `from` on that a literal string copies as they are: the first
// backslash, parenthesis or carriage return, or n. Sixteen bytes at a time where the machine can.
inline size_t PlainStringRunEnd(const char* d, size_t from, size_t n) {
    size_t i = from;
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('(');
    const __m128i close = _mm_set1_epi8(')');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, open)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, close), _mm_cmpeq_epi8(v, cr)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask) return i + size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    while (i < n && d[i] != '\\' && d[i] != '(' && d[i] != ')' && d[i] != '\r') ++i;
    return i;
}

// Structures nested deeper than this are read as a null.
constexpr size_t kMaxNesting = 500;
// More bad tokens than this in a structure, with fewer than four good ones between them, make
// the structure a null.
constexpr int kMaxBadTokens = 5;

// Numbers of the form [+-]? (digits ('.' digits*)? | '.' digits+); everything else is a word.
enum class NumberForm { kNone, kInteger, kReal };
NumberForm ClassifyNumber(std::string_view w) {
    size_t i = 0;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    size_t digits = 0;
    while (i < w.size() && IsDigit(w[i])) ++i, ++digits;
    if (i == w.size()) return digits ? NumberForm::kInteger : NumberForm::kNone;
    if (w[i] != '.') return NumberForm::kNone;
    ++i;
    size_t fraction = 0;
    while (i < w.size() && IsDigit(w[i])) ++i, ++fraction;
    if (i != w.size()) return NumberForm::kNone;
    return digits || fraction ? NumberForm::kReal : NumberForm::kNone;
}

double RealValue(std::string_view w) {
    // from_chars takes neither a leading '+' nor a number without digits before the point.
    std::string buffer;
    std::string_view s = w;
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return value;
    // "5." or out of range: read through a normalised copy.
    buffer.assign(s);
    if (!buffer.empty() && buffer.back() == '.') buffer.push_back('0');
    value = 0;
    std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return value;
}
}  // namespace

GOContentStreamParser::GOContentStreamParser() = default;

void GOContentStreamParser::Warn(const char* what, Repair repair) {
    if (!fDamaged) fDamage = what;
    fDamaged = true;
    if (repair == kSpoilsOperand) ++fSpoiled;
    if (repair == kLeavesRestUnread && fIncomplete.empty()) fIncomplete = what;
}

// Reads the next token from fPos, skipping white space and comments.
GOContentStreamParser::Token GOContentStreamParser::Next() {
    const char* d = fData.data();
    const size_t n = fData.size();
    for (;;) {
        while (fPos < n && IsSpace(d[fPos])) ++fPos;
        if (fPos < n && d[fPos] == '%') {
            while (fPos < n && d[fPos] != '\r' && d[fPos] != '\n') ++fPos;
            continue;
        }
        break;
    }
    fTokenStart = fPos;
    if (fPos >= n) return tEOF;
    const char c = d[fPos++];
    switch (c) {
        case '[':
            return tArrayOpen;
        case ']':
            return tArrayClose;
        case '{':
        case '}':
            Warn("unexpected brace");
            return tBrace;
        case ')':
            Warn("unexpected )");
            return tBad;
        case '>':
            if (fPos < n && d[fPos] == '>') {
                ++fPos;
                return tDictClose;
            }
            Warn("unexpected >");
            return tBad;
        case '<': {
            if (fPos < n && d[fPos] == '<') {
                ++fPos;
                return tDictOpen;
            }
            fTextBegin = uint32_t(fText.size());
            int high = -1;
            while (fPos < n) {
                const char h = d[fPos++];
                const int v = Hex(h);
                if (v >= 0) {
                    if (high < 0) {
                        high = v;
                    } else {
                        fText.push_back(char(high << 4 | v));
                        high = -1;
                    }
                } else if (h == '>') {
                    if (high >= 0) fText.push_back(char(high << 4));
                    return tString;
                } else if (!IsSpace(h)) {
                    Warn("invalid character in hexstring");
                    return tBad;
                }
            }
            Warn("EOF while reading token", kLeavesRestUnread);
            return tBad;
        }
        case '(': {
            fTextBegin = uint32_t(fText.size());
            int depth = 1;
            while (fPos < n) {
                char ch = d[fPos++];
                if (ch == '\\') {
                    if (fPos >= n) break;
                    ch = d[fPos++];
                    if (ch >= '0' && ch <= '7') {
                        int code = ch - '0';
                        for (int k = 1; k < 3 && fPos < n && d[fPos] >= '0' && d[fPos] <= '7'; ++k)
                            code = code * 8 + (d[fPos++] - '0');
                        fText.push_back(char(code % 256));
                        continue;
                    }
                    switch (ch) {
                        case 'n':
                            fText.push_back('\n');
                            break;
                        case 'r':
                            fText.push_back('\r');
                            break;
                        case 't':
                            fText.push_back('\t');
                            break;
                        case 'b':
                            fText.push_back('\b');
                            break;
                        case 'f':
                            fText.push_back('\f');
                            break;
                        case '\n':
                            break;
                        case '\r':
                            // A line end after a backslash continues the string.
                            if (fPos < n && d[fPos] == '\n') ++fPos;
                            break;
                        default:
                            fText.push_back(ch);
                            break;
                    }
                    continue;
                }
                if (ch == '(') {
                    ++depth;
                } else if (ch == ')') {
                    if (--depth == 0) return tString;
                } else if (ch == '\r') {
                    // CR and CR LF read as LF.
                    fText.push_back('\n');
                    if (fPos < n && d[fPos] == '\n') ++fPos;
                    continue;
                }
                fText.push_back(ch);
                // Plain bytes up to the next one that needs a look are copied at once.
                const size_t run = PlainStringRunEnd(d, fPos, n);
                fText.append(d + fPos, run - fPos);
                fPos = run;
            }
            Warn("EOF while reading token", kLeavesRestUnread);
            return tBad;
        }
        case '/': {
            fTextBegin = uint32_t(fText.size());
            bool bad = false;
            while (fPos < n && !IsDelimiter(d[fPos])) {
                const char ch = d[fPos++];
                if (ch != '#') {
                    fText.push_back(ch);
                    continue;
                }
                const int h1 = fPos < n ? Hex(d[fPos]) : -1;
                if (h1 < 0) {
                    // A stray '#' is kept as a NUL, as the library keeps it.
                    Warn("name with stray #", kKeepsOperand);
                    fText.push_back('\0');
                    continue;
                }
                const int h2 = fPos + 1 < n ? Hex(d[fPos + 1]) : -1;
                if (h2 < 0) {
                    Warn("name with stray #", kKeepsOperand);
                    fText.push_back('\0');
                    fText.push_back(d[fPos++]);
                    continue;
                }
                fPos += 2;
                if (h1 == 0 && h2 == 0) {
                    Warn("null character not allowed in name token");
                    fText += "#00";
                    bad = true;
                } else {
                    fText.push_back(char(h1 << 4 | h2));
                }
            }
            return bad ? tBad : tName;
        }
        default:
            break;
    }
    // A word: a number, true, false, null, or an operator.
    const size_t start = fPos - 1;
    while (fPos < n && !IsDelimiter(d[fPos])) ++fPos;
    fWord = std::string_view(d + start, fPos - start);
    switch (fWord.size()) {
        case 4:
            if (fWord == "true") {
                fBool = true;
                return tBool;
            }
            if (fWord == "null") return tNull;
            break;
        case 5:
            if (fWord == "false") {
                fBool = false;
                return tBool;
            }
            break;
        default:
            break;
    }
    const char first = fWord[0];
    if (IsDigit(first) || first == '+' || first == '-' || first == '.') {
        const NumberForm form = ClassifyNumber(fWord);
        if (form == NumberForm::kInteger) return tInteger;
        if (form == NumberForm::kReal) return tReal;
    }
    return tWord;
}

namespace {
// The value of an integer token; false (value unset) when it lies beyond 64 bits.
bool IntegerValue(std::string_view w, int64_t& out) {
    bool negative = false;
    size_t i = 0;
    if (w[0] == '+' || w[0] == '-') {
        negative = w[0] == '-';
        i = 1;
    }
    uint64_t value = 0;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < w.size(); ++i) {
        const uint64_t digit = uint64_t(w[i] - '0');
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = negative ? int64_t(0 - value) : int64_t(value);
    return true;
}
}  // namespace

// Reads one object starting with token `t` into fItems. Structures are read with an explicit
// stack, so that deep nesting costs no recursion.
bool GOContentStreamParser::ReadObject(Token t) {
    const size_t start = fItems.size();
    const size_t textStart = fText.size();
    std::vector<std::pair<uint32_t, bool>>& stack = fStack;  // (item index, is dictionary)
    stack.clear();
    int badCount = 0;
    int goodCount = 0;
    auto wholeIsNull = [&] {
        fItems.resize(start);
        fText.resize(textStart);
        fItems.emplace_back();
    };
    for (;;) {
        bool bad = false;
        Item item;
        bool add = true;
        switch (t) {
            case tEOF:
                if (!stack.empty()) Warn("parse error while reading object", kLeavesRestUnread);
                fItems.resize(start);
                fText.resize(textStart);
                return false;
            case tBad:
            case tBrace:
                bad = true;
                break;
            case tArrayClose:
            case tDictClose: {
                const bool wantDict = t == tDictClose;
                if (!stack.empty() && stack.back().second == wantDict) {
                    add = false;
                    const uint32_t open = stack.back().first;
                    fItems[open].span = uint32_t(fItems.size() - open - 1);
                    if (wantDict) CheckDictionary(open);
                    stack.pop_back();
                } else {
                    Warn(wantDict ? "unexpected dictionary close token" : "unexpected array close token");
                    bad = true;
                }
                break;
            }
            case tArrayOpen:
            case tDictOpen:
                if (stack.size() >= kMaxNesting) {
                    Warn("ignoring excessively deeply nested data structure");
                    wholeIsNull();
                    return true;
                }
                item.type = t == tArrayOpen ? kArray : kDictionary;
                stack.emplace_back(uint32_t(fItems.size()), t == tDictOpen);
                break;
            case tBool:
                item.type = kBool;
                item.boolean = fBool;
                break;
            case tNull:
                break;
            case tInteger:
                if (IntegerValue(fWord, item.integer)) {
                    item.type = kInteger;
                    item.number = double(item.integer);
                    break;
                }
                // Beyond 64 bits: the library stops there; viewers read the number as a real.
                if (fLibraryCompatible)
                    throw std::range_error("overflow/underflow converting " + std::string(fWord) +
                                           " to 64-bit integer");
                [[fallthrough]];
            case tReal:
                item.type = kReal;
                item.textBegin = uint32_t(fText.size());
                fText.append(fWord);
                item.textSize = uint32_t(fWord.size());
                item.number = RealValue(fWord);
                break;
            case tName:
            case tString:
                item.type = t == tName ? kName : kString;
                item.textBegin = fTextBegin;
                item.textSize = uint32_t(fText.size() - fTextBegin);
                break;
            case tWord:
                item.type = kOperator;
                item.textBegin = uint32_t(fText.size());
                fText.append(fWord);
                item.textSize = uint32_t(fWord.size());
                break;
        }
        if (add) fItems.push_back(item);
        if (stack.empty()) return true;
        if (bad) {
            ++badCount;
            goodCount = 0;
        } else if (++goodCount > 3) {
            goodCount = 0;
            badCount = 0;
        }
        if (badCount > kMaxBadTokens) {
            Warn("too many errors; giving up on reading object");
            wholeIsNull();
            return true;
        }
        t = Next();
    }
}

// Dictionaries are lists of keys and values; the library repairs (and reports) keys that are no
// names, repeated keys, and a last key without a value.
void GOContentStreamParser::CheckDictionary(size_t open) {
    const size_t end = open + 1 + fItems[open].span;
    // Keys seen: compared one by one in small dictionaries, through a hash set in large ones.
    constexpr size_t kLinear = 32;
    std::vector<std::string_view>& keys = fKeys;
    keys.clear();
    std::unordered_set<std::string_view> many;
    for (size_t i = open + 1; i < end;) {
        const Item& k = fItems[i];
        if (k.type == kName) {
            const std::string_view key(fText.data() + k.textBegin, k.textSize);
            bool repeated;
            if (keys.size() < kLinear) {
                repeated = std::find(keys.begin(), keys.end(), key) != keys.end();
                keys.push_back(key);
                if (keys.size() == kLinear) many.insert(keys.begin(), keys.end());
            } else {
                repeated = !many.insert(key).second;
            }
            if (repeated) Warn("dictionary has duplicated key", kKeepsOperand);
            i += 1 + k.span;
        } else {
            // The item becomes the value of a made-up key.
            Warn("expected dictionary key but found non-name object");
        }
        if (i >= end) {
            Warn("dictionary ended prematurely");
            break;
        }
        i += 1 + fItems[i].span;
    }
}

// Whether what follows a candidate EI reads as content: the next ten tokens (or those up to the
// end) hold no bad token and no word that mixes letters with other characters or holds control
// characters.
bool GOContentStreamParser::TokensAfterLookValid(size_t pos, size_t& stop) const {
    GOContentStreamParser probe;
    probe.fData = fData;
    probe.fPos = pos;
    stop = pos;
    for (int i = 0; i < 10; ++i) {
        const Token t = probe.Next();
        stop = probe.fPos;
        if (t == tEOF) return true;
        if (t == tBad) return false;
        if (t == tWord) {
            bool alpha = false, other = false;
            for (char ch : probe.fWord) {
                if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '*') {
                    alpha = true;
                } else if (static_cast<signed char>(ch) < 32 && !IsSpace(ch)) {
                    return false;
                } else {
                    other = true;
                }
            }
            if (alpha && other) return false;
        }
    }
    return true;
}

// The end of an inline image's data that starts at `start`: the position of the E of the EI
// that ends it, or npos. An EI followed by a delimiter whose following tokens read as content
// ends the data; the data's length from the image dictionary (L or Length), when given, picks
// the EI right after it. Without an EI that reads well, the last EI found is taken.
size_t GOContentStreamParser::FindInlineImageEnd(size_t start, size_t lengthHint) {
    const char* d = fData.data();
    const size_t n = fData.size();
    auto isEIAt = [&](size_t p) {
        return p + 1 < n && d[p] == 'E' && d[p + 1] == 'I' && (p + 2 == n || IsDelimiter(d[p + 2]));
    };
    if (lengthHint != std::string::npos && lengthHint <= n - start) {
        size_t p = start + lengthHint;
        while (p < n && IsSpace(d[p])) ++p;
        size_t stop = 0;
        if (p > start && isEIAt(p) && TokensAfterLookValid(p + 2, stop)) return p;
    }
    size_t last = std::string::npos;
    size_t from = start;
    while (from + 1 < n) {
        const void* hit = std::memchr(d + from, 'E', n - from - 1);
        if (!hit) break;
        const size_t p = size_t(static_cast<const char*>(hit) - d);
        if (!isEIAt(p)) {
            from = p + 1;
            continue;
        }
        last = p;
        size_t stop = 0;
        if (TokensAfterLookValid(p + 2, stop)) return p;
        // The search goes on after what was looked at, so that every byte is looked at once.
        from = std::max(stop, p + 2);
    }
    return last;
}

size_t GOContentStreamParser::InlineLengthHint() const {
    for (size_t i = 0; i + 1 < fTop.size(); i += 2) {
        const Item& key = fItems[fTop[i]];
        const Item& value = fItems[fTop[i + 1]];
        if (key.type != kName || value.type != kInteger || value.integer < 0) continue;
        const std::string_view k(fText.data() + key.textBegin, key.textSize);
        if (k == "L" || k == "Length") return size_t(value.integer);
    }
    return std::string::npos;
}

void GOContentStreamParser::Parse(std::string_view data, Handler& handler) {
    fData = data;
    fPos = 0;
    fDamaged = false;
    fDamage.clear();
    fSpoiled = 0;
    fDropped = 0;
    fFirstDropped.clear();
    fIncomplete.clear();
    fItems.clear();
    fTop.clear();
    fText.clear();
    Operands operands;
    operands.fItems = &fItems;
    operands.fTop = &fTop;
    operands.fText = &fText;
    size_t spoiledBefore = 0;  // operand repairs before this operator's operands
    for (;;) {
        const Token t = Next();
        if (t == tEOF) break;
        if (t == tWord) {
            const bool inlineData = fWord == "ID";
            const size_t lengthHint = inlineData && fUseLengthHint ? InlineLengthHint() : std::string::npos;
            // An operator whose operands could not be read is dropped; the inline image data
            // after an ID are passed over all the same.
            if (fSpoiled == spoiledBefore || fLibraryCompatible || inlineData) {
                handler.Operator(fWord, operands);
            } else {
                if (fDropped++ == 0) fFirstDropped.assign(fWord);
            }
            spoiledBefore = fSpoiled;
            fItems.clear();
            fTop.clear();
            fText.clear();
            if (inlineData) {
                // The byte after ID belongs to it; the data run to the EI.
                if (fPos < fData.size()) ++fPos;
                const size_t start = fPos;
                const size_t end = FindInlineImageEnd(start, lengthHint);
                if (end == std::string::npos || end == start) {
                    Warn("EOF found while reading inline image", kLeavesRestUnread);
                    break;
                }
                handler.InlineImageData(fData.substr(start, end - start));
                fPos = end;
            }
            continue;
        }
        const size_t before = fItems.size();
        const uint32_t index = uint32_t(before);
        if (!ReadObject(t)) break;
        if (fTop.size() < kMaxOperands) {
            fTop.push_back(index);
        } else {
            fItems.resize(before);
        }
    }
    if (!fTop.empty()) handler.TrailingOperands(operands);
}

size_t GOContentStreamParser::Operands::ElementCount(const Item& array) const {
    if (array.type != kArray && array.type != kDictionary) return 0;
    const Item* first = &array + 1;
    const Item* end = first + array.span;
    size_t count = 0;
    for (const Item* p = first; p < end; p += 1 + p->span) ++count;
    return count;
}

const GOContentStreamParser::Item* GOContentStreamParser::Operands::Element(const Item& container, size_t n) const {
    if (container.type != kArray && container.type != kDictionary) return nullptr;
    const Item* p = &container + 1;
    const Item* end = p + container.span;
    for (; p < end; p += 1 + p->span)
        if (n-- == 0) return p;
    return nullptr;
}

QPDFObjectHandle GOContentStreamParser::Operands::ToHandle(const Item& item) const {
    size_t next = 0;
    return ToHandle(size_t(&item - fItems->data()), next);
}

QPDFObjectHandle GOContentStreamParser::Operands::ToHandle(size_t index, size_t& next) const {
    const Item& item = (*fItems)[index];
    next = index + 1 + item.span;
    switch (item.type) {
        case kNull:
            return QPDFObjectHandle::newNull();
        case kBool:
            return QPDFObjectHandle::newBool(item.boolean);
        case kInteger:
            return QPDFObjectHandle::newInteger(item.integer);
        case kReal:
            return QPDFObjectHandle::newReal(std::string(Text(item)));
        case kName:
            return QPDFObjectHandle::newName("/" + std::string(Text(item)));
        case kString:
            return QPDFObjectHandle::newString(std::string(Text(item)));
        case kOperator:
            return QPDFObjectHandle::newOperator(std::string(Text(item)));
        case kArray: {
            std::vector<QPDFObjectHandle> items;
            for (size_t i = index + 1; i < next;) {
                size_t after = 0;
                items.push_back(ToHandle(i, after));
                i = after;
            }
            return QPDFObjectHandle::newArray(items);
        }
        case kDictionary: {
            // Keys that are no names get made-up names, a missing last value is a null, and a
            // repeated key takes the last value, as the library's reader does.
            std::vector<std::pair<const Item*, QPDFObjectHandle>> list;
            std::set<std::string> names;
            for (size_t i = index + 1; i < next;) {
                size_t after = 0;
                const Item* element = &(*fItems)[i];
                list.emplace_back(element, ToHandle(i, after));
                if (element->type == kName) names.insert("/" + std::string(Text(*element)));
                i = after;
            }
            std::map<std::string, QPDFObjectHandle> dict;
            int fake = 1;
            for (size_t i = 0; i < list.size();) {
                std::string key;
                if (list[i].first->type == kName) {
                    key = "/" + std::string(Text(*list[i].first));
                    ++i;
                } else {
                    do key = "/QPDFFake" + std::to_string(fake++);
                    while (names.count(key));
                }
                QPDFObjectHandle value = i < list.size() ? list[i++].second : QPDFObjectHandle::newNull();
                dict[key] = value;
            }
            return QPDFObjectHandle::newDictionary(dict);
        }
    }
    return QPDFObjectHandle::newNull();
}
