/*
 * Reads a PDF font dictionary into memory and answers questions about its codes: width, CID,
 * Unicode text, glyph and outline. Create picks the class by /Subtype and runs Read, which takes
 * in the descriptor, widths, encoding and ToUnicode map in an order where later steps use the
 * results of earlier ones. The font program is read on first need and at most once per reading of
 * the font; widths and glyphs of simple codes are cached as they are asked for. After the
 * dictionary has been changed, as SetEncoding does, Reload must run, since everything held here
 * comes from the earlier reading. It hands the old program on so that unchanged data need not be
 * parsed again.
 */
#include "GOFontResource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include <qpdf/Pipeline.hh>

#include "GAKnownPlainData.h"
#include "GException.h"
#include "GOCloneStrategy.h"
#include "GOFontFactory.h"
#include "GODocChange.h"
#include "GFAFMMetrics.h"
#include "GFCMap.h"
#include "GFFontProgram.h"
#include "GFGlyphNames.h"
#include "GFSimpleEncoding.h"
#include "GOContentErrors.h"
#include "GOContentPDF.h"
#include "GOutline.h"

using namespace GOContentPDF;

namespace {
// StreamData of a stream that is expected to hold given bytes (a program read before): the
// data piped are compared with those bytes and gathered only from where they differ, so that
// the same bytes are never copied. One pass over the stream either way, as StreamData makes.
class ExpectedData : public Pipeline {
public:
    // The expected string is kept by reference and must outlive the sink. There is no next
    // pipeline: the data end here.
    explicit ExpectedData(const std::string& expected) : Pipeline("expected data", nullptr), fExpected(expected) {}
    void write(unsigned char const* data, size_t len) override {
        fReady = false;
        if (!fDiffers) {
            // fSize never exceeds the expected size, so the subtraction cannot wrap. With "abcdef"
            // expected, the pieces "abc" and "xy" agree for three bytes and then differ, which
            // leaves "abcxy" gathered.
            if (len <= fExpected.size() - fSize && (len == 0 || std::memcmp(fExpected.data() + fSize, data, len) == 0)) {
                fSize += len;
                return;
            }
            // From here on the data are gathered, after what agreed so far.
            fDiffers = true;
            fGathered.assign(fExpected, 0, fSize);
        }
        fGathered.append(reinterpret_cast<const char*>(data), len);
    }
    // Only a finish after the last write makes the result ready; a stream that breaks off stays
    // unready and its data are not used.
    void finish() override { fReady = true; }
    bool IsReady() const { return fReady; }
    // Whether the data were the expected bytes, all of them.
    bool Same() const { return !fDiffers && fSize == fExpected.size(); }
    // The data when they were not the expected bytes.
    std::string TakeOther() { return fDiffers ? std::move(fGathered) : fExpected.substr(0, fSize); }

private:
    // fSize counts the bytes that agreed. It stands still once fDiffers is set, and from then on
    // fGathered holds the data. Data that merely end early never set fDiffers, so Same also
    // compares the sizes.
    const std::string& fExpected;
    size_t fSize = 0;
    bool fDiffers = false;
    bool fReady = false;
    std::string fGathered;
};

// StreamData(stream) when it is not the expected bytes (*same false), or nothing with *same
// true when it is exactly them.
std::string StreamDataUnlessSame(QPDFObjectHandle stream, const std::string& expected, bool& same) {
    // An empty result with same false covers several cases: no stream, filters that could not be
    // decoded, or an error while piping. The caller sees all of them as having no data.
    same = false;
    if (!stream.isStream()) return std::string();
    try {
        ExpectedData sink(expected);
        bool filtered = false;
        stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_generalized, false, false);
        if (!filtered || !sink.IsReady()) return std::string();
        if (sink.Same()) {
            same = true;
            return std::string();
        }
        // Also reached when the stream is a shorter beginning of the expected bytes; TakeOther
        // then returns just that beginning.
        return sink.TakeOther();
    } catch (...) {
        return std::string();
    }
}

// The glyph name of a code without an encoding.
const std::string& NoGlyphName() {
    // One static string, so that callers can hold a reference to the result without a copy or a
    // dangling temporary.
    static const std::string empty;
    return empty;
}

// A width's value as Num reads it (0 for what is no number): an integer as it is, a real as
// the C library reads its text, which for a whole number written without a point (as the
// font fixes write widths) is that number.
double WidthValue(QPDFObjectHandle item) {
    switch (item.getTypeCode()) {
        case ::ot_integer:
            return double(item.getIntValue());
        case ::ot_real: {
            std::string text;
            if (!item.getValueAsReal(text)) return 0;
            const bool negative = !text.empty() && text[0] == '-';
            const size_t first = negative ? 1 : 0;
            // Up to 15 digits fit an int64_t and are exact in a double, so the digit loop gives
            // what strtod would. "500" ends the loop at the end of the text and returns 500;
            // "12.5" stops at the point and falls through to strtod.
            if (text.size() > first && text.size() - first <= 15) {
                int64_t value = 0;
                size_t i = first;
                for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
                if (i == text.size()) return negative ? -double(value) : double(value);
            }
            return std::strtod(text.c_str(), nullptr);
        }
        default:
            return 0;
    }
}

// As many entries as there are two-byte CIDs. It also bounds the work for a range such as "0
// 4000000000 500", which would otherwise fill the map with billions of entries.
constexpr size_t kMaxWidths = 65536;

// Turns Unicode text into codes of a composite font through the reverse of its ToUnicode map.
class GOCompositeEncoding : public GEncoding {
public:
    // Without a ToUnicode map both tables stay empty, and then no character can be encoded.
    explicit GOCompositeEncoding(std::shared_ptr<const GFCMap> toUnicode) {
        if (!toUnicode) return;
        for (const auto& m : toUnicode->GetUnicodeMappings()) {
            // Codes that stand for several UTF-16 units, such as ligatures or surrogate pairs, are
            // left out, because Encode looks at one unit at a time.
            if (m.second.size() != 1) continue;
            std::string bytes;
            // The code is written high byte first in its own length: code 0x41 of length 2 becomes
            // the bytes 00 41.
            for (int i = m.first.first - 1; i >= 0; --i)
                bytes.push_back(static_cast<char>((m.first.second >> (8 * i)) & 0xFF));
            // emplace keeps the first entry, so when two codes show the same character the first
            // one met is used for encoding, while both can be decoded.
            fReverse.emplace(m.second[0], bytes);
            fForward.emplace(bytes, m.second);
        }
    }
    const char* GetName() const override { return "FontEncoding"; }
    std::u16string Decode(const char* data, size_t size) const override {
        // Only used for texts of this font's own codes; two-byte codes are the common case.
        std::u16string out;
        // Steps two bytes at a time; a single byte left at the end is ignored, and an unknown code
        // gives U+FFFD.
        for (size_t i = 0; i + 1 < size; i += 2) {
            const auto it = fForward.find(std::string(data + i, 2));
            out += it == fForward.end() ? std::u16string(1, 0xFFFD) : it->second;
        }
        return out;
    }
    // Characters without a code are skipped and the others still appended to out, so a false
    // result can come with partial output.
    bool Encode(const std::u16string& text, std::string& out) const override {
        bool all = true;
        for (char16_t c : text) {
            const auto it = fReverse.find(c);
            if (it == fReverse.end()) {
                all = false;
                continue;
            }
            out += it->second;
        }
        return all;
    }
    bool CanEncode(char16_t c) const override { return fReverse.count(c) != 0; }

private:
    std::unordered_map<char16_t, std::string> fReverse;
    std::unordered_map<std::string, std::u16string> fForward;
};

// Reads a CID metrics array (/W, /W2) into `into`, the first number of each entry's group of
// `group` numbers by CID: "c [group group ...]" gives CIDs c, c+1, ...; "first last group"
// gives every CID from first to last. At most kMaxWidths CIDs; a malformed entry ends it.
void GOReadCIDMetrics(QPDFObjectHandle array, int group, std::unordered_map<uint32_t, double>& into) {
    // With a group of 1, "10 [500 600] 20 22 700" gives 500 for CID 10, 600 for 11 and 700 for 20
    // to 22. With a group of 3, the list "5 [-900 440 880 -800 440 880]" gives -900 for CID 5 and
    // -800 for 6.
    const int n = array.getArrayNItems();
    for (int i = 0; i < n && into.size() < kMaxWidths;) {
        auto first = array.getArrayItem(i);
        if (i + 1 >= n || !first.isNumber()) break;
        auto second = array.getArrayItem(i + 1);
        const uint32_t c = uint32_t(std::max(0.0, first.getNumericValue()));
        if (second.isArray()) {
            for (int k = 0; k + group - 1 < second.getArrayNItems() && into.size() < kMaxWidths; k += group)
                into[c + uint32_t(k / group)] = Num(second.getArrayItem(k));
            i += 2;
        } else {
            // The range form needs two CIDs and a whole group; an entry cut short ends the
            // reading, and what was read before it stays.
            if (i + 1 + group >= n) break;
            const uint32_t last = uint32_t(std::max(0.0, second.getNumericValue()));
            const double value = Num(array.getArrayItem(i + 2));
            for (uint32_t k = c; k <= last && into.size() < kMaxWidths; ++k) into[k] = value;
            i += 2 + group;
        }
    }
}
}  // namespace

std::shared_ptr<GOFontResource> GOFontResource::Create(QPDFObjectHandle fontDict) {
    return Create(fontDict, nullptr);
}

std::shared_ptr<GOFontResource> GOFontResource::Create(QPDFObjectHandle fontDict,
                                                       std::shared_ptr<GFFontProgram> earlier) {
    if (!fontDict.isDictionary()) throw GOContentError(kGOErrBadFont, "not a dictionary");
    const std::string subtype = NameOf(fontDict.getKey("/Subtype"));
    std::shared_ptr<GOFontResource> font;
    if (subtype == "Type1" || subtype == "MMType1")
        font.reset(new GOType1FontResource());
    else if (subtype == "Type0")
        font.reset(new GOType0FontResource());
    else
        font.reset(new GOFontResource());
    // Has to be set before ReadFrom: ReadSimpleEncoding may ask for the embedded program while the
    // font is still being read, and the earlier one is only considered at that first request.
    font->fEarlierProgram = std::move(earlier);
    font->ReadFrom(fontDict);
    return font;
}

void GOFontResource::ReadFrom(QPDFObjectHandle fontDict) {
    if (!fontDict.isDictionary()) throw GOContentError(kGOErrBadFont, "not a dictionary");
    fDict = fontDict;
    GRunAsGException(kGOErrBadFont, [this] { Read(); });
}

std::shared_ptr<GOFontResource> GOFontResource::CreateClone(GOCloneStrategy& strategy) const {
    return strategy.CloneFont(*this);
}

GOFontResource::~GOFontResource() = default;

void GOFontResource::Read() {
    fSubtype = NameOf(fDict.getKey("/Subtype"));
    fBaseFont = NameOf(fDict.getKey("/BaseFont"));
    if (fSubtype == "Type1")
        fType = eType1;
    else if (fSubtype == "MMType1")
        fType = eMMType1;
    else if (fSubtype == "TrueType")
        fType = eTrueType;
    else if (fSubtype == "Type3")
        fType = eType3;
    else if (fSubtype == "Type0")
        fType = eType0;
    else
        fType = eUnknown;
    // A subset tag is six capitals and a plus sign, as in "ABCDEF+Arial", with at least one
    // character after it. GetFontName relies on this when it cuts off seven characters.
    fSubset = fBaseFont.size() > 7 && fBaseFont[6] == '+' &&
              std::all_of(fBaseFont.begin(), fBaseFont.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });

    QPDFObjectHandle descriptor;
    if (fType == eType0) {
        auto desc = fDict.getKey("/DescendantFonts");
        if (desc.isArray() && desc.getArrayNItems() > 0) fDescendant = desc.getArrayItem(0);
        if (fDescendant.isDictionary()) {
            fCIDSubtype = NameOf(fDescendant.getKey("/Subtype"));
            descriptor = fDescendant.getKey("/FontDescriptor");
            ReadCIDWidths(fDescendant);
            auto map = fDescendant.getKey("/CIDToGIDMap");
            if (map.isStream()) {
                // Two bytes per CID, high byte first: the bytes 01 02 at the start make CID 0
                // glyph 258. Reading stops at 65536 entries, and an odd last byte is dropped.
                const std::string data = StreamData(map);
                fCIDToGIDIdentity = false;
                for (size_t i = 0; i + 1 < data.size() && fCIDToGID.size() < 0x10000; i += 2)
                    fCIDToGID.push_back(static_cast<uint16_t>((static_cast<unsigned char>(data[i]) << 8) |
                                                              static_cast<unsigned char>(data[i + 1])));
            }
        }
        auto enc = fDict.getKey("/Encoding");
        if (enc.isName())
            fCMap = GFCMap::GetPredefined(NameOf(enc));
        else if (enc.isStream())
            fCMap = GFCMap::Parse(StreamData(enc));
        // NextCompositeCode uses fCMap without a check, so a missing or unreadable encoding falls
        // back to two-byte identity codes.
        if (!fCMap) fCMap = GFCMap::GetPredefined("Identity-H");
        fVertical = fCMap && fCMap->GetWMode() == 1;
    } else {
        descriptor = fDict.getKey("/FontDescriptor");
        auto widths = fDict.getKey("/Widths");
        fFirstChar = int(Num(fDict.getKey("/FirstChar"), 0));
        // A first code outside one byte is taken as 0, which keeps the index computed in
        // LookUpWidth within reason.
        if (fFirstChar < 0 || fFirstChar > 255) fFirstChar = 0;
        if (widths.isArray()) {
            const int count = widths.getArrayNItems();
            // A simple font has 256 codes, so later items are of no use. A very long array is not
            // copied whole either: beyond 1024 items, the first 256 are fetched one by one.
            const int n = std::min<int>(count, 256);
            fWidths.reserve(size_t(std::max(n, 0)));
            if (count <= 1024) {
                // The items at once (qpdf checks the array at every item it is asked for).
                const std::vector<QPDFObjectHandle> items = widths.getArrayAsVector();
                for (int i = 0; i < n && size_t(i) < items.size(); ++i) fWidths.push_back(WidthValue(items[size_t(i)]));
            } else {
                for (int i = 0; i < n; ++i) fWidths.push_back(WidthValue(widths.getArrayItem(i)));
            }
            fHasWidths = n > 0;
        }
        QPDFObjectHandle first = fDict.getKey("/FirstChar"), last = fDict.getKey("/LastChar");
        // True when the count agrees with the range: codes 32 to 255 need 224 widths. It looks at
        // the raw entries, not at the adjusted fFirstChar, and the widths are used either way.
        fWidthsWellFormed = first.isInteger() && last.isInteger() && widths.isArray() &&
                            last.getIntValue() >= first.getIntValue() &&
                            widths.getArrayNItems() == int(last.getIntValue() - first.getIntValue() + 1);
        if (fType == eType3) {
            auto m = fDict.getKey("/FontMatrix");
            if (m.isArray() && m.getArrayNItems() == 6) {
                double v[6];
                for (int i = 0; i < 6; ++i) v[i] = Num(m.getArrayItem(i));
                fFontMatrix = GMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
            }
            auto bbox = fDict.getKey("/FontBBox");
            if (bbox.isArray() && bbox.getArrayNItems() == 4)
                fBBox = GRect(Num(bbox.getArrayItem(0)), Num(bbox.getArrayItem(1)), Num(bbox.getArrayItem(2)),
                              Num(bbox.getArrayItem(3)));
        }
    }
    if (descriptor.isDictionary()) ReadDescriptor(descriptor);
    // The glyph procedures of a Type 3 font are in the document: it counts as embedded.
    if (fType == eType3) fEmbedded = true;
    // Standard metrics stand in only for a font that is not embedded, so this has to follow
    // ReadDescriptor, which finds the embedded program.
    if (!fEmbedded && fType != eType0) fAFM = GFAFMMetrics::GetStandard14(fBaseFont);
    // A descriptor, where there is one, keeps the last word on these values; the metrics file then
    // serves only widths and glyph names.
    if (fAFM && !descriptor.isDictionary()) {
        fAscent = fAFM->GetAscender();
        fDescent = fAFM->GetDescender();
        fCapHeight = fAFM->GetCapHeight();
        fBBox = fAFM->GetFontBBox();
        fItalicAngle = fAFM->GetItalicAngle();
        fFlags = fAFM->IsSymbolic() ? eSymbolic : eNonSymbolic;
    }
    // Needs fAFM, fEmbedded and fFontFile, all settled above, since the built-in encoding is drawn
    // from the metrics or from the embedded program.
    if (fType != eType0) ReadSimpleEncoding();
    auto tu = fDict.getKey("/ToUnicode");
    if (tu.isStream()) {
        fToUnicode = GFCMap::Parse(StreamData(tu));
        // A map without any character is dropped, so that it does not pass for a source of Unicode
        // values.
        if (fToUnicode && !fToUnicode->HasUnicodeMappings()) fToUnicode = nullptr;
    } else if (tu.isName() && fType == eType0) {
        fToUnicode = GFCMap::GetPredefined(NameOf(tu));
    }
    // One-byte codes with a single UTF-16 unit also go into the simple encoding, so that the
    // encoding given out by GetEncoding reflects the font's ToUnicode map as GetUnicode does.
    if (fSimpleEncoding && fToUnicode) {
        for (const auto& m : fToUnicode->GetUnicodeMappings())
            if (m.first.first == 1 && m.second.size() == 1)
                fSimpleEncoding->SetUnicode(int(m.first.second), m.second[0]);
    }
    if (fType == eType3) {
        // Type 3 metrics are in glyph space; bring them to 1/1000 text space.
        const double s = fFontMatrix.d * 1000;
        if (fAscent == 0 && fDescent == 0 && !fBBox.IsEmpty()) {
            fAscent = fBBox.top * s;
            fDescent = fBBox.bottom * s;
        } else {
            fAscent *= s;
            fDescent *= s;
            fCapHeight *= s;
        }
    }
    // Last resort for fonts that state no heights. A Type 3 box is left out here because it is not
    // in thousandths; it was tried with scaling above.
    if (fAscent == 0 && fDescent == 0) {
        if (!fBBox.IsEmpty() && fType != eType3) {
            fAscent = fBBox.top;
            fDescent = fBBox.bottom;
        } else {
            fAscent = 750;
            fDescent = -250;
        }
    }
    // Estimated as 0.7 of the ascent and at most 700: an ascent of 750 gives 525, one of 1200
    // gives 700, and one that is not positive gives 700 too.
    if (fCapHeight == 0) fCapHeight = fAscent > 0 ? 0.7 * 1000 * std::min(1.0, fAscent / 1000) : 700;
}

void GOFontResource::ReadDescriptor(QPDFObjectHandle d) {
    fFlags = int(Num(d.getKey("/Flags")));
    auto bbox = d.getKey("/FontBBox");
    if (bbox.isArray() && bbox.getArrayNItems() == 4)
        fBBox = GRect(Num(bbox.getArrayItem(0)), Num(bbox.getArrayItem(1)), Num(bbox.getArrayItem(2)),
                      Num(bbox.getArrayItem(3)));
    fAscent = Num(d.getKey("/Ascent"));
    fDescent = Num(d.getKey("/Descent"));
    fCapHeight = Num(d.getKey("/CapHeight"));
    fItalicAngle = Num(d.getKey("/ItalicAngle"));
    fMissingWidth = Num(d.getKey("/MissingWidth"));
    // The first key that holds a stream wins. key + 1 skips the slash, so fEmbeddedKey reads
    // "FontFile2". The stream is only noted here; its data are read in ReadFontProgram.
    for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
        auto ff = d.getKey(key);
        if (ff.isStream()) {
            fFontFile = ff;
            fEmbedded = true;
            fEmbeddedKey = key + 1;
            fEmbeddedSubtype = NameOf(ff.getDict().getKey("/Subtype"));
            break;
        }
    }
}

void GOFontResource::ReadCIDWidths(QPDFObjectHandle cidFont) {
    // CIDs that /W does not list get /DW, or 1000 when that is missing as well.
    fDefaultWidth = Num(cidFont.getKey("/DW"), 1000);
    auto w = cidFont.getKey("/W");
    if (w.isArray()) {
        fHasWidths = true;
        GOReadCIDMetrics(w, 1, fCIDWidths);
    }
    auto dw2 = cidFont.getKey("/DW2");
    // /DW2 holds a vertical origin and then an advance; only the advance is kept. Groups in /W2
    // have three numbers, of which the first is the advance, hence the group size 3 below.
    if (dw2.isArray() && dw2.getArrayNItems() == 2) fDefaultVertical = Num(dw2.getArrayItem(1), -1000);
    auto w2 = cidFont.getKey("/W2");
    if (w2.isArray()) GOReadCIDMetrics(w2, 3, fCIDVertical);
}

void GOFontResource::ReadSimpleEncoding() {
    auto enc = fDict.getKey("/Encoding");
    GFSimpleEncoding::BaseEncoding base = GFSimpleEncoding::eStandard;
    const std::string std14 = GFAFMMetrics::GetStandard14Name(fBaseFont);
    const bool symbolFont = std14 == "Symbol" || std14 == "ZapfDingbats";
    bool builtIn = symbolFont || (IsSymbolic() && !enc.isInitialized());
    // Without a usable /Encoding, the symbolic flag of a TrueType font decides alone, also over
    // the test by font name above.
    if (fType == eTrueType && !enc.isName() && !enc.isDictionary()) builtIn = IsSymbolic();
    if (enc.isName()) {
        base = GFSimpleEncoding::BaseFromName(NameOf(enc));
        // A base that comes out as eNone means that the font's own encoding applies, which is then
        // filled in below.
        builtIn = base == GFSimpleEncoding::eNone;
    } else if (enc.isDictionary() && enc.hasKey("/BaseEncoding")) {
        base = GFSimpleEncoding::BaseFromName(NameOf(enc.getKey("/BaseEncoding")));
        builtIn = base == GFSimpleEncoding::eNone;
    } else if (enc.isDictionary() && symbolFont) {
        builtIn = true;
    }
    fSimpleEncoding = std::make_shared<GFSimpleEncoding>(builtIn                           ? GFSimpleEncoding::eNone
                                                         : base == GFSimpleEncoding::eNone ? GFSimpleEncoding::eStandard
                                                                                           : base);
    // A built-in encoding starts empty and is filled code by code as differences. The /Differences
    // of the dictionary follow afterwards, so they override what is set here.
    if (builtIn && fAFM) {
        // The standard font's own encoding, from its metrics file.
        for (int code = 0; code < 256; ++code) {
            const std::string name = fAFM->GetGlyphName(code);
            if (!name.empty()) fSimpleEncoding->SetDifference(code, name);
        }
    } else if (builtIn && fEmbedded) {
        // The embedded program's own encoding: the names of the glyphs its codes reach.
        if (auto program = GetFontProgram()) {
            for (int code = 0; code < 256; ++code) {
                const unsigned glyph = program->GetGlyphBySymbolCode(unsigned(code));
                const std::string name = glyph ? program->GetGlyphName(glyph) : std::string();
                if (!name.empty() && name != ".notdef") fSimpleEncoding->SetDifference(code, name);
            }
        }
    }
    if (enc.isDictionary()) {
        auto diffs = enc.getKey("/Differences");
        if (diffs.isArray()) {
            // A number sets the code, and each name takes the current code and moves on: "65 /A /B
            // 97 /a" sets 65, 66 and 97. Names at codes outside 0 to 255 are skipped until a
            // number brings the code back into range.
            int code = 0;
            for (int i = 0; i < diffs.getArrayNItems(); ++i) {
                auto item = diffs.getArrayItem(i);
                if (item.isNumber())
                    code = int(item.getNumericValue());
                else if (item.isName() && code >= 0 && code < 256)
                    fSimpleEncoding->SetDifference(code++, NameOf(item));
            }
        }
    }
}

void GOFontResource::Reload() {
    Reload(nullptr);
}

void GOFontResource::Reload(std::shared_ptr<GFFontProgram> offered) {
    // Without an offered program, the embedded program read so far (or the one kept from an
    // earlier reload when the program was not asked for since) is offered to the font as
    // read again.
    std::shared_ptr<GFFontProgram> earlier = std::move(offered);
    // A program found outside the document is not handed on; only embedded data can be compared
    // with the new stream. When the program was not asked for since the last reload, the one still
    // waiting is passed along, so a series of reloads does not lose it.
    if (!earlier)
        earlier = fProgramRead->load(std::memory_order_acquire) ? (fEmbedded ? fProgram : nullptr) : fEarlierProgram;
    // The new font is read completely before anything here changes: if Create throws, this object
    // stays as it was. The assignment then replaces every field, caches included, which is why the
    // count of reloads is carried over by hand.
    std::shared_ptr<GOFontResource> fresh = Create(fDict, std::move(earlier));
    const unsigned reloads = fReloads + 1;
    *this = std::move(*fresh);
    fReloads = reloads;
}

GString GOFontResource::GetFontName(bool stripSubsetTag) const {
    return GString(stripSubsetTag && fSubset ? fBaseFont.substr(7) : fBaseFont);
}

bool GOFontResource::IsStandard14() const {
    // Alternative names count too, as GetStandard14Name accepts them. An embedded program rules it
    // out, whatever the name.
    return !fEmbedded && fType != eType0 && fType != eType3 && !GFAFMMetrics::GetStandard14Name(fBaseFont).empty();
}

size_t GOFontResource::NextCompositeCode(std::string_view bytes, size_t pos, uint32_t& code, int& length) const {
    // Moves the local pos past the code and returns it, so the caller goes on from the result. For
    // composite fonts only: Read sets fCMap for no other type.
    code = fCMap->NextCode(bytes, pos, &length);
    return pos;
}

double GOFontResource::FindWidth(uint32_t code) const {
    // For a composite font the argument is looked up as a CID; there is no step through GetCID
    // here, so a character code must be converted first.
    if (fType == eType0) {
        const auto it = fCIDWidths.find(code);
        return it != fCIDWidths.end() ? it->second : fDefaultWidth;
    }
    if (code < 256) {
        // Simple codes are looked up once and then served from the cache, although the method is
        // const. Reload clears the cache along with the rest.
        if (!fCodeWidthKnown[code]) {
            fCodeWidths[code] = LookUpWidth(code);
            fCodeWidthKnown[code] = true;
        }
        return fCodeWidths[code];
    }
    return LookUpWidth(code);
}

double GOFontResource::LookUpWidth(uint32_t code) const {
    // With a first code of 32, code 65 reads item 33. Codes before the first one give a negative
    // index and fall through.
    const int index = int(code) - fFirstChar;
    if (fHasWidths && index >= 0 && index < int(fWidths.size())) {
        const double w = fWidths[size_t(index)];
        // Type 3 widths are in glyph space.
        return fType == eType3 ? w * fFontMatrix.a * 1000 : w;
    }
    // A font that has widths but none for this code uses /MissingWidth; the metrics and the
    // program are not asked, since the font's own statement counts.
    if (fHasWidths) return fType == eType3 ? fMissingWidth * fFontMatrix.a * 1000 : fMissingWidth;
    if (fAFM) {
        bool found = false;
        const double w =
            fAFM->GetWidth(fSimpleEncoding ? fSimpleEncoding->GetGlyphName(int(code)) : NoGlyphName(), &found);
        if (found) return w;
    }
    // No widths in the font: ask the font program.
    if (auto program = GetFontProgram()) {
        const auto it = fProgramWidths.find(code);
        if (it != fProgramWidths.end()) return it->second;
        const unsigned glyph = GetGlyph(code, 1);
        // -1 marks a code without a glyph. It is stored as the missing width, so that the search
        // is not repeated for that code either.
        const double w = glyph ? program->GetAdvance(glyph) : -1;
        fProgramWidths[code] = w >= 0 ? w : fMissingWidth;
        return fProgramWidths[code];
    }
    return fMissingWidth;
}

double GOFontResource::GetVerticalAdvance(uint32_t code) const {
    // Simple fonts have no vertical metrics, so one em downwards is assumed. For composite fonts
    // the argument is a CID, as in FindWidth.
    if (fType != eType0) return -1000;
    const auto it = fCIDVertical.find(code);
    return it != fCIDVertical.end() ? it->second : fDefaultVertical;
}

uint32_t GOFontResource::GetCID(uint32_t code, int length) const {
    // Codes of a simple font have no CID and are returned unchanged.
    if (fType == eType0 && fCMap) return fCMap->GetCID(code, length);
    return code;
}

std::u16string GOFontResource::GetUnicode(uint32_t code, int length) const {
    // The ToUnicode map goes first because it is the font's explicit statement; the encoding
    // answers where the map has nothing. An empty result means that the character is unknown.
    if (fToUnicode) {
        std::u16string u = fToUnicode->GetUnicode(code, length);
        if (!u.empty()) return u;
    }
    if (fSimpleEncoding) {
        const char32_t u = fSimpleEncoding->GetUnicode(int(code));
        if (u > 0xFFFF)
            return std::u16string{char16_t(0xD800 + ((u - 0x10000) >> 10)), char16_t(0xDC00 + ((u - 0x10000) & 0x3FF))};
        if (u) return std::u16string(1, char16_t(u));
    }
    return std::u16string();
}

std::u16string GOFontResource::Decode(const std::string& bytes) const {
    std::u16string out;
    for (size_t pos = 0; pos < bytes.size();) {
        uint32_t code = 0;
        int len = 1;
        pos = NextCode(bytes, pos, code, len);
        const std::u16string u = GetUnicode(code, len);
        // A code without a known character leaves U+FFFD, so that it does not vanish from the
        // text.
        out += u.empty() ? std::u16string(1, 0xFFFD) : u;
    }
    return out;
}

const GEncoding& GOFontResource::GetEncoding() const {
    // The reference belongs to this font and must not be kept across a Reload, which replaces both
    // encodings. The composite one is built on the first request, from the ToUnicode map.
    if (fSimpleEncoding) return *fSimpleEncoding;
    if (!fCompositeEncoding)
        const_cast<GOFontResource*>(this)->fCompositeEncoding = std::make_unique<GOCompositeEncoding>(fToUnicode);
    return *fCompositeEncoding;
}

const std::shared_ptr<GFFontProgram>& GOFontResource::ReadFontProgram() const {
    // The flag is reached through a pointer because a once_flag cannot be moved, while Reload
    // moves a whole font into this one.
    std::call_once(*fProgramOnce, [this] {
        // Taken out of the member, so that the old program is let go after this reading unless it
        // is chosen again.
        const std::shared_ptr<GFFontProgram> earlier = std::move(fEarlierProgram);
        if (fType == eType3) return;
        if (!fEmbedded) {
            // Without embedded data, FindFontProgram may supply a program from elsewhere; when it
            // finds none, fProgram stays empty and callers have to cope with that.
            std::shared_ptr<GFFontProgram> found;
            if (FindFontProgram(found)) fProgram = found;
            return;
        }
        // Data a fix has just compressed are known without inflating them again.
        const std::shared_ptr<const std::string> known = GAKnownPlainData::Find(fFontFile);
        // A font read again after a fix changed other entries: while the stream's data are
        // still the bytes of the program read before, they are compared as they are piped,
        // not gathered anew.
        const bool expectEarlier = !known && earlier && !earlier->GetData().IsEmpty();
        bool same = false;
        const std::string read = known            ? std::string()
                                 : expectEarlier ? StreamDataUnlessSame(fFontFile, earlier->GetData().Str(), same)
                                                 : StreamData(fFontFile);
        if (same) {
            // (The same bytes make the same program, as below.)
            fProgram = earlier;
            return;
        }
        const std::string& data = known ? *known : read;
        // No data, or data that could not be decoded, leave the font without a program, and no
        // error is raised.
        if (data.empty()) return;
        // The same bytes make the same program.
        if (earlier && earlier->GetData().Str() == data) {
            fProgram = earlier;
            return;
        }
        try {
            fProgram = GFFontProgram::Open(GBuffer(data));
        } catch (const GException&) {
            fProgram = nullptr;  // a damaged program: the text keeps its metrics, without outlines
        }
    });
    // Set after fProgram is final. The release order pairs with the acquire load in Reload, so
    // whoever sees true sees the finished program as well.
    fProgramRead->store(true, std::memory_order_release);
    return fProgram;
}

unsigned GOFontResource::FindGlyph(uint32_t code, int length) const {
    const std::shared_ptr<GFFontProgram>& program = GetFontProgram();
    if (!program) return 0;
    if (fType == eType0) {
        const uint32_t cid = GetCID(code, length);
        // An explicit map decides alone: a CID beyond its end has glyph 0, with no second try
        // through the program.
        if (fCIDSubtype == "CIDFontType2" && !fCIDToGIDIdentity) return cid < fCIDToGID.size() ? fCIDToGID[cid] : 0;
        return program->GetGlyphByCID(cid);
    }
    const unsigned glyph = LookUpSimpleGlyph(*program, code);
    // Remembered for one-byte codes, glyph 0 included. Without a program the method has already
    // returned, so nothing is noted in that case.
    if (code < 256) fGlyphOfCode[code] = int32_t(glyph);
    return glyph;
}

unsigned GOFontResource::LookUpSimpleGlyph(const GFFontProgram& program, uint32_t code) const {
    // (The encoding's own name, not a copy of it.)
    const std::string& name = fSimpleEncoding ? fSimpleEncoding->GetGlyphName(int(code)) : NoGlyphName();
    if (fType == eTrueType) {
        unsigned g = 0;
        // A non-symbolic TrueType font goes from name to character to glyph: "A" becomes U+0041
        // and is looked up in the program. The glyph's name is tried next, and the raw code last.
        // Symbolic fonts go straight to the code, since their names say little about their glyphs.
        if (!IsSymbolic() && !name.empty()) {
            const char32_t u = GFGlyphNames::ToUnicode(name);
            if (u) g = program.GetGlyphByUnicode(u);
            if (!g) g = program.GetGlyphByName(name);
        }
        if (!g) g = program.GetGlyphBySymbolCode(code);
        return g;
    }
    // Other simple fonts select glyphs by name, and the program's own code table helps only when
    // the name leads nowhere.
    unsigned g = name.empty() ? 0 : program.GetGlyphByName(name);
    if (!g) g = program.GetGlyphBySymbolCode(code);
    return g;
}

bool GOFontResource::GetGlyphOutline(uint32_t code, int length, GOutline& out) const {
    auto program = GetFontProgram();
    if (!program) return false;
    const unsigned glyph = GetGlyph(code, length);
    // Glyph 0 counts as no glyph: the caller gets false and not the outline of the missing-glyph
    // box.
    if (!glyph) return false;
    return program->GetOutline(glyph, out);
}

bool GOFontResource::IsEqual(const GOFontResource& o) const {
    if (this == &o) return true;
    // Indirect fonts are the same when they are the same object of the same document, even if read
    // separately. A direct dictionary has no such identity, so it equals only its own resource
    // object. The contents are not compared.
    if (fDict.isIndirect() && o.fDict.isIndirect())
        return fDict.getObjGen() == o.fDict.getObjGen() && fDict.getOwningQPDF() == o.fDict.getOwningQPDF();
    return false;
}

// Switches the font from its present codes to those of a predefined horizontal CMap and rewrites
// the widths, glyph map and ToUnicode map to match. The checks come before the first change, so a
// refused CMap leaves the dictionary untouched. Text already written with the old codes is not
// converted here.
void GOType0FontResource::SetEncoding(const std::string& cmapName) {
    const std::shared_ptr<const GFCMap> cmap = GFCMap::GetPredefined(cmapName);
    if (!cmap || cmap->IsIdentity()) throw GOContentError(kGOErrBadFont, "no predefined CMap " + cmapName);
    if (cmap->GetWMode() != 0) throw GOContentError(kGOErrBadFont, "vertical CMap " + cmapName);
    QPDFObjectHandle dict = GetObject();
    auto descendants = dict.getKey("/DescendantFonts");
    QPDFObjectHandle cid =
        descendants.isArray() && descendants.getArrayNItems() > 0 ? descendants.getArrayItem(0) : QPDFObjectHandle();
    // Held as a shared pointer of its own, since the program is used through the whole method.
    std::shared_ptr<GFFontProgram> program = GetFontProgram();
    if (!cid.isDictionary() || NameOf(cid.getKey("/Subtype")) != "CIDFontType2" || !program ||
        program->GetFormat() != GFFontProgram::eTrueType)
        throw GOContentError(kGOErrBadFont, "font " + GetBaseFontName() + " has no embedded TrueType program");
    // The new streams have to be created in the document that owns the font.
    QPDF* doc = dict.getOwningQPDF();
    if (!doc) throw GOContentError(kGOErrBadFont, "font " + GetBaseFontName() + " belongs to no document");
    // The character collection of the CMap; the usual maps say it, the name tells otherwise.
    std::string registry = cmap->GetRegistry(), ordering = cmap->GetOrdering();
    int supplement = std::max(0, cmap->GetSupplement());
    // Each test asks whether the name starts with the prefix: "UniJIS-UTF16-H" leads to Japan1.
    if (ordering.empty()) {
        registry = "Adobe";
        ordering = cmapName.rfind("UniJIS", 0) == 0   ? "Japan1"
                   : cmapName.rfind("UniGB", 0) == 0  ? "GB1"
                   : cmapName.rfind("UniCNS", 0) == 0 ? "CNS1"
                   : cmapName.rfind("UniKS", 0) == 0  ? "Korea1"
                                                      : "Identity";
    }
    // Every character of the program that the CMap reaches with a two-byte code: its CID,
    // the glyph of that CID and the Unicode value of its code.
    std::map<uint32_t, unsigned> glyphOfCID;
    std::map<unsigned, char32_t> codes;
    for (const auto& [u, g] : program->GetUnicodeMap()) {
        // The Unicode value itself serves as a two-byte code, so characters beyond the BMP and
        // surrogates are left out. Glyph 0 shows nothing, and an index above 0xFFFF does not fit
        // the two bytes of the map.
        if (u < 0x20 || u > 0xFFFF || (u >= 0xD800 && u <= 0xDFFF) || g == 0 || g > 0xFFFF) continue;
        const uint32_t c = cmap->GetCID(uint32_t(u), 2);
        // CID 0 means that the CMap has no character for this code.
        if (c == 0 || c > 0xFFFF) continue;
        // Two characters can lead to one CID, and the first one met sets its glyph; both codes
        // still get their own Unicode value.
        glyphOfCID.emplace(c, g);
        codes.emplace(unsigned(u), u);
    }
    if (glyphOfCID.empty()) throw GOContentError(kGOErrBadFont, "CMap " + cmapName + " reaches no glyph of the font");
    try {
        // Two zero bytes for each CID up to the highest: with 843 as the highest, 844 entries take
        // 1688 bytes. CIDs not filled in below stay at glyph 0. The map is known to have a last
        // entry because the empty case was refused above.
        std::string map(size_t(glyphOfCID.rbegin()->first + 1) * 2, '\0');
        auto widths = QPDFObjectHandle::newArray();
        QPDFObjectHandle run;
        uint32_t previous = 0;
        for (const auto& [c, g] : glyphOfCID) {
            map[size_t(c) * 2] = char((g >> 8) & 0xFF);
            map[size_t(c) * 2 + 1] = char(g & 0xFF);
            const double w = std::max(0.0, program->GetAdvance(g));
            // Consecutive CIDs share one list: 5, 6 and 9 give "5 [w5 w6] 9 [w9]". The list is
            // fetched back from the array so that run refers to the stored item and later widths
            // land in it. This relies on the CIDs coming in ascending order, as std::map gives
            // them.
            if (!run.isInitialized() || c != previous + 1) {
                widths.appendItem(QPDFObjectHandle::newInteger(long(c)));
                widths.appendItem(QPDFObjectHandle::newArray());
                run = widths.getArrayItem(widths.getArrayNItems() - 1);
            }
            run.appendItem(QPDFObjectHandle::newReal(w, 3));
            previous = c;
        }
        const std::string toUnicode = GOFontFactory::MakeToUnicodeCMap(codes);

        auto info = QPDFObjectHandle::newDictionary();
        info.replaceKey("/Registry", QPDFObjectHandle::newString(registry));
        info.replaceKey("/Ordering", QPDFObjectHandle::newString(ordering));
        info.replaceKey("/Supplement", QPDFObjectHandle::newInteger(supplement));
        // All new values are ready by now, so a failure while building them has not touched the
        // font. The encoding and the glyph map must change together, or codes would reach the
        // wrong glyphs.
        cid.replaceKey("/CIDSystemInfo", info);
        cid.replaceKey("/DW", QPDFObjectHandle::newInteger(1000));
        cid.replaceKey("/W", widths);
        cid.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newStream(doc, map));
        dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/" + cmapName));
        dict.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(doc, toUnicode));
    } catch (const GException&) {
        throw;
    } catch (...) {
        GRethrowAsGException(kGOErrBadFont);
    }
    GOMarkChanged(doc);
    // The CMap, widths and glyph map in memory still belong to the old encoding; they are read
    // again from the changed dictionary.
    Reload();
}
