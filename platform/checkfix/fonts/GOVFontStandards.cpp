/*
 * Compares the fonts that shown text uses with their embedded programs, and reports or repairs
 * widths that disagree, codes that reach no proper glyph, OpenType wrappers and TrueType
 * encodings. Each check or fix is handed content objects, takes the font of a text and judges its
 * codes through GOVJudgeCode and ProgramWidth, so that a check and its fix apply the same rule.
 * Simple fonts go through answers kept per code in GOVSimpleCodeMarks, while composite fonts are
 * walked code by code with ForEachCode. Fixes that rewrite a font's dictionaries handle the font
 * once and then call Reload, because the kept answers are tied to its reload count.
 */
#include "GOVFontStandards.h"

#include "GOVRunScope.h"
#include "GOVStreamData.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GADoc.h"
#include "GException.h"
#include "GFCMap.h"
#include "GFFontProgram.h"
#include "GFGlyphNames.h"
#include "GFSimpleEncoding.h"
#include "GOFontResource.h"
#include "GOText.h"
#include "GOVFixFailures.h"
#include "GOVFontEmbedding.h"
#include "GOVFontStandardsIDs.h"
#include "GOVFontUsage.h"
#include "GOVFontVisitors.h"
#include "GOVLoggers.h"
#include "GOVRealNumber.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

GOTextBase* StandardTextOf(GOContentObject& object) {
    return GOVTextOf(object);
}

// The embedded, readable program of a font other than Type 3 (null otherwise). The font
// keeps it: the checks ask for it for every code.
const GFFontProgram* ProgramOf(const GOFontResource& font) {
    // A Type 3 font draws its glyphs with content streams, so there is no program to compare with.
    // Its widths are checked against those streams in WrongType3Widths instead.
    if (font.GetType() == GOFontResource::eType3 || !font.IsEmbedded()) return nullptr;
    return font.GetFontProgram().get();
}

// The codes met so far in a text, each with its length: one-byte codes (every code of a
// simple font) in a bit set, longer ones in a set.
class CodesSeen {
public:
    // True when the code was not there yet.
    bool Insert(uint32_t code, int length) {
        // The bit set covers what simple fonts need without allocating a node for each code.
        if (length == 1 && code < 256) {
            if (fBytes[code]) return false;
            fBytes[code] = true;
            return true;
        }
        // The length is part of the key because a composite font may mix lengths: the one-byte
        // code 41 and the two-byte code 0041 are different codes.
        return fLonger.emplace(code, length).second;
    }

private:
    std::bitset<256> fBytes;
    std::set<std::pair<uint32_t, int>> fLonger;
};

std::string HexCode(uint32_t code, int length) {
    char hex[16];
    // The widths in the format are minimums: code 10 prints as 0A with length 1 and as 000A with
    // length 2, and a three-byte code prints all its digits. Eight digits and the terminator fit
    // the buffer for any 32-bit code.
    std::snprintf(hex, sizeof hex, length > 1 ? "%04X" : "%02X", code);
    return hex;
}

// The codes in hexadecimal, separated by spaces.
std::string HexCodes(const std::vector<std::pair<uint32_t, int>>& codes) {
    std::string out;
    for (const auto& [code, length] : codes) out += (out.empty() ? "" : " ") + HexCode(code, length);
    return out;
}

// Calls f(code, length) for each code of a shown string.
template <typename F>
void ForEachCode(const GOFontResource& font, std::string_view codes, F f) {
    // Besides the code and its length, f gets the byte offsets where the code starts and ends,
    // which Change needs to copy kept codes unaltered.
    for (size_t pos = 0; pos < codes.size();) {
        uint32_t code = 0;
        int length = 1;
        const size_t next = font.NextCode(codes, pos, code, length);
        f(code, length, pos, next > pos ? next : pos + 1);
        // The step is at least one byte. If NextCode did not advance, for instance on a string cut
        // off inside a code, the loop would otherwise not end.
        pos = next > pos ? next : pos + 1;
    }
}

// The width key of a code: the CID for composite fonts, the code for simple ones.
uint32_t WidthKey(const GOFontResource& font, uint32_t code, int length) {
    return font.GetType() == GOFontResource::eType0 ? font.GetCID(code, length) : code;
}

// Gives an uninitialized handle when the array is missing or empty. The type tests of qpdf answer
// false for such a handle, so isDictionary covers that case too.
QPDFObjectHandle Descendant(const GOFontResource& font) {
    QPDFObjectHandle d = font.GetHandle().getKey("/DescendantFonts");
    return d.isArray() && d.getArrayNItems() > 0 ? d.getArrayItem(0) : QPDFObjectHandle();
}

// A composite font has its descriptor in the descendant CIDFont, not in the Type 0 dictionary
// itself.
QPDFObjectHandle Descriptor(const GOFontResource& font) {
    if (font.GetType() == GOFontResource::eType0) {
        QPDFObjectHandle d = Descendant(font);
        return d.isDictionary() ? d.getKey("/FontDescriptor") : QPDFObjectHandle();
    }
    return font.GetHandle().getKey("/FontDescriptor");
}

QPDFObjectHandle Number(double value) {
    const double rounded = std::round(value);
    // Computed widths may miss a whole number by a rounding error: 499.9999999 is written as the
    // integer 500, while 333.25 stays a real.
    if (std::fabs(value - rounded) < 1e-6) return QPDFObjectHandle::newInteger((long long)rounded);
    return GOVNewReal(value, 3);
}

double NumberOf(QPDFObjectHandle o, double fallback = 0) {
    return o.isNumber() ? o.getNumericValue() : fallback;
}

// The widths a CIDFont's /W gives, by CID.
std::map<uint32_t, double> ReadW(QPDFObjectHandle w) {
    std::map<uint32_t, double> out;
    if (!w.isArray()) return out;
    const int n = w.getArrayNItems();
    // Two forms may alternate in the array, a CID followed by a list and a CID range followed by
    // one width, so the step depends on the form found. At least two items must be left for
    // either.
    for (int i = 0; i + 1 < n;) {
        QPDFObjectHandle first = w.getArrayItem(i), second = w.getArrayItem(i + 1);
        // A malformed entry ends the reading, since the start of the next entry can no longer be
        // known. The widths gathered before it are kept.
        if (!first.isInteger() || first.getIntValue() < 0) break;
        const uint32_t cid = uint32_t(first.getIntValue());
        if (second.isArray()) {
            // The list form: 10 [500 600] gives CID 10 the width 500 and CID 11 the width 600. An
            // item that is not a number counts as width 0, so the CIDs after it keep their places.
            for (int k = 0; k < second.getArrayNItems() && k < 65536; ++k)
                out[cid + uint32_t(k)] = NumberOf(second.getArrayItem(k));
            i += 2;
        } else if (i + 2 < n && second.isInteger()) {
            // The range form: 20 22 400 gives CIDs 20, 21 and 22 the width 400. The end is held to
            // 65535 above the start, so that an absurd last CID cannot fill the map without limit,
            // and an end below the start sets nothing.
            const long long last = std::min<long long>(second.getIntValue(), (long long)cid + 65535);
            const double width = NumberOf(w.getArrayItem(i + 2));
            for (long long c = cid; c <= last; ++c) out[uint32_t(c)] = width;
            i += 3;
        } else {
            break;
        }
    }
    return out;
}

// A /W array: runs of consecutive CIDs as "first [w1 w2 ...]".
QPDFObjectHandle WriteW(const std::map<uint32_t, double>& widths) {
    QPDFObjectHandle w = QPDFObjectHandle::newArray();
    QPDFObjectHandle run;
    uint32_t next = 0;
    for (const auto& [cid, width] : widths) {
        // A gap in the CIDs starts a new run: widths for 10, 11 and 20 become 10 [500 600] 20
        // [400]. This relies on the map handing out its CIDs in ascending order.
        if (!run.isInitialized() || cid != next) {
            if (run.isInitialized()) w.appendItem(run);
            w.appendItem(QPDFObjectHandle::newInteger(cid));
            run = QPDFObjectHandle::newArray();
        }
        run.appendItem(Number(width));
        next = cid + 1;
    }
    // No later CID closes the last run, so it is appended here. With no widths at all the result
    // is an empty array.
    if (run.isInitialized()) w.appendItem(run);
    return w;
}

// Gives an empty string both for something that is no stream and for one that cannot be decoded.
// StripProgram catches either with its test of the length.
std::string StreamBytes(QPDFObjectHandle stream) {
    if (!stream.isStream()) return std::string();
    try {
        return *GOVDecodeStream(stream, qpdf_dl_generalized, GOVStreamCap::kFontProgram);
    } catch (const std::exception&) {
        return std::string();
    }
}

}  // namespace

// The program must be the one that belongs to the font. The tests run from the mapping of the code
// to the glyph itself, and the first one that fails names the kind, so a code without a CID is
// reported as unmapped even though its glyph would be .notdef as well.
GOVCodeGlyph GOVJudgeCode(const GOFontResource& font, const GFFontProgram& program, uint32_t code, int length) {
    if (font.GetType() == GOFontResource::eType0) {
        const uint32_t cid = font.GetCID(code, length);
        const auto cmap = font.GetCMap();
        // Identity maps give code 0 the CID 0 by right; other maps give CID 0 to what they do not map.
        if (cid == 0 && (!cmap || !cmap->IsIdentity())) return GOVCodeGlyph::kUnmapped;
        // A CID-keyed program finds its glyphs by CID: a CID it cannot load has no glyph.
        if (program.IsCIDKeyed())
            return program.GetAdvance(cid) < 0 ? GOVCodeGlyph::kNoGlyph
                   : cid == 0                  ? GOVCodeGlyph::kNotDef
                                               : GOVCodeGlyph::kValid;
        const unsigned glyph = font.GetGlyph(code, length);
        // Without a CIDToGIDMap stream the CID is the glyph index, which may lie beyond the program.
        if (glyph == 0 && cid != 0 && !Descendant(font).getKey("/CIDToGIDMap").isStream() &&
            long(cid) >= program.GetNumGlyphs())
            return GOVCodeGlyph::kNoGlyph;
        if (glyph == 0) return GOVCodeGlyph::kNotDef;
        // A CIDToGIDMap stream can name any index, so the glyph it gives is compared with the
        // program too. With 100 glyphs, 99 is the last valid index.
        return long(glyph) >= program.GetNumGlyphs() ? GOVCodeGlyph::kNoGlyph : GOVCodeGlyph::kValid;
    }
    const unsigned glyph = font.GetGlyph(code, length);
    if (glyph == 0) return GOVCodeGlyph::kNotDef;
    if (long(glyph) >= program.GetNumGlyphs()) return GOVCodeGlyph::kNoGlyph;
    // A non-symbolic TrueType font reaches its glyphs through the names its encoding gives
    // the codes. A name that is neither a standard glyph name nor one of the program's reaches
    // no glyph that way: the glyph that readers then take by the code's byte is one they
    // choose, not one the font defines for the code.
    if (font.GetType() == GOFontResource::eTrueType && !font.IsSymbolic() && code < 256) {
        const std::shared_ptr<GFSimpleEncoding>& encoding = font.GetSimpleEncoding();
        const std::string name = encoding ? encoding->GetGlyphName(int(code)) : std::string();
        // All three tests must fail for the name to count as unusable. A code without a name
        // passes, because the glyph found above was then not reached through a name that could be
        // wrong.
        if (!name.empty() && GFGlyphNames::ToUnicode(name) == 0 && program.GetGlyphByName(name) == 0)
            return GOVCodeGlyph::kNotDef;
    }
    return GOVCodeGlyph::kValid;
}

// The set holds byte values, so it answers for codes only where a code is one byte, as in the
// fonts GOVSimpleCodeMarks accepts. With a scope the set is remembered for the text object and can
// serve several checks; without one it is read anew at each call.
std::shared_ptr<const GOVCodeSet> GOVDistinctCodesOf(const GOTextBase& text, GOVRunScope* scope) {
    auto read = [&] {
        // Each quarter of the codes in a word of its own, set without a branch: a set held in
        // memory would have each code wait for the one before it to be stored.
        uint64_t q0 = 0, q1 = 0, q2 = 0, q3 = 0;
        for (const char byte : text.GetCodesView()) {
            const unsigned code = static_cast<unsigned char>(byte);
            // The low six bits choose the bit and the high two the word: code 65 gives bit 1 of
            // quarter 1, so only q1 changes. The other three words are combined with 0.
            const uint64_t bit = uint64_t(1) << (code & 63);
            const unsigned quarter = code >> 6;
            q0 |= quarter == 0 ? bit : 0;
            q1 |= quarter == 1 ? bit : 0;
            q2 |= quarter == 2 ? bit : 0;
            q3 |= quarter == 3 ? bit : 0;
        }
        return std::shared_ptr<const GOVCodeSet>(std::make_shared<const GOVCodeSet>(GOVCodeSet{q0, q1, q2, q3}));
    };
    // Only the address matters, not the value. Being static, it is the same key at each call.
    static const char kSlot = 0;
    if (!scope) return read();
    return scope->RememberForObject<GOVCodeSet>(&kSlot, &text, read);
}

// GOVSimpleCodeMarks -------------------------------------------------------------------------

GOVSimpleCodeMarks::Font::Font(std::shared_ptr<GOFontResource> font, const GFFontProgram* program)
    : fFont(std::move(font)), fProgram(program), fReloads(fFont->GetReloadCount()) {
    // A value that neither a GOVCodeGlyph nor a yes or no can take, so it can mark codes that have
    // not been judged yet.
    fJudged.fill(-1);
    fWidthDiffers.fill(-1);
}

// The fixed length of 1 is right because Of makes a Font only for simple fonts. Of also turns away
// a null program, which is why fProgram is used here without a test.
GOVCodeGlyph GOVSimpleCodeMarks::Font::JudgeCode(unsigned char code) const {
    return GOVJudgeCode(*fFont, *fProgram, code, 1);
}

// A code without a valid glyph, or whose glyph has no advance, counts as not differing: there is
// nothing to compare its width with. A difference of exactly the tolerance is accepted.
bool GOVSimpleCodeMarks::Font::FindWidthDiffers(unsigned char code) const {
    double width = 0;
    if (!GOVCheckFontWidths::ProgramWidth(*fFont, code, 1, width)) return false;
    return std::fabs(fFont->GetWidth(WidthKey(*fFont, code, 1)) - width) > GOVCheckFontWidths::kTolerance;
}

GOVSimpleCodeMarks::Font* GOVSimpleCodeMarks::Of(const std::shared_ptr<GOFontResource>& font) {
    // Null tells the caller that the font has no marks. Composite fonts are turned away because
    // their codes may be longer than the one byte the marks are kept by.
    if (!font || font->GetType() == GOFontResource::eType0 || font->GetType() == GOFontResource::eType3) return nullptr;
    const GFFontProgram* program = ProgramOf(*font);
    if (!program) return nullptr;
    // The map's key is a bare address, but the entry also holds the font, so the address cannot
    // pass to another font while the entry exists.
    std::unique_ptr<Font>& slot = fFonts[font.get()];
    // Marks made before a reload describe the old widths or the old program, so they are replaced.
    // A Font pointer obtained earlier is no longer valid after that, which is why callers ask
    // again for each text.
    if (!slot || slot->fReloads != font->GetReloadCount() || slot->fProgram != program)
        slot = std::make_unique<Font>(font, program);
    return slot.get();
}

// GOVCheckFontWidths -------------------------------------------------------------------------

GOVCheckFontWidths::GOVCheckFontWidths()
    : GOVStandardContentCheck(kGOVActionCheckFontWidths, kStrTitleCheckFontWidths) {}

// Clears what an earlier run left: the two configurations, which LogConfiguration creates anew,
// and the marks, which would otherwise keep that run's fonts in memory.
void GOVCheckFontWidths::StartProcessing() {
    fWrong = nullptr;
    fMissing = nullptr;
    fMarks.Clear();
}

// Two configurations, because the findings carry different values: a width that differs names its
// codes and their count, while missing widths concern the whole font. Visit passes the matching
// one to LogFinding.
void GOVCheckFontWidths::LogConfiguration() {
    fWrong = GOVNewConfiguration(*this, kStrFontWidthsDiffer, {"FontName", "Codes", "Count"});
    fMissing = GOVNewConfiguration(*this, kStrFontWidthsMissing, {"FontName"});
}

// The one place where the width a program gives is decided; the checks and the fixes both ask it.
// The width may be used only when the result is true, since a negative advance is stored in it
// before false is returned.
bool GOVCheckFontWidths::ProgramWidth(const GOFontResource& font, uint32_t code, int length, double& width) {
    const GFFontProgram* program = ProgramOf(font);
    if (!program || GOVJudgeCode(font, *program, code, length) != GOVCodeGlyph::kValid) return false;
    width = program->GetAdvance(font.GetGlyph(code, length));
    return width >= 0;
}

std::vector<std::pair<uint32_t, int>> GOVCheckFontWidths::WrongWidths(const GOFontResource& font,
                                                                      const std::string& codes) {
    std::vector<std::pair<uint32_t, int>> wrong;
    CodesSeen seen;
    ForEachCode(font, codes, [&](uint32_t code, int length, size_t, size_t) {
        // A code is judged at its first appearance only, so the result lists each code once, in
        // the order in which the text shows them.
        if (!seen.Insert(code, length)) return;
        double width = 0;
        if (!ProgramWidth(font, code, length, width)) return;
        // The dictionary's width is looked up by CID for a composite font and by code for a simple
        // one, whereas the program's width was found from the code.
        if (std::fabs(font.GetWidth(WidthKey(font, code, length)) - width) > kTolerance)
            wrong.emplace_back(code, length);
    });
    return wrong;
}

namespace {
// The glyph name a Type 3 font's /Encoding /Differences gives a code (empty when none).
std::string Type3GlyphName(QPDFObjectHandle font, uint32_t code) {
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    // A predefined encoding given as a name has no differences; it then fails the array test below
    // and gives an empty name.
    QPDFObjectHandle differences = encoding.isDictionary() ? encoding.getKey("/Differences") : encoding;
    if (!differences.isArray()) return std::string();
    std::string name;
    long current = -1;
    for (QPDFObjectHandle item : differences.aitems()) {
        if (item.isInteger()) {
            // A number sets the code of the name after it, and each further name takes the next
            // code: in [65 /A /B 97 /a] code 66 gets /B and code 97 gets /a. Names before the
            // first number have no code and are skipped.
            current = long(item.getIntValue());
        } else if (item.isName() && current >= 0) {
            // There is no early return, so a later entry for the same code replaces an earlier
            // one. The name keeps its leading slash, as the lookup in /CharProcs needs it.
            if (uint32_t(current) == code) name = item.getName();
            ++current;
        }
    }
    return name;
}

// The width operand of the d0 or d1 operator that opens a glyph procedure.
class GlyphWidthReader : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle object) override {
        // The parser goes on through the rest of the procedure after the width is known; those
        // objects are ignored.
        if (fDone) return;
        if (object.isOperator()) {
            const std::string op = object.getOperatorValue();
            // The horizontal advance is the first operand of both operators: "500 0 d0" gives 500,
            // and so does "500 0 0 0 480 700 d1".
            if ((op == "d0" || op == "d1") && !fOperands.empty() && fOperands.front().isNumber()) {
                width = fOperands.front().getNumericValue();
                found = true;
            }
            // Only the first operator of a glyph procedure sets the width.
            fDone = true;
            return;
        }
        fOperands.push_back(object);
    }
    void handleEOF() override {}
    double width = 0;
    bool found = false;

private:
    std::vector<QPDFObjectHandle> fOperands;
    bool fDone = false;
};
}  // namespace

// Both numbers are in the font's glyph space, so they are compared directly, without the font
// matrix. A font without /CharProcs or without a /Widths array gives no result here; Visit has to
// report bad widths before it calls this.
std::vector<std::pair<uint32_t, int>> GOVCheckFontWidths::WrongType3Widths(const GOFontResource& font,
                                                                           const std::string& codes) {
    std::vector<std::pair<uint32_t, int>> wrong;
    QPDFObjectHandle dict = font.GetHandle();
    QPDFObjectHandle procs = dict.isDictionary() ? dict.getKey("/CharProcs") : QPDFObjectHandle();
    QPDFObjectHandle widths = dict.isDictionary() ? dict.getKey("/Widths") : QPDFObjectHandle();
    if (!procs.isDictionary() || !widths.isArray()) return wrong;
    const long first = dict.getKey("/FirstChar").isInteger() ? long(dict.getKey("/FirstChar").getIntValue()) : 0;
    std::set<uint32_t> seen;
    for (unsigned char c : codes) {
        const uint32_t code = c;
        if (!seen.insert(code).second) continue;
        // The array starts at /FirstChar: with a first code of 65, code 67 reads entry 2. A code
        // outside the array, or whose entry is not a number, has no width to compare and is passed
        // over.
        const long index = long(code) - first;
        if (index < 0 || index >= widths.getArrayNItems() || !widths.getArrayItem(int(index)).isNumber()) continue;
        const std::string name = Type3GlyphName(dict, code);
        QPDFObjectHandle proc = name.empty() ? QPDFObjectHandle() : procs.getKey(name);
        if (!proc.isStream()) continue;  // a code without a glyph procedure draws nothing
        GlyphWidthReader reader;
        try {
            proc.parseAsContents(&reader);
        } catch (const std::exception&) {
            // A procedure that cannot be parsed states no width. Only its own code is skipped; the
            // others are still compared.
            continue;
        }
        if (!reader.found) continue;
        if (std::fabs(widths.getArrayItem(int(index)).getNumericValue() - reader.width) > kTolerance)
            wrong.emplace_back(code, 1);
    }
    return wrong;
}

void GOVCheckFontWidths::Visit(GOContentObject& object) {
    GOTextBase* text = StandardTextOf(object);
    const GOFontResource* font = text ? text->GetFont().get() : nullptr;
    // Text that is neither filled nor stroked is not rendered.
    if (!font || text->GetRenderMode() == 3) return;
    GrNamedValues values;
    // Type 3 fonts are handled first, because the test for a program further down would drop them
    // all.
    if (font->GetType() == GOFontResource::eType3) {
        // Tested before the comparison, which would find nothing wrong in a font whose /Widths is
        // not an array and so let it pass.
        if (!font->HasWellFormedWidths()) {
            GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
            LogFinding(values, fMissing);
            return;
        }
        const auto wrong = WrongType3Widths(*font, text->GetCodes());
        if (wrong.empty()) return;
        GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
        GrSetNamedValue(values, "Codes", GrValue(GString(HexCodes(wrong))));
        GrSetNamedValue(values, "Count", GrValue(int32_t(wrong.size())));
        LogFinding(values, fWrong);
        return;
    }
    if (!ProgramOf(*font)) return;
    // Only simple fonts must have widths of their own. A composite font may leave out /W, as its
    // CIDs then take the default width.
    if (font->IsSimple() && (!font->HasWidths() || !font->HasWellFormedWidths())) {
        GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
        LogFinding(values, fMissing);
        return;
    }
    std::vector<std::pair<uint32_t, int>> wrong;
    if (GOVSimpleCodeMarks::Font* marks = fMarks.Of(text->GetFont())) {
        // Most text has no such code: its distinct codes tell.
        if (!marks->AnyWidthDiffers(*GOVDistinctCodesOf(*text, GetRunScope()))) return;
        // The same judgement as WrongWidths, answered per code once for the font.
        CodesSeen seen;
        // The set of distinct codes has lost their order, so the text is read again to list the
        // codes as they first appear.
        for (unsigned char code : text->GetCodesView())
            if (seen.Insert(code, 1) && marks->WidthDiffers(code)) wrong.emplace_back(code, 1);
    } else {
        wrong = WrongWidths(*font, text->GetCodes());
    }
    if (wrong.empty()) return;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    GrSetNamedValue(values, "Codes", GrValue(GString(HexCodes(wrong))));
    GrSetNamedValue(values, "Count", GrValue(int32_t(wrong.size())));
    LogFinding(values, fWrong);
}

// GOVChangeFontWidths ------------------------------------------------------------------------

namespace {
// Whether a code of a simple font would have its width written: it reaches a glyph whose
// advance differs from the dictionary's width, or the dictionary has no widths.
bool SimpleWidthDiffers(const GOFontResource& font, uint32_t code) {
    double width = 0;
    return GOVCheckFontWidths::ProgramWidth(font, code, 1, width) &&
           (std::fabs(font.GetWidth(code) - width) > GOVCheckFontWidths::kTolerance || !font.HasWidths());
}

bool SimpleWidthsDiffer(const GOFontResource& font) {
    for (uint32_t code = 0; code < 256; ++code)
        if (SimpleWidthDiffers(font, code)) return true;
    return false;
}

// Whether a code of a composite font may have its width written, judged without reading what
// the document shows: true unless the font's CMap is an identity map (a code is its CID,
// whatever its length) and no CID that reaches a glyph has a width other than the program's
// advance. The CIDs that may reach a glyph are those of a CID-keyed program, else those below
// the CIDToGIDMap's size or the program's glyph count (as GOVJudgeCode judges them).
bool CompositeWidthsMayDiffer(const GOFontResource& font) {
    const GFFontProgram* program = ProgramOf(font);
    // True is the answer for every case that cannot be decided here. It costs the caller a reading
    // of the document's usage but changes no result.
    if (!program || !font.GetCMap() || !font.GetCMap()->IsIdentity()) return true;
    auto differs = [&](uint32_t code) {
        double width = 0;
        // Under an identity map the code equals the CID, so a CID can be passed as a two-byte
        // code.
        return GOVCheckFontWidths::ProgramWidth(font, code, 2, width) &&
               std::fabs(font.GetWidth(font.GetCID(code, 2)) - width) > GOVCheckFontWidths::kTolerance;
    };
    if (program->IsCIDKeyed()) {
        for (unsigned cid : program->GetCIDs())
            if (differs(cid)) return true;
        return false;
    }
    const long mapped = font.GetCIDToGIDMapSize();
    // A negative map size stands for no map, and the program's glyph count then sets the limit.
    // Two-byte codes cannot reach past 65536 CIDs, so a longer map is not followed further.
    const long count = std::min<long>(mapped >= 0 ? mapped : program->GetNumGlyphs(), 0x10000);
    for (long cid = 0; cid < count; ++cid)
        if (differs(uint32_t(cid))) return true;
    return false;
}
}  // namespace

GOVChangeFontWidths::GOVChangeFontWidths()
    : GOVFontFix(kGOVActionChangeFontWidths, 1, kStrTitleChangeFontWidths, kGOVFixFindings) {}

void GOVChangeFontWidths::LogConfiguration() {
    GOVNewConfiguration(*this, kStrFontWidthsWritten, {"FontName", "Count"});
}

// Returns how many widths were changed; 0 means that the dictionary was left as it was. Failures
// are thrown before anything is replaced, so a font that cannot be repaired stays unaltered. The
// caller must reload the font afterwards.
long GOVChangeFontWidths::WriteProgramWidths(const GOFontResource& font, GOVFontUsageMemo* memo) {
    const GFFontProgram* program = ProgramOf(font);
    if (!program) throw GException(kGErrBadFormat, std::vector<GString>{GString("the font program cannot be read")});
    QPDFObjectHandle dict = font.GetHandle();
    if (!dict.isIndirect())
        throw GException(kGErrBadFormat,
                         std::vector<GString>{GString("the font dictionary is not an object of its own")});
    // A simple font whose one-byte codes all have the program's widths already is left as it
    // is whatever the document shows, and its usage need not be read from every page.
    if (font.GetType() != GOFontResource::eType0 && !SimpleWidthsDiffer(font)) return 0;
    // Likewise a composite font whose every CID has the program's width, where that is known.
    if (font.GetType() == GOFontResource::eType0 && !CompositeWidthsMayDiffer(font)) return 0;
    long changed = 0;
    if (font.GetType() == GOFontResource::eType0) {
        const GOVFontUsage usage = GOVFontUsage::Collect(font, memo);
        QPDFObjectHandle cidFont = Descendant(font);
        if (!cidFont.isDictionary())
            throw GException(kGErrBadFormat, std::vector<GString>{GString("the composite font has no CIDFont")});
        // Starting from the widths already there keeps the entries of CIDs that the document does
        // not show.
        std::map<uint32_t, double> widths = ReadW(cidFont.getKey("/W"));
        for (const auto& [code, length] : usage.codes) {
            double width = 0;
            if (!GOVCheckFontWidths::ProgramWidth(font, code, length, width)) continue;
            const uint32_t cid = font.GetCID(code, length);
            // A CID whose width is right only through the default is not in /W yet. It is added,
            // so that it no longer depends on the default, but it is not counted as a change.
            if (std::fabs(font.GetWidth(cid) - width) <= GOVCheckFontWidths::kTolerance && widths.count(cid)) continue;
            if (std::fabs(font.GetWidth(cid) - width) > GOVCheckFontWidths::kTolerance) ++changed;
            widths[cid] = width;
        }
        // Additions that merely repeat the default are not worth a write: without a real
        // difference the font stays as it was.
        if (changed == 0) return 0;
        cidFont.replaceKey("/W", WriteW(widths));
    } else {
        // The range of codes: the font's own, widened to the codes shown that reach a glyph.
        int first = 256, last = -1;
        // Without widths the range stays empty, from 256 to -1, and the first shown code that
        // reaches a glyph sets both ends.
        if (font.HasWidths()) {
            first = int(NumberOf(dict.getKey("/FirstChar"), 0));
            QPDFObjectHandle old = dict.getKey("/Widths");
            // The end comes from the length of the array and not from /LastChar: a first code of
            // 32 with 95 entries ends at 126.
            last = first + (old.isArray() ? old.getArrayNItems() : 0) - 1;
        }
        // Only a code outside the range that reaches a glyph can widen it: when no such code
        // is there, what the document shows does not matter and its pages are not read.
        bool widens = false;
        for (int code = 0; code < 256 && !widens; ++code) {
            double width = 0;
            widens = (code < first || code > last) && GOVCheckFontWidths::ProgramWidth(font, uint32_t(code), 1, width);
        }
        if (widens) {
            const GOVFontUsage usage = GOVFontUsage::Collect(font, memo);
            for (const auto& [code, length] : usage.codes) {
                double width = 0;
                // Only codes that are shown and have a program width move the ends. With a range
                // of 32 to 126, a shown code 200 extends it to 200, and the codes between get
                // entries too.
                if (code > 255 || !GOVCheckFontWidths::ProgramWidth(font, code, length, width)) continue;
                first = std::min(first, int(code));
                last = std::max(last, int(code));
            }
        }
        // Codes of a simple font are one byte, so a /FirstChar below 0 or an array that runs past
        // 255 is cut to that range.
        first = std::max(first, 0);
        last = std::min(last, 255);
        if (last < first) return 0;
        // The items gathered first and made into the array at once.
        std::vector<QPDFObjectHandle> widths;
        widths.reserve(size_t(last - first + 1));
        for (int code = first; code <= last; ++code) {
            // The program's width where it differs from the dictionary's (or the dictionary
            // has none), as SimpleWidthDiffers judges.
            double width = font.GetWidth(uint32_t(code)), program = 0;
            if (GOVCheckFontWidths::ProgramWidth(font, uint32_t(code), 1, program) &&
                (std::fabs(width - program) > GOVCheckFontWidths::kTolerance || !font.HasWidths())) {
                width = program;
                ++changed;
            }
            // Every code of the range gets an entry, changed or not, because the place in the
            // array is what ties a width to its code.
            widths.push_back(Number(width));
        }
        if (changed == 0) return 0;
        // The three keys are replaced together: /Widths is counted from /FirstChar and must have
        // one entry for each code up to /LastChar, so a new array beside an old first code would
        // shift all widths.
        dict.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(first));
        dict.replaceKey("/LastChar", QPDFObjectHandle::newInteger(last));
        dict.replaceKey("/Widths", QPDFObjectHandle::newArray(widths));
    }
    font.GetGAObject().GetDoc().SetDirty();
    return changed;
}

// The array keeps its length and its first code; only entries that disagree are exchanged.
// WrongType3Widths is asked about one code at a time, so the fix changes just what the check would
// report.
long GOVChangeFontWidths::WriteType3Widths(const GOFontResource& font) {
    QPDFObjectHandle dict = font.GetHandle();
    QPDFObjectHandle procs = dict.isDictionary() ? dict.getKey("/CharProcs") : QPDFObjectHandle();
    QPDFObjectHandle widths = dict.isDictionary() ? dict.getKey("/Widths") : QPDFObjectHandle();
    if (!procs.isDictionary() || !widths.isArray()) return 0;
    const long first = dict.getKey("/FirstChar").isInteger() ? long(dict.getKey("/FirstChar").getIntValue()) : 0;
    QPDFObjectHandle written = QPDFObjectHandle::newArray();
    long changed = 0;
    for (int i = 0; i < widths.getArrayNItems(); ++i) {
        QPDFObjectHandle old = widths.getArrayItem(i);
        const uint32_t code = uint32_t(first + i);
        // The conversion to char would fold a code beyond 255 onto another one. The range test
        // below keeps such entries from being judged.
        std::string codes(1, char(code));
        // The glyph procedure's width where the entry disagrees with it.
        if (first + i >= 0 && first + i < 256 && !GOVCheckFontWidths::WrongType3Widths(font, codes).empty()) {
            const std::string name = Type3GlyphName(dict, code);
            GlyphWidthReader reader;
            // Needs no tests of its own: WrongType3Widths reports a code only after it has found
            // this procedure, parsed it and read a width from it.
            procs.getKey(name).parseAsContents(&reader);
            written.appendItem(Number(reader.width));
            ++changed;
        } else {
            // Entries that agree, or that could not be compared, are carried over as they are, so
            // the later ones stay at their places.
            written.appendItem(old);
        }
    }
    if (changed == 0) return 0;
    if (!dict.isIndirect())
        throw GException(kGErrBadFormat,
                         std::vector<GString>{GString("the font dictionary is not an object of its own")});
    dict.replaceKey("/Widths", written);
    font.GetGAObject().GetDoc().SetDirty();
    return changed;
}

void GOVChangeFontWidths::Visit(GOContentObject& object) {
    GOTextBase* text = StandardTextOf(object);
    GOFontResource* font = text ? text->GetFont().get() : nullptr;
    const bool type3 = font && font->GetType() == GOFontResource::eType3;
    // A font that is embedded but cannot be read goes on to WriteProgramWidths, which throws, and
    // so the failure is handled by TryChange. A font that is not embedded is passed over in
    // silence.
    if (!font || (!type3 && !font->IsEmbedded())) return;
    // Many texts share one font, but its dictionary needs the change only once.
    if (!FirstHandled(font->GetHandle().getObjGen())) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    long changed = 0;
    if (!TryChange(kStrFontWidthsNotWritten, values,
                   [&] { changed = type3 ? WriteType3Widths(*font) : WriteProgramWidths(*font, &fUsageMemo); }))
        return;
    if (changed == 0) return;
    // The visitors after this one see the widths as the dictionary now has them.
    font->Reload();
    // The change belongs to the font and not to an area of the page, so both rectangles are empty.
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrSetNamedValue(values, "Count", GrValue(int32_t(changed)));
    LogCurrentObject(values);
}

// GOVCheckInvalidCharacters ------------------------------------------------------------------

GOVCheckInvalidCharacters::GOVCheckInvalidCharacters(bool notDef, bool noGlyph, bool unmapped, bool invisible)
    : GOVStandardContentCheck(kGOVActionCheckInvalidCharacters, kStrTitleCheckInvalidCharacters),
      fNotDef(notDef),
      fNoGlyph(noGlyph),
      fUnmapped(unmapped),
      fInvisible(invisible) {}

void GOVCheckInvalidCharacters::LogConfiguration() {
    GOVNewConfiguration(*this, kStrInvalidCharacters, {"FontName", "Codes", "Count"});
}

bool GOVCheckInvalidCharacters::Reports(GOVCodeGlyph kind) const {
    // The option of each kind of code, in the order of GOVCodeGlyph (valid codes are never reported).
    const bool reported[] = {false, fNotDef, fNoGlyph, fUnmapped};
    // Reports uses the kind as an index into the array. A kind inserted before the last one would
    // shift the options, and the build then stops here.
    static_assert(static_cast<int>(GOVCodeGlyph::kUnmapped) == 3, "one option a kind");
    return reported[static_cast<int>(kind)];
}

void GOVCheckInvalidCharacters::Visit(GOContentObject& object) {
    GOTextBase* text = StandardTextOf(object);
    const GOFontResource* font = text ? text->GetFont().get() : nullptr;
    const GFFontProgram* program = font ? ProgramOf(*font) : nullptr;
    if (!program) return;
    const int mode = text->GetRenderMode();
    // Modes 3 and 7 neither fill nor stroke, and mode 7 only adds to the clipping path. Such text,
    // like a clip text object, is judged only when the option for invisible text is set.
    if (!fInvisible && (mode == 3 || mode == 7 || dynamic_cast<GOClipText*>(text))) return;
    std::vector<std::pair<uint32_t, int>> invalid;
    CodesSeen listed;
    long count = 0;
    if (GOVSimpleCodeMarks::Font* marks = fMarks.Of(text->GetFont())) {
        // One byte a code; each judged once for the font.
        const bool reported[] = {Reports(GOVCodeGlyph::kValid), Reports(GOVCodeGlyph::kNotDef),
                                 Reports(GOVCodeGlyph::kNoGlyph), Reports(GOVCodeGlyph::kUnmapped)};
        // Most text has no such code: its distinct codes tell.
        if (!marks->AnyJudged(*GOVDistinctCodesOf(*text, GetRunScope()), reported)) return;
        for (unsigned char code : text->GetCodesView()) {
            if (!reported[static_cast<int>(marks->Judge(code))]) continue;
            // Counts every occurrence, while the list takes each code once: code 03 shown three
            // times and code 07 once give "03 07" and a count of 4.
            ++count;
            if (listed.Insert(code, 1)) invalid.emplace_back(code, 1);
        }
    } else {
        ForEachCode(*font, text->GetCodes(), [&](uint32_t code, int length, size_t, size_t) {
            // In a composite font the code is judged anew at each occurrence, since there are no
            // marks for it.
            if (!Reports(GOVJudgeCode(*font, *program, code, length))) return;
            ++count;
            if (listed.Insert(code, length)) invalid.emplace_back(code, length);
        });
    }
    if (count == 0) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    GrSetNamedValue(values, "Codes", GrValue(GString(HexCodes(invalid))));
    GrSetNamedValue(values, "Count", GrValue(int32_t(count)));
    LogFinding(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckInvalidCharacters, GOVField<&GOVCheckInvalidCharacters::fNotDef>(1, "NotDef"),
                          GOVField<&GOVCheckInvalidCharacters::fNoGlyph>(2, "NoGlyph"),
                          GOVField<&GOVCheckInvalidCharacters::fUnmapped>(3, "Unmapped"),
                          GOVField<&GOVCheckInvalidCharacters::fInvisible>(4, "Invisible"))

// GOVChangeInvalidCharacters -----------------------------------------------------------------

GOVChangeInvalidCharacters::GOVChangeInvalidCharacters()
    : GOVFailureLoggingFix(kGOVActionChangeInvalidCharacters, 1, kStrTitleChangeInvalidCharacters, kGOVFixFindings) {}

void GOVChangeInvalidCharacters::LogConfiguration() {
    GOVNewConfiguration(*this, kStrInvalidCharactersRemoved, {"FontName", "Codes", "Count"});
}

void GOVChangeInvalidCharacters::StartProcessing() {
    GOVFailureLoggingFix<GOVDefaultChange>::StartProcessing();
    fMarks.Clear();
}

// Cleared at the end as well as at the start, since the marks would otherwise hold the fonts until
// the next run.
void GOVChangeInvalidCharacters::StopProcessing() {
    GOVFailureLoggingFix<GOVDefaultChange>::StopProcessing();
    fMarks.Clear();
}

// Removes every code that is not kValid, whatever its kind. The first pass only looks for such a
// code and the second builds new runs, in which an adjustment takes the place of each removed
// code, so that the text after it does not move.
long GOVChangeInvalidCharacters::Change(GOTextBase& text) {
    const GOFontResource* font = text.GetFont().get();
    const GFFontProgram* program = font ? ProgramOf(*font) : nullptr;
    if (!program) return kUnchanged;
    // Most text has no such code: it is left without being taken apart.
    bool any = false;
    GOVSimpleCodeMarks::Font* marks = fMarks.Of(text.GetFont());
    for (long i = 0, n = text.GetNrTextRuns(); i < n && !any; ++i) {
        const std::string_view codes = text.GetTextRunCodes(i);
        if (marks) {
            for (unsigned char code : codes)
                if (marks->Judge(code) != GOVCodeGlyph::kValid) {
                    any = true;
                    break;
                }
        } else {
            ForEachCode(*font, codes, [&](uint32_t code, int length, size_t, size_t) {
                // ForEachCode cannot be left early, but once a code is found the remaining ones
                // are no longer judged.
                any = any || GOVJudgeCode(*font, *program, code, length) != GOVCodeGlyph::kValid;
            });
        }
    }
    if (!any) return kUnchanged;
    const double size = text.GetFontSize();
    const bool vertical = text.InVerticalWritingMode();
    std::vector<GOTextRun> runs;
    std::vector<std::pair<uint32_t, int>> removedCodes;
    CodesSeen listed;
    long removed = 0;
    for (const GOTextRun& run : text.GetTextRuns()) {
        GOTextRun current;
        ForEachCode(*font, run.codes, [&](uint32_t code, int length, size_t from, size_t to) {
            if (GOVJudgeCode(*font, *program, code, length) == GOVCodeGlyph::kValid) {
                // The adjustment of a run applies after its codes, so a kept code that follows a
                // removed one must open a new run. For A X B, where X is removed and 500 wide, the
                // result is the run A with -500 and then the run B.
                if (current.kerning != 0) {
                    runs.push_back(current);
                    current = GOTextRun();
                }
                // The bytes are copied from the original string by their offsets, so codes of
                // several bytes stay whole.
                current.codes.append(run.codes, from, to - from);
                return;
            }
            ++removed;
            if (listed.Insert(code, length)) removedCodes.emplace_back(code, length);
            // An adjustment that moves the next code as far as the removed one did.
            const uint32_t key = WidthKey(*font, code, length);
            // In vertical writing the text moves on by the vertical advance, so that is what has
            // to be made up for.
            const double advance = vertical ? font->GetVerticalAdvance(key) : font->GetWidth(key);
            // Word spacing applies to the one-byte code 32 only; a two-byte code with the value 32
            // does not get it.
            const bool space = length == 1 && code == 32;
            const double spacing = text.GetCharSpacing() + (space ? text.GetWordSpacing() : 0);
            // An adjustment is in thousandths of the font size and is subtracted from the
            // position, hence the minus sign. With an advance of 500, a character spacing of 0.5
            // and size 10, the spacing comes to 50 and the adjustment to -550.
            current.kerning -= advance + (size != 0 ? spacing * 1000 / size : 0);
        });
        // The run's own adjustment came after its last code, so it is added to the last piece. A
        // run that loses all its codes is still kept, as an empty string with the summed
        // adjustment.
        current.kerning += run.kerning;
        runs.push_back(current);
    }
    if (removed == 0) return kUnchanged;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    GrSetNamedValue(values, "Codes", GrValue(GString(HexCodes(removedCodes))));
    GrSetNamedValue(values, "Count", GrValue(int32_t(removed)));
    // Tested only after the codes were gathered, so that the failure can name them. The new runs
    // are dropped and the text stays as it was.
    if (size == 0) {
        // Without a font size no adjustment can stand in for the removed codes' advance.
        GrSetNamedValue(values, "Reason", GrValue(GString("the text has font size 0, its layout cannot be kept")));
        GOVLogFixFailure(*this, fFailure, kStrInvalidCharactersNotRemoved, values);
        return kUnchanged;
    }
    // Must be taken before the runs are replaced, since the log wants the area before and after
    // the change.
    const GRect before = text.GetBoundingBox();
    text.SetTextRuns(std::move(runs));
    GOVChangeLogger::GetInstance()->LogChange(*this, before, text.GetBoundingBox());
    LogCurrentObject(values);
    return kChanged;
}

// GOVChangeStripOpenType ---------------------------------------------------------------------

GOVChangeStripOpenType::GOVChangeStripOpenType()
    : GOVFontFix(kGOVActionChangeStripOpenType, 1, kStrTitleChangeStripOpenType, kGOVFixFindings) {}

void GOVChangeStripOpenType::LogConfiguration() {
    GOVNewConfiguration(*this, kStrOpenTypeStripped, {"FontName", "ProgramType"});
}

// Replaces the OpenType file by a form the font dictionary accepts, and returns the name of that
// form. All tests come before the descriptor is touched, so a failure leaves the font with the
// program it had.
std::string GOVChangeStripOpenType::StripProgram(const GOFontResource& font) {
    // Throws at each call, so the lines after a call to fail can rely on the condition it tested.
    auto fail = [](const char* reason) { throw GException(kGErrBadFormat, std::vector<GString>{GString(reason)}); };
    QPDFObjectHandle descriptor = Descriptor(font);
    QPDFObjectHandle file = descriptor.isDictionary() ? descriptor.getKey("/FontFile3") : QPDFObjectHandle();
    if (!file.isStream()) fail("the font has no OpenType program");
    const std::string otf = StreamBytes(file);
    // Twelve bytes are the length of the header that starts an OpenType file. An undecodable
    // stream arrives here as an empty string and fails too.
    if (otf.size() < 12) fail("the OpenType program cannot be read");
    const bool composite = font.GetType() == GOFontResource::eType0;
    const std::string& cidType = font.GetDescendantSubtypeName();
    const std::string cff = GOVOpenTypeCFFTable(otf);
    std::string data, key, form;
    // A CFF table decides the way: its bytes alone become the new program. Without one, the file
    // must have TrueType outlines.
    if (!cff.empty()) {
        std::shared_ptr<GFFontProgram> program;
        try {
            // Opened to make sure that the bare table can be read by itself, and to learn below
            // whether it is keyed by CID.
            program = GFFontProgram::Open(GBuffer(cff));
        } catch (const GException&) {
            fail("the CFF program of the OpenType program cannot be read");
        }
        if (composite && cidType != "CIDFontType0") fail("CFF outlines do not fit a CIDFontType2 font");
        if (!composite && font.GetType() != GOFontResource::eType1 && font.GetType() != GOFontResource::eMMType1)
            fail("CFF outlines do not fit a TrueType font dictionary");
        if (!composite && program->IsCIDKeyed()) fail("a CID-keyed CFF program does not fit a simple font");
        data = cff;
        key = "/FontFile3";
        form = composite ? "CIDFontType0C" : "Type1C";
    } else {
        const std::string tag = otf.substr(0, 4);
        // The length of 4 is given because the tag contains zero bytes, which would end an
        // ordinary literal. A file with any other tag and no CFF table has nothing that could be
        // embedded.
        if (tag != std::string("\0\1\0\0", 4) && tag != "true") fail("the OpenType program has no outlines to keep");
        try {
            GFFontProgram::Open(GBuffer(otf));
        } catch (const GException&) {
            fail("the OpenType program cannot be read");
        }
        if (composite ? cidType != "CIDFontType2" : font.GetType() != GOFontResource::eTrueType)
            fail("TrueType outlines do not fit the font dictionary");
        // A TrueType file is kept whole; only the key it is embedded under changes.
        data = otf;
        key = "/FontFile2";
        form = "TrueType";
    }
    QPDF& qpdf = font.GetGAObject().GetDoc().GetQPDF();
    QPDFObjectHandle stream = qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, data));
    // A /FontFile3 stream must state its kind in /Subtype, while a /FontFile2 stream states the
    // length of the decoded program in /Length1.
    if (key == "/FontFile3")
        stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/" + form));
    else
        stream.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger((long long)data.size()));
    // The old key goes first. For CFF outlines the new stream uses the same key, and the reverse
    // order would remove it again.
    descriptor.removeKey("/FontFile3");
    descriptor.replaceKey(key, stream);
    font.GetGAObject().GetDoc().SetDirty();
    return form;
}

void GOVChangeStripOpenType::Visit(GOContentObject& object) {
    GOTextBase* text = StandardTextOf(object);
    GOFontResource* font = text ? text->GetFont().get() : nullptr;
    if (!font || !GOVSelectOpenTypeEmbedded::IsOpenTypeEmbedded(*font)) return;
    if (!FirstHandled(font->GetHandle().getObjGen())) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    std::string form;
    if (!TryChange(kStrOpenTypeNotStripped, values, [&] { form = StripProgram(*font); })) return;
    // The loaded program is still the OpenType one. After the reload the raised count also makes
    // GOVSimpleCodeMarks drop the answers it gave for the old program.
    font->Reload();
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrSetNamedValue(values, "ProgramType", GrValue(GString(form)));
    LogCurrentObject(values);
}

// GOVCheckPDFX4TrueTypeFont ------------------------------------------------------------------

GOVCheckPDFX4TrueTypeFont::GOVCheckPDFX4TrueTypeFont()
    : GOVStandardContentCheck(kGOVActionCheckPDFX4TrueTypeFont, kStrTitleCheckPDFX4TrueTypeFont) {}

void GOVCheckPDFX4TrueTypeFont::LogConfiguration() {
    GOVNewConfiguration(*this, kStrPDFX4TrueTypeFont, {"FontName", "Reason"});
}

// Returns the first rule that is broken, or an empty string. Fonts of other types and programs
// that cannot be read are not judged and give an empty string too.
std::string GOVCheckPDFX4TrueTypeFont::Violation(const GOFontResource& font) {
    if (font.GetType() != GOFontResource::eTrueType) return std::string();
    const GFFontProgram* program = ProgramOf(font);
    if (!program) return std::string();
    // The maps are pairs of platform and encoding: (3,1) is the Windows Unicode map, (3,0) the
    // Windows symbol map and (1,0) the Macintosh Roman map.
    const auto maps = program->GetCharMaps();
    auto hasMap = [&](int platform, int encoding) {
        return std::find(maps.begin(), maps.end(), std::make_pair(platform, encoding)) != maps.end();
    };
    QPDFObjectHandle encoding = font.GetHandle().getKey("/Encoding");
    if (font.IsSymbolic()) {
        // Either is enough for a symbolic font: an encoding entry of any form, or the symbol map.
        if (encoding.isNull() && !hasMap(3, 0))
            return "symbolic font without an encoding and without a (3,0) character map in its program";
        return std::string();
    }
    auto allowed = [](QPDFObjectHandle name) {
        return name.isName() && (name.getName() == "/MacRomanEncoding" || name.getName() == "/WinAnsiEncoding");
    };
    const bool named = allowed(encoding);
    // The encoding may also be a dictionary, in which case its base encoding has to be one of the
    // two allowed names. Only this form can have differences to check further down.
    const bool based = encoding.isDictionary() && allowed(encoding.getKey("/BaseEncoding"));
    if (!named && !based) return "non-symbolic font without MacRomanEncoding or WinAnsiEncoding";
    if (!hasMap(3, 1) && !hasMap(1, 0))
        return "non-symbolic font without a (3,1) or (1,0) character map in its program";
    if (based) {
        QPDFObjectHandle differences = encoding.getKey("/Differences");
        for (int i = 0; differences.isArray() && i < differences.getArrayNItems(); ++i) {
            QPDFObjectHandle item = differences.getArrayItem(i);
            // The numbers in the array only place the names, and .notdef asks for no real glyph.
            if (!item.isName() || item.getName() == "/.notdef") continue;
            const std::string name = item.getName().substr(1);
            const char32_t unicode = GFGlyphNames::ToUnicode(name);
            // Glyph 0 is .notdef, so 0 means not found. A name passes if the program has it or has
            // a glyph for its Unicode value; a name without a known value must be in the program
            // itself.
            if (program->GetGlyphByName(name) == 0 && (unicode == 0 || program->GetGlyphByUnicode(unicode) == 0))
                return "the encoding's differences name the glyph " + name + ", which the program lacks";
        }
    }
    return std::string();
}

void GOVCheckPDFX4TrueTypeFont::Visit(GOContentObject& object) {
    GOTextBase* text = StandardTextOf(object);
    const GOFontResource* font = text ? text->GetFont().get() : nullptr;
    if (!font || font->GetType() != GOFontResource::eTrueType) return;
    // A font is judged at the first text that uses it, so a violation is reported once and not for
    // each text.
    if (!fJudged.insert(font->GetHandle().getObjGen()).second) return;
    const std::string reason = Violation(*font);
    if (reason.empty()) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    GrSetNamedValue(values, "Reason", GrValue(GString(reason)));
    LogFinding(values);
}
