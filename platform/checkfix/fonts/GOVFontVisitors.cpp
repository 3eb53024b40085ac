#include "GOVFontVisitors.h"

#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "GFFontProgram.h"
#include "GFSimpleEncoding.h"
#include "GOFontResource.h"
#include "GOText.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOutline.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

// The font of a text object, or null for other objects and text without a font.
const GOFontResource* FontOf(GOContentObject& object) {
    auto* text = GOVTextOf(object);
    return text ? text->GetFont().get() : nullptr;
}
}  // namespace

// GOVSelectFontEmbedded -----------------------------------------------------------------

GOVSelectFontEmbedded::GOVSelectFontEmbedded(bool embedded)
    : GOVContentSelect(kGOVActionSelectFontEmbedded, 1, kStrTitleSelectFontEmbedded), fEmbedded(embedded) {}

bool GOVSelectFontEmbedded::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    return font && font->IsEmbedded() == fEmbedded;
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectFontEmbedded, GOVField<&GOVSelectFontEmbedded::fEmbedded>(1, "Embedded"))

// GOVCheckFontEmbedded ------------------------------------------------------------------

GOVCheckFontEmbedded::GOVCheckFontEmbedded(bool expectEmbedded, bool ignoreStandard14, bool ignoreInvisible)
    : GOVContentCheck(kGOVActionCheckFontEmbedded, 1, kStrTitleCheckFontEmbedded),
      fExpectEmbedded(expectEmbedded),
      fIgnoreStandard14(ignoreStandard14),
      fIgnoreInvisible(ignoreInvisible) {
    SetReportCategory(GrReportCategory::eCheck);
}

GString GOVCheckFontEmbedded::FontTypeName(const GOFontResource& font) {
    switch (font.GetType()) {
        case GOFontResource::eType1:
            return GString("Type1");
        case GOFontResource::eMMType1:
            return GString("MMType1");
        case GOFontResource::eTrueType:
            return GString("TrueType");
        case GOFontResource::eType3:
            return GString("Type3");
        case GOFontResource::eType0:
            return GString("Type0/") + GString(font.GetDescendantSubtypeName());
        default:
            return GString(font.GetSubtypeName());
    }
}

void GOVCheckFontEmbedded::LogConfiguration() {
    GOVNewConfiguration(*this, fExpectEmbedded ? kStrFontNotEmbedded : kStrFontEmbedded,
                        {"FontName", "FontType", "IsEmbedded"});
}

void GOVCheckFontEmbedded::Visit(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    if (!font || font->IsEmbedded() == fExpectEmbedded) return;
    if (fIgnoreStandard14 && font->IsStandard14()) return;
    if (fIgnoreInvisible && static_cast<GOTextBase&>(object).GetRenderMode() == 3) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    GrSetNamedValue(values, "FontType", GrValue(FontTypeName(*font)));
    GrSetNamedValue(values, "IsEmbedded", GrValue(font->IsEmbedded()));
    MarkPDFXCheckFailed();
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckFontEmbedded, GOVField<&GOVCheckFontEmbedded::fExpectEmbedded>(1, "ExpectEmbedded"),
                          GOVField<&GOVCheckFontEmbedded::fIgnoreStandard14>(2, "IgnoreStandard14"),
                          GOVField<&GOVCheckFontEmbedded::fIgnoreInvisible>(3, "IgnoreInvisible"))

// Font selections by kind -----------------------------------------------------------------

namespace {
const char* const kStandard14[] = {"Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
                                   "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                   "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
                                   "Symbol",      "ZapfDingbats"};

}  // namespace

GOVSelectFontStandard14::GOVSelectFontStandard14()
    : GOVContentSelect(kGOVActionSelectFontStandard14, 1, kStrTitleFontSelection) {}

bool GOVSelectFontStandard14::IsStandard14Name(const std::string& name) {
    for (const char* standard : kStandard14)
        if (name == standard) return true;
    return false;
}

bool GOVSelectFontStandard14::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    return font && font->IsSimple() && IsStandard14Name(font->GetFontName(true).GetUTF8());
}

GOVSelectFontCanBeEmulated::GOVSelectFontCanBeEmulated()
    : GOVContentSelect(kGOVActionSelectFontCanBeEmulated, 1, kStrTitleFontSelection) {}

namespace {

// The glyph names of the standard Latin character set: what the substitute fonts of viewers
// have (the names of the standard, WinAnsi and MacRoman encodings).
const std::set<std::string>& LatinGlyphNames() {
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        for (auto base : {GFSimpleEncoding::eStandard, GFSimpleEncoding::eWinAnsi, GFSimpleEncoding::eMacRoman}) {
            const GFSimpleEncoding encoding(base);
            for (int code = 0; code < 256; ++code) {
                const std::string& name = encoding.GetGlyphName(code);
                if (!name.empty() && name != ".notdef") all.insert(name);
            }
        }
        return all;
    }();
    return names;
}

// The encoding names only glyphs of the Latin set: a standard Latin base encoding, and
// differences (or a built-in encoding) within the set.
bool EncodingNamesLatinGlyphs(const GFSimpleEncoding& encoding) {
    const auto base = encoding.GetBase();
    if (base != GFSimpleEncoding::eStandard && base != GFSimpleEncoding::eWinAnsi &&
        base != GFSimpleEncoding::eMacRoman && base != GFSimpleEncoding::eNone)
        return false;
    for (const auto& difference : encoding.GetDifferences())
        if (difference.second != ".notdef" && !LatinGlyphNames().count(difference.second)) return false;
    return true;
}

// A glyph name that says nothing of the character ("glyph12", "g12", "gid12", "index12").
bool IsAnonymousGlyphName(const std::string& name) {
    size_t digits = name.find_first_of("0123456789");
    if (digits == std::string::npos || name.find_first_not_of("0123456789", digits) != std::string::npos) return false;
    const std::string prefix = name.substr(0, digits);
    return prefix == "glyph" || prefix == "g" || prefix == "gid" || prefix == "index" || prefix == "cid";
}

// The character of a "uniXXXX" or "uXXXX[XX]" glyph name, or 0.
char32_t UnicodeOfGlyphName(const std::string& name) {
    size_t start = name.compare(0, 3, "uni") == 0 ? 3 : name.compare(0, 1, "u") == 0 ? 1 : std::string::npos;
    if (start == std::string::npos || name.size() < start + 4 || name.size() > start + 6) return 0;
    if (name.find_first_not_of("0123456789ABCDEF", start) != std::string::npos) return 0;
    return char32_t(std::stoul(name.substr(start), nullptr, 16));
}

// Whether a glyph outline is made only of horizontal and vertical straight strokes.
bool IsRectilinear(const GOutline& outline) {
    GPoint last;
    for (const auto& node : outline.GetNodes()) {
        if (node.type == GOutline::eCurveTo) return false;
        if (node.type == GOutline::eLineTo && std::fabs(node.p[0].x - last.x) > 0.5 &&
            std::fabs(node.p[0].y - last.y) > 0.5)
            return false;
        if (node.type != GOutline::eClose) last = node.p[0];
    }
    return true;
}

// Whether a glyph draws bars: two or more of its contours are upright rectangles made of
// horizontal and vertical strokes that reach over half of the glyph's height. Barcode
// fonts draw their bars so, also those that print the readable character under the bars;
// the letters and digits of text fonts do not.
bool DrawsBars(const GOutline& outline) {
    const GRect glyph = outline.GetBounds();
    if (!(glyph.Height() > 0)) return false;
    int bars = 0;
    const auto& nodes = outline.GetNodes();
    for (size_t start = 0; start < nodes.size();) {
        size_t end = start + 1;
        while (end < nodes.size() && nodes[end].type != GOutline::eMoveTo) ++end;
        bool straight = true;
        GRect box(nodes[start].p[0].x, nodes[start].p[0].y, nodes[start].p[0].x, nodes[start].p[0].y);
        GPoint last = nodes[start].p[0];
        for (size_t i = start + 1; i < end && straight; ++i) {
            const auto& node = nodes[i];
            if (node.type == GOutline::eCurveTo) straight = false;
            if (node.type != GOutline::eLineTo) continue;
            if (std::fabs(node.p[0].x - last.x) > 0.5 && std::fabs(node.p[0].y - last.y) > 0.5) straight = false;
            box.Enlarge(node.p[0]);
            last = node.p[0];
        }
        if (straight && box.Height() > glyph.Height() / 2 && box.Width() < box.Height()) ++bars;
        start = end;
    }
    return bars >= 2;
}

// Whether an embedded program draws the characters its encoding names, so that a substitute
// with those glyphs shows the same text. It does not when the program names its glyphs as
// other characters (symbols, letters of other scripts), when it has no glyph for the letters
// and digits the encoding names, or when all of these glyphs are made only of horizontal and
// vertical strokes (bars and blocks, as barcode fonts draw them; every text font draws some
// of its letters and digits with curves or slants), or when one of them draws bars (a
// barcode font that prints the readable character under its bars has curves, but is no
// text font either).
bool ProgramDrawsTheNamedCharacters(const GOFontResource& font, const GFSimpleEncoding& encoding) {
    auto program = font.GetFontProgram();
    if (!program) return false;
    int examined = 0, named = 0, shaped = 0;
    for (int code = 0; code < 256; ++code) {
        const std::string& name = encoding.GetGlyphName(code);
        if (name.empty() || name == ".notdef" || (font.HasWidths() && font.GetWidth(uint32_t(code)) <= 0)) continue;
        const bool letterOrDigit = (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) ||
                                   name == "zero" || name == "one" || name == "two" || name == "three" ||
                                   name == "four" || name == "five" || name == "six" || name == "seven" ||
                                   name == "eight" || name == "nine";
        if (letterOrDigit) ++named;
        const unsigned glyph = font.GetGlyph(uint32_t(code), 1);
        if (!glyph) continue;
        const std::string programName = program->GetGlyphName(glyph);
        if (!programName.empty() && programName != name && programName != ".notdef" &&
            !IsAnonymousGlyphName(programName)) {
            const char32_t unicode = UnicodeOfGlyphName(programName);
            if (unicode ? unicode != encoding.GetUnicode(code) : !LatinGlyphNames().count(programName)) return false;
        }
        if (!letterOrDigit) continue;
        GOutline outline;
        if (!font.GetGlyphOutline(uint32_t(code), 1, outline) || outline.IsEmpty()) continue;
        ++examined;
        if (DrawsBars(outline)) return false;
        if (!IsRectilinear(outline)) ++shaped;
    }
    if (named > 0 && examined == 0) return false;
    return examined == 0 || shaped > 0;
}

}  // namespace

bool GOVSelectFontCanBeEmulated::CanBeEmulated(const GOFontResource& font) {
    const auto type = font.GetType();
    if (type != GOFontResource::eType1 && type != GOFontResource::eMMType1 && type != GOFontResource::eTrueType)
        return false;
    if (font.IsSymbolic() && !(font.GetFlags() & GOFontResource::eNonSymbolic)) return false;
    const std::string name = font.GetFontName(true).GetUTF8();
    if (name == "Symbol" || name == "ZapfDingbats") return false;
    const bool standard = GOVSelectFontStandard14::IsStandard14Name(name);
    if (!font.HasWidths() && !standard) return false;
    // A viewer substitutes by glyph name: the Latin glyphs of its standard fonts, or of the
    // substitute it makes with the font's widths. A non-standard font must be marked as one
    // of Latin text; its program, when embedded, must draw the characters it names.
    const auto encoding = font.GetSimpleEncoding();
    if (!encoding || !EncodingNamesLatinGlyphs(*encoding)) return false;
    if (standard) return true;
    if (!(font.GetFlags() & GOFontResource::eNonSymbolic)) return false;
    return !font.IsEmbedded() || ProgramDrawsTheNamedCharacters(font, *encoding);
}

bool GOVSelectFontCanBeEmulated::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    if (!font) return false;
    const QPDFObjectHandle dict = font->GetHandle();
    if (!dict.isIndirect()) return CanBeEmulated(*font);
    const auto known = fJudged.find(dict.getObjGen());
    if (known != fJudged.end()) return known->second;
    return fJudged[dict.getObjGen()] = CanBeEmulated(*font);
}

GOVSelectFontSubsetted::GOVSelectFontSubsetted()
    : GOVContentSelect(kGOVActionSelectFontSubsetted, 1, kStrTitleFontSelection) {}

bool GOVSelectFontSubsetted::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    return font && font->IsEmbedded() && font->IsSubset();
}

GOVSelectFontType::GOVSelectFontType(long type)
    : GOVContentSelect(kGOVActionSelectFontType, 1, kStrTitleFontSelection), fType(type) {}

bool GOVSelectFontType::IsOfType(const GOFontResource& font, long type) {
    switch (type) {
        case kType1:
            return font.GetType() == GOFontResource::eType1;
        case kType3:
            return font.GetType() == GOFontResource::eType3;
        case kComposite:
            return font.GetType() == GOFontResource::eType0;
        case kMultipleMaster:
            return font.GetType() == GOFontResource::eMMType1;
        case kTrueType:
            return font.GetType() == GOFontResource::eTrueType;
        case kCIDFontType0:
            return font.GetType() == GOFontResource::eType0 && font.GetDescendantSubtypeName() == "CIDFontType0";
        case kCIDFontType2:
            return font.GetType() == GOFontResource::eType0 && font.GetDescendantSubtypeName() == "CIDFontType2";
        default:
            return false;
    }
}

bool GOVSelectFontType::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    return font && IsOfType(*font, fType);
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectFontType, GOVField<&GOVSelectFontType::fType>(1, nullptr))

GOVSelectOpenTypeEmbedded::GOVSelectOpenTypeEmbedded(bool openType)
    : GOVContentSelect(kGOVActionSelectOpenTypeEmbedded, 1, kStrTitleFontSelection), fOpenType(openType) {}

bool GOVSelectOpenTypeEmbedded::IsOpenTypeEmbedded(const GOFontResource& font) {
    return font.IsEmbedded() && font.GetEmbeddedKey() == "FontFile3" && font.GetEmbeddedSubtype() == "OpenType";
}

bool GOVSelectOpenTypeEmbedded::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    return font && font->IsEmbedded() && IsOpenTypeEmbedded(*font) == fOpenType;
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectOpenTypeEmbedded, GOVField<&GOVSelectOpenTypeEmbedded::fOpenType>(1, nullptr))

// GOVCheckFontComplSubset -----------------------------------------------------------------

GOVCheckFontComplSubset::GOVCheckFontComplSubset(bool reportComplete, bool compositeOnly)
    : GOVContentCheck(kGOVActionCheckFontComplSubset, 1, kStrTitleCheckFontComplSubset),
      fReportComplete(reportComplete),
      fCompositeOnly(compositeOnly) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckFontComplSubset::LogConfiguration() {
    GOVNewConfiguration(*this, fReportComplete ? kStrFontComplete : kStrFontSubset,
                        {"FontName", "FontType", "IsSubset"});
}

void GOVCheckFontComplSubset::Visit(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    if (!font || !font->IsEmbedded() || font->IsSubset() == fReportComplete) return;
    // A Type 3 font's glyphs are procedures of the document: it is embedded, but neither
    // completely nor as a subset of a font program.
    if (font->GetType() == GOFontResource::eType3) return;
    if (fCompositeOnly && font->GetType() != GOFontResource::eType0) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    GrSetNamedValue(values, "FontType", GrValue(GOVCheckFontEmbedded::FontTypeName(*font)));
    GrSetNamedValue(values, "IsSubset", GrValue(font->IsSubset()));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckFontComplSubset, GOVField<&GOVCheckFontComplSubset::fReportComplete>(1, nullptr),
                          GOVField<&GOVCheckFontComplSubset::fCompositeOnly>(2, nullptr))

// GOVCheckOpenTypeEmbedded ----------------------------------------------------------------

GOVCheckOpenTypeEmbedded::GOVCheckOpenTypeEmbedded(bool others)
    : GOVContentCheck(kGOVActionCheckOpenTypeEmbedded, 1, kStrTitleCheckOpenTypeEmbedded), fOthers(others) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckOpenTypeEmbedded::LogConfiguration() {
    GOVNewConfiguration(*this, fOthers ? kStrFontNotOpenType : kStrFontOpenType, {"FontName", "FontType"});
}

void GOVCheckOpenTypeEmbedded::Visit(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    if (!font || !font->IsEmbedded() || GOVSelectOpenTypeEmbedded::IsOpenTypeEmbedded(*font) == fOthers) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    GrSetNamedValue(values, "FontType", GrValue(GOVCheckFontEmbedded::FontTypeName(*font)));
    MarkPDFXCheckFailed();
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckOpenTypeEmbedded, GOVField<&GOVCheckOpenTypeEmbedded::fOthers>(1, nullptr))
