/*
 * Judges the fonts that text uses against standards such as PDF/A: dictionary form and encoding,
 * mapping to Unicode, CMaps, CIDToGIDMap and the glyph lists of embedded fonts. A common base
 * class takes the document first, to learn the part it claims, and then the text objects; it
 * passes a font to CheckFont at its first use and each text to CheckText. Small helpers turn
 * absent or ill-typed entries into nulls, empty strings or false, so the rules need few guards.
 * Findings leave through Report, which needs the configurations that LogConfiguration sets up.
 * StartProcessing clears what a run remembers.
 */
#include "GOVFontStandardChecks.h"
#include "GOVStreamData.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GFCMap.h"
#include "GFFontProgram.h"
#include "GFGlyphNames.h"
#include "GFSimpleEncoding.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOText.h"
#include "GOVArchiveFontIDs.h"
#include "GOVFontVisitors.h"
#include "GOVSettingsTable.h"
#include "GOVXMPSupport.h"
#include "GOVisitorSettings.h"
#include "GOutline.h"
#include "GrRecordConfiguration.h"

namespace {

const char* const kArchiveNsPDFAID = "http://www.aiim.org/pdfa/ns/id/";
// How many codes or names a finding lists before it stops.
constexpr size_t kArchiveListedItems = 16;

// Drops the leading slash, so /WinAnsiEncoding gives "WinAnsiEncoding". Anything but a name gives
// an empty string, which then fails the comparisons with known names.
std::string ArchiveNameOf(QPDFObjectHandle object) {
    return object.isName() ? object.getName().substr(1) : std::string();
}

std::string ArchiveStringOf(QPDFObjectHandle object) {
    return object.isString() ? object.getStringValue() : std::string();
}

// The CIDFont of a composite font (null for others).
QPDFObjectHandle ArchiveDescendant(const GOFontResource& font) {
    // A CIDFont dictionary given directly instead of in an array is accepted too. An empty array
    // stays an array and so ends as null.
    QPDFObjectHandle fonts = font.GetHandle().getKey("/DescendantFonts");
    if (fonts.isArray() && fonts.getArrayNItems() > 0) fonts = fonts.getArrayItem(0);
    return fonts.isDictionary() ? fonts : QPDFObjectHandle::newNull();
}

// The font descriptor (of the CIDFont for composite fonts).
QPDFObjectHandle ArchiveDescriptor(const GOFontResource& font) {
    // A missing CIDFont arrives as null and is passed through, so the last line turns it into "no
    // descriptor" without a getKey call on a non-dictionary.
    QPDFObjectHandle owner = font.GetType() == GOFontResource::eType0 ? ArchiveDescendant(font) : font.GetHandle();
    QPDFObjectHandle descriptor = owner.isDictionary() ? owner.getKey("/FontDescriptor") : owner;
    return descriptor.isDictionary() ? descriptor : QPDFObjectHandle::newNull();
}

// A stream's decoded data; false when it cannot be decoded.
bool ArchiveDecoded(QPDFObjectHandle stream, std::string& out) {
    // An exception from decoding becomes false here, so that a broken stream leads to a finding or
    // a fallback in the caller and does not end the run.
    if (!stream.isStream()) return false;
    try {
        out = *GOVDecodeStream(stream, qpdf_dl_specialized, GOVStreamCap::kFontProgram);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A character collection: Registry, Ordering and Supplement (-1 when not given).
struct ArchiveCollection {
    // Either name is enough for the collection to count as known. The text form is, for example,
    // "Adobe-Japan1-6", or "Adobe-Japan1-?" without a supplement.
    std::string registry, ordering;
    int supplement = -1;
    bool Known() const { return !registry.empty() || !ordering.empty(); }
    std::string Text() const {
        return registry + "-" + ordering + "-" + (supplement < 0 ? std::string("?") : std::to_string(supplement));
    }
};

// An absent or wrong /CIDSystemInfo gives an empty collection with supplement -1, for which
// Known() is false.
ArchiveCollection ArchiveCollectionOf(QPDFObjectHandle info) {
    ArchiveCollection c;
    if (!info.isDictionary()) return c;
    c.registry = ArchiveStringOf(info.getKey("/Registry"));
    c.ordering = ArchiveStringOf(info.getKey("/Ordering"));
    QPDFObjectHandle supplement = info.getKey("/Supplement");
    if (supplement.isInteger()) c.supplement = supplement.getIntValueAsInt();
    return c;
}

ArchiveCollection ArchiveCollectionOf(const GFCMap& cmap) {
    ArchiveCollection c;
    c.registry = cmap.GetRegistry();
    c.ordering = cmap.GetOrdering();
    c.supplement = cmap.GetSupplement();
    return c;
}

bool ArchiveIsIdentityCMapName(const std::string& name) {
    return name == "Identity-H" || name == "Identity-V";
}

// The names of a /Differences array, in order.
std::vector<std::string> ArchiveDifferenceNames(QPDFObjectHandle encoding) {
    // The codes between the names are dropped and repeated names stay: [65 /A /B 97 /a] gives A,
    // B, a. An encoding that is a plain name or absent has no differences.
    std::vector<std::string> names;
    if (!encoding.isDictionary()) return names;
    QPDFObjectHandle differences = encoding.getKey("/Differences");
    if (!differences.isArray()) return names;
    for (QPDFObjectHandle item : differences.aitems())
        if (item.isName()) names.push_back(item.getName().substr(1));
    return names;
}

// Whether a glyph name is one of the standard glyph list (or a uniXXXX / uXXXX name).
bool ArchiveIsStandardGlyphName(const std::string& name) {
    // ".notdef" stands for no character, so it is accepted by its name and not through the glyph
    // list.
    return name == ".notdef" || GFGlyphNames::ToUnicode(name) != 0;
}

// Whether a ToUnicode value maps to characters: not empty, and none of them 0, U+FEFF or U+FFFE.
bool ArchiveIsUnicodeValue(const std::u16string& value) {
    return !value.empty() &&
           std::none_of(value.begin(), value.end(), [](char16_t c) { return c == 0 || c == 0xFEFF || c == 0xFFFE; });
}

// The names of a list joined by spaces, the first kArchiveListedItems of them.
template <class Container, class Text>
std::string ArchiveListed(const Container& items, Text text) {
    // The ellipsis comes only with a seventeenth item; a list of exactly 16 is printed whole and
    // without it. The text argument turns one item into a string.
    std::string out;
    size_t n = 0;
    for (const auto& item : items) {
        if (n++ == kArchiveListedItems) {
            out += " ...";
            break;
        }
        out += (out.empty() ? "" : " ") + text(item);
    }
    return out;
}

std::string ArchiveHex(uint32_t code, int length) {
    // Two digits for each byte of the code, so the length shows: code 0x41 prints as "41" with one
    // byte and as "0041" with two.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", std::max(2, length * 2), code);
    return buffer;
}

// A font name with a subset tag: six capital letters and a plus sign.
bool ArchiveHasSubsetTag(const std::string& name) {
    // At least one character has to follow the plus sign: "ABCDEF+Arial" has a tag, "ABCDEF+"
    // alone has none.
    if (name.size() < 8 || name[6] != '+') return false;
    return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Fonts written directly into a resource dictionary all get the same key with object number 0.
// Callers have to test for it before they remember anything about one font.
QPDFObjGen ArchiveKeyOf(const GOFontResource& font) {
    QPDFObjectHandle dict = font.GetHandle();
    return dict.isIndirect() ? dict.getObjGen() : QPDFObjGen();
}

}  // namespace

// GOVFontStandardPart -------------------------------------------------------------------

bool GOVFontStandardPart::IsPart1(long pdfaVersion) {
    return GOPDFXSupport::GetPDFAParentVersion(pdfaVersion) == GOPDFXSupport::kPDFAPart1Rules;
}

// Gives 0 when the property is absent, does not start with a number or is not positive. Reading
// stops at the first character that is no digit, so "2 " gives 2; end still at the start means
// that no digits were read.
long GOVFontStandardPart::ClaimedPart(const GODocument& document) {
    GString value;
    if (!GOVXMPSupport::GetDocumentProperty(document, kArchiveNsPDFAID, "part", value)) return 0;
    const std::string text = value.GetUTF8();
    char* end = nullptr;
    const long part = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && part > 0 ? part : 0;
}

// GOVFontStandardCheck --------------------------------------------------------------------

GOVFontStandardCheck::GOVFontStandardCheck(long id, long titleID, long pdfaVersion)
    : GOVStandardContentCheck(id, titleID), fPDFAVersion(pdfaVersion) {}

// fSeen has to be emptied for each run, or fonts judged in an earlier run would be skipped in this
// one.
void GOVFontStandardCheck::StartProcessing() {
    fSeen.Clear();
    fConfigurations.clear();
    fClaimedPart = 0;
}

// Has to run before the text objects are visited, because Part1() reads the claim. The document's
// metadata is only asked when no version was set for the check.
void GOVFontStandardCheck::Visit(GODocument& document) {
    fClaimedPart =
        fPDFAVersion == GOVFontStandardPart::kUnknownVersion ? GOVFontStandardPart::ClaimedPart(document) : 0;
}

// A version set for the check wins over the document's claim. With neither, the answer is false,
// so the rules of the later parts apply.
bool GOVFontStandardCheck::Part1() const {
    if (fPDFAVersion != GOVFontStandardPart::kUnknownVersion) return GOVFontStandardPart::IsPart1(fPDFAVersion);
    return fClaimedPart == 1;
}

void GOVFontStandardCheck::Visit(GOContentObject& object) {
    auto* text = GOVTextOf(object);
    const GOFontResource* font = text ? text->GetFont().get() : nullptr;
    if (!font) return;
    const QPDFObjGen key = ArchiveKeyOf(*font);
    // Fonts written directly into a resource dictionary have no number: judged each time.
    if (key.getObj() == 0 || fSeen.First(key)) CheckFont(*font, *text);
    // Runs for each text, and after the font was judged: the Unicode check notes in CheckFont
    // which fonts need a mapping and reads that note in its CheckText.
    CheckText(*font, *text);
}

// The two columns are the ones Report fills, so all findings of these checks have the same form.
void GOVFontStandardCheck::NewFontConfigurations(std::initializer_list<int32_t> stringIDs) {
    for (int32_t id : stringIDs) fConfigurations[id] = GOVNewConfiguration(*this, id, {"FontName", "Detail"});
}

void GOVFontStandardCheck::Report(const GOFontResource& font, int32_t stringID, const std::string& detail) {
    // find is used because indexing the map would add an empty entry for an ID that was not set
    // up.
    const auto it = fConfigurations.find(stringID);
    if (it == fConfigurations.end() || !it->second) {
        // Not logging: the finding still decides the verdict.
        MarkPDFXCheckFailed();
        return;
    }
    GrRecordConfiguration* configuration = it->second;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font.GetFontName()));
    GrSetNamedValue(values, "Detail", GrValue(GString(detail)));
    LogFinding(values, configuration);
}

// GOVCheckFontEncoding ------------------------------------------------------------------

GOVCheckFontEncoding::GOVCheckFontEncoding(long pdfaVersion)
    : GOVFontStandardCheck(kGOVActionCheckFontEncoding, kStrTitleCheckFontEncoding, pdfaVersion) {}

// Each string ID that CheckFont passes to Report has to be in this list; one left out would still
// count as a finding but would not be logged.
void GOVCheckFontEncoding::LogConfiguration() {
    NewFontConfigurations({kStrSymbolicTrueTypeEncoding, kStrSymbolicTrueTypeCMap, kStrNonSymbolicTrueTypeEncoding,
                           kStrTrueTypeDifferences, kStrNonSymbolicTrueTypeCMap, kStrTrueTypeSymbolicFlags,
                           kStrFontDictionaryForm});
}

namespace {
// What a font dictionary (or a composite font's CIDFont) lacks of the form PDF defines: /Type
// /Font, a font type PDF knows as /Subtype and, for all but Type 3 fonts, a /BaseFont name.
// Empty when it has all.
std::string FontFormFault(QPDFObjectHandle dict, bool descendant) {
    // The tests stop at the first fault, so a dictionary yields one message however many entries
    // are wrong.
    if (!dict.isDictionary()) return "the font is no dictionary";
    if (!dict.getKey("/Type").isNameAndEquals("/Font")) return "/Type is not /Font";
    static const char* const kSimple[] = {"/Type1", "/MMType1", "/TrueType", "/Type3", "/Type0"};
    static const char* const kDescendant[] = {"/CIDFontType0", "/CIDFontType2"};
    // The two levels have separate lists: /Type0 is refused as a CIDFont, and /CIDFontType2 is
    // refused as the font that a text names.
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    bool known = false;
    if (subtype.isName())
        for (const char* name : descendant ? std::vector<const char*>(std::begin(kDescendant), std::end(kDescendant))
                                           : std::vector<const char*>(std::begin(kSimple), std::end(kSimple)))
            known = known || subtype.getName() == name;
    if (!known) return "/Subtype is not a font type PDF defines";
    if (!subtype.isNameAndEquals("/Type3") && !dict.getKey("/BaseFont").isName()) return "no /BaseFont name";
    return std::string();
}
}  // namespace

GOV_DEFINE_SETTINGS_TABLE(GOVCheckFontEncoding, GOVField<&GOVCheckFontEncoding::fPDFAVersion>(1, "PDFAVersion"))

void GOVCheckFontEncoding::CheckFont(const GOFontResource& font, GOTextBase&) {
    QPDFObjectHandle dict = font.GetHandle();
    std::string fault = FontFormFault(dict, false);
    // A composite font is tested on both levels, but its CIDFont only when the outer dictionary
    // has no fault. The prefix "CIDFont: " tells in the finding which level is meant.
    if (fault.empty() && dict.getKey("/Subtype").isNameAndEquals("/Type0")) {
        QPDFObjectHandle descendants = dict.getKey("/DescendantFonts");
        fault = descendants.isArray() && descendants.getArrayNItems() == 1
                    ? FontFormFault(descendants.getArrayItem(0), true)
                    : std::string("no single CIDFont in /DescendantFonts");
        if (!fault.empty()) fault = "CIDFont: " + fault;
    }
    if (!fault.empty()) Report(font, kStrFontDictionaryForm, fault);
    // The form of the dictionary is judged for all fonts; the rules from here on concern embedded
    // simple TrueType fonts only.
    if (font.GetType() != GOFontResource::eTrueType || !font.IsEmbedded()) return;
    const bool part1 = Part1();
    QPDFObjectHandle descriptor = ArchiveDescriptor(font);
    // Without a descriptor or an integer /Flags the flags count as 0, and the font is handled as
    // non-symbolic.
    QPDFObjectHandle flagsObject = descriptor.isDictionary() ? descriptor.getKey("/Flags") : descriptor;
    const long long flags = flagsObject.isInteger() ? flagsObject.getIntValue() : 0;
    // With the bit values of PDF, flags of 36 (4 + 32) set both. Outside part 1 that is reported,
    // and the font then still goes through the symbolic branch.
    const bool symbolic = (flags & GOFontResource::eSymbolic) != 0;
    const bool nonSymbolic = (flags & GOFontResource::eNonSymbolic) != 0;
    // Flags that call the font both symbolic and non-symbolic contradict each other; a font
    // with neither is read as non-symbolic (the Symbolic flag decides).
    if (!part1 && symbolic && nonSymbolic)
        Report(font, kStrTrueTypeSymbolicFlags, "both the Symbolic and the Nonsymbolic flag are set");

    const std::shared_ptr<GFFontProgram> program = font.GetFontProgram();
    // An unreadable program leaves this list empty. The cmap rules below therefore also test
    // program, or such a font would be reported for lacking subtables.
    const std::vector<std::pair<int, int>> cmaps =
        program ? program->GetCharMapIDs() : std::vector<std::pair<int, int>>();
    // The pairs are platform and encoding IDs of the TrueType cmap table: (3,1) is Windows
    // Unicode, (3,0) Windows symbol and (1,0) Macintosh Roman.
    auto has = [&](int platform, int encoding) {
        return std::find(cmaps.begin(), cmaps.end(), std::make_pair(platform, encoding)) != cmaps.end();
    };
    auto cmapList = [&]() {
        return cmaps.empty() ? std::string("none") : ArchiveListed(cmaps, [](const std::pair<int, int>& id) {
            return "(" + std::to_string(id.first) + "," + std::to_string(id.second) + ")";
        });
    };
    QPDFObjectHandle encoding = font.GetHandle().getKey("/Encoding");

    // The branch returns at its end, so the rules on named encodings and differences do not reach
    // symbolic fonts. Subtables (1,0) and (3,0) together are reported in part 1 and accepted
    // otherwise; a single (1,0) passes in both.
    if (symbolic) {
        if (!encoding.isNull())
            Report(font, kStrSymbolicTrueTypeEncoding, "the font dictionary has an /Encoding entry");
        // ISO 19005-1 asks for exactly one encoding; ISO 19005-2 also accepts several when one
        // of them is (3,0).
        if (program && cmaps.size() != 1 && (part1 || !has(3, 0)))
            Report(font, kStrSymbolicTrueTypeCMap, "the program's cmap subtables: " + cmapList());
        return;
    }

    // The encoding is either a name or a dictionary with a /BaseEncoding. An absent encoding and a
    // dictionary without a base both give an empty string, and so both are reported.
    const std::string base = encoding.isName()
                                 ? ArchiveNameOf(encoding)
                                 : ArchiveNameOf(encoding.isDictionary() ? encoding.getKey("/BaseEncoding") : encoding);
    if (base != "MacRomanEncoding" && base != "WinAnsiEncoding")
        Report(font, kStrNonSymbolicTrueTypeEncoding,
               encoding.isNull() ? std::string("the font dictionary has no /Encoding")
                                 : "the encoding is " + (base.empty() ? std::string("not named") : base));
    const std::vector<std::string> differences = ArchiveDifferenceNames(encoding);
    // ISO 19005-1 (with its second corrigendum): an encoding dictionary of a non-symbolic
    // TrueType font has no /Differences at all.
    const bool forbidden = part1 && encoding.isDictionary() && encoding.hasKey("/Differences");
    if (forbidden) Report(font, kStrTrueTypeDifferences, "the encoding dictionary has a /Differences entry");
    // Unknown names are reported only where /Differences is allowed at all, so the entry does not
    // give two findings for one cause.
    std::vector<std::string> unknown;
    for (const std::string& name : differences)
        if (!ArchiveIsStandardGlyphName(name)) unknown.push_back(name);
    if (!forbidden && !unknown.empty())
        Report(font, kStrTrueTypeDifferences,
               "not standard glyph names: " + ArchiveListed(unknown, [](const std::string& s) { return s; }));
    // A program with only (1,0) passes with plain WinAnsiEncoding but is reported once
    // /Differences names a glyph. The else keeps it to one finding, and the message shows the
    // subtables that were found.
    if (!part1 && program) {
        if (!differences.empty() && !has(3, 1))
            Report(font, kStrNonSymbolicTrueTypeCMap,
                   "differences given without a (3,1) cmap subtable; subtables: " + cmapList());
        else if (!has(3, 1) && !has(1, 0))
            Report(font, kStrNonSymbolicTrueTypeCMap, "no (3,1) or (1,0) cmap subtable; subtables: " + cmapList());
    }
}

// GOVCheckFontToUnicode -----------------------------------------------------------------

GOVCheckFontToUnicode::GOVCheckFontToUnicode(long pdfaVersion)
    : GOVFontStandardCheck(kGOVActionCheckFontToUnicode, kStrTitleCheckFontToUnicode, pdfaVersion) {}

// fNeedsMapping is filled by CheckFont, which runs once for a numbered font. It therefore has to
// be cleared together with the base class's fSeen: clearing it alone would leave fonts already
// seen without an entry, and CheckText would pass them over.
void GOVCheckFontToUnicode::StartProcessing() {
    GOVFontStandardCheck::StartProcessing();
    fNeedsMapping.clear();
    fReportedUnmapped.clear();
    fClaimsUnicodeLevel = false;
}

void GOVCheckFontToUnicode::Visit(GODocument& document) {
    GOVFontStandardCheck::Visit(document);
    fClaimsUnicodeLevel = false;
    // Levels A and U turn the check on by themselves, see Applies(). The claim only matters for a
    // level B version, where a document that claims more is held to its claim.
    if (GOPDFXSupport::GetPDFAConformance(fPDFAVersion) != GOPDFXSupport::kConformanceB) return;
    GString level;
    if (!GOVXMPSupport::GetDocumentProperty(document, kArchiveNsPDFAID, "conformance", level)) return;
    const std::string claimed = level.GetUTF8();
    // The claimed part has to be the part checked for. With part 1 only a claim of A counts; with
    // part 2 both A and U do.
    const long part = GOVFontStandardPart::IsPart1(fPDFAVersion) ? 1 : 2;
    // Part 1 knows levels a and b; part 2 also u.
    fClaimsUnicodeLevel =
        GOVFontStandardPart::ClaimedPart(document) == part && (claimed == "A" || (claimed == "U" && part == 2));
}

void GOVCheckFontToUnicode::LogConfiguration() {
    NewFontConfigurations({kStrUnicodeMissing, kStrToUnicodeInvalid, kStrToUnicodeBadValue});
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckFontToUnicode, GOVField<&GOVCheckFontToUnicode::fPDFAVersion>(1, "PDFAVersion"))

bool GOVCheckFontToUnicode::Applies() const {
    const GOPDFXSupport::PDFAConformance level = GOPDFXSupport::GetPDFAConformance(fPDFAVersion);
    return level == GOPDFXSupport::kConformanceA || level == GOPDFXSupport::kConformanceU || fClaimsUnicodeLevel;
}

bool GOVCheckFontToUnicode::IsExempt(const GOFontResource& font, bool part1) {
    // Decides whether a font's characters can be told without a /ToUnicode map. For a composite
    // font the collection of its CIDFont alone decides: Adobe-Japan1 is exempt, Adobe-Identity is
    // not.
    if (font.GetType() == GOFontResource::eType0) {
        QPDFObjectHandle descendant = ArchiveDescendant(font);
        const ArchiveCollection c =
            ArchiveCollectionOf(descendant.isDictionary() ? descendant.getKey("/CIDSystemInfo") : descendant);
        return c.registry == "Adobe" &&
               (c.ordering == "GB1" || c.ordering == "CNS1" || c.ordering == "Japan1" || c.ordering == "Korea1");
    }
    // Outside part 1 a non-symbolic TrueType font is exempt whatever its encoding; in part 1 it
    // has to pass the encoding test below like other simple fonts.
    if (font.GetType() == GOFontResource::eTrueType && !font.IsSymbolic() && !part1) return true;
    QPDFObjectHandle encoding = font.GetHandle().getKey("/Encoding");
    const std::string base = encoding.isName()
                                 ? ArchiveNameOf(encoding)
                                 : ArchiveNameOf(encoding.isDictionary() ? encoding.getKey("/BaseEncoding") : encoding);
    const std::vector<std::string> differences = ArchiveDifferenceNames(encoding);
    // StandardEncoding is not among these, so a font that names it and gives no differences is not
    // exempt.
    const bool standardBase = base == "MacRomanEncoding" || base == "MacExpertEncoding" || base == "WinAnsiEncoding";
    if (!standardBase && differences.empty()) return false;
    // True for an empty list, so plain WinAnsiEncoding is enough. Differences without a standard
    // base also suffice, as long as each name is known; a single unknown name ends the exemption.
    return std::all_of(differences.begin(), differences.end(), ArchiveIsStandardGlyphName);
}

void GOVCheckFontToUnicode::CheckFont(const GOFontResource& font, GOTextBase&) {
    if (!Applies()) return;
    QPDFObjectHandle toUnicode = font.GetHandle().getKey("/ToUnicode");
    // A map that is present is judged even when the font is exempt. A missing one is no fault yet,
    // because only CheckText sees which codes are really used.
    if (!toUnicode.isNull()) {
        std::string data;
        if (!toUnicode.isStream())
            Report(font, kStrToUnicodeInvalid, "/ToUnicode is no CMap stream");
        else if (!ArchiveDecoded(toUnicode, data))
            Report(font, kStrToUnicodeInvalid, "the /ToUnicode stream cannot be decoded");
        else {
            // Each mapping is keyed by code length and code. The codes collected here are those
            // whose value gives no usable character, such as an empty one or U+FEFF.
            const std::shared_ptr<GFCMap> map = GFCMap::Parse(data);
            std::vector<std::pair<int, uint32_t>> bad;
            for (const auto& mapping : map->GetUnicodeMappings())
                if (!ArchiveIsUnicodeValue(mapping.second)) bad.push_back(mapping.first);
            if (!bad.empty())
                Report(font, kStrToUnicodeBadValue,
                       "codes: " + ArchiveListed(bad, [](const std::pair<int, uint32_t>& code) {
                           return ArchiveHex(code.second, code.first);
                       }));
        }
    }
    // A font without an object number is entered under the common key 0, which says only that some
    // such font needs a mapping.
    if (!IsExempt(font, Part1())) fNeedsMapping.insert(ArchiveKeyOf(font));
}

void GOVCheckFontToUnicode::CheckText(const GOFontResource& font, GOTextBase& text) {
    const QPDFObjGen key = ArchiveKeyOf(font);
    // A numbered font is reported at the first text with an unmapped code. Later texts in that
    // font are skipped, so the finding lists the codes of that one text.
    if (!fNeedsMapping.count(key) || fReportedUnmapped.count(key)) return;
    // Key 0 may have been entered by another font, so a font without a number is asked about its
    // own exemption again.
    if (key.getObj() == 0 && IsExempt(font, Part1())) return;
    const std::shared_ptr<const GFCMap> toUnicode = font.GetToUnicode();
    // A simple font's code also maps to Unicode by the name its encoding gives its glyph (the
    // font's own encoding where it names none), when the name is one of the standard glyph
    // list or of the Symbol font's glyphs.
    const std::shared_ptr<GFSimpleEncoding> encoding = font.IsSimple() ? font.GetSimpleEncoding() : nullptr;
    // Names help only for one-byte codes of simple fonts; for composite fonts encoding is null and
    // the answer is false. ".notdef" is excluded because it maps the code to no character.
    auto named = [&](uint32_t code, int length) {
        if (!encoding || length != 1 || code > 0xFF) return false;
        const std::string& name = encoding->GetGlyphName(int(code));
        return !name.empty() && name != ".notdef" && GFGlyphNames::ToUnicode(name) != 0;
    };
    const std::string codes = text.GetCodes();
    std::vector<std::pair<int, uint32_t>> unmapped;
    for (size_t pos = 0; pos < codes.size();) {
        uint32_t code = 0;
        int length = 1;
        const size_t next = font.NextCode(codes, pos, code, length);
        // Moves on by at least one byte, so the loop ends even when NextCode does not advance.
        pos = next > pos ? next : pos + 1;
        // A value of 0, U+FEFF or U+FFFE maps the code to no character.
        if (toUnicode && ArchiveIsUnicodeValue(toUnicode->GetUnicode(code, length))) continue;
        if (named(code, length)) continue;
        // The length belongs to the entry because 41 and 0041 are different codes. The search
        // keeps each code once, in the order of first use.
        const std::pair<int, uint32_t> entry(length, code);
        if (std::find(unmapped.begin(), unmapped.end(), entry) == unmapped.end()) unmapped.push_back(entry);
    }
    if (unmapped.empty()) return;
    // Key 0 is not remembered, since that would silence the other fonts without a number.
    if (key.getObj() != 0) fReportedUnmapped.insert(key);
    Report(font, kStrUnicodeMissing,
           std::string(toUnicode ? "codes the /ToUnicode map leaves out: " : "no /ToUnicode map for codes: ") +
               ArchiveListed(unmapped,
                             [](const std::pair<int, uint32_t>& code) { return ArchiveHex(code.second, code.first); }));
}

// GOVCheckType0CMap -----------------------------------------------------------------------

GOVCheckType0CMap::GOVCheckType0CMap(long purpose, long pdfaVersion)
    : GOVFontStandardCheck(kGOVActionCheckType0CMap, kStrTitleCheckType0CMap, pdfaVersion), fPurpose(purpose) {}

void GOVCheckType0CMap::LogConfiguration() {
    NewFontConfigurations({kStrCMapNotEmbedded, kStrCMapWMode, kStrCMapCollection, kStrCMapUseCMap});
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckType0CMap, GOVField<&GOVCheckType0CMap::fPurpose>(1, "Purpose"),
                          GOVField<&GOVCheckType0CMap::fPDFAVersion>(2, "PDFAVersion"))

void GOVCheckType0CMap::CheckFont(const GOFontResource& font, GOTextBase&) {
    // Only composite fonts have a CMap to judge. Cases that leave no usable CMap return early; the
    // comparison of collections at the end is made for the PDF/A purpose only.
    if (font.GetType() != GOFontResource::eType0) return;
    const bool pdfa = fPurpose == kPurposePDFA;
    QPDFObjectHandle encoding = font.GetHandle().getKey("/Encoding");
    ArchiveCollection cmapCollection;
    bool identity = false;
    if (encoding.isName()) {
        const std::string name = ArchiveNameOf(encoding);
        // The Identity CMaps need no embedding and are bound to no collection, so they are kept
        // apart from the predefined ones and skip the comparison below.
        identity = ArchiveIsIdentityCMapName(name);
        const std::shared_ptr<const GFCMap> predefined = identity ? nullptr : GFCMap::GetPredefined(name);
        if (!identity && !predefined) {
            Report(font, kStrCMapNotEmbedded, "the CMap " + name + " is no predefined CMap and not embedded");
            return;
        }
        // This does not return: a predefined CMap that part 1 wants embedded still has its
        // collection compared with the CIDFont's.
        if (!identity && pdfa && Part1()) Report(font, kStrCMapNotEmbedded, "the CMap " + name + " is not embedded");
        if (predefined) cmapCollection = ArchiveCollectionOf(*predefined);
    } else if (encoding.isStream()) {
        std::string data;
        if (!ArchiveDecoded(encoding, data)) {
            Report(font, kStrCMapNotEmbedded, "the embedded CMap cannot be decoded");
            return;
        }
        const std::shared_ptr<GFCMap> cmap = GFCMap::Parse(data);
        QPDFObjectHandle dict = encoding.getDict();
        QPDFObjectHandle wmode = dict.getKey("/WMode");
        // A missing /WMode means 0, horizontal writing. A vertical CMap whose data says 1 is
        // therefore reported when its dictionary leaves the entry out.
        const int dictWMode = wmode.isInteger() ? wmode.getIntValueAsInt() : 0;
        if (dictWMode != cmap->GetWMode())
            Report(font, kStrCMapWMode,
                   "/WMode " + std::to_string(dictWMode) + " in the dictionary, " + std::to_string(cmap->GetWMode()) +
                       " in the CMap data");
        // The dictionary's collection comes first; the one in the CMap data is used only when the
        // dictionary gives neither Registry nor Ordering.
        cmapCollection = ArchiveCollectionOf(dict.getKey("/CIDSystemInfo"));
        if (!cmapCollection.Known()) cmapCollection = ArchiveCollectionOf(*cmap);
        if (pdfa && !Part1()) {
            QPDFObjectHandle use = dict.getKey("/UseCMap");
            // A name in the dictionary wins over the one in the CMap data. An embedded base CMap
            // is caught by the stream test before the name is looked at, so there is one finding
            // at most.
            std::string used = use.isName() ? ArchiveNameOf(use) : cmap->GetUseCMapName();
            if (use.isStream())
                Report(font, kStrCMapUseCMap, "the CMap builds on an embedded CMap");
            else if (!used.empty() && !ArchiveIsIdentityCMapName(used) && !GFCMap::GetPredefined(used))
                Report(font, kStrCMapUseCMap, "the CMap builds on " + used + ", which is not predefined");
        }
        // For other purposes an unknown collection is no finding; the test after this block then
        // ends the check.
        if (pdfa && !cmapCollection.Known()) {
            Report(font, kStrCMapCollection, "the embedded CMap gives no character collection (/CIDSystemInfo)");
            return;
        }
    } else {
        Report(font, kStrCMapNotEmbedded, "the font has no CMap (/Encoding)");
        return;
    }
    if (!pdfa || identity || !cmapCollection.Known()) return;
    QPDFObjectHandle descendant = ArchiveDescendant(font);
    // Registry and Ordering are compared in all parts. A CMap of supplement 6 with a CIDFont of
    // supplement 4 passes in part 1 and is reported otherwise; a CMap without a supplement sets no
    // lower limit. A CIDFont without /CIDSystemInfo has empty names and so does not agree.
    const ArchiveCollection fontCollection =
        ArchiveCollectionOf(descendant.isDictionary() ? descendant.getKey("/CIDSystemInfo") : descendant);
    // Registry and Ordering agree (ISO 19005-1 6.3.3.1); part 2 (6.2.11.3.1) also asks the
    // CIDFont's Supplement to be at least the CMap's.
    const bool same = fontCollection.registry == cmapCollection.registry &&
                      fontCollection.ordering == cmapCollection.ordering &&
                      (Part1() || cmapCollection.supplement < 0 || fontCollection.supplement >= cmapCollection.supplement);
    if (!same) Report(font, kStrCMapCollection, "CMap " + cmapCollection.Text() + ", CIDFont " + fontCollection.Text());
}

// GOVCheckType2CIDToGIDMap ----------------------------------------------------------------

GOVCheckType2CIDToGIDMap::GOVCheckType2CIDToGIDMap()
    : GOVFontStandardCheck(kGOVActionCheckType2CIDToGIDMap, kStrTitleCheckType2CIDToGIDMap,
                           GOVFontStandardPart::kUnknownVersion) {}

void GOVCheckType2CIDToGIDMap::LogConfiguration() {
    NewFontConfigurations({kStrCIDToGIDMapMissing});
}

void GOVCheckType2CIDToGIDMap::CheckFont(const GOFontResource& font, GOTextBase&) {
    if (font.GetType() != GOFontResource::eType0 || font.GetDescendantSubtypeName() != "CIDFontType2") return;
    QPDFObjectHandle descendant = ArchiveDescendant(font);
    // A font without a usable CIDFont gives null here and is reported like one without the entry.
    QPDFObjectHandle map = descendant.isDictionary() ? descendant.getKey("/CIDToGIDMap") : descendant;
    // Only there to receive the decoded bytes: the check asks whether the stream can be decoded,
    // not what it maps.
    std::string data;
    if (map.isNull())
        Report(font, kStrCIDToGIDMapMissing, "the CIDFont has no /CIDToGIDMap");
    else if (map.isName() && map.getName() != "/Identity")
        Report(font, kStrCIDToGIDMapMissing, "/CIDToGIDMap is the name " + ArchiveNameOf(map) + ", not Identity");
    else if (!map.isName() && !map.isStream())
        Report(font, kStrCIDToGIDMapMissing, "/CIDToGIDMap is neither Identity nor a stream");
    else if (map.isStream() && !ArchiveDecoded(map, data))
        Report(font, kStrCIDToGIDMapMissing, "the /CIDToGIDMap stream cannot be decoded");
}

// GOVCheckGlyphSet ------------------------------------------------------------------------

GOVCheckGlyphSet::GOVCheckGlyphSet(long pdfaVersion)
    : GOVFontStandardCheck(kGOVActionCheckGlyphSet, kStrTitleCheckGlyphSet, pdfaVersion) {}

void GOVCheckGlyphSet::LogConfiguration() {
    NewFontConfigurations({kStrCharSetMissing, kStrCharSetIncomplete, kStrCIDSetMissing, kStrCIDSetIncomplete});
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckGlyphSet, GOVField<&GOVCheckGlyphSet::fPDFAVersion>(1, "PDFAVersion"))

void GOVCheckGlyphSet::Visit(GOContentObject& object) {
    // A font is judged at its first use for rendering: text drawn with rendering mode 3 only
    // is not rendered, and its font's glyph list is not what the rule is about.
    auto* text = GOVTextOf(object);
    // Returning before the base class runs keeps the font out of fSeen, so visible text that comes
    // later still gets it judged.
    if (text && text->GetRenderMode() == 3) return;
    GOVFontStandardCheck::Visit(object);
}

void GOVCheckGlyphSet::CheckFont(const GOFontResource& font, GOTextBase&) {
    // Without an embedded program there is nothing to compare a list with. Simple TrueType and
    // Type 3 fonts fall through both branches, as neither list is checked for them.
    if (!font.IsEmbedded()) return;
    if (font.GetType() == GOFontResource::eType1 || font.GetType() == GOFontResource::eMMType1)
        CheckCharSet(font);
    else if (font.GetType() == GOFontResource::eType0)
        CheckCIDSet(font);
}

void GOVCheckGlyphSet::CheckCharSet(const GOFontResource& font) {
    const bool part1 = Part1();
    QPDFObjectHandle descriptor = ArchiveDescriptor(font);
    QPDFObjectHandle charSet = descriptor.isDictionary() ? descriptor.getKey("/CharSet") : descriptor;
    if (!charSet.isString()) {
        // Only part 1 asks for the list, and only for subsets. A list that is present is compared
        // below in any part.
        if (part1 && font.IsSubset()) Report(font, kStrCharSetMissing, "the font descriptor has no /CharSet");
        return;
    }
    const std::shared_ptr<GFFontProgram> program = font.GetFontProgram();
    if (!program || !program->HasGlyphNames()) return;  // an unreadable program is reported elsewhere
    // Sets are sorted, which std::set_difference needs, and they swallow names listed twice.
    // ".notdef" is left out on both sides, so it is neither missing nor extra.
    std::set<std::string> inProgram, listed;
    for (long glyph = 0; glyph < program->GetNumGlyphs(); ++glyph) {
        const std::string name = program->GetGlyphName(unsigned(glyph));
        if (!name.empty() && name != ".notdef") inProgram.insert(name);
    }
    const std::string text = charSet.getStringValue();
    // Cuts the list at its slashes and drops white space after a name: "/A/B /space" gives A, B
    // and space. The last name runs to the end of the string, and the npos found there ends the
    // loop.
    for (size_t pos = text.find('/'); pos != std::string::npos;) {
        const size_t next = text.find('/', pos + 1);
        std::string name = text.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
        if (!name.empty() && name != ".notdef") listed.insert(name);
        pos = next;
    }
    // With glyphs A and B in the program and A and C in the list, B is missing in any part, while
    // C is extra in part 1 only.
    std::vector<std::string> missing, extra;
    std::set_difference(inProgram.begin(), inProgram.end(), listed.begin(), listed.end(), std::back_inserter(missing));
    if (part1)
        std::set_difference(listed.begin(), listed.end(), inProgram.begin(), inProgram.end(),
                            std::back_inserter(extra));
    if (missing.empty() && extra.empty()) return;
    auto same = [](const std::string& s) { return s; };
    std::string detail;
    if (!missing.empty()) detail = "glyphs of the program not listed: " + ArchiveListed(missing, same);
    if (!extra.empty())
        detail += (detail.empty() ? "" : "; ") + std::string("listed glyphs not in the program: ") +
                  ArchiveListed(extra, same);
    Report(font, kStrCharSetIncomplete, detail);
}

void GOVCheckGlyphSet::CheckCIDSet(const GOFontResource& font) {
    const bool part1 = Part1();
    QPDFObjectHandle descendant = ArchiveDescendant(font);
    QPDFObjectHandle descriptor = ArchiveDescriptor(font);
    QPDFObjectHandle cidSet = descriptor.isDictionary() ? descriptor.getKey("/CIDSet") : descriptor;
    // The tag may stand in the CIDFont's name only, so both names are looked at.
    const bool subset = font.IsSubset() || (descendant.isDictionary() &&
                                            ArchiveHasSubsetTag(ArchiveNameOf(descendant.getKey("/BaseFont"))));
    if (!cidSet.isStream()) {
        if (part1 && subset) Report(font, kStrCIDSetMissing, "the font descriptor has no /CIDSet stream");
        return;
    }
    const std::shared_ptr<GFFontProgram> program = font.GetFontProgram();
    if (!program) return;  // an unreadable program is reported elsewhere
    std::string bits;
    if (!ArchiveDecoded(cidSet, bits)) {
        Report(font, kStrCIDSetIncomplete, "the /CIDSet stream cannot be decoded");
        return;
    }
    // The CIDs of the program: those of a CID-keyed program, else through the CIDToGIDMap.
    // A TrueType subset often keeps the slots of the glyphs it left out, empty: such a CID
    // need not be marked, and may be (present: may be marked; required: must be).
    std::set<unsigned> present, required;
    const long numGlyphs = program->GetNumGlyphs();
    // A glyph whose outline cannot be read counts as empty, as does a space. Its CID may be marked
    // but does not have to be.
    auto hasOutline = [&](unsigned glyph) {
        GOutline outline;
        return program->GetOutline(glyph, outline) && outline.GetNumNodes() > 0;
    };
    // A CID-keyed program names its CIDs itself, so each of them is required, whether or not its
    // glyph is empty.
    if (program->IsCIDKeyed()) {
        for (unsigned cid : program->GetCIDs()) present.insert(cid);
        required = present;
    } else {
        QPDFObjectHandle map = descendant.isDictionary() ? descendant.getKey("/CIDToGIDMap") : descendant;
        std::string mapData;
        // False for Identity, for a missing map and for one that cannot be decoded; CIDs are then
        // taken as glyph numbers, one for each glyph of the program.
        const bool mapped = map.isStream() && ArchiveDecoded(map, mapData);
        const size_t count = mapped ? mapData.size() / 2 : size_t(std::max(0L, numGlyphs));
        for (size_t cid = 0; cid < count; ++cid) {
            // Two bytes for each CID, the high one first: bytes 00 2A at offsets 10 and 11 send
            // CID 5 to glyph 42. Halving the size drops an odd byte at the end.
            const unsigned glyph =
                mapped ? unsigned(uint8_t(mapData[cid * 2])) << 8 | uint8_t(mapData[cid * 2 + 1]) : unsigned(cid);
            // Glyph 0 in a map means that the CID has no glyph of its own, and a number past the
            // last glyph names nothing in this program. Neither makes the CID present.
            if ((mapped && glyph == 0) || long(glyph) >= numGlyphs) continue;
            present.insert(unsigned(cid));
            if (hasOutline(glyph)) required.insert(unsigned(cid));
        }
    }
    // CID 0 is the .notdef glyph and is not asked for; the search for extra CIDs starts at 1 for
    // the same reason.
    present.erase(0);
    required.erase(0);
    // Bits count from the high end of each byte: CID 10 is in byte 1 under mask 0x20. A CID past
    // the end of the stream counts as not marked, so a short stream needs no padding.
    auto isSet = [&](unsigned cid) {
        return cid / 8 < bits.size() && (uint8_t(bits[cid / 8]) & (0x80u >> (cid % 8))) != 0;
    };
    // Missing is measured against required, extra against present. The CID of an empty glyph in a
    // TrueType subset therefore passes both marked and unmarked. Extra marks are looked for in
    // part 1 only.
    std::vector<unsigned> missing, extra;
    for (unsigned cid : required)
        if (!isSet(cid)) missing.push_back(cid);
    if (part1)
        for (unsigned cid = 1; cid < bits.size() * 8; ++cid)
            if (isSet(cid) && !present.count(cid)) extra.push_back(cid);
    if (missing.empty() && extra.empty()) return;
    // The messages give the full number of CIDs before the list, because ArchiveListed stops after
    // 16 of them.
    auto number = [](unsigned cid) { return std::to_string(cid); };
    std::string detail;
    if (!missing.empty())
        detail = std::to_string(missing.size()) + " CIDs of the program not marked: " + ArchiveListed(missing, number);
    if (!extra.empty())
        detail += (detail.empty() ? "" : "; ") + std::to_string(extra.size()) +
                  " marked CIDs not in the program: " + ArchiveListed(extra, number);
    Report(font, kStrCIDSetIncomplete, detail);
}
