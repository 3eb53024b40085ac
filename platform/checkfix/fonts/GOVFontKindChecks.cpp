/*
 * Inspects the fonts of text objects for five things: their type, a fixed list of city names, the
 * maker of the embedded program, bold, italic or outline looks the font itself does not supply,
 * and shown codes without a glyph. A Visit leaves at the first condition that does not hold, which
 * also covers objects that are not text, and otherwise logs the object with named values.
 * LogConfiguration declares the names of those values, so the two have to be changed together. The
 * vendor and missing-character checks remember verdicts per font between visits, because many text
 * objects share a font.
 */
#include "GOVFontKindChecks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include "GFFontProgram.h"
#include "GFSimpleEncoding.h"
#include "GOFontResource.h"
#include "GOText.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFontStandards.h"
#include "GOVFontVisitors.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

GOTextBase* TextOf(GOContentObject& object) {
    return GOVTextOf(object);
}

// Null stands both for an object that is not text and for text without a font, so callers need a
// single test. The bare pointer does not keep the font alive.
const GOFontResource* FontOfObject(GOContentObject& object) {
    GOTextBase* text = TextOf(object);
    return text ? text->GetFont().get() : nullptr;
}

// Works byte by byte; the unsigned char parameter matters because std::tolower is undefined for
// negative values, which bytes above 0x7F would be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but white space has to leave here, since substr throws when its start is
    // npos.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The part of a font name after a comma: the style a viewer is asked to make ("Bold").
std::string StyleSuffix(const GOFontResource& font) {
    // "Arial,BoldItalic" gives "bolditalic", in which callers look for style words. "Arial-Bold"
    // has no comma and gives an empty string, so a style after a hyphen is not seen as a request
    // to the viewer.
    const std::string name = font.GetFontName(true).GetUTF8();
    const size_t comma = name.find(',');
    return comma == std::string::npos ? std::string() : Lower(name.substr(comma + 1));
}

// False also when the font is not embedded or its program cannot be had, so a style asked for by
// the name then counts as artificial.
bool ProgramIs(const GOFontResource& font, bool bold) {
    if (!font.IsEmbedded()) return false;
    const std::shared_ptr<GFFontProgram> program = font.GetFontProgram();
    return program && (bold ? program->IsBold() : program->IsItalic());
}

GrValue FontNameValue(const GOFontResource& font) {
    return GrValue(font.GetFontName());
}

}  // namespace

// GOVCheckFontType ------------------------------------------------------------------------

GOVCheckFontType::GOVCheckFontType(long type, bool skipInvisible, bool skipEmbedded)
    : GOVContentCheck(kGOVActionCheckFontType, 1, kStrTitleCheckFontType),
      fType(type),
      fSkipInvisible(skipInvisible),
      fSkipEmbedded(skipEmbedded) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckFontType::LogConfiguration() {
    GOVNewConfiguration(*this, kStrFontOfType, {"FontName", "FontType", "IsEmbedded"});
}

void GOVCheckFontType::Visit(GOContentObject& object) {
    GOTextBase* text = TextOf(object);
    const GOFontResource* font = text ? text->GetFont().get() : nullptr;
    if (!font || !GOVSelectFontType::IsOfType(*font, fType)) return;
    // Modes 3 and 7 paint nothing: 3 neither fills nor strokes, 7 merely adds the glyphs to the
    // clipping path.
    if (fSkipInvisible && (text->GetRenderMode() == 3 || text->GetRenderMode() == 7)) return;
    if (fSkipEmbedded && font->IsEmbedded()) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", FontNameValue(*font));
    GrSetNamedValue(values, "FontType", GrValue(GOVCheckFontEmbedded::FontTypeName(*font)));
    GrSetNamedValue(values, "IsEmbedded", GrValue(font->IsEmbedded()));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckFontType, GOVField<&GOVCheckFontType::fType>(1, nullptr),
                          GOVField<&GOVCheckFontType::fSkipInvisible>(2, nullptr),
                          GOVField<&GOVCheckFontType::fSkipEmbedded>(3, nullptr))

// GOVCheckCityFonts -----------------------------------------------------------------------

GOVCheckCityFonts::GOVCheckCityFonts() : GOVContentCheck(kGOVActionCheckCityFonts, 1, kStrTitleCheckCityFonts) {
    SetReportCategory(GrReportCategory::eCheck);
}

// Reduces the name to its bare family before comparing: "ABCDEF+New York,Bold" loses its tag, then
// ",Bold", and becomes "newyork". The comparison is for the whole name, so "Geneva CY"
// ("genevacy") is no match.
bool GOVCheckCityFonts::IsCityFontName(const std::string& fontName) {
    // Entries must be lower case without spaces or underscores, as the squeezed name is compared
    // with them directly.
    static const char* const kCities[] = {"athens", "cairo",   "chicago",      "geneva",  "london", "losangeles",
                                          "monaco", "newyork", "sanfrancisco", "toronto", "venice"};
    std::string name = fontName;
    const size_t plus = name.find('+');
    // A subset tag is six characters and a plus sign, seven in all. A plus sign elsewhere stays in
    // the name, which then matches no city.
    if (plus == 6) name.erase(0, 7);
    const size_t style = name.find_first_of(",-");
    if (style != std::string::npos) name.erase(style);
    std::string squeezed;
    for (char c : name)
        if (c != ' ' && c != '_') squeezed.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    for (const char* city : kCities)
        if (squeezed == city) return true;
    return false;
}

void GOVCheckCityFonts::LogConfiguration() {
    GOVNewConfiguration(*this, kStrCityFont, {"FontName"});
}

void GOVCheckCityFonts::Visit(GOContentObject& object) {
    const GOFontResource* font = FontOfObject(object);
    if (!font || !IsCityFontName(font->GetFontName(true).GetUTF8())) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", FontNameValue(*font));
    LogCurrentObject(values);
}

// GOVCheckFontVendor ----------------------------------------------------------------------

namespace {

// A FreeType face over a program's data, closed with the object.
class ScopedFace {
public:
    // FreeType reads from the given bytes without copying them, so the buffer must outlive this
    // object. After a failure Get() answers null, which callers have to test. Index 0 opens the
    // first face of a collection.
    explicit ScopedFace(const GBuffer& data) {
        if (FT_Init_FreeType(&fLibrary) != 0) {
            fLibrary = nullptr;
            return;
        }
        if (FT_New_Memory_Face(fLibrary, data.GetBytes(), FT_Long(data.GetSize()), 0, &fFace) != 0) fFace = nullptr;
    }
    ~ScopedFace() {
        // The face goes first: closing the library destroys the faces it still holds, and closing
        // one afterwards would touch freed memory.
        if (fFace) FT_Done_Face(fFace);
        if (fLibrary) FT_Done_FreeType(fLibrary);
    }
    // A copy would close the same face and library a second time.
    ScopedFace(const ScopedFace&) = delete;
    ScopedFace& operator=(const ScopedFace&) = delete;
    FT_Face Get() const { return fFace; }

private:
    FT_Library fLibrary = nullptr;
    FT_Face fFace = nullptr;
};

// An sfnt name as text: UTF-16 big-endian names (Windows, Unicode platforms) reduced to
// their Latin-1 part, Macintosh Roman names taken as they are.
std::string SfntNameText(const FT_SfntName& name) {
    std::string out;
    const bool wide = name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
    if (wide) {
        // Takes the bytes in pairs, high byte first: 00 41 adds "A", while 04 10 is dropped.
        // Testing i + 1 keeps a stray last byte of an odd length from being read as half a pair.
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2)
            if (name.string[i] == 0 && name.string[i + 1] != 0) out.push_back(char(name.string[i + 1]));
    } else {
        // The name's bytes have no terminating zero, so the length must be passed.
        out.assign(reinterpret_cast<const char*>(name.string), name.string_len);
    }
    return out;
}

}  // namespace

GOVCheckFontVendor::GOVCheckFontVendor(const GString& vendor, const bool& otherVendors)
    : GOVContentCheck(kGOVActionCheckFontVendor, 1, kStrTitleCheckFontVendor),
      fVendor(vendor),
      fOtherVendors(otherVendors) {
    SetReportCategory(GrReportCategory::eCheck);
}

bool GOVCheckFontVendor::GetVendorInfo(const GOFontResource& font, std::string& vendorID, std::string& names) {
    vendorID.clear();
    names.clear();
    if (!font.IsEmbedded()) return false;
    const std::shared_ptr<GFFontProgram> program = font.GetFontProgram();
    if (!program) return false;
    ScopedFace face(program->GetData());
    if (!face.Get()) return false;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.Get(), FT_SFNT_OS2))) {
        // FreeType marks an absent OS/2 table with version 0xFFFF. The vendor code is four
        // characters without a terminator, padded with spaces when shorter, hence the fixed length
        // and the trimming.
        if (os2->version != 0xFFFF) vendorID = Trim(std::string(reinterpret_cast<const char*>(os2->achVendID), 4));
    }
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face.Get());
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        // An entry that cannot be read is passed over, and the rest still count.
        if (FT_Get_Sfnt_Name(face.Get(), i, &name) != 0) continue;
        if (name.name_id == TT_NAME_ID_COPYRIGHT || name.name_id == TT_NAME_ID_MANUFACTURER ||
            name.name_id == TT_NAME_ID_TRADEMARK)
            names += SfntNameText(name) + "\n";
    }
    PS_FontInfoRec info;
    // The call fails for programs without PostScript font information and then leaves info unset,
    // so its result must be tested before notice, which may itself be null.
    if (FT_Get_PS_Font_Info(face.Get(), &info) == 0 && info.notice) names += std::string(info.notice) + "\n";
    return true;
}

// Ignores case. The vendor code must be equal as a whole, but the names need only contain the
// wanted text: "acme" fits the code "ACME" as well as a notice with "Acme Type Foundry" in it.
bool GOVCheckFontVendor::IsOfVendor(const std::string& vendor, const std::string& vendorID, const std::string& names) {
    const std::string wanted = Lower(Trim(vendor));
    // Searching for an empty string succeeds at position 0, so without this line an empty vendor
    // would match every font.
    if (wanted.empty()) return false;
    return wanted == Lower(vendorID) || Lower(names).find(wanted) != std::string::npos;
}

void GOVCheckFontVendor::LogConfiguration() {
    GOVNewConfiguration(*this, fOtherVendors ? kStrFontOfOtherVendor : kStrFontOfVendor, {"FontName", "Vendor"});
}

void GOVCheckFontVendor::Visit(GOContentObject& object) {
    const GOFontResource* font = FontOfObject(object);
    if (!font) return;
    // Fonts of their own object are read once per run; fonts inside resources each time.
    const QPDFObjGen id = font->GetHandle().getObjGen();
    // Direct objects all have object number 0; storing a verdict under that key would give one
    // font's result to another.
    const auto known = id.getObj() != 0 ? fKnown.find(id) : fKnown.end();
    std::pair<bool, std::string> verdict;
    if (known != fKnown.end()) {
        verdict = known->second;
    } else {
        std::string names;
        GetVendorInfo(*font, verdict.second, names);
        // The inequality turns the answer round when fOtherVendors is set. A font without a
        // readable program has empty strings and so is not of the vendor: it is passed over
        // normally, but reported when other vendors are sought.
        verdict.first = IsOfVendor(fVendor.GetUTF8(), verdict.second, names) != fOtherVendors;
        if (id.getObj() != 0) fKnown[id] = verdict;
    }
    if (!verdict.first) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", FontNameValue(*font));
    // This is the code from the OS/2 table, empty when the font was recognised by its names alone.
    GrSetNamedValue(values, "Vendor", GrValue(GString(verdict.second)));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckFontVendor, GOVField<&GOVCheckFontVendor::fVendor>(1, nullptr),
                          GOVField<&GOVCheckFontVendor::fOtherVendors>(2, nullptr))

// GOVCheckFontArtificial ------------------------------------------------------------------

GOVCheckFontArtificial::GOVCheckFontArtificial(long type)
    : GOVContentCheck(kGOVActionCheckFontArtificial, 1, kStrTitleCheckFontArtificial), fType(type) {
    SetReportCategory(GrReportCategory::eCheck);
}

// An empty string means that nothing artificial was found, and Visit relies on that. For bold and
// italic the font's name is examined first, so its reason wins when the drawing would give one
// too.
std::string GOVCheckFontArtificial::ArtificialReason(const GOTextBase& text, long type) {
    const GOFontResource* font = text.GetFont().get();
    const int mode = text.GetRenderMode();
    const std::string style = font ? StyleSuffix(*font) : std::string();
    switch (type) {
        case kBold:
            if (font && style.find("bold") != std::string::npos && !ProgramIs(*font, true))
                return "the font name asks for a bold form";
            // Both modes fill and stroke, 6 also clipping; the stroke thickens the glyphs.
            if (mode == 2 || mode == 6) return "the glyphs are filled and stroked";
            return std::string();
        case kItalic: {
            if (font && (style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos) &&
                !ProgramIs(*font, false))
                return "the font name asks for an italic form";
            // The rows (a, b) and (c, d) of the combined matrix are the directions of the text's x
            // and y axes on the page. Rotation and scaling along the axes leave them
            // perpendicular, a slant does not.
            const GMatrix m = text.GetStartMatrix() * text.GetMatrix();
            const double lx = std::hypot(m.a, m.b), ly = std::hypot(m.c, m.d);
            // A matrix that collapses an axis to length zero has no angle to measure, and the
            // division below would fail.
            if (lx > 0 && ly > 0) {
                const double cosine = (m.a * m.c + m.b * m.d) / (lx * ly);
                // The cosine between the axes equals the sine of their deviation from a right
                // angle, so the limit is 5 degrees, about 0.087. With the matrix 1 0 0.2 1 the
                // cosine is 0.2 / 1.02, about 0.196, and the text counts as slanted; with 0.05 in
                // place of 0.2 it does not. The absolute value covers slants to either side.
                if (std::fabs(cosine) > std::sin(5.0 * 3.14159265358979323846 / 180.0))
                    return "the text is slanted by its matrix";
            }
            return std::string();
        }
        case kOutline:
            if (mode == 1 || mode == 5) return "the glyphs are stroked without being filled";
            return std::string();
        default:
            return std::string();
    }
}

void GOVCheckFontArtificial::LogConfiguration() {
    // A type other than the three known ones gets the outline message here, but ArtificialReason
    // finds nothing for it, so Visit logs nothing.
    const int32_t id = fType == kBold     ? kStrArtificialBold
                       : fType == kItalic ? kStrArtificialItalic
                                          : kStrArtificialOutline;
    GOVNewConfiguration(*this, id, {"FontName", "Reason"});
}

void GOVCheckFontArtificial::Visit(GOContentObject& object) {
    GOTextBase* text = TextOf(object);
    if (!text || !text->GetFont()) return;
    const std::string reason = ArtificialReason(*text, fType);
    if (reason.empty()) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", FontNameValue(*text->GetFont()));
    GrSetNamedValue(values, "Reason", GrValue(GString(reason)));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckFontArtificial, GOVField<&GOVCheckFontArtificial::fType>(1, nullptr))

// GOVCheckMissingCharacters ---------------------------------------------------------------

GOVCheckMissingCharacters::GOVCheckMissingCharacters(bool damagedOnly, bool ignoreInvisible)
    : GOVContentCheck(kGOVActionCheckMissingCharacters, 1, kStrTitleCheckMissingCharacters),
      fDamagedOnly(damagedOnly),
      fIgnoreInvisible(ignoreInvisible) {
    SetReportCategory(GrReportCategory::eCheck);
}

// Drops the configurations and glyph verdicts of the previous run; LogConfiguration sets both
// pointers anew.
void GOVCheckMissingCharacters::StartProcessing() {
    fDamaged = nullptr;
    fMissing = nullptr;
    fMarks.Clear();
}

void GOVCheckMissingCharacters::LogConfiguration() {
    fDamaged = GOVNewConfiguration(*this, kStrFontProgramDamaged, {"FontName"});
    fMissing = GOVNewConfiguration(*this, kStrFontMissingCharacters, {"FontName", "MissingCodes", "Count"});
}

// Looks for a damaged program first, then for missing glyphs, with a separate configuration for
// each finding. Fonts that are not embedded are left out, except Type 3 fonts, whose glyphs are
// procedures in the font dictionary and not in a program.
void GOVCheckMissingCharacters::Visit(GOContentObject& object) {
    GOTextBase* text = TextOf(object);
    const GOFontResource* font = text ? text->GetFont().get() : nullptr;
    if (!font) return;
    const bool type3 = font->GetType() == GOFontResource::eType3;
    std::shared_ptr<GFFontProgram> program;
    if (!type3) {
        if (!font->IsEmbedded()) return;
        program = font->GetFontProgram();
        // Embedded, yet no program can be had from it: this is the damage reported. It comes
        // before the test of the render mode, so invisible text reports it too.
        if (!program) {
            GrNamedValues values;
            GrSetNamedValue(values, "FontName", FontNameValue(*font));
            MarkPDFXCheckFailed();
            LogCurrentObject(values, fDamaged);
            return;
        }
    }
    if (fDamagedOnly) return;
    if (fIgnoreInvisible && text->GetRenderMode() == 3) return;
    QPDFObjectHandle charProcs = type3 ? font->GetHandle().getKey("/CharProcs") : QPDFObjectHandle();
    const std::shared_ptr<GFSimpleEncoding> encoding = font->GetSimpleEncoding();
    const long numGlyphs = program ? program->GetNumGlyphs() : 0;
    std::string missing;
    std::set<uint32_t> listed;
    long count = 0;
    GOVSimpleCodeMarks::Font* marks = type3 ? nullptr : fMarks.Of(text->GetFont());
    // A simple font's codes are single bytes: most text has no missing one, its distinct codes tell.
    static const bool kMissing[] = {false, true, true, true};
    // Asks about the distinct codes alone and leaves when none has a verdict counted as missing,
    // which spares the walk through the whole string below.
    if (marks && !marks->AnyJudged(*GOVDistinctCodesOf(*text, GetRunScope()), kMissing)) return;
    const std::string codes = text->GetCodes();
    for (size_t pos = 0; pos < codes.size();) {
        uint32_t code = 0;
        int length = 1;
        const size_t next = font->NextCode(codes, pos, code, length);
        // If NextCode does not advance, one byte is skipped, so the loop always ends.
        pos = next > pos ? next : pos + 1;
        bool present = false;
        if (marks && length == 1 && code < 256) {
            present = marks->Judge(static_cast<unsigned char>(code)) == GOVCodeGlyph::kValid;
        } else if (type3) {
            // A Type 3 code reaches its glyph in two steps: the encoding gives a name, and
            // CharProcs must have a procedure under it. Without an encoding or a CharProcs
            // dictionary every code is missing.
            const std::string name = encoding ? encoding->GetGlyphName(int(code)) : std::string();
            present = !name.empty() && charProcs.isDictionary() && charProcs.hasKey("/" + name);
        } else {
            const unsigned glyph = font->GetGlyph(code, length);
            // Glyph 0 is the .notdef glyph, drawn in place of a missing one, and an index from
            // numGlyphs upwards lies outside the program.
            present = glyph != 0 && long(glyph) < numGlyphs;
        }
        if (present) continue;
        ++count;
        char hex[16];
        // The digits show the code's length: 41 for a single byte, 0041 for two bytes.
        std::snprintf(hex, sizeof hex, length > 1 ? "%04X" : "%02X", code);
        // Each code is listed once, though count takes in every occurrence: if 05 and 07 are
        // missing, the codes 41 05 05 07 give "05 07" with a count of 3.
        if (listed.insert(code).second) missing += (missing.empty() ? "" : " ") + std::string(hex);
    }
    if (count == 0) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", FontNameValue(*font));
    GrSetNamedValue(values, "MissingCodes", GrValue(GString(missing)));
    GrSetNamedValue(values, "Count", GrValue(int32_t(count)));
    MarkPDFXCheckFailed();
    LogCurrentObject(values, fMissing);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckMissingCharacters, GOVField<&GOVCheckMissingCharacters::fDamagedOnly>(1, nullptr),
                          GOVField<&GOVCheckMissingCharacters::fIgnoreInvisible>(2, "IgnoreInvisible"))
