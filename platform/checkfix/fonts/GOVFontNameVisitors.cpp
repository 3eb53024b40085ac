/*
 * Finds text by the name of its font and swaps fonts for others named in a table. Both visitors
 * take the font from a text object and look at its name without subset tag, while the log gets the
 * name as GetFontName() returns it. The check tests a wildcard pattern against each text's font;
 * the fix uses the name as a table key and rewrites the font dictionary in place. A replacement
 * keeps a fixed order: refuse unsuitable fonts, exchange the program, rename, reload, then log.
 * Saved settings hold the table as a count followed by pairs of names.
 */
#include "GOVFontNameVisitors.h"

#include "GEncoding.h"

#include <cctype>

#include <qpdf/QPDFObjectHandle.hh>

#include "GADoc.h"
#include "GException.h"
#include "GFSystemFonts.h"
#include "GOFontResource.h"
#include "GOText.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVFontEmbedding.h"
#include "GOVFontVisitors.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

// Null for an object that is no text and for text without a font; both visitors return early on
// null.
GOFontResource* EditableFontOf(GOContentObject& object) {
    auto* text = GOVTextOf(object);
    return text ? text->GetFont().get() : nullptr;
}

// std::tolower is undefined for negative values, which the bytes of non-ASCII UTF-8 characters can
// be as plain char, hence the casts. The comparison goes byte by byte.
bool SameChar(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Wildcard match without recursion: on a mismatch the last "*" takes one more character.
bool Glob(const std::string& pattern, const std::string& text) {
    // star is the place of the last "*" in the pattern, resume the text position where its run
    // ends for now. "*Bold" on "BoBold" matches "Bo", fails at the second "B", retries from
    // positions 1 and 2, and succeeds from 2.
    size_t p = 0, t = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        // "?" takes one byte, so a character of several UTF-8 bytes needs several. The test for
        // "*" keeps a star in the pattern from being used up as a literal when the text has a star
        // too.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && SameChar(pattern[p], text[t])))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over here means that the text ended too early: "Arial?" does not match "Arial".
    return p == pattern.size();
}

}  // namespace

// GOVCheckByFontName ----------------------------------------------------------------------

GOVCheckByFontName::GOVCheckByFontName(const GString& name, bool otherNames)
    : GOVContentCheck(kGOVActionCheckByFontName, 1, kStrTitleCheckByFontName), fName(name), fOtherNames(otherNames) {
    SetReportCategory(GrReportCategory::eCheck);
}

// Glob alone would match an empty pattern with an empty font name, so the empty pattern is ruled
// out first.
bool GOVCheckByFontName::NameMatches(const std::string& pattern, const std::string& fontName) {
    return !pattern.empty() && Glob(pattern, fontName);
}

void GOVCheckByFontName::LogConfiguration() {
    GOVNewConfiguration(*this, fOtherNames ? kStrFontNameOther : kStrFontNameFound, {"FontName"});
}

void GOVCheckByFontName::Visit(GOContentObject& object) {
    const GOFontResource* font = EditableFontOf(object);
    if (!font) return;
    // Equal values mean nothing to report: a match while other names are wanted, or a mismatch
    // while this name is wanted. With fOtherNames set, an empty name reports all text that has a
    // font.
    if (NameMatches(fName.GetUTF8(), font->GetFontName(true).GetUTF8()) == fOtherNames) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckByFontName, GOVField<&GOVCheckByFontName::fName>(1, nullptr),
                          GOVField<&GOVCheckByFontName::fOtherNames>(2, nullptr))

// GOVChangeSubstituteFont -----------------------------------------------------------------

GOVChangeSubstituteFont::GOVChangeSubstituteFont(const GOVFontSubstitutionTable& table, NameEncoding encoding)
    : GOVFontFix(kGOVActionChangeSubstituteFont, 1, kStrTitleChangeSubstituteFont, kGOVFixFindings) {
    if (encoding != kUnicodeNames) {
        fTable = table;
        return;
    }
    // The keys have to end up in the form that Visit looks up, the UTF-8 bytes of the font name;
    // keys left in 16-bit form would not be found.
    const GEncoding& unicode = GUnicodeEncoding::GetInstance();
    const GEncoding& platform = GPlatformEncoding::GetInstance();
    for (const auto& entry : table)
        fTable.Set(GString(entry.first, unicode).GetBuffer(platform),
                   GString(entry.second, unicode).GetBuffer(platform));
}

void GOVChangeSubstituteFont::LogConfiguration() {
    GOVNewConfiguration(*this, kStrFontSubstituted, {"FontName", "Substitute", "FontFile"});
}

// Only logs the reason; it does not stop anything, so each caller has to return after it.
void GOVChangeSubstituteFont::Fail(const GOFontResource& font, const GString& reason) {
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font.GetFontName()));
    GrSetNamedValue(values, "Reason", GrValue(reason));
    GOVLogFixFailure(*this, fFailure, kStrFontNotSubstituted, values);
}

void GOVChangeSubstituteFont::Visit(GOContentObject& object) {
    GOFontResource* font = EditableFontOf(object);
    if (!font) return;
    const GBuffer* substitute = fTable.Get(GBuffer(font->GetFontName(true).GetUTF8()));
    if (!substitute) return;
    QPDFObjectHandle dict = font->GetHandle();
    // Asked before the refusals below, so a font that cannot be changed is also reported once and
    // not again for each text that uses it.
    if (!FirstHandled(dict.getObjGen())) return;
    const std::string newName = substitute->Str();
    if (newName.empty()) {
        Fail(*font, GString("no substitute font is named"));
        return;
    }
    // This and the other refusals come before the first change to the dictionary, so a refused
    // font keeps its entries.
    const auto type = font->GetType();
    if (type != GOFontResource::eType1 && type != GOFontResource::eMMType1 && type != GOFontResource::eTrueType) {
        Fail(*font, GString("only simple Type 1 and TrueType fonts are substituted"));
        return;
    }
    if (!dict.isIndirect()) {
        Fail(*font, GString("the font dictionary is not an object of its own"));
        return;
    }
    std::string file;
    GFSystemFonts::Match match;
    if (GFSystemFonts::Find(newName, match, true)) {
        // When embedding fails, the return skips the renaming below, so the font does not get a
        // name that its program does not fit.
        try {
            GOVChangeEmbedFont::EmbedProgram(*font, match.path, match.faceIndex);
            file = match.path;
        } catch (const GException& e) {
            Fail(*font, e.GetDescription());
            return;
        }
    } else {
        // Without an installed font the old program has to go, or the old glyphs would be shown
        // under the new name. file stays empty and is logged that way.
        QPDFObjectHandle descriptor = dict.getKey("/FontDescriptor");
        if (descriptor.isDictionary())
            for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) descriptor.removeKey(key);
    }
    // The program and the name now belong to the substitute; its glyphs are looked up by
    // the glyph names of the font's encoding, so it is marked as a non-symbolic font.
    const std::string pdfName = "/" + newName;
    dict.replaceKey("/BaseFont", QPDFObjectHandle::newName(pdfName));
    QPDFObjectHandle descriptor = dict.getKey("/FontDescriptor");
    if (descriptor.isDictionary()) {
        descriptor.replaceKey("/FontName", QPDFObjectHandle::newName(pdfName));
        const bool symbolic = newName == "Symbol" || newName == "ZapfDingbats";
        // A missing or non-integer /Flags counts as 0. Both bits are cleared first so that just
        // one of them is set afterwards; the others stay. With the bit values of PDF, 6 (serif,
        // symbolic) becomes 2 and then 34 (serif, nonsymbolic).
        long flags = descriptor.getKey("/Flags").isInteger() ? descriptor.getKey("/Flags").getIntValue() : 0;
        flags &= ~long(GOFontResource::eSymbolic | GOFontResource::eNonSymbolic);
        flags |= symbolic ? GOFontResource::eSymbolic : GOFontResource::eNonSymbolic;
        descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(flags));
    }
    font->GetGAObject().GetDoc().SetDirty();
    // Has to be read before Reload, after which the font goes by the substitute's name.
    const GString oldName = font->GetFontName();
    // The visitors after this one see the substitute, not the font as it was read.
    font->Reload();
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(oldName));
    GrSetNamedValue(values, "Substitute", GrValue(GString(newName)));
    GrSetNamedValue(values, "FontFile", GrValue(GString(file)));
    LogCurrentObject(values);
}

// Key 1 holds the count, entry i its name at 2 + 2i and its substitute at 3 + 2i; two entries fill
// keys 2 to 5. LoadSelf relies on this layout.
void GOVChangeSubstituteFont::SaveSelf(GOVisitorSettings& s) const {
    s.GetDict().PutInteger(1, long(fTable.GetSize()));
    long key = 2;
    for (const auto& entry : fTable) {
        s.GetDict().PutStringBytes(key++, entry.first);
        s.GetDict().PutStringBytes(key++, entry.second);
    }
}

// Replaces the whole table and stops at the first incomplete pair, keeping the pairs before it.
// The names were converted before they were saved, so they are taken as they are.
void GOVChangeSubstituteFont::LoadSelf(const GOVisitorSettings& s) {
    long count = 0;
    s.GetDict().GetInteger(1, count);
    fTable.Clear();
    for (long i = 0; i < count; ++i) {
        GBuffer name, substitute;
        if (!s.GetDict().GetStringBytes(2 + 2 * i, name) || !s.GetDict().GetStringBytes(3 + 2 * i, substitute)) break;
        fTable.Set(name, substitute);
    }
}
