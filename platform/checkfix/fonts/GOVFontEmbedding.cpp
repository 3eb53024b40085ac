#include "GOVFontEmbedding.h"
#include "GOVStreamData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GADoc.h"
#include "GException.h"
#include "GFFontProgram.h"
#include "GAFlateMemo.h"
#include "GFFontSubset.h"
#include "GFSimpleEncoding.h"
#include "GFSystemFonts.h"
#include "GOContent.h"
#include "GOFontResource.h"
#include "GOForm.h"
#include "GOText.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVContentSelection.h"
#include "GOVFixFailures.h"
#include "GOVFontStandards.h"
#include "GOVFontUsage.h"
#include "GOVFontVisitors.h"
#include "GOVLoggers.h"
#include "GLookupTable.h"
#include "GOVFontStandardsIDs.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GOVRealNumber.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

GOFontResource* FontOfText(GOContentObject& object) {
    auto* text = GOVTextOf(object);
    return text ? text->GetFont().get() : nullptr;
}

// Whether a font's name is that of a barcode font (its glyphs are bars, not letters).
bool IsBarcodeFontName(const std::string& name) {
    std::string plain;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kMarks[] = {"barcode", "3of9",       "code39",    "code93",   "code128",
                                         "ean13",   "ean8",       "ean128",    "gs1128",   "upca",
                                         "upce",    "2of5",       "codabar",   "postnet",  "idautomation",
                                         "pdf417",  "datamatrix", "azteccode", "maxicode", "intelligentmail"};
    for (const char* mark : kMarks)
        if (plain.find(mark) != std::string::npos) return true;
    return false;
}

// The font's name without a subset tag.
std::string PlainName(const GOFontResource& font) {
    return font.GetFontName(true).GetUTF8();
}

// An open descriptor of a file for reading; throws GException (kGErrFileRead) when the file
// cannot be opened.
class ReadDescriptor {
public:
    explicit ReadDescriptor(const std::string& path) : fFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fFd < 0) throw GException(kGErrFileRead, std::vector<GString>{GString(path)});
    }
    ~ReadDescriptor() { ::close(fFd); }
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    // Reads into `out` until it is full, the file ends or a read fails; what was read is kept
    // (the rest of `out` is cut off).
    void ReadInto(std::string& out) const { out.resize(Read(&out[0], out.size())); }
    // Appends what the file has besides (until it ends or a read fails).
    void AppendRest(std::string& out) const {
        char piece[16384];
        for (size_t n; (n = Read(piece, sizeof piece)) > 0;) out.append(piece, n);
    }
    // The size the file tells (0 when it tells none).
    size_t Size() const {
        struct stat st {};
        return ::fstat(fFd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 ? size_t(st.st_size) : 0;
    }

private:
    size_t Read(char* to, size_t size) const {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fFd, to + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        return done;
    }

    int fFd;
};

std::string ReadFile(const std::string& path) {
    const ReadDescriptor file(path);
    // Read at once into a string of the file's size; whatever a file that does not tell its
    // size (or grew) has besides is appended.
    std::string data(file.Size(), '\0');
    file.ReadInto(data);
    file.AppendRest(data);
    return data;
}

// The first bytes of a file (fewer when it is shorter), which tell its form. Throws like
// ReadFile when the file cannot be opened.
std::string ReadHead(const std::string& path, size_t size) {
    const ReadDescriptor file(path);
    std::string head(size, '\0');
    file.ReadInto(head);
    return head;
}

QPDFObjectHandle NewStream(const GOFontResource& font, const std::string& data) {
    QPDF& qpdf = font.GetGAObject().GetDoc().GetQPDF();
    return qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, data));
}

// A stream of bytes held shared, read where they are instead of copied into the stream (a
// whole font program is some hundred KB): the stream's data hold on to them for as long as
// they are its data. Nothing writes into a stream's data, which are only piped onwards.
QPDFObjectHandle NewStream(const GOFontResource& font, const std::shared_ptr<const std::string>& data) {
    QPDF& qpdf = font.GetGAObject().GetDoc().GetQPDF();
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(data->data()));
    std::shared_ptr<Buffer> buffer(new Buffer(bytes, data->size()), [held = data](Buffer* b) { delete b; });
    return qpdf.makeIndirectObject(QPDFObjectHandle::newStream(&qpdf, std::move(buffer)));
}

// The programs opened while a font is embedded, by their bytes and face: a font file, or a
// table of it, that several steps read is opened once. Like GFFontProgram::Open, Open throws
// GException for data FreeType cannot read. A whole program of an installed font file (not a
// subset made of it) is read through its memo, which answers for FreeType in later jobs.
class OpenedPrograms {
public:
    std::shared_ptr<GFFontProgram> Open(std::string_view data, long faceIndex, bool installedWhole) {
        for (const auto& [index, program] : fOpened)
            if (index == faceIndex && Same(program->GetData().View(), data)) return program;
        std::shared_ptr<GFFontProgram> program = installedWhole ? GFFontProgram::OpenInstalled(GBuffer(data), faceIndex)
                                                                : GFFontProgram::Open(GBuffer(data), faceIndex);
        fOpened.emplace_back(faceIndex, program);
        return program;
    }
    // Opens the whole program of an installed font file from bytes handed over, which the
    // program then holds without a copy; they are gone when FreeType cannot read them.
    std::shared_ptr<GFFontProgram> Adopt(std::string&& data, long faceIndex) {
        std::shared_ptr<GFFontProgram> program = GFFontProgram::OpenInstalled(GBuffer(std::move(data)), faceIndex);
        fOpened.emplace_back(faceIndex, program);
        return program;
    }
    // Gives back every program but the one of these bytes and face.
    void KeepOnly(std::string_view data, long faceIndex) {
        fOpened.erase(std::remove_if(fOpened.begin(), fOpened.end(),
                                     [&](const auto& opened) {
                                         return opened.first != faceIndex ||
                                                !Same(opened.second->GetData().View(), data);
                                     }),
                      fOpened.end());
    }

private:
    // Equal bytes, told at once when they are the same bytes.
    static bool Same(std::string_view a, std::string_view b) {
        return a.size() == b.size() && (a.data() == b.data() || a == b);
    }

    std::vector<std::pair<long, std::shared_ptr<GFFontProgram>>> fOpened;
};

// The names of the glyphs a program holds: of the given glyph indices, or of all its glyphs
// when none are given; .notdef, which every program has, is not listed.
std::set<std::string> GlyphNamesOf(const std::string& program, const std::set<unsigned>* glyphs, long faceIndex = 0,
                                   OpenedPrograms* opened = nullptr, bool installedWhole = false) {
    std::set<std::string> names;
    const auto font =
        opened ? opened->Open(program, faceIndex, installedWhole) : GFFontProgram::Open(GBuffer(program), faceIndex);
    if (!font->HasGlyphNames()) return names;
    const long count = font->GetNumGlyphs();
    auto add = [&](unsigned glyph) {
        if (long(glyph) >= count) return;
        const std::string name = font->GetGlyphName(glyph);
        if (!name.empty() && name != ".notdef") names.insert(name);
    };
    if (glyphs) {
        for (const unsigned glyph : *glyphs) add(glyph);
    } else {
        for (long glyph = 0; glyph < count; ++glyph) add(unsigned(glyph));
    }
    return names;
}

// A descriptor's /CharSet, where it has one, made to list the given glyph names.
void RewriteCharSet(QPDFObjectHandle descriptor, const std::set<std::string>& names) {
    if (!descriptor.isDictionary() || !descriptor.hasKey("/CharSet")) return;
    std::string charSet;
    for (const std::string& name : names) charSet += "/" + name;
    descriptor.replaceKey("/CharSet", QPDFObjectHandle::newString(charSet));
}

// The CIDs of a CIDFontType2 font whose glyphs are among the given ones, through its
// CIDToGIDMap (the identity when it has none or names Identity). CID 0 is always there; other
// CIDs that the map sends to glyph 0 have no glyph of their own.
std::set<unsigned> CIDsOfGlyphs(QPDFObjectHandle descendant, const std::set<unsigned>& glyphs) {
    QPDFObjectHandle map = descendant.isDictionary() ? descendant.getKey("/CIDToGIDMap") : QPDFObjectHandle();
    if (!map.isStream()) return glyphs;
    std::set<unsigned> cids{0};
    std::shared_ptr<const std::string> buffer;
    try {
        buffer = GOVDecodeStream(map, qpdf_dl_all, GOVStreamCap::kCIDMap);
    } catch (const std::exception&) {
        throw GException(kGErrBadFormat, std::vector<GString>{GString("the CIDToGIDMap cannot be decoded")});
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer->data());
    for (size_t cid = 1; cid * 2 + 1 < buffer->size(); ++cid) {
        const unsigned glyph = unsigned(bytes[cid * 2]) << 8 | bytes[cid * 2 + 1];
        if (glyph && glyphs.count(glyph)) cids.insert(unsigned(cid));
    }
    return cids;
}

// A descriptor's /CIDSet, where it has one, replaced by a stream whose bits are set for
// exactly the given CIDs (the high-order bit of the first byte stands for CID 0).
void RewriteCIDSet(const GOFontResource& font, QPDFObjectHandle descriptor, const std::set<unsigned>& cids) {
    if (!descriptor.isDictionary() || !descriptor.hasKey("/CIDSet")) return;
    std::string bits(cids.empty() ? 1 : size_t(*cids.rbegin() / 8 + 1), '\0');
    for (const unsigned cid : cids)
        bits[cid / 8] = char(static_cast<unsigned char>(bits[cid / 8]) | (0x80u >> (cid % 8)));
    descriptor.replaceKey("/CIDSet", NewStream(font, bits));
}

// The three parts of a PFB file (clear text, encrypted binary, trailer) joined, with their
// lengths; false when the data is no PFB.
bool SplitPFB(std::string_view pfb, std::string& out, long lengths[3]) {
    size_t pos = 0;
    int part = 0;
    lengths[0] = lengths[1] = lengths[2] = 0;
    // The segments' bytes are at most the file's: joined without growing the result again and again.
    if (!pfb.empty() && static_cast<unsigned char>(pfb[0]) == 0x80) out.reserve(out.size() + pfb.size());
    while (pos + 2 <= pfb.size()) {
        if (static_cast<unsigned char>(pfb[pos]) != 0x80) return false;
        const int type = static_cast<unsigned char>(pfb[pos + 1]);
        if (type == 3) break;
        if (pos + 6 > pfb.size() || (type != 1 && type != 2)) return false;
        const size_t length = size_t(static_cast<unsigned char>(pfb[pos + 2])) |
                              size_t(static_cast<unsigned char>(pfb[pos + 3])) << 8 |
                              size_t(static_cast<unsigned char>(pfb[pos + 4])) << 16 |
                              size_t(static_cast<unsigned char>(pfb[pos + 5])) << 24;
        pos += 6;
        if (length > pfb.size() - pos) return false;
        // ASCII, binary, ASCII: the part index follows the segment type changes.
        if (part == 0 && type == 2)
            part = 1;
        else if (part == 1 && type == 1)
            part = 2;
        lengths[part] += long(length);
        out.append(pfb.data() + pos, length);
        pos += length;
    }
    return lengths[0] > 0 && lengths[1] > 0;
}

// The same for a Type 1 file without segment headers: clear text up to "eexec" and the
// line end after it, the encrypted part (binary, or hexadecimal, which is turned into
// binary), and the trailer of 512 zeros and "cleartomark".
bool SplitPFA(std::string_view pfa, std::string& out, long lengths[3]) {
    if (pfa.compare(0, 2, "%!") != 0) return false;
    size_t clearEnd = pfa.find("eexec");
    const size_t mark = pfa.rfind("cleartomark");
    if (clearEnd == std::string::npos || mark == std::string::npos || mark < clearEnd) return false;
    clearEnd += 5;
    while (clearEnd < pfa.size() && (pfa[clearEnd] == '\r' || pfa[clearEnd] == '\n' || pfa[clearEnd] == ' '))
        ++clearEnd;
    size_t trailer = mark;
    int zeros = 0;
    while (trailer > clearEnd && zeros < 512) {
        const char c = pfa[trailer - 1];
        if (c == '0')
            ++zeros;
        else if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            break;
        --trailer;
    }
    if (zeros < 512) return false;
    const std::string_view part(pfa.data() + clearEnd, trailer - clearEnd);
    const bool hex = part.find_first_not_of("0123456789abcdefABCDEF \r\n\t") == std::string_view::npos;
    if (!hex) {
        // A binary encrypted part leaves the file as it is.
        if (part.empty()) return false;
        out.assign(pfa.data(), pfa.size());
        lengths[0] = long(clearEnd);
        lengths[1] = long(part.size());
        lengths[2] = long(pfa.size() - trailer);
        return true;
    }
    std::string encrypted;
    int high = -1;
    for (char c : part) {
        const int v = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            encrypted.push_back(char(high * 16 + v));
            high = -1;
        }
    }
    if (encrypted.empty()) return false;
    out = std::string(pfa.substr(0, clearEnd)) + encrypted + std::string(pfa.substr(trailer));
    lengths[0] = long(clearEnd);
    lengths[1] = long(encrypted.size());
    lengths[2] = long(pfa.size() - trailer);
    return true;
}

void RemovePrograms(QPDFObjectHandle descriptor) {
    for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) descriptor.removeKey(key);
}

// The simple font's widths from its metrics, when it has none of its own: a standard font's
// metrics, otherwise the advances of the program's glyphs that the encoding names.
void EnsureWidths(const GOFontResource& font, QPDFObjectHandle dict, const GFFontProgram& program) {
    if (font.HasWidths()) return;
    const int first = 32, last = 255;
    const bool standardMetrics = font.IsStandard14();
    const auto encoding = font.GetSimpleEncoding();
    // The items gathered first and made into the array at once.
    std::vector<QPDFObjectHandle> widths;
    widths.reserve(size_t(last - first + 1));
    for (int code = first; code <= last; ++code) {
        double width = font.GetWidth(uint32_t(code));
        if (!standardMetrics && encoding) {
            const std::string& glyphName = encoding->GetGlyphName(code);
            const unsigned glyph = glyphName.empty() ? 0 : program.GetGlyphByName(glyphName);
            width = glyph ? std::max(0.0, program.GetAdvance(glyph)) : 0;
        }
        widths.push_back(GOVNewReal(width, 3));
    }
    dict.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(first));
    dict.replaceKey("/LastChar", QPDFObjectHandle::newInteger(last));
    dict.replaceKey("/Widths", QPDFObjectHandle::newArray(widths));
}

// The font's descriptor, made from the program when it has none.
QPDFObjectHandle EnsureDescriptor(const GOFontResource& font, QPDFObjectHandle dict, const GFFontProgram& program) {
    QPDFObjectHandle descriptor = dict.getKey("/FontDescriptor");
    if (descriptor.isDictionary()) return descriptor;
    QPDF& qpdf = font.GetGAObject().GetDoc().GetQPDF();
    descriptor = qpdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    const std::string name = PlainName(font);
    const bool symbolic = name == "Symbol" || name == "ZapfDingbats";
    int flags = symbolic ? GOFontResource::eSymbolic : GOFontResource::eNonSymbolic;
    if (program.IsItalic()) flags |= GOFontResource::eItalic;
    const GRect box = program.GetBBox();
    descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName("/" + name));
    descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(flags));
    descriptor.replaceKey("/FontBBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                           GOVNewReal(box.left, 0), GOVNewReal(box.bottom, 0), GOVNewReal(box.right, 0),
                                           GOVNewReal(box.top, 0)}));
    descriptor.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(program.IsItalic() ? -12 : 0));
    descriptor.replaceKey("/Ascent", GOVNewReal(program.GetAscender(), 0));
    descriptor.replaceKey("/Descent", GOVNewReal(program.GetDescender(), 0));
    descriptor.replaceKey("/CapHeight", GOVNewReal(program.GetAscender() * 0.9, 0));
    descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(program.IsBold() ? 140 : 80));
    dict.replaceKey("/FontDescriptor", descriptor);
    return descriptor;
}

}  // namespace

// GOVUnEmbedFont ----------------------------------------------------------------------------

GOVUnEmbedFont::GOVUnEmbedFont(bool emulatableOnly)
    : GOVFontFix(kGOVActionUnEmbedFont, 1, kStrTitleUnEmbedFont, kGOVFixFindings), fEmulatableOnly(emulatableOnly) {}

void GOVUnEmbedFont::LogConfiguration() {
    GOVNewConfiguration(*this, kStrFontUnembedded, {"FontName"});
}

void GOVUnEmbedFont::Visit(GOContentObject& object) {
    GOFontResource* font = FontOfText(object);
    if (!font || !font->IsEmbedded()) return;
    QPDFObjectHandle dict = font->GetHandle();
    if (!FirstHandled(dict.getObjGen())) return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    const bool simple = font->GetType() == GOFontResource::eType1 || font->GetType() == GOFontResource::eMMType1 ||
                        font->GetType() == GOFontResource::eTrueType;
    if (!simple || (fEmulatableOnly && !GOVSelectFontCanBeEmulated::CanBeEmulated(*font))) {
        GrSetNamedValue(values, "Reason", GrValue("a viewer cannot set the text without the font's program"));
        GOVLogFixFailure(*this, fFailure, kStrFontNotEmbeddedFailure, values);
        return;
    }
    QPDFObjectHandle descriptor = dict.getKey("/FontDescriptor");
    if (!descriptor.isDictionary()) return;
    if (!dict.isIndirect()) {
        GrSetNamedValue(values, "Reason", GrValue("the font dictionary is not an object of its own"));
        GOVLogFixFailure(*this, fFailure, kStrFontNotEmbeddedFailure, values);
        return;
    }
    // Widths that came from the program stay in the dictionary, so the layout is kept.
    const std::string name = "/" + PlainName(*font);
    RemovePrograms(descriptor);
    dict.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName(name));
    font->GetGAObject().GetDoc().SetDirty();
    // The visitors after this one (the checks of the same run among them) see the font as
    // it is now, not as it was read before the change.
    font->Reload();
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVUnEmbedFont, GOVField<&GOVUnEmbedFont::fEmulatableOnly>(1, nullptr))

// GOVChangeEmbedFont ------------------------------------------------------------------------

GOVChangeEmbedFont::GOVChangeEmbedFont(long mode, bool systemFonts, bool anySubstitute, bool programWidths)
    : GOVFontFix(kGOVActionChangeEmbedFont, 1, kStrTitleChangeEmbedFont, kGOVFixFindings),
      fMode(mode),
      fSystemFonts(systemFonts),
      fAnySubstitute(anySubstitute),
      fProgramWidths(programWidths) {}

void GOVChangeEmbedFont::LogConfiguration() {
    GOVNewConfiguration(*this, kStrFontEmbeddedNow,
                        {"FontName", "FontFile", "ProgramType", "SubstituteFont", "Subset"});
}

void GOVChangeEmbedFont::Fail(const GOFontResource& font, const GString& reason) {
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font.GetFontName()));
    GrSetNamedValue(values, "Reason", GrValue(reason));
    GOVLogFixFailure(*this, fFailure, kStrFontNotEmbeddedFailure, values);
}

namespace {

// The forms in which a program goes into a simple font, with the PDF version each needs and
// the font subtype its program type asks for.
enum class ProgramForm { kType1, kTrueType, kType1C, kOpenType };

// Each form's name and the PDF version it needs.
struct ProgramFormRow {
    const char* name;
    double version;
};
const std::pair<ProgramForm, ProgramFormRow> kProgramForms[] = {
    {ProgramForm::kType1, {"Type 1", 1.0}},
    {ProgramForm::kTrueType, {"TrueType", 1.1}},
    {ProgramForm::kType1C, {"Type 1C", 1.2}},
    {ProgramForm::kOpenType, {"OpenType", 1.6}},
};

const char* FormName(ProgramForm form) {
    return GLookup(kProgramForms, form, kProgramForms[3].second).name;
}

double FormVersion(ProgramForm form) {
    return GLookup(kProgramForms, form, kProgramForms[3].second).version;
}

// A Type 1 font dictionary takes Type 1 and CFF programs, a TrueType one TrueType programs.
// OpenType programs here always hold CFF outlines (TrueType outlines go in as TrueType).
bool FormIsTrueType(ProgramForm form) {
    return form == ProgramForm::kTrueType;
}

struct ProgramCandidate {
    ProgramForm form;
    std::string data;
    long lengths[3] = {0, 0, 0};
    const GFSystemFonts::Match* face = nullptr;
    // Whether data holds the program (made from the whole file); until then only the form is
    // known, from the file's first bytes.
    bool made = false;
    // The program opened from data handed over to it (data is then empty): its bytes are the
    // candidate's program.
    std::shared_ptr<GFFontProgram> program;
    std::string_view Bytes() const { return program ? program->GetData().View() : std::string_view(data); }
};

uint32_t BigEndian(std::string_view data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(data[at + size_t(i)]);
    return value;
}

}  // namespace

namespace {
// The "CFF " table of an OpenType file's bytes (see GOVOpenTypeCFFTable).
std::string OpenTypeCFFTable(std::string_view otf) {
    if (otf.size() < 12) return std::string();
    const size_t tables = BigEndian(otf, 4, 2);
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = 12 + i * 16;
        if (record + 16 > otf.size()) break;
        if (otf.compare(record, 4, "CFF ") != 0) continue;
        const size_t offset = BigEndian(otf, record + 8, 4), length = BigEndian(otf, record + 12, 4);
        if (offset > otf.size() || length > otf.size() - offset) return std::string();
        return std::string(otf.substr(offset, length));
    }
    return std::string();
}
}  // namespace

// The "CFF " table of an OpenType file: the bare CFF program (empty when there is none).
std::string GOVOpenTypeCFFTable(const std::string& otf) {
    return OpenTypeCFFTable(otf);
}

namespace {

// The forms a font file can be embedded in, as its bytes tell; none when it is of no form
// that is embedded. EmbedProgram asks FreeType whether a candidate stands.
// Whether a file's first bytes are those of an OpenType file with CFF outlines, or of a
// TrueType file.
bool IsOpenTypeCFF(std::string_view data) {
    return data.compare(0, 4, "OTTO") == 0;
}
bool IsTrueType(std::string_view data) {
    return data.compare(0, 4, std::string_view("\0\1\0\0", 4)) == 0 || data.compare(0, 4, "true") == 0;
}

// The candidates a file may give, known from its first bytes: an OpenType file with CFF
// outlines gives a Type 1C candidate (when it holds a CFF program) and an OpenType one, a
// TrueType file a TrueType one, any other file a Type 1 one (when it holds a Type 1 program).
// Their programs are made by MakeCandidate as they are tried.
void AddCandidates(const GFSystemFonts::Match& face, const std::string& head, std::vector<ProgramCandidate>& out) {
    ProgramCandidate c;
    c.face = &face;
    if (IsOpenTypeCFF(head)) {
        // The CFF program alone is a Type 1C program, which PDF 1.2 readers already take
        // and which fits a Type 1 font dictionary; the whole file needs PDF 1.6.
        c.form = ProgramForm::kType1C;
        out.push_back(c);
        c.form = ProgramForm::kOpenType;
        out.push_back(c);
    } else if (IsTrueType(head)) {
        c.form = ProgramForm::kTrueType;
        out.push_back(c);
    } else {
        c.form = ProgramForm::kType1;
        out.push_back(c);
    }
}

// Makes a candidate's program from its whole file; false when the file does not hold one of
// the candidate's form (a Type 1C candidate of a file without a CFF program, a Type 1
// candidate of a file that is not a Type 1 program), which then is no candidate.
bool MakeCandidate(ProgramCandidate& c, std::string_view data) {
    if (c.made) return true;
    switch (c.form) {
        case ProgramForm::kType1C:
            if (!IsOpenTypeCFF(data)) return false;
            c.data = OpenTypeCFFTable(data);
            if (c.data.empty()) return false;
            break;
        case ProgramForm::kOpenType:
            if (!IsOpenTypeCFF(data)) return false;
            c.data.assign(data.data(), data.size());
            break;
        case ProgramForm::kTrueType:
            if (!IsTrueType(data)) return false;
            c.data.assign(data.data(), data.size());
            c.lengths[0] = long(data.size());
            break;
        case ProgramForm::kType1: {
            if (IsOpenTypeCFF(data) || IsTrueType(data)) return false;
            std::string joined;
            if (!SplitPFB(data, joined, c.lengths) && !SplitPFA(data, joined, c.lengths)) return false;
            c.data = std::move(joined);
            break;
        }
    }
    c.made = true;
    return true;
}

// The version the document is written with so far (the header, or what earlier fixes set).
double DocumentVersion(const GOFontResource& font) {
    return font.GetGAObject().GetDoc().GetPDFVersion().GetReal();
}

// The candidates for the font, best first: first those the document's version already
// allows (so that the embedding never overrides a version another fix set or checks), then
// those whose program type fits the font's dictionary, then Type 1 before Type 1C before
// OpenType; of equal ones the earlier. Every form is made into subsets, so whether a subset
// is asked for does not matter.
std::vector<const ProgramCandidate*> ByPreference(const GOFontResource& font,
                                                  const std::vector<ProgramCandidate>& candidates) {
    const double version = DocumentVersion(font);
    const bool trueTypeDict = font.GetType() == GOFontResource::eTrueType;
    auto rank = [&](const ProgramCandidate* c) {
        return (FormVersion(c->form) > version + 1e-9 ? 100 : 0) + (FormIsTrueType(c->form) != trueTypeDict ? 10 : 0) +
               int(c->form);
    };
    std::vector<const ProgramCandidate*> order;
    for (const ProgramCandidate& c : candidates) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(),
                     [&](const ProgramCandidate* a, const ProgramCandidate* b) { return rank(a) < rank(b); });
    return order;
}

// The codes a simple font shows, for the glyphs a CFF program's own encoding gives them.
std::set<unsigned> SimpleCodes(const GOFontResource& font, const GOVFontUsage& usage) {
    std::set<unsigned> codes;
    if (font.GetType() != GOFontResource::eType0)
        for (const auto& entry : usage.codes) codes.insert(entry.first);
    return codes;
}

// The chosen program made into the subset of the glyphs the usage reaches; false (and the
// program left as it is) for fonts whose usage is not fully known. kept receives the glyph
// indices the subset keeps, except for Type 1 programs, which hold only the glyphs kept.
bool MakeSubset(const GOFontResource& font, const GOVFontUsage& usage, ProgramCandidate& chosen,
                std::set<unsigned>& kept, OpenedPrograms& opened) {
    if (usage.shared || usage.incomplete || usage.codes.empty()) return false;
    if (chosen.form == ProgramForm::kTrueType) {
        const long face = chosen.face ? chosen.face->faceIndex : 0;
        const auto program = opened.Open(chosen.data, face, true);
        chosen.data = GFFontSubset::TrueType(chosen.data, usage.TrueTypeGlyphs(font, *program), face, &kept);
        chosen.lengths[0] = long(chosen.data.size());
        return true;
    }
    if (chosen.form == ProgramForm::kType1) {
        std::set<std::string> names;
        if (!usage.GlyphNames(font, names)) return false;
        chosen.data = GFFontSubset::Type1(chosen.data, chosen.lengths, names);
        return true;
    }
    // CFF programs, bare or in an OpenType file: the glyphs the codes reach by name, by
    // Unicode value and by the program's own encoding.
    const bool bare = chosen.form == ProgramForm::kType1C;
    const auto program = opened.Open(chosen.data, bare || !chosen.face ? 0 : chosen.face->faceIndex, true);
    const std::set<unsigned> glyphs = usage.TrueTypeGlyphs(font, *program);
    chosen.data = bare ? GFFontSubset::CFF(chosen.data, glyphs, SimpleCodes(font, usage), &kept)
                       : GFFontSubset::OpenType(chosen.data, glyphs, &kept);
    return true;
}

// The subset-tagged name of a font name.
std::string TaggedName(const std::string& plainName, const std::string& program) {
    return GFFontSubset::MakeTag(plainName, program) + "+" + plainName;
}

}  // namespace

GOVChangeEmbedFont::Embedded GOVChangeEmbedFont::EmbedProgram(const GOFontResource& font,
                                                              const std::vector<GFSystemFonts::Match>& faces) {
    return EmbedProgram(font, faces, nullptr);
}

GOVChangeEmbedFont::Embedded GOVChangeEmbedFont::EmbedProgram(const GOFontResource& font,
                                                              const std::vector<GFSystemFonts::Match>& faces,
                                                              const GOVFontUsage* subsetOf) {
    // The candidates of every file, known from its first bytes; a file is read whole, its
    // candidates' programs made and FreeType asked to read them only as the candidates are
    // tried, best first: the first that stands is the one the font gets.
    std::vector<ProgramCandidate> candidates;
    // Whether FreeType reads each face's file: -1 not asked yet, 0 no (or the file cannot be
    // read at all), 1 yes.
    std::vector<int> readable(faces.size(), -1);
    for (size_t i = 0; i < faces.size(); ++i) {
        try {
            AddCandidates(faces[i], ReadHead(faces[i].path, 4), candidates);
        } catch (const GException&) {
            readable[i] = 0;
        }
    }
    // Each file's bytes, read whole once when first needed (false when the file cannot be
    // read). Read, not mapped: mapping a font file, faulting its pages in and unmapping it
    // again costs several times what reading it into memory the process already has does.
    std::vector<std::string> files(faces.size());
    std::vector<int> read(faces.size(), -1);
    auto fileRead = [&](size_t i) {
        if (read[i] < 0) {
            try {
                files[i] = ReadFile(faces[i].path);
                read[i] = 1;
            } catch (const GException&) {
                read[i] = 0;
                readable[i] = 0;
            }
        }
        return read[i] == 1;
    };
    OpenedPrograms opened;
    auto faceReadable = [&](size_t i) {
        if (readable[i] < 0 && fileRead(i)) {
            try {
                opened.Open(files[i], faces[i].faceIndex, true);
                readable[i] = 1;
            } catch (const GException&) {
                readable[i] = 0;
            }
        }
        return readable[i] == 1;
    };
    // A candidate is one when its file holds a program of its form.
    auto made = [&](const ProgramCandidate* candidate) {
        ProgramCandidate& c = candidates[size_t(candidate - candidates.data())];
        const size_t i = size_t(c.face - faces.data());
        return c.made || (fileRead(i) && MakeCandidate(c, files[i]));
    };
    // A candidate stands when FreeType reads its file, and, for a Type 1C candidate, its
    // CFF program, which must not be CID-keyed. A Type 1 candidate whose joined program (the
    // bytes that are embedded) FreeType reads stands without reading its file a second time
    // in the file's own layout; only when the joined program does not read is the file asked.
    auto stands = [&](ProgramCandidate& c) {
        if (c.form == ProgramForm::kType1) {
            // The joined program is handed over, not copied: when FreeType reads it, it is the
            // one embedded. When it does not, it is joined again for what follows.
            try {
                c.program = opened.Adopt(std::move(c.data), c.face->faceIndex);
                c.data = std::string();
                return true;
            } catch (const GException&) {
                c.data = std::string();
                c.made = false;
                if (!made(&c)) return false;
            }
        }
        if (!faceReadable(size_t(c.face - faces.data()))) return false;
        if (c.form != ProgramForm::kType1C) return true;
        try {
            return !opened.Open(c.data, 0, true)->IsCIDKeyed();
        } catch (const GException&) {
            return false;  // not a CFF program FreeType can read: only the whole file is offered
        }
    };
    const ProgramCandidate* best = nullptr;
    for (const ProgramCandidate* c : ByPreference(font, candidates))
        if (made(c) && stands(candidates[size_t(c - candidates.data())])) {
            best = c;
            break;
        }
    if (!best) {
        // The last file FreeType cannot read is named.
        std::string unreadable;
        for (size_t i = 0; i < faces.size(); ++i)
            if (!faceReadable(i)) unreadable = faces[i].path;
        if (!unreadable.empty())
            throw GException(kGErrBadFormat,
                             std::vector<GString>{GString("the font program cannot be read: " + unreadable)});
        throw GException(kGErrBadFormat,
                         std::vector<GString>{GString("the font file is of a form that is not embedded: " +
                                                      (faces.empty() ? std::string() : faces.front().path))});
    }
    // (The candidates are given back below: the chosen one's program is taken, not copied.)
    ProgramCandidate chosen = std::move(candidates[size_t(best - candidates.data())]);
    // The program read by FreeType gives a missing descriptor its metrics (the complete
    // program: a subset may lack the glyphs the widths are taken from).
    const long programFace = chosen.form == ProgramForm::kType1C ? 0 : chosen.face->faceIndex;
    // What the choice read and does not need any more is given back before that program is
    // read, so that it takes the same memory.
    opened.KeepOnly(chosen.Bytes(), programFace);
    candidates = std::vector<ProgramCandidate>();
    files = std::vector<std::string>();
    // A whole program from an installed file is read and measured alike in every job: what it
    // answers is kept across jobs (a subset's program depends on the document's text and is not).
    std::shared_ptr<GFFontProgram> program = opened.Open(chosen.Bytes(), programFace, true);
    std::set<unsigned> kept;
    // A subset is made from bytes of its own.
    if (subsetOf && chosen.program) chosen.data.assign(chosen.Bytes().data(), chosen.Bytes().size());
    const bool subset = subsetOf && MakeSubset(font, *subsetOf, chosen, kept, opened);

    QPDFObjectHandle dict = font.GetHandle();
    std::string key;
    // A whole program from a font file is the same in every document that gets it: its
    // compressed form may be kept (a subset depends on the document's text). The memo is
    // handed the program's bytes themselves, which the rest of the embedding reads there.
    std::shared_ptr<const std::string> shared;
    if (!subset && chosen.program && !subsetOf) {
        // The bytes the program holds (and that it keeps for as long as they are shared).
        shared = std::shared_ptr<const std::string>(chosen.program, &chosen.program->GetData().Str());
    } else if (!subset) {
        shared = std::make_shared<const std::string>(std::move(chosen.data));
        chosen.data = std::string();
    }
    const std::string& programData = shared ? *shared : chosen.data;
    QPDFObjectHandle stream = shared ? NewStream(font, shared) : NewStream(font, programData);
    if (shared) GAFlateMemo::Share(shared);
    switch (chosen.form) {
        case ProgramForm::kType1:
            key = "/FontFile";
            stream.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(chosen.lengths[0]));
            stream.getDict().replaceKey("/Length2", QPDFObjectHandle::newInteger(chosen.lengths[1]));
            stream.getDict().replaceKey("/Length3", QPDFObjectHandle::newInteger(chosen.lengths[2]));
            break;
        case ProgramForm::kTrueType:
            key = "/FontFile2";
            stream.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(chosen.lengths[0]));
            break;
        case ProgramForm::kType1C:
            key = "/FontFile3";
            stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1C"));
            break;
        case ProgramForm::kOpenType:
            key = "/FontFile3";
            stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/OpenType"));
            break;
    }
    EnsureWidths(font, dict, *program);
    QPDFObjectHandle descriptor = EnsureDescriptor(font, dict, *program);
    RemovePrograms(descriptor);
    descriptor.replaceKey(key, stream);
    // A /CharSet the descriptor had lists the glyphs of the program embedded now.
    if (descriptor.hasKey("/CharSet")) {
        const bool allGlyphs = !subset || chosen.form == ProgramForm::kType1;
        const long face = chosen.form == ProgramForm::kType1C || subset ? 0 : chosen.face->faceIndex;
        RewriteCharSet(descriptor, GlyphNamesOf(programData, allGlyphs ? nullptr : &kept, face, &opened, !subset));
    }
    // The dictionary's subtype follows the program's type, so that readers take the program
    // for what it is: TrueType programs make TrueType fonts, the others Type 1 fonts.
    if (FormIsTrueType(chosen.form)) {
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/TrueType"));
    } else if (font.GetType() == GOFontResource::eTrueType) {
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    }
    const std::string name = "/" + (subset ? TaggedName(PlainName(font), programData) : PlainName(font));
    dict.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName(name));
    GADoc doc = font.GetGAObject().GetDoc();
    if (FormVersion(chosen.form) > DocumentVersion(font) + 1e-9) {
        char version[8];
        std::snprintf(version, sizeof version, "%.1f", FormVersion(chosen.form));
        doc.SetMinimumPDFVersion(GBuffer(std::string(version)));
    }
    doc.SetDirty();
    Embedded embedded;
    embedded.path = chosen.face->path;
    embedded.postScriptName = program->GetPostScriptName();
    if (embedded.postScriptName.empty()) embedded.postScriptName = chosen.face->postScriptName;
    embedded.form = FormName(chosen.form);
    embedded.subset = subset;
    if (!subset && programFace == 0) embedded.program = program;
    return embedded;
}

GOVChangeEmbedFont::Embedded GOVChangeEmbedFont::EmbedProgram(const GOFontResource& font, const std::string& path,
                                                              long faceIndex) {
    GFSystemFonts::Match face;
    face.path = path;
    face.faceIndex = faceIndex;
    return EmbedProgram(font, std::vector<GFSystemFonts::Match>{face});
}

GOVChangeEmbedFont::Embedded GOVChangeEmbedFont::EmbedCompositeProgram(const GOFontResource& font,
                                                                       const std::vector<GFSystemFonts::Match>& faces,
                                                                       const GOVFontUsage& usage, bool subset) {
    auto fail = [](const std::string& reason) {
        throw GException(kGErrBadFormat, std::vector<GString>{GString(reason)});
    };
    QPDFObjectHandle descendants = font.GetHandle().getKey("/DescendantFonts");
    QPDFObjectHandle descendant =
        descendants.isArray() && descendants.getArrayNItems() > 0 ? descendants.getArrayItem(0) : descendants;
    if (!descendant.isDictionary()) fail("the composite font has no descendant font");
    if (usage.incomplete) fail("a content stream that uses the font cannot be read");
    if (usage.shared) fail("another font shares the font's descriptor");
    const GFSystemFonts::Match* face = nullptr;
    std::string data;
    for (const GFSystemFonts::Match& candidate : faces) {
        data = ReadFile(candidate.path);
        if (data.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || data.compare(0, 4, "true") == 0) {
            face = &candidate;
            break;
        }
    }
    if (!face) fail("composite fonts are embedded only from installed TrueType programs");
    const auto program = GFFontProgram::Open(GBuffer(data));
    // The glyph of each CID the document shows, found by the Unicode value of its code: the
    // installed program knows nothing of the document's CIDs.
    std::map<uint32_t, unsigned> glyphOfCID;
    for (const auto& [code, length] : usage.codes) {
        const uint32_t cid = font.GetCID(code, length);
        const std::u16string text = font.GetUnicode(code, length);
        if (cid > 0xFFFF) fail("a CID of the font is out of range");
        if (text.empty()) fail("the font's text has no Unicode values to find its glyphs by");
        char32_t unicode = text[0];
        if (text.size() > 1 && unicode >= 0xD800 && unicode < 0xDC00)
            unicode = 0x10000 + ((unicode - 0xD800) << 10) + (char32_t(text[1]) - 0xDC00);
        const unsigned glyph = program->GetGlyphByUnicode(unicode);
        if (!glyph) fail("the installed program has no glyph for a character of the font's text");
        glyphOfCID[cid] = glyph;
    }
    std::set<unsigned> glyphs;
    std::string map;
    for (const auto& [cid, glyph] : glyphOfCID) {
        glyphs.insert(glyph);
        map.resize(size_t(cid + 1) * 2, '\0');
        map[size_t(cid) * 2] = char(glyph >> 8);
        map[size_t(cid) * 2 + 1] = char(glyph & 0xFF);
    }
    std::set<unsigned> kept;
    if (subset) {
        data = GFFontSubset::TrueType(data, glyphs, 0, &kept);
    } else {
        for (long glyph = 0; glyph < program->GetNumGlyphs(); ++glyph) kept.insert(unsigned(glyph));
    }

    QPDFObjectHandle descriptor = EnsureDescriptor(font, descendant, *program);
    RemovePrograms(descriptor);
    QPDFObjectHandle stream = NewStream(font, data);
    stream.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(long(data.size())));
    descriptor.replaceKey("/FontFile2", stream);
    descendant.replaceKey("/Subtype", QPDFObjectHandle::newName("/CIDFontType2"));
    descendant.replaceKey("/CIDToGIDMap", NewStream(font, map));
    // A /CIDSet the descriptor had lists the CIDs the embedded program has glyphs for.
    if (descriptor.hasKey("/CIDSet")) RewriteCIDSet(font, descriptor, CIDsOfGlyphs(descendant, kept));
    std::string own =
        descendant.getKey("/BaseFont").isName() ? descendant.getKey("/BaseFont").getName().substr(1) : PlainName(font);
    if (own.size() > 7 && own[6] == '+') own = own.substr(7);
    const std::string tag = subset ? GFFontSubset::MakeTag(own, data) + "+" : std::string();
    descendant.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + tag + own));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName("/" + tag + own));
    font.GetHandle().replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + tag + PlainName(font)));
    font.GetGAObject().GetDoc().SetDirty();
    Embedded embedded;
    embedded.path = face->path;
    embedded.postScriptName = program->GetPostScriptName();
    embedded.form = "TrueType";
    embedded.subset = subset;
    return embedded;
}

void GOVChangeEmbedFont::SubsetEmbeddedProgram(const GOFontResource& font, const GOVFontUsage& usage) {
    auto fail = [](const std::string& reason) {
        throw GException(kGErrBadFormat, std::vector<GString>{GString(reason)});
    };
    if (usage.incomplete) fail("a content stream that uses the font cannot be read");
    if (usage.shared) fail("another font shares the font's program");
    if (usage.codes.empty()) fail("the document shows no text with the font");
    const bool composite = font.GetType() == GOFontResource::eType0;
    QPDFObjectHandle dict = font.GetHandle();
    QPDFObjectHandle holder = dict;  // the dictionary with the descriptor
    if (composite) {
        QPDFObjectHandle descendants = dict.getKey("/DescendantFonts");
        holder = descendants.isArray() && descendants.getArrayNItems() > 0 ? descendants.getArrayItem(0)
                                                                           : QPDFObjectHandle::newNull();
        const std::string subtype = font.GetDescendantSubtypeName();
        if (subtype != "CIDFontType2" && subtype != "CIDFontType0")
            fail("composite fonts are made into subsets only over TrueType and CFF programs");
    }
    QPDFObjectHandle descriptor = holder.isDictionary() ? holder.getKey("/FontDescriptor") : holder;
    QPDFObjectHandle file = font.GetFontFile();
    if (!descriptor.isDictionary() || !file.isStream()) fail("the font has no embedded program");
    std::string data;
    try {
        data = *GOVDecodeStream(file, qpdf_dl_all, GOVStreamCap::kFontProgram);
    } catch (const std::exception&) {
        fail("the embedded program cannot be decoded");
    }
    const std::string key = "/" + font.GetEmbeddedKey();
    QPDFObjectHandle stream;
    std::set<unsigned> kept;  // glyph indices, or CIDs of CID-keyed CFF programs
    bool keptAll = false;     // every glyph of the subset program is kept (Type 1)
    if (key == "/FontFile2") {
        const auto program = GFFontProgram::Open(GBuffer(data));
        data = GFFontSubset::TrueType(data, usage.TrueTypeGlyphs(font, *program), 0, &kept);
        stream = NewStream(font, data);
        stream.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(long(data.size())));
    } else if (key == "/FontFile" && !composite) {
        QPDFObjectHandle streamDict = file.getDict();
        long lengths[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            QPDFObjectHandle length = streamDict.getKey("/Length" + std::to_string(i + 1));
            lengths[i] = length.isInteger() ? long(length.getIntValue()) : 0;
        }
        if (lengths[0] > 0 && lengths[1] > 0 && size_t(lengths[0] + lengths[1]) <= data.size())
            lengths[2] = long(data.size()) - lengths[0] - lengths[1];
        std::set<std::string> names;
        if (!usage.GlyphNames(font, names)) fail("the glyphs of some codes of the font are not named");
        data = GFFontSubset::Type1(data, lengths, names);
        keptAll = true;
        stream = NewStream(font, data);
        for (int i = 0; i < 3; ++i)
            stream.getDict().replaceKey("/Length" + std::to_string(i + 1), QPDFObjectHandle::newInteger(lengths[i]));
    } else if (key == "/FontFile3") {
        // CFF programs, bare (Type1C, CIDFontType0C) or in an OpenType file, keep their form.
        QPDFObjectHandle subtype = file.getDict().getKey("/Subtype");
        const std::string form = subtype.isName() ? subtype.getName() : std::string();
        if (form != "/Type1C" && form != "/CIDFontType0C" && form != "/OpenType")
            fail("the embedded program is of no form that is made into subsets");
        const auto program = GFFontProgram::Open(GBuffer(data));
        const std::set<unsigned> glyphs = usage.TrueTypeGlyphs(font, *program);
        data = form == "/OpenType" ? GFFontSubset::OpenType(data, glyphs, &kept)
                                   : GFFontSubset::CFF(data, glyphs, SimpleCodes(font, usage), &kept);
        stream = NewStream(font, data);
        stream.getDict().replaceKey("/Subtype", subtype);
    } else {
        fail("the embedded program is of no form that is made into subsets");
    }
    // The descriptor's lists of the glyphs the program holds follow the subset.
    if (composite) {
        if (descriptor.hasKey("/CIDSet"))
            RewriteCIDSet(font, descriptor, key == "/FontFile2" ? CIDsOfGlyphs(holder, kept) : kept);
    } else if (descriptor.hasKey("/CharSet")) {
        RewriteCharSet(descriptor, GlyphNamesOf(data, keptAll ? nullptr : &kept));
    }
    // The subset replaces the program in this font's descriptor only; the old stream stays
    // for whatever else refers to it (the saved file drops it when nothing does).
    descriptor.replaceKey(key, stream);
    const std::string tagged = TaggedName(PlainName(font), data);
    dict.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + tagged));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName("/" + tagged));
    if (composite) {
        // The descendant's name without the CMap suffix the Type 0 name may carry.
        std::string own = holder.getKey("/BaseFont").isName() ? holder.getKey("/BaseFont").getName().substr(1) : "";
        if (own.size() > 7 && own[6] == '+') own = own.substr(7);
        const std::string descendantName = TaggedName(own.empty() ? PlainName(font) : own, data);
        holder.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + descendantName));
        descriptor.replaceKey("/FontName", QPDFObjectHandle::newName("/" + descendantName));
    }
    font.GetGAObject().GetDoc().SetDirty();
}

// The installed files of the matched font, the matched one among them.
static std::vector<GFSystemFonts::Match> FacesOf(const GFSystemFonts::Match& match) {
    std::vector<GFSystemFonts::Match> faces = GFSystemFonts::FindFaces(match.postScriptName);
    bool listed = false;
    for (const auto& face : faces) listed = listed || (face.path == match.path && face.faceIndex == match.faceIndex);
    if (!listed) faces.insert(faces.begin(), match);
    return faces;
}

void GOVChangeEmbedFont::Visit(GOContentObject& object) {
    GOFontResource* font = FontOfText(object);
    // Type 3 glyphs are procedures of the document itself: nothing to embed or subset.
    if (!font || font->GetType() == GOFontResource::eType3) return;
    bool wanted = !font->IsEmbedded();
    if (fMode == kSubsetToComplete) wanted = font->IsEmbedded() && font->IsSubset();
    if (fMode == kCompleteToSubset) wanted = font->IsEmbedded() && !font->IsSubset();
    if (!wanted) return;
    if (!FirstHandled(font->GetHandle().getObjGen())) return;
    if (fMode == kCompleteToSubset) {
        MakeSubsetOf(*font);
        return;
    }
    if (fMode != kEmbed && fMode != kEmbedSubset && fMode != kSubsetToComplete) {
        Fail(*font, GString("unknown embedding mode"));
        return;
    }
    const auto type = font->GetType();
    const bool composite = type == GOFontResource::eType0 && fMode != kSubsetToComplete;
    if (type != GOFontResource::eType1 && type != GOFontResource::eMMType1 && type != GOFontResource::eTrueType &&
        !composite) {
        Fail(*font, GString("only simple Type 1 and TrueType fonts and composite fonts are embedded"));
        return;
    }
    if (!font->GetHandle().isIndirect()) {
        // Fonts written inside their resources reach the fix as copies; changing one would
        // change nothing in the file.
        Fail(*font, GString("the font dictionary is not an object of its own"));
        return;
    }
    // A composite font is found by its descendant's name (the Type 0 name may end in the
    // CMap's name).
    std::string name = PlainName(*font);
    QPDFObjectHandle descendants = font->GetHandle().getKey("/DescendantFonts");
    if (composite && descendants.isArray() && descendants.getArrayNItems() > 0 &&
        descendants.getArrayItem(0).getKey("/BaseFont").isName()) {
        name = descendants.getArrayItem(0).getKey("/BaseFont").getName().substr(1);
        if (name.size() > 7 && name[6] == '+') name = name.substr(7);
    }
    GFSystemFonts::Match match;
    const bool standard = GOVSelectFontStandard14::IsStandard14Name(name);
    // A symbolic font's codes name glyphs of its own, and a barcode font's glyphs are bars:
    // another font drawn in their place shows other marks (a barcode becomes text). Such a
    // font is embedded only from an installed font of its own name or family and style.
    const bool ownGlyphs = !standard && (font->IsSymbolic() || IsBarcodeFontName(name));
    if (!fSystemFonts || !GFSystemFonts::Find(name, match, (!fAnySubstitute || ownGlyphs) && !standard)) {
        Fail(*font, GString(ownGlyphs && fAnySubstitute && fSystemFonts
                                ? "no installed font of that name; a symbolic or barcode font is not replaced by "
                                  "another"
                                : "no installed font of that name"));
        return;
    }
    Embedded embedded;
    // A simple font without widths of its own gets them from this fix; with fProgramWidths
    // every font it embeds does, and a change of the widths it had is logged.
    const bool hadWidths = composite || font->HasWidths();
    const bool widthsMade = fProgramWidths || !hadWidths;
    try {
        if (composite) {
            embedded = EmbedCompositeProgram(*font, FacesOf(match), GOVFontUsage::Collect(*font, &fUsageMemo),
                                             fMode == kEmbedSubset);
        } else if (fMode == kEmbedSubset) {
            const GOVFontUsage usage = GOVFontUsage::Collect(*font, &fUsageMemo);
            embedded = EmbedProgram(*font, FacesOf(match), &usage);
        } else {
            embedded = EmbedProgram(*font, FacesOf(match));
        }
    } catch (const GException& e) {
        Fail(*font, e.GetDescription());
        return;
    }
    // The visitors after this one (the checks of the same run among them) see the font as
    // it is now, not as it was read before the change; the program read here serves them
    // when it is the one embedded.
    font->Reload(embedded.program);
    // Widths this fix made from metrics agree with the program now embedded, as the width
    // checks judge them (a code the metrics give no width but the program draws, such as
    // WinAnsi's second hyphen), so that a second run finds nothing to take from the program.
    long widthsChanged = 0;
    if (widthsMade) {
        try {
            widthsChanged = GOVChangeFontWidths::WriteProgramWidths(*font, &fUsageMemo);
            if (widthsChanged > 0) font->Reload();
        } catch (const GException&) {
            // The widths stay as the metrics gave them; the width checks report what differs.
        }
    }
    // The advances the widths were measured with are kept for the next job.
    if (embedded.program) embedded.program->SaveAdvanceMemo();
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(GString(name)));
    GrSetNamedValue(values, "FontFile", GrValue(GString(embedded.path)));
    GrSetNamedValue(values, "ProgramType", GrValue(GString(embedded.form)));
    // A program of another name (a metric-compatible equivalent of a standard font, or what
    // fontconfig offered) is said to be a substitute.
    if (embedded.postScriptName != name)
        GrSetNamedValue(values, "SubstituteFont", GrValue(GString(embedded.postScriptName)));
    GrSetNamedValue(values, "Subset", GrValue(embedded.subset));
    LogCurrentObject(values);
    if (hadWidths && widthsChanged > 0 && GetLogging()) {
        if (!fWidthsWritten) fWidthsWritten = GOVNewConfiguration(*this, kStrFontWidthsWritten, {"FontName", "Count"});
        GrNamedValues widths;
        GrSetNamedValue(widths, "FontName", GrValue(font->GetFontName()));
        GrSetNamedValue(widths, "Count", GrValue(int32_t(widthsChanged)));
        LogCurrentObject(widths, fWidthsWritten);
    }
}

void GOVChangeEmbedFont::MakeSubsetOf(GOFontResource& font) {
    const auto type = font.GetType();
    if (type != GOFontResource::eType1 && type != GOFontResource::eMMType1 && type != GOFontResource::eTrueType &&
        type != GOFontResource::eType0) {
        Fail(font, GString("fonts of this type are not made into subsets"));
        return;
    }
    if (!font.GetHandle().isIndirect()) {
        Fail(font, GString("the font dictionary is not an object of its own"));
        return;
    }
    try {
        SubsetEmbeddedProgram(font, GOVFontUsage::Collect(font, &fUsageMemo));
    } catch (const GException& e) {
        Fail(font, e.GetDescription());
        return;
    }
    font.Reload();
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font.GetFontName(true)));
    GrSetNamedValue(values, "ProgramType", GrValue(GString(font.GetEmbeddedKey())));
    GrSetNamedValue(values, "Subset", GrValue(true));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeEmbedFont, GOVField<&GOVChangeEmbedFont::fMode>(1, nullptr),
                          GOVField<&GOVChangeEmbedFont::fSystemFonts>(2, nullptr),
                          GOVField<&GOVChangeEmbedFont::fAnySubstitute>(3, nullptr),
                          GOVField<&GOVChangeEmbedFont::fProgramWidths>(4, nullptr))

// GOVSelectParentContentObject --------------------------------------------------------------

GOVSelectParentContentObject::GOVSelectParentContentObject()
    : GOVSelect(kGOVActionSelectParentContentObject, 1, kStrTitleSelectParentContentObject) {}

void GOVSelectParentContentObject::ApplySelection(GOVRunScope& scope) {
    const GOVObjectSet current = scope.GetState().GetCurrent();
    GOVPushContentSelection(scope,
                            [&current](GOVScopeObjects& objects, const GOVScopeExtent& extent, GOVObjectSet& parents) {
                                for (long i = 0; i < extent.numContents; ++i) {
                                    if (!current.ContainsContent(i)) continue;
                                    GOContentObject* object = objects.GetContentObject(i);
                                    for (GOContent* parent = object ? object->GetParentContent() : nullptr; parent;) {
                                        auto* formContent = dynamic_cast<GOFormContent*>(parent);
                                        GOForm* form = formContent ? formContent->GetForm() : nullptr;
                                        if (!form) break;
                                        const long at = objects.FindContentObject(form);
                                        if (at >= 0) parents.SetBit(size_t(1 + extent.numAnnotations + at), true);
                                        parent = form->GetParentContent();
                                    }
                                }
                            });
}
