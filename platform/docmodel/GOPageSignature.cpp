#include "GOPageSignature.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cfenv>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "GOContent.h"
#include "GOFontResource.h"
#include "GOText.h"

namespace {
constexpr double kBoxTolerance = 1.0;  // points, for the second matching pass
constexpr long kMaxEntries = 10000000;

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}
uint64_t Rounded(double v) {
    return uint64_t(int64_t(std::llround(v * 10)));
}

uint64_t KeyOf(const GOPageSignature::Entry& e, std::u16string_view text) {
    uint64_t h = Mix(uint64_t(e.kind), e.classBits);
    if (e.hasBox) {
        h = Mix(h, Rounded(e.box.left));
        h = Mix(h, Rounded(e.box.bottom));
        h = Mix(h, Rounded(e.box.right));
        h = Mix(h, Rounded(e.box.top));
    }
    // (The hash of a view is that of a string with the same characters.)
    if (!text.empty()) h = Mix(h, std::hash<std::u16string_view>()(text));
    return h;
}

// The text of texts as GOTextBase::GetString gives it (the font's Decode): for simple fonts,
// whose codes are single bytes, each code's text is decoded once per signature and the texts
// are put together from those, in one buffer kept for the signature.
class TextOfTexts {
public:
    // The text of a text, valid until the next call.
    std::u16string_view Of(const GOTextBase& text) {
        const std::shared_ptr<GOFontResource>& font = text.GetFont();
        if (!font) return std::u16string_view();
        if (!font->IsSimple()) {
            fText = text.GetString().GetUnicode();
            return fText;
        }
        Codes& codes = For(*font);
        const std::string_view shown = text.GetCodesView();
        if (fRoom < shown.size()) {
            fRoom = std::max(shown.size(), 2 * fRoom);
            fBuffer.reset(new char16_t[fRoom]);
        }
        // Most text: one character a code, written in place.
        char16_t* const first = fBuffer.get();
        char16_t* at = first;
        size_t i = 0;
        for (; i < shown.size(); ++i) {
            const unsigned char code = static_cast<unsigned char>(shown[i]);
            uint32_t one = codes.single[code];
            if (one == kUnknown) one = codes.Learn(*font, code);
            if (one == kSeveral) break;
            *at++ = char16_t(one);
        }
        if (i == shown.size()) return std::u16string_view(first, size_t(at - first));
        // From the first code of several characters on, the texts are appended.
        fText.assign(first, at);
        for (; i < shown.size(); ++i) {
            const unsigned char code = static_cast<unsigned char>(shown[i]);
            uint32_t one = codes.single[code];
            if (one == kUnknown) one = codes.Learn(*font, code);
            if (one == kSeveral)
                fText += codes.several[code];
            else
                fText.push_back(char16_t(one));
        }
        return fText;
    }

private:
    // The text of a code as one character, or that it is not known yet or has several.
    static constexpr uint32_t kUnknown = 0xFFFFFFFF;
    static constexpr uint32_t kSeveral = 0xFFFFFFFE;
    struct Codes {
        explicit Codes(const GOFontResource& f) : font(&f) { std::fill(std::begin(single), std::end(single), kUnknown); }
        // Decodes a code (U+FFFD for a code without text).
        uint32_t Learn(const GOFontResource& f, unsigned char code) {
            std::u16string u = f.GetUnicode(code, 1);
            if (u.empty()) u = std::u16string(1, 0xFFFD);
            if (u.size() == 1) return single[code] = u[0];
            several[code] = std::move(u);
            return single[code] = kSeveral;
        }
        const GOFontResource* font;
        uint32_t single[256];
        std::map<unsigned char, std::u16string> several;
    };
    Codes& For(const GOFontResource& font) {
        // The fonts stay as they are while the signature is made: their objects hold them.
        for (const std::unique_ptr<Codes>& c : fFonts)
            if (c->font == &font) return *c;
        fFonts.push_back(std::make_unique<Codes>(font));
        return *fFonts.back();
    }
    std::vector<std::unique_ptr<Codes>> fFonts;
    std::unique_ptr<char16_t[]> fBuffer;
    size_t fRoom = 0;
    std::u16string fText;
};

bool Near(const GRect& a, const GRect& b) {
    return std::fabs(a.left - b.left) <= kBoxTolerance && std::fabs(a.bottom - b.bottom) <= kBoxTolerance &&
           std::fabs(a.right - b.right) <= kBoxTolerance && std::fabs(a.top - b.top) <= kBoxTolerance;
}
}  // namespace

GOPageSignature::GOPageSignature(const GOContent& content, const std::vector<GRect>& annotationRects) : fValid(true) {
    content.Flatten(fObjects);
    fEntries.reserve(fObjects.size() + annotationRects.size());
    TextOfTexts texts;
    for (GOContentObject* obj : fObjects) {
        Entry e;
        e.kind = eContentObject;
        e.classBits = obj->GetObjectType().GetWord(0);
        GRect box;
        if (obj->GetContentBox(box)) {
            e.box = obj->GetContentToPageMatrix().Transform(box);
            e.hasBox = true;
        }
        std::u16string_view text;
        if (auto* t = dynamic_cast<const GOTextBase*>(obj)) text = texts.Of(*t);
        e.key = KeyOf(e, text);
        fEntries.push_back(e);
    }
    for (const GRect& r : annotationRects) {
        Entry e;
        e.kind = eAnnotation;
        e.box = r;
        e.hasBox = true;
        e.key = KeyOf(e, std::u16string_view());
        fEntries.push_back(e);
    }
}

GOContentObject* GOPageSignature::GetObjectAtIndex(long index) const {
    if (index < 0 || size_t(index) >= fObjects.size()) return nullptr;
    return fObjects[size_t(index)];
}

bool GOPageSignature::GetBoxAtIndex(long index, GRect& box) const {
    if (index < 0 || index >= GetCount() || !fEntries[size_t(index)].hasBox) return false;
    box = fEntries[size_t(index)].box;
    return true;
}

GOPageSignature::Place GOPageSignature::GetPlaceAtIndex(long index) const {
    Place place;
    if (index < 0 || index >= GetCount()) return place;
    if (fEntries[size_t(index)].kind == eAnnotation) {
        place.found = true;
        place.boxSet = GetBoxAtIndex(index, place.box);
        return place;
    }
    GOContentObject* object = GetObjectAtIndex(index);
    if (!object || !object->GetObjectType().Intersects(GOElement::GetClassType())) return place;
    // The signature took each element's box in page space as its class answers it (a clip
    // path the box of its path, a clip text the box of its glyphs, the others the box of what
    // they paint); none for an object without extent.
    place.found = true;
    place.boxSet = true;
    if (!GetBoxAtIndex(index, place.box)) place.box = GRect();
    return place;
}

bool GOPageSignature::Match(const GOPageSignature& stored, const GOPageSignature& present,
                            std::multimap<long, long>& out, bool) {
    if (!stored.fValid || !present.fValid) return false;
    // Present indices by key, in page order.
    std::unordered_map<uint64_t, std::vector<long>> byKey;
    for (long i = 0; i < present.GetCount(); ++i) byKey[present.fEntries[size_t(i)].key].push_back(i);
    std::vector<bool> taken(size_t(present.GetCount()), false);
    std::vector<bool> found(size_t(stored.GetCount()), false);
    // First pass: equal keys, keeping the order of the page where it can.
    long last = -1;
    for (long s = 0; s < stored.GetCount(); ++s) {
        auto it = byKey.find(stored.fEntries[size_t(s)].key);
        if (it == byKey.end()) continue;
        long pick = -1;
        for (long p : it->second)
            if (!taken[size_t(p)] && p > last) {
                pick = p;
                break;
            }
        if (pick < 0)
            for (long p : it->second)
                if (!taken[size_t(p)]) {
                    pick = p;
                    break;
                }
        if (pick < 0) continue;
        taken[size_t(pick)] = true;
        found[size_t(s)] = true;
        last = pick;
        out.emplace(s, pick);
    }
    // Second pass: the same class and kind with nearly the same box (a recoloured or re-set object).
    for (long s = 0; s < stored.GetCount(); ++s) {
        if (found[size_t(s)]) continue;
        const Entry& a = stored.fEntries[size_t(s)];
        if (!a.hasBox) continue;
        for (long p = 0; p < present.GetCount(); ++p) {
            const Entry& b = present.fEntries[size_t(p)];
            if (taken[size_t(p)] || b.kind != a.kind || b.classBits != a.classBits || !b.hasBox || !Near(a.box, b.box))
                continue;
            taken[size_t(p)] = true;
            out.emplace(s, p);
            break;
        }
    }
    return true;
}

namespace {
// A box value's whole number of thousandths, as the fixed form with three decimals rounds it
// (its sign apart), for the values the quick path takes: finite ones below 10^15. A double
// times 1000 is exact in the x87 extended format (53 + 7 significant bits), rounded to the
// nearest integer with ties to even as the fixed form rounds the exact value: by the
// conversion in the rounding direction in effect where that is to the nearest (as it always
// is here; a page's signature takes four values for each of its objects, and rounding down
// first costs a change of the direction and back), else by rounding down and looking at the rest.
bool QuickThousandths(double value, uint64_t& n) {
    static_assert(std::numeric_limits<long double>::digits >= 64, "an extended format holds value * 1000 exactly");
    if (!std::isfinite(value) || !(std::fabs(value) < 1e15)) return false;
    const long double thousandths = static_cast<long double>(value) * 1000.0L;
    if (std::fegetround() == FE_TONEAREST) {
        const long long whole = std::llrint(thousandths);
        n = static_cast<uint64_t>(whole < 0 ? -whole : whole);
        return true;
    }
    long double whole = std::floor(thousandths);
    const long double rest = thousandths - whole;
    if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
    n = static_cast<uint64_t>(std::fabs(whole));
    return true;
}
}  // namespace

char* GOPageSignature::WriteBoxValue(char* first, char* last, double value) {
    // Most values are written by their thousandths (QuickThousandths); others go to
    // std::to_chars.
    uint64_t n = 0;
    if (last - first >= 24 && QuickThousandths(value, n)) {
        char* at = first;
        if (std::signbit(value)) *at++ = '-';
        at = std::to_chars(at, last, n / 1000).ptr;
        const unsigned fraction = unsigned(n % 1000);
        *at++ = '.';
        *at++ = char('0' + fraction / 100);
        *at++ = char('0' + fraction / 10 % 10);
        *at++ = char('0' + fraction % 10);
        return at;
    }
    return std::to_chars(first, last, value, std::chars_format::fixed, 3).ptr;
}

GBuffer GOPageSignature::Serialize() const {
    // One line per entry: "kind classBits key hasBox left bottom right top", the box with three
    // decimals. std::to_chars writes what printf's %d, %u, %llu and %.3f write, without the
    // cost of printf's formatting machinery (a page's signature has an entry per object).
    std::string out = "PS1 " + std::to_string(fEntries.size()) + "\n";
    out.reserve(out.size() + fEntries.size() * 64);
    // Room for four boxes' values at their widest (a double in fixed notation has up to 309
    // digits before the point).
    char buf[1536];
    for (const auto& e : fEntries) {
        char* at = buf;
        char* const last = buf + sizeof buf - 1;  // kept for the separator
        auto put = [&](auto value, auto... format) {
            at = std::to_chars(at, last, value, format...).ptr;
            *at++ = ' ';
        };
        put(int(e.kind));
        put(e.classBits);
        put(static_cast<unsigned long long>(e.key));
        put(e.hasBox ? 1 : 0);
        for (const double value : {e.box.left, e.box.bottom, e.box.right, e.box.top}) {
            at = WriteBoxValue(at, last, value);
            *at++ = ' ';
        }
        at[-1] = '\n';
        out.append(buf, size_t(at - buf));
    }
    return GBuffer(out);
}

namespace {
// The compact form: "PS2", the number of entries, then per entry a byte of flags (kind,
// hasBox), the class bits, the key (8 bytes, least significant first) and the four box
// values, each as the text writes it (a sign and a whole number of thousandths) and read back
// as the text is read: the nearest double to the thousandths over 1000, which is their
// quotient as a double while they are below 2^53. Counts, class bits and box values are
// written in 7-bit groups, least significant first, the high bit set on all but the last.
constexpr std::string_view kCompactHeading = "PS2";
constexpr uint64_t kMaxExactThousandths = uint64_t(1) << 53;

void PutVarint(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(char(uint8_t(value) | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

bool GetVarint(std::string_view& in, uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (in.empty()) return false;
        const uint8_t byte = uint8_t(in.front());
        in.remove_prefix(1);
        value |= uint64_t(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

// The box value as the text writes it: its sign and its whole number of thousandths; false
// when the compact form cannot give it back exactly. Values the text writes other than by the
// quick path (no number, or 10^15 and more) have more thousandths than it holds.
bool Thousandths(double value, uint64_t& out) {
    uint64_t n = 0;
    if (!QuickThousandths(value, n) || n >= kMaxExactThousandths) return false;
    out = (n << 1) | (std::signbit(value) ? 1 : 0);
    return true;
}
}  // namespace

GBuffer GOPageSignature::SerializeCompact() const {
    std::string out(kCompactHeading);
    out.reserve(out.size() + 4 + fEntries.size() * 28);
    PutVarint(out, fEntries.size());
    for (const Entry& e : fEntries) {
        out.push_back(char(uint8_t(e.kind == eAnnotation ? 1 : 0) | uint8_t(e.hasBox ? 2 : 0)));
        PutVarint(out, e.classBits);
        for (int i = 0; i < 8; ++i) out.push_back(char(uint8_t(e.key >> (8 * i))));
        for (const double value : {e.box.left, e.box.bottom, e.box.right, e.box.top}) {
            uint64_t thousandths = 0;
            if (!Thousandths(value, thousandths)) return Serialize();
            PutVarint(out, thousandths);
        }
    }
    return GBuffer(std::string(out));  // the copy holds no spare room
}

namespace {
// The number of entries of a compact form, left at its first entry; -1 when it is none.
long CompactCount(std::string_view& in) {
    if (in.substr(0, kCompactHeading.size()) != kCompactHeading) return -1;
    in.remove_prefix(kCompactHeading.size());
    uint64_t count = 0;
    if (!GetVarint(in, count) || count > uint64_t(kMaxEntries)) return -1;
    return long(count);
}

bool ReadCompactEntry(std::string_view& in, GOPageSignature::Entry& e) {
    if (in.empty()) return false;
    const uint8_t flags = uint8_t(in.front());
    in.remove_prefix(1);
    if (flags > 3) return false;
    uint64_t bits = 0;
    if (!GetVarint(in, bits) || bits > std::numeric_limits<uint32_t>::max() || in.size() < 8) return false;
    e.kind = (flags & 1) ? GOPageSignature::eAnnotation : GOPageSignature::eContentObject;
    e.hasBox = (flags & 2) != 0;
    e.classBits = uint32_t(bits);
    e.key = 0;
    for (int i = 0; i < 8; ++i) e.key |= uint64_t(uint8_t(in[size_t(i)])) << (8 * i);
    in.remove_prefix(8);
    double values[4];
    for (double& value : values) {
        uint64_t coded = 0;
        if (!GetVarint(in, coded) || (coded >> 1) >= kMaxExactThousandths) return false;
        value = double(coded >> 1) / 1000.0;
        if (coded & 1) value = -value;
    }
    e.box = GRect(values[0], values[1], values[2], values[3]);
    return true;
}
}  // namespace

namespace {
// Reads the stored form's fields in place, each a number followed by white space or the end.
// A stream's extraction (a locale and a virtual call per character) cost more than the
// matching itself for the report of a page of many objects. Values that a stream would not
// read either (non-finite ones, a sign before a number that has none) make the form invalid.
class SignatureReader {
public:
    explicit SignatureReader(std::string_view text) : fAt(text.data()), fEnd(text.data() + text.size()) {}
    bool Word(std::string_view word) {
        Skip();
        if (size_t(fEnd - fAt) < word.size() || std::string_view(fAt, word.size()) != word) return false;
        fAt += word.size();
        return Ends();
    }
    template <class T>
    bool Number(T& value) {
        Skip();
        const std::from_chars_result r = std::from_chars(fAt, fEnd, value);
        if (r.ec != std::errc() || r.ptr == fAt) return false;
        fAt = r.ptr;
        if constexpr (std::is_floating_point_v<T>)
            if (!std::isfinite(value)) return false;
        return Ends();
    }

private:
    static bool Space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
    void Skip() {
        while (fAt < fEnd && Space(*fAt)) ++fAt;
    }
    bool Ends() const { return fAt == fEnd || Space(*fAt); }
    const char* fAt;
    const char* fEnd;
};
}  // namespace

long GOPageSignature::StoredCount(const GBuffer& data) {
    std::string_view compact = data.View();
    if (compact.substr(0, kCompactHeading.size()) == kCompactHeading) return CompactCount(compact);
    SignatureReader in(data.View());
    long count = -1;
    if (!in.Word("PS1") || !in.Number(count) || count < 0 || count > kMaxEntries) return -1;
    return count;
}

GOPageSignature GOPageSignature::Deserialize(const GBuffer& data) {
    GOPageSignature sig;
    std::string_view compact = data.View();
    if (compact.substr(0, kCompactHeading.size()) == kCompactHeading) {
        const long count = CompactCount(compact);
        if (count < 0) return sig;
        // Room for what the bytes can hold (an entry takes at least 13), not for what they claim.
        sig.fEntries.reserve(std::min(size_t(count), compact.size() / 13));
        for (long i = 0; i < count; ++i) {
            Entry e;
            if (!ReadCompactEntry(compact, e)) return GOPageSignature();
            sig.fEntries.push_back(e);
        }
        if (!compact.empty()) return GOPageSignature();
        sig.fValid = true;
        return sig;
    }
    SignatureReader in(data.View());
    long count = -1;
    if (!in.Word("PS1") || !in.Number(count) || count < 0 || count > kMaxEntries) return sig;
    // Room for what the text can hold (an entry takes at least 16 characters), not for what it claims.
    sig.fEntries.reserve(std::min(size_t(count), data.GetSize() / 16));
    for (long i = 0; i < count; ++i) {
        int kind = 0, hasBox = 0;
        unsigned long long key = 0;
        unsigned bits = 0;
        double l = 0, b = 0, r = 0, t = 0;
        if (!in.Number(kind) || !in.Number(bits) || !in.Number(key) || !in.Number(hasBox) || !in.Number(l) ||
            !in.Number(b) || !in.Number(r) || !in.Number(t) || (kind != 0 && kind != 1))
            return GOPageSignature();
        Entry e;
        e.kind = EntryKind(kind);
        e.classBits = bits;
        e.key = key;
        e.hasBox = hasBox != 0;
        e.box = GRect(l, b, r, t);
        sig.fEntries.push_back(e);
    }
    sig.fValid = true;
    return sig;
}
