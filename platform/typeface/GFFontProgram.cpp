#include "GFFontProgram.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <limits>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <type_traits>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_FONT_FORMATS_H
#include FT_CID_H
#include FT_ADVANCES_H

#include "GCheckValue.h"
#include "GException.h"
#include "GFSystemFontsRecord.h"
#include "GFileSystemBase.h"
#include "GScopeExit.h"
#include "GSystemLibrary.h"

// The widths of the glyphs of a bare, name-keyed CFF program read from the program itself: a
// glyph's Type 2 charstring gives its width before its first stack-clearing operator (or the
// Private DICT's defaultWidthX stands), as FreeType reads it, without drawing the glyph.
// Taken only where nothing can make FreeType's advance differ: integer numbers, the default
// font matrix, no subroutine call before the width; everything else is left to FreeType.
class GFCFFWidths {
public:
    explicit GFCFFWidths(const GBuffer& program)
        : fData(reinterpret_cast<const unsigned char*>(program.GetData())), fSize(program.GetSize()) {
        fUsable = Read();
    }
    bool IsUsable() const { return fUsable; }
    // The width of a glyph in font units; false when this reader leaves it to FreeType.
    bool Width(unsigned glyph, long& width) const {
        size_t start = 0, end = 0;
        if (!fUsable || !Entry(fCharStrings, glyph, start, end)) return false;
        long args[48];
        int count = 0;
        for (size_t at = start; at < end;) {
            const unsigned b = fData[at];
            if (b == 28 || b >= 32) {
                long value = 0;
                if (!CharstringNumber(at, end, value)) return false;
                if (count == 48) return false;
                args[count++] = value;
                continue;
            }
            bool given = false;
            switch (b) {
                case 1: case 3: case 18: case 23: case 19: case 20:  // stems, hint and counter masks
                    given = count % 2 == 1;
                    break;
                case 21:  // rmoveto
                    given = count > 2;
                    break;
                case 4: case 22:  // vmoveto, hmoveto
                    given = count > 1;
                    break;
                case 14:  // endchar (with an accent's four numbers or not)
                    given = count == 1 || count == 5;
                    break;
                default:  // subroutines, other operators: left to FreeType
                    return false;
            }
            width = given ? fNominalWidth + args[0] : fDefaultWidth;
            return true;
        }
        return false;
    }

private:
    struct Index {
        size_t count = 0, offSize = 0, offsets = 0, data = 0, end = 0;
    };
    bool Read() {
        if (fSize < 4 || fData[0] != 1) return false;
        Index names, tops, strings, globals;
        if (!ReadIndex(fData[2], names) || !ReadIndex(names.end, tops) || tops.count < 1 ||
            !ReadIndex(tops.end, strings) || !ReadIndex(strings.end, globals))
            return false;
        size_t start = 0, end = 0;
        if (!Entry(tops, 0, start, end)) return false;
        Dict top;
        if (!ReadDict(start, end, top)) return false;
        // Name-keyed (no ROS), Type 2 charstrings, the default font matrix.
        if (top.Has(1230) || top.Has(1236) || top.Has(1237)) return false;
        long charstringType = 2;
        if (top.Has(1206) && !(top.Integer(1206, 0, &charstringType) && charstringType == 2)) return false;
        if (top.Has(1207)) {
            const std::vector<double>& m = top.Get(1207);
            if (m.size() != 6 || m[0] != 0.001 || m[1] != 0 || m[2] != 0 || m[3] != 0.001 || m[4] != 0 || m[5] != 0)
                return false;
        }
        if (!top.Has(17) || !top.Has(18) || top.Get(18).size() != 2) return false;
        long charStrings = 0, privateSize = 0, privateOffset = 0;
        if (!top.Integer(17, 0, &charStrings) || !top.Integer(18, 0, &privateSize) ||
            !top.Integer(18, 1, &privateOffset) || charStrings <= 0 || privateSize < 0 || privateOffset < 0 ||
            size_t(privateOffset) + size_t(privateSize) > fSize)
            return false;
        if (!ReadIndex(size_t(charStrings), fCharStrings)) return false;
        Dict priv;
        if (!ReadDict(size_t(privateOffset), size_t(privateOffset) + size_t(privateSize), priv)) return false;
        if (priv.Has(20) && !priv.Integer(20, 0, &fDefaultWidth)) return false;
        if (priv.Has(21) && !priv.Integer(21, 0, &fNominalWidth)) return false;
        return true;
    }
    bool ReadIndex(size_t at, Index& index) const {
        if (at + 2 > fSize) return false;
        index.count = size_t(fData[at]) << 8 | fData[at + 1];
        if (index.count == 0) {
            index.end = at + 2;
            return true;
        }
        if (at + 3 > fSize) return false;
        index.offSize = fData[at + 2];
        if (index.offSize < 1 || index.offSize > 4) return false;
        index.offsets = at + 3;
        if (index.offsets + (index.count + 1) * index.offSize > fSize) return false;
        index.data = index.offsets + (index.count + 1) * index.offSize - 1;
        const size_t last = Offset(index, index.count);
        if (last < 1 || index.data + last > fSize) return false;
        index.end = index.data + last;
        return true;
    }
    size_t Offset(const Index& index, size_t i) const {
        size_t v = 0;
        for (size_t k = 0; k < index.offSize; ++k) v = v << 8 | fData[index.offsets + i * index.offSize + k];
        return v;
    }
    bool Entry(const Index& index, size_t i, size_t& start, size_t& end) const {
        if (i >= index.count) return false;
        const size_t a = Offset(index, i), b = Offset(index, i + 1);
        if (a < 1 || b < a || index.data + b > index.end) return false;
        start = index.data + a;
        end = index.data + b;
        return true;
    }
    // A DICT's operands by operator (escaped operators as 1200 + the second byte).
    struct Dict {
        std::map<int, std::vector<double>> entries;
        bool Has(int op) const { return entries.count(op) != 0; }
        const std::vector<double>& Get(int op) const { return entries.at(op); }
        // An operand that is an integer.
        bool Integer(int op, size_t i, long* out = nullptr) const {
            auto it = entries.find(op);
            if (it == entries.end() || i >= it->second.size()) return false;
            const double v = it->second[i];
            if (v != std::floor(v) || std::fabs(v) > 1e9) return false;
            if (out) *out = long(v);
            return true;
        }
    };
    bool ReadDict(size_t at, size_t end, Dict& dict) const {
        std::vector<double> operands;
        while (at < end) {
            const unsigned b = fData[at];
            if (b <= 21) {
                int op = int(b);
                ++at;
                if (b == 12) {
                    if (at >= end) return false;
                    op = 1200 + fData[at++];
                }
                dict.entries[op] = operands;
                operands.clear();
            } else if (b == 28) {
                if (at + 3 > end) return false;
                operands.push_back(double(int16_t(uint16_t(fData[at + 1] << 8 | fData[at + 2]))));
                at += 3;
            } else if (b == 29) {
                if (at + 5 > end) return false;
                operands.push_back(double(int32_t(uint32_t(fData[at + 1]) << 24 | uint32_t(fData[at + 2]) << 16 |
                                                  uint32_t(fData[at + 3]) << 8 | fData[at + 4])));
                at += 5;
            } else if (b == 30) {
                // A real: its nibbles as text.
                std::string text;
                bool done = false;
                for (++at; at < end && !done; ++at)
                    for (unsigned nibble : {unsigned(fData[at]) >> 4, unsigned(fData[at]) & 15u}) {
                        if (done) break;
                        if (nibble <= 9) text += char('0' + nibble);
                        else if (nibble == 10) text += '.';
                        else if (nibble == 11) text += 'E';
                        else if (nibble == 12) text += "E-";
                        else if (nibble == 14) text += '-';
                        else if (nibble == 15) done = true;
                        else return false;
                    }
                if (!done) return false;
                char* stop = nullptr;
                const double v = std::strtod(text.c_str(), &stop);
                if (!stop || *stop) return false;
                operands.push_back(v);
            } else if (b >= 32 && b <= 246) {
                operands.push_back(double(int(b) - 139));
                ++at;
            } else if (b >= 247 && b <= 254) {
                if (at + 2 > end) return false;
                const int w = (int(b) - (b <= 250 ? 247 : 251)) * 256 + fData[at + 1] + 108;
                operands.push_back(double(b <= 250 ? w : -w));
                at += 2;
            } else {
                return false;
            }
            if (operands.size() > 48) return false;
        }
        return operands.empty();
    }
    // A charstring number; false for a fraction (16.16 numbers with a fractional part).
    bool CharstringNumber(size_t& at, size_t end, long& value) const {
        const unsigned b = fData[at];
        if (b == 28) {
            if (at + 3 > end) return false;
            value = int16_t(uint16_t(fData[at + 1] << 8 | fData[at + 2]));
            at += 3;
        } else if (b <= 246) {
            value = long(b) - 139;
            at += 1;
        } else if (b <= 254) {
            if (at + 2 > end) return false;
            const long w = (long(b) - (b <= 250 ? 247 : 251)) * 256 + fData[at + 1] + 108;
            value = b <= 250 ? w : -w;
            at += 2;
        } else {
            if (at + 5 > end) return false;
            const int32_t fixed = int32_t(uint32_t(fData[at + 1]) << 24 | uint32_t(fData[at + 2]) << 16 |
                                          uint32_t(fData[at + 3]) << 8 | fData[at + 4]);
            if (fixed & 0xFFFF) return false;
            value = fixed >> 16;
            at += 5;
        }
        return true;
    }

    const unsigned char* fData;
    size_t fSize;
    bool fUsable = false;
    Index fCharStrings;
    long fDefaultWidth = 0, fNominalWidth = 0;
};


namespace {
// One FreeType library for the process; faces are opened and closed under its lock, and
// glyph loading locks per face (the program's own mutex would do as well, faces are not shared
// across threads by the layer).
std::mutex gLibraryMutex;
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

struct OutlineSink {
    GOutline* out;
    double scale;
    bool open = false;
    GPoint P(const FT_Vector* v) const { return GPoint(v->x * scale, v->y * scale); }
};
int MoveTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    if (s->open) s->out->Close();
    s->out->MoveTo(s->P(to));
    s->open = true;
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    s->out->LineTo(s->P(to));
    return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    // The quadratic segment as a cubic one: control points 2/3 of the way to the conic control point.
    const GPoint p0 = s->out->GetNumNodes()
                          ? s->out->GetNodes().back().p[s->out->GetNodes().back().type == GOutline::eCurveTo ? 2 : 0]
                          : GPoint();
    const GPoint q = s->P(c), p3 = s->P(to);
    s->out->CurveTo(GPoint(p0.x + 2.0 / 3 * (q.x - p0.x), p0.y + 2.0 / 3 * (q.y - p0.y)),
                    GPoint(p3.x + 2.0 / 3 * (q.x - p3.x), p3.y + 2.0 / 3 * (q.y - p3.y)), p3);
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    s->out->CurveTo(s->P(c1), s->P(c2), s->P(to));
    return 0;
}
}  // namespace

// FreeType's answers for a program, as a memo keeps them: everything asked of a program but
// its outlines, its advances and the CIDs of a CID-keyed program.
struct GFFontProgram::Facts {
    struct CharMap {
        int32_t platform = 0, encodingID = 0;
        uint32_t encoding = 0;
    };
    int32_t format = eUnknown;
    bool cidKeyed = false, sfnt = false, glyphNames = false;
    int64_t numGlyphs = 0, ascender = 0, descender = 0, styleFlags = 0;
    int64_t bbox[4] = {0, 0, 0, 0};
    double unitsPerEm = 1000;
    std::string postScriptName, familyName, styleName;
    std::vector<CharMap> charMaps;
    // Each glyph's name as read into kGlyphNameRoom bytes, and whether it could be read (only
    // for programs with glyph names).
    std::vector<std::string> names;
    std::vector<uint8_t> namesRead;
    std::vector<std::pair<uint32_t, uint32_t>> unicodeMap;
    // Every character up to kUnicodeKept with the glyph GetGlyphByUnicode finds for it, where
    // that is not 0, in character order.
    std::vector<std::pair<uint32_t, uint32_t>> byUnicode;
    // GetGlyphBySymbolCode of the codes below kSymbolCodesKept.
    std::vector<uint32_t> bySymbolCode;
};

namespace {
// Room for a glyph name read from the program; a longer name arrives cut to fit.
constexpr size_t kGlyphNameRoom = 256;
// The characters and symbol codes whose look-ups a memo answers; beyond them the face does.
constexpr uint32_t kUnicodeKept = 0xFFFF;
constexpr unsigned kSymbolCodesKept = 256;
}  // namespace

namespace {
void KeepVersionOnce(const std::string& folder);
}  // namespace

std::shared_ptr<GFFontProgram> GFFontProgram::Open(GBuffer data, long faceIndex) {
    std::shared_ptr<GFFontProgram> p(new GFFontProgram());
    p->fData = std::move(data);
    p->fFaceIndex = faceIndex;
    std::lock_guard<std::mutex> lock(gLibraryMutex);
    if (!Library() || p->fData.IsEmpty() ||
        FT_New_Memory_Face(Library(), p->fData.GetBytes(), static_cast<FT_Long>(p->fData.GetSize()), faceIndex,
                           &p->fFace) != 0) {
        p->fFace = nullptr;
        throw GException(kGErrBadFormat, std::vector<GString>{GString("font program")});
    }
    p->Init();
    return p;
}

std::shared_ptr<GFFontProgram> GFFontProgram::OpenInstalled(GBuffer data, long faceIndex) {
    std::shared_ptr<GFFontProgram> p(new GFFontProgram());
    p->fData = std::move(data);
    p->fFaceIndex = faceIndex;
    const std::string file = p->GetAdvanceMemoFile();
    std::unique_ptr<Facts> facts;
    std::vector<double> advances;
    if (!file.empty() && !p->fData.IsEmpty() && p->ReadMemo(file, facts, advances)) {
        p->TakeFacts(std::move(facts));
        p->fAdvances = std::move(advances);
        p->fMemoFile = file;
        // A later process knows FreeType's version without loading it, as this one may not have.
        KeepVersionOnce(std::filesystem::path(file).parent_path().string());
        return p;
    }
    p = Open(std::move(p->fData), faceIndex);
    p->UseAdvanceMemo();
    return p;
}

FT_FaceRec_* GFFontProgram::Face() const {
    if (fFace) return fFace;
    std::lock_guard<std::mutex> lock(gLibraryMutex);
    // The memo was written from a face of these very bytes: FreeType opens them again.
    if (!Library() || FT_New_Memory_Face(Library(), fData.GetBytes(), static_cast<FT_Long>(fData.GetSize()), fFaceIndex,
                                         &fFace) != 0) {
        fFace = nullptr;
        throw GException(kGErrBadFormat, std::vector<GString>{GString("font program")});
    }
    return fFace;
}

void GFFontProgram::TakeFacts(std::unique_ptr<Facts> facts) {
    fFacts = std::move(facts);
    fFormat = Format(fFacts->format);
    fUnitsPerEm = fFacts->unitsPerEm;
    fCIDKeyed = fFacts->cidKeyed;
}

std::unique_ptr<GFFontProgram::Facts> GFFontProgram::ReadFacts() const {
    FT_Face face = Face();
    auto facts = std::make_unique<Facts>();
    facts->format = fFormat;
    facts->cidKeyed = fCIDKeyed;
    facts->sfnt = FT_IS_SFNT(face);
    facts->glyphNames = FT_HAS_GLYPH_NAMES(face);
    facts->numGlyphs = face->num_glyphs;
    facts->ascender = face->ascender;
    facts->descender = face->descender;
    facts->styleFlags = face->style_flags;
    facts->bbox[0] = face->bbox.xMin;
    facts->bbox[1] = face->bbox.yMin;
    facts->bbox[2] = face->bbox.xMax;
    facts->bbox[3] = face->bbox.yMax;
    facts->unitsPerEm = fUnitsPerEm;
    facts->postScriptName = GetPostScriptName();
    facts->familyName = GetFamilyName();
    facts->styleName = GetStyleName();
    bool unicode = false;
    for (int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap cm = face->charmaps[i];
        facts->charMaps.push_back(Facts::CharMap{cm->platform_id, cm->encoding_id, uint32_t(cm->encoding)});
        unicode = unicode || cm->encoding == FT_ENCODING_UNICODE;
    }
    if (facts->glyphNames)
        for (FT_Long glyph = 0; glyph < face->num_glyphs; ++glyph) {
            char buf[kGlyphNameRoom];
            buf[0] = '\0';
            const bool read = FT_Get_Glyph_Name(face, FT_UInt(glyph), buf, FT_UInt(sizeof buf)) == 0;
            facts->namesRead.push_back(read ? 1 : 0);
            facts->names.emplace_back(read ? buf : "");
        }
    for (const auto& [c, g] : GetUnicodeMap()) facts->unicodeMap.emplace_back(uint32_t(c), g);
    if (unicode) {
        // As GetGlyphByUnicode finds them: the first Unicode map, in the face's order, that
        // gives a character a glyph; each map set once for all characters.
        std::vector<unsigned> glyphs(size_t(kUnicodeKept) + 1, 0);
        for (int i = 0; i < face->num_charmaps; ++i) {
            const FT_CharMap cm = face->charmaps[i];
            if (cm->encoding != FT_ENCODING_UNICODE) continue;
            FT_Set_Charmap(face, cm);
            for (uint32_t c = 0; c <= kUnicodeKept; ++c)
                if (!glyphs[c]) glyphs[c] = FT_Get_Char_Index(face, c);
        }
        for (uint32_t c = 0; c <= kUnicodeKept; ++c)
            if (glyphs[c]) facts->byUnicode.emplace_back(c, glyphs[c]);
    }
    for (unsigned code = 0; code < kSymbolCodesKept; ++code) facts->bySymbolCode.push_back(GetGlyphBySymbolCode(code));
    return facts;
}

std::shared_ptr<GFFontProgram> GFFontProgram::OpenFile(const std::string& path, long faceIndex) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw GException(kGErrFileRead, std::vector<GString>{GString(path)});
    std::ostringstream ss;
    ss << in.rdbuf();
    return Open(GBuffer(ss.str()), faceIndex);
}

void GFFontProgram::Init() {
    fUnitsPerEm = fFace->units_per_EM ? fFace->units_per_EM : 1000;
    const char* fmt = FT_Get_Font_Format(fFace);
    const std::string f = fmt ? fmt : "";
    if (f == "Type 1" || f == "CID Type 1")
        fFormat = eType1;
    else if (f == "TrueType")
        fFormat = eTrueType;
    else if (f == "CFF")
        fFormat = (FT_IS_SFNT(fFace) ? eOpenType : eCFF);
    else
        fFormat = eUnknown;
    // Asked for every code the checks judge; FreeType finds the answer through a service look-up.
    FT_Bool cid = 0;
    fCIDKeyed = FT_Get_CID_Is_Internally_CID_Keyed(fFace, &cid) == 0 && cid;
}

GFFontProgram::~GFFontProgram() {
    SaveAdvanceMemo();
    if (fFace) {
        std::lock_guard<std::mutex> lock(gLibraryMutex);
        FT_Done_Face(fFace);
    }
}

std::string GFFontProgram::GetPostScriptName() const {
    if (fFacts) return fFacts->postScriptName;
    const char* n = FT_Get_Postscript_Name(Face());
    return n ? n : "";
}
std::string GFFontProgram::GetFamilyName() const {
    if (fFacts) return fFacts->familyName;
    return Face()->family_name ? fFace->family_name : "";
}
std::string GFFontProgram::GetStyleName() const {
    if (fFacts) return fFacts->styleName;
    return Face()->style_name ? fFace->style_name : "";
}
long GFFontProgram::GetNumGlyphs() const {
    if (fFacts) return long(fFacts->numGlyphs);
    return Face()->num_glyphs;
}
bool GFFontProgram::HasGlyphNames() const {
    if (fFacts) return fFacts->glyphNames;
    return FT_HAS_GLYPH_NAMES(Face());
}
bool GFFontProgram::IsCIDKeyed() const {
    return fCIDKeyed;
}
double GFFontProgram::GetAscender() const {
    // The same types as the face's fields, so that the arithmetic is the same.
    const FT_Short ascender = fFacts ? FT_Short(fFacts->ascender) : Face()->ascender;
    return ascender * 1000.0 / fUnitsPerEm;
}
double GFFontProgram::GetDescender() const {
    const FT_Short descender = fFacts ? FT_Short(fFacts->descender) : Face()->descender;
    return descender * 1000.0 / fUnitsPerEm;
}
GRect GFFontProgram::GetBBox() const {
    const double s = 1000.0 / fUnitsPerEm;
    if (fFacts)
        return GRect(FT_Pos(fFacts->bbox[0]) * s, FT_Pos(fFacts->bbox[1]) * s, FT_Pos(fFacts->bbox[2]) * s,
                     FT_Pos(fFacts->bbox[3]) * s);
    const FT_BBox& box = Face()->bbox;
    return GRect(box.xMin * s, box.yMin * s, box.xMax * s, box.yMax * s);
}
bool GFFontProgram::IsBold() const {
    return ((fFacts ? FT_Long(fFacts->styleFlags) : Face()->style_flags) & FT_STYLE_FLAG_BOLD) != 0;
}
bool GFFontProgram::IsItalic() const {
    return ((fFacts ? FT_Long(fFacts->styleFlags) : Face()->style_flags) & FT_STYLE_FLAG_ITALIC) != 0;
}

namespace {
// Distinct names asked for before the program's names are read all at once: FreeType finds
// a name by comparing it with every name of the program, so each new name costs a pass over
// them, and reading them costs about one pass.
constexpr size_t kNamesBeforeIndex = 2;
}  // namespace

namespace {
// Makes a character map the face's current one. Selecting the current map again changes
// nothing (whether FreeType would accept it or not), and the look-ups by code select their map
// for every code.
void SelectCharMap(FT_Face face, FT_CharMap map) {
    if (face->charmap != map) FT_Set_Charmap(face, map);
}
}  // namespace

unsigned GFFontProgram::GetGlyphByName(const std::string& name) const {
    if (!HasGlyphNames()) return 0;
    // A name that is empty or may be cut in the index is left to FreeType, as are programs
    // whose search does not answer with the glyph the name is read from (Type 42) or may
    // reach other glyphs than the names by glyph do (CFF inside OpenType).
    // So is a name with a zero byte, which FreeType reads only up to that byte.
    const bool indexable = fFormat == eType1 || fFormat == eCFF || fFormat == eTrueType;
    const bool inIndex =
        indexable && !name.empty() && name.size() < kGlyphNameRoom - 1 && name.find('\0') == std::string::npos;
    // A complete index that answers the names asked before it as FreeType did answers every
    // name it can hold with one look-up, without keeping the name again.
    if (inIndex && fNameIndexComplete && fNameIndexAgrees) {
        unsigned indexed = 0;
        return fNameIndex.Find(name, indexed) ? indexed : 0;
    }
    const auto known = fGlyphByName.find(name);
    if (known != fGlyphByName.end()) return known->second;
    unsigned glyph = 0;
    bool found = false;
    if (inIndex) {
        // (A memo holds the names already: its index costs no pass over the program.)
        if (!fNameIndexRead && (fFacts || fGlyphByName.size() >= kNamesBeforeIndex)) ReadNameIndex();
        if (fNameIndex.Find(name, glyph)) {
            found = true;
        } else if (fNameIndexComplete) {
            // FreeType's search compares the name with the very names the index holds:
            // it finds none either.
            found = true;
        }
    }
    // Not in an index that may lack names (or no index): FreeType's own search answers.
    if (!found) glyph = FT_Get_Name_Index(Face(), name.c_str());
    fGlyphByName.emplace(name, glyph);
    return glyph;
}

void GFFontProgram::NameIndex::Reserve(size_t count) {
    fEntries.reserve(count);
    fNames.reserve(count * 10);
    size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    if (slots > fSlots.size()) {
        fSlots.assign(slots, 0);
        for (size_t i = 0; i < fEntries.size(); ++i) {
            size_t at = Home(std::string_view(fNames.data() + fEntries[i].offset, fEntries[i].size));
            while (fSlots[at] != 0) at = (at + 1) & (fSlots.size() - 1);
            fSlots[at] = uint32_t(i + 1);
        }
    }
}

void GFFontProgram::NameIndex::Grow() {
    Reserve(std::max<size_t>(16, fEntries.size() * 2 + 2));
}

size_t GFFontProgram::NameIndex::Home(std::string_view name) const {
    // Glyph names are short: their bytes a word at a time, each word mixed in.
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ uint64_t(name.size());
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, name.data() + i, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    uint64_t rest = 0;
    for (size_t shift = 0; i < name.size(); ++i, shift += 8) rest |= uint64_t(static_cast<unsigned char>(name[i])) << shift;
    // Every byte reaches the low bits the slot is taken from.
    h ^= rest;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return size_t(h) & (fSlots.size() - 1);
}

void GFFontProgram::NameIndex::Add(std::string_view name, unsigned glyph) {
    if ((fEntries.size() + 1) * 2 > fSlots.size()) Grow();
    size_t at = Home(name);
    for (; fSlots[at] != 0; at = (at + 1) & (fSlots.size() - 1)) {
        const Entry& e = fEntries[fSlots[at] - 1];
        if (std::string_view(fNames.data() + e.offset, e.size) == name) return;
    }
    fEntries.push_back(Entry{uint32_t(fNames.size()), uint32_t(name.size()), glyph});
    fNames.append(name);
    fSlots[at] = uint32_t(fEntries.size());
}

bool GFFontProgram::NameIndex::Find(std::string_view name, unsigned& glyph) const {
    if (fSlots.empty()) return false;
    for (size_t at = Home(name); fSlots[at] != 0; at = (at + 1) & (fSlots.size() - 1)) {
        const Entry& e = fEntries[fSlots[at] - 1];
        if (std::string_view(fNames.data() + e.offset, e.size) == name) {
            glyph = e.glyph;
            return true;
        }
    }
    return false;
}

void GFFontProgram::ReadNameIndex() const {
    fNameIndexRead = true;
    // Each name with the first glyph that has it, as FreeType's search, which compares the
    // names in glyph order, finds it.
    // The index is complete when every glyph's name was read whole. A name that could not be
    // read, one that may have been cut to the room, and one read as empty (a CFF string id
    // that names no string reads as empty, while FreeType's search may still take a string
    // for it) leave FreeType's search to answer for names the index lacks.
    char buf[kGlyphNameRoom];
    bool complete = true;
    const long count = GetNumGlyphs();
    // Room for every name at once: the table is not spread out again and again as it fills.
    if (count > 0) fNameIndex.Reserve(size_t(count));
    for (long glyph = 0; glyph < count; ++glyph) {
        buf[0] = '\0';
        if (fFacts) {
            if (!fFacts->namesRead[size_t(glyph)]) {
                complete = false;
                continue;
            }
        } else if (FT_Get_Glyph_Name(fFace, FT_UInt(glyph), buf, FT_UInt(sizeof buf)) != 0) {
            complete = false;
            continue;
        }
        const char* read = fFacts ? fFacts->names[size_t(glyph)].c_str() : buf;
        const size_t length = std::strlen(read);
        if (length == 0 || length >= kGlyphNameRoom - 1) complete = false;
        if (length == 0) continue;
        fNameIndex.Add(std::string_view(read, length), unsigned(glyph));
    }
    fNameIndexComplete = complete;
    // The names FreeType's search answered before: the index must give them the same glyphs
    // (0 for a name it lacks) to answer for them from now on.
    fNameIndexAgrees = true;
    for (const auto& [name, glyph] : fGlyphByName) {
        if (name.empty() || name.size() >= kGlyphNameRoom - 1 || name.find('\0') != std::string::npos) continue;
        unsigned indexed = 0;
        if ((fNameIndex.Find(name, indexed) ? indexed : 0u) != glyph) fNameIndexAgrees = false;
    }
}

unsigned GFFontProgram::GetGlyphByUnicode(char32_t unicode) const {
    if (fFacts && uint32_t(unicode) <= kUnicodeKept) {
        const auto& kept = fFacts->byUnicode;
        const auto at = std::lower_bound(kept.begin(), kept.end(), std::make_pair(uint32_t(unicode), 0u));
        return at != kept.end() && at->first == uint32_t(unicode) ? at->second : 0;
    }
    Face();
    for (int i = 0; i < fFace->num_charmaps; ++i) {
        FT_CharMap cm = fFace->charmaps[i];
        if (cm->encoding == FT_ENCODING_UNICODE) {
            SelectCharMap(fFace, cm);
            const unsigned g = FT_Get_Char_Index(fFace, unicode);
            if (g) return g;
        }
    }
    return 0;
}

std::vector<std::pair<char32_t, unsigned>> GFFontProgram::GetUnicodeMap() const {
    std::vector<std::pair<char32_t, unsigned>> out;
    if (fFacts) {
        out.reserve(fFacts->unicodeMap.size());
        for (const auto& [c, g] : fFacts->unicodeMap) out.emplace_back(char32_t(c), g);
        return out;
    }
    Face();
    for (int i = 0; i < fFace->num_charmaps; ++i) {
        FT_CharMap cm = fFace->charmaps[i];
        if (cm->encoding != FT_ENCODING_UNICODE) continue;
        SelectCharMap(fFace, cm);
        FT_UInt g = 0;
        for (FT_ULong c = FT_Get_First_Char(fFace, &g); g != 0; c = FT_Get_Next_Char(fFace, c, &g))
            out.emplace_back(char32_t(c), g);
        break;
    }
    return out;
}

std::vector<std::pair<int, int>> GFFontProgram::GetCharMaps() const {
    std::vector<std::pair<int, int>> maps;
    if (fFacts) {
        for (const Facts::CharMap& cm : fFacts->charMaps) maps.emplace_back(cm.platform, cm.encodingID);
        return maps;
    }
    Face();
    for (int i = 0; i < fFace->num_charmaps; ++i)
        maps.emplace_back(fFace->charmaps[i]->platform_id, fFace->charmaps[i]->encoding_id);
    return maps;
}

unsigned GFFontProgram::GetGlyphBySymbolCode(unsigned code) const {
    if (fFacts && code < kSymbolCodesKept) return fFacts->bySymbolCode[code];
    Face();
    for (int i = 0; i < fFace->num_charmaps; ++i) {
        FT_CharMap cm = fFace->charmaps[i];
        if (cm->platform_id == 3 && cm->encoding_id == 0) {
            SelectCharMap(fFace, cm);
            unsigned g = FT_Get_Char_Index(fFace, code);
            if (!g) g = FT_Get_Char_Index(fFace, 0xF000 + code);
            if (!g) g = FT_Get_Char_Index(fFace, 0xF100 + code);
            if (!g) g = FT_Get_Char_Index(fFace, 0xF200 + code);
            if (g) return g;
        }
    }
    for (int i = 0; i < fFace->num_charmaps; ++i) {
        FT_CharMap cm = fFace->charmaps[i];
        if (cm->platform_id == 1 && cm->encoding_id == 0) {
            SelectCharMap(fFace, cm);
            const unsigned g = FT_Get_Char_Index(fFace, code);
            if (g) return g;
        }
    }
    // Type 1 and CFF programs: their built-in encoding, which FreeType gives as an Adobe
    // character map. (Not the face's current map: FreeType selects a Unicode map it makes
    // from the glyph names, which would read the code as a Unicode value and miss glyphs
    // the program's encoding reaches.)
    for (int i = 0; i < fFace->num_charmaps; ++i) {
        FT_CharMap cm = fFace->charmaps[i];
        if (cm->encoding == FT_ENCODING_ADOBE_CUSTOM || cm->encoding == FT_ENCODING_ADOBE_STANDARD ||
            cm->encoding == FT_ENCODING_ADOBE_EXPERT || cm->encoding == FT_ENCODING_ADOBE_LATIN_1) {
            SelectCharMap(fFace, cm);
            const unsigned g = FT_Get_Char_Index(fFace, code);
            if (g) return g;
        }
    }
    // A TrueType or OpenType program without those maps: its own Unicode map, read with the code.
    if (FT_IS_SFNT(fFace)) return GetGlyphByUnicode(code);
    return 0;
}

unsigned GFFontProgram::GetGlyphByCID(unsigned cid) const {
    // FreeType loads glyphs of CID-keyed CFF programs by CID; other programs use the CID as
    // the glyph index (the identity CIDToGIDMap).
    if (IsCIDKeyed()) return cid;
    return cid < static_cast<unsigned>(GetNumGlyphs()) ? cid : 0;
}

std::string GFFontProgram::GetGlyphName(unsigned glyph) const {
    if (!HasGlyphNames()) return "";
    constexpr size_t kRoom = 128;
    if (fFacts) {
        // FreeType reads no glyph beyond the program, and cuts a name to the room.
        if (glyph >= fFacts->names.size() || !fFacts->namesRead[glyph]) return "";
        return fFacts->names[glyph].substr(0, kRoom - 1);
    }
    char buf[kRoom] = {0};
    if (FT_Get_Glyph_Name(Face(), glyph, buf, sizeof buf) != 0) return "";
    return buf;
}

std::vector<std::pair<int, int>> GFFontProgram::GetCharMapIDs() const {
    std::vector<std::pair<int, int>> out;
    if (fFacts) {
        if (fFacts->sfnt)
            for (const Facts::CharMap& cm : fFacts->charMaps) out.emplace_back(cm.platform, cm.encodingID);
        return out;
    }
    if (!FT_IS_SFNT(Face())) return out;
    for (int i = 0; i < fFace->num_charmaps; ++i)
        out.emplace_back(fFace->charmaps[i]->platform_id, fFace->charmaps[i]->encoding_id);
    return out;
}

std::vector<unsigned> GFFontProgram::GetCIDs() const {
    std::vector<unsigned> out;
    if (!IsCIDKeyed()) return out;
    Face();
    for (FT_Long glyph = 0; glyph < fFace->num_glyphs; ++glyph) {
        FT_UInt cid = 0;
        if (FT_Get_CID_From_Glyph_Index(fFace, FT_UInt(glyph), &cid) == 0) out.push_back(cid);
    }
    return out;
}

namespace {
// How advances are measured; a memo records the flags it was measured with.
constexpr FT_Int32 kAdvanceLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM;

std::mutex gMemoFolderMutex;
std::string& MemoFolder() {
    static std::string folder;
    return folder;
}

// A memo file: this header, the program's bytes, the advances (doubles, NaN where not
// measured), the program's facts, then a check value of the header, the advances and the
// facts. It serves only in exactly that size and when every field agrees with the program at
// hand.
constexpr char kMemoMark[8] = {'f', 'o', 'n', 't', 'f', 'c', 't', '1'};
struct MemoHeader {
    char mark[8];
    uint64_t dataSize;
    int64_t faceIndex;
    int32_t ftMajor, ftMinor, ftPatch;
    int32_t loadFlags;
    int64_t numGlyphs;
    uint64_t unitsPerEm;
};
static_assert(sizeof(MemoHeader) == 56, "the header of a memo file has no padding");
// More glyphs than any program FreeType reads has: a header claiming them is damaged.
constexpr int64_t kMostGlyphs = int64_t(1) << 24;

// The facts of a memo: fixed-size values as they lie in memory, strings and lists after
// their length.
class FactsWriter {
public:
    explicit FactsWriter(std::string& out) : fOut(out) {}
    template <typename T>
    void Value(const T& v) {
        static_assert(std::is_trivially_copyable<T>::value, "bytes of a value");
        fOut.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void String(const std::string& s) {
        Value(uint32_t(s.size()));
        fOut.append(s);
    }
    template <typename T>
    void List(const std::vector<T>& list) {
        Value(uint32_t(list.size()));
        fOut.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(T));
    }

private:
    std::string& fOut;
};

// Reads what FactsWriter wrote; false from the first value the bytes do not hold.
class FactsReader {
public:
    explicit FactsReader(std::string_view in) : fIn(in) {}
    template <typename T>
    bool Value(T& v) {
        if (fIn.size() < sizeof v) return false;
        std::memcpy(&v, fIn.data(), sizeof v);
        fIn.remove_prefix(sizeof v);
        return true;
    }
    bool String(std::string& s) {
        uint32_t size = 0;
        if (!Value(size) || fIn.size() < size) return false;
        s.assign(fIn.data(), size);
        fIn.remove_prefix(size);
        return true;
    }
    template <typename T>
    bool List(std::vector<T>& list) {
        uint32_t count = 0;
        if (!Value(count) || fIn.size() / sizeof(T) < count) return false;
        list.resize(count);
        std::memcpy(static_cast<void*>(list.data()), fIn.data(), count * sizeof(T));
        fIn.remove_prefix(count * sizeof(T));
        return true;
    }
    bool AtEnd() const { return fIn.empty(); }

private:
    std::string_view fIn;
};
// FreeType's version, as the library reports it.
struct FreeTypeVersion {
    int32_t major = 0, minor = 0, patch = 0;
};

// Every memo names FreeType's version. Where FreeType is linked into the program (the worker)
// its version is known as built. Elsewhere, to know it, FreeType would have to be loaded, which
// a program answered by its memo does not need otherwise. So the version is kept in the memo
// folder too, with what decides which library a process loads: the library file (as loaded,
// and where its name leads), the loader's cache, the program, and the loader's environment.
// It serves while all of those are as they were.
constexpr char kVersionMark[8] = {'f', 't', 'v', 'e', 'r', 's', 'n', '1'};

std::vector<std::string> VersionKey(const std::string& library) {
    std::vector<std::string> key;
    for (const char* name : {"LD_LIBRARY_PATH", "LD_PRELOAD"}) {
        const char* value = std::getenv(name);
        key.push_back(std::string(name) + (value ? std::string("=") + value : std::string("-")));
    }
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::vector<std::string> paths{n > 0 ? std::string(exe, size_t(n)) : std::string("/proc/self/exe"),
                                   "/etc/ld.so.cache", library};
    char real[PATH_MAX];
    if (realpath(library.c_str(), real)) paths.push_back(real);
    for (const std::string& path : paths) key.push_back(path + "\t" + GFSystemFontsRecord::PathState(path));
    return key;
}

// The version record's file: one for each program that may load FreeType.
std::string VersionFile(const std::string& folder) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    char name[64];
    std::snprintf(name, sizeof name, "freetype-%016llx",
                  static_cast<unsigned long long>(GCheckValue(std::string_view(exe, n > 0 ? size_t(n) : 0), 0)));
    return (std::filesystem::path(folder) / name).string();
}

bool MemoFolderUsable(const std::string& folder, bool create);

// The kept version, when it holds for this process.
bool KeptVersion(const std::string& folder, FreeTypeVersion& version) {
    if (!MemoFolderUsable(folder, false)) return false;
    uint64_t size = 0;
    const int fd = GFileSystemBase::OpenOwnFile(VersionFile(folder), size);
    if (fd < 0) return false;
    const GScopeExit closer([fd] { close(fd); });
    if (size < sizeof kVersionMark + sizeof version + sizeof(uint64_t) || size > 65536) return false;
    std::string bytes(size_t(size), '\0');
    if (!GFileSystemBase::ReadFileAt(fd, bytes.data(), bytes.size(), 0)) return false;
    const std::string_view checked(bytes.data(), bytes.size() - sizeof(uint64_t));
    uint64_t check = 0;
    std::memcpy(&check, bytes.data() + checked.size(), sizeof check);
    if (check != GCheckValue(checked, 0) ||
        checked.compare(0, sizeof kVersionMark, std::string_view(kVersionMark, sizeof kVersionMark)) != 0)
        return false;
    FactsReader in(checked.substr(sizeof kVersionMark));
    FreeTypeVersion kept;
    std::string library;
    uint32_t count = 0;
    if (!in.Value(kept) || !in.String(library) || !in.Value(count)) return false;
    const std::vector<std::string> now = VersionKey(library);
    if (count != now.size()) return false;
    for (const std::string& entry : now) {
        std::string was;
        if (!in.String(was) || was != entry) return false;
    }
    if (!in.AtEnd()) return false;
    version = kept;
    return true;
}

// Keeps the version of the FreeType library this process has loaded, when the file at its
// path is the one loaded.
void KeepVersion(const std::string& folder, const FreeTypeVersion& version) {
    Dl_info info{};
    if (!dladdr(GFreeTypeLibrary().ResolveAddress("FT_Library_Version"), &info) || !info.dli_fname ||
        info.dli_fname[0] != '/')
        return;
    const std::string library = info.dli_fname;
    char real[PATH_MAX];
    struct stat st {};
    if (!realpath(library.c_str(), real) || stat(real, &st) != 0) return;
    // The file mapped into this process must be the one there now (not replaced since it was
    // loaded): its mapping names the same file.
    bool mapped = false;
    {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (!mapped && std::getline(maps, line)) {
            std::istringstream fields(line);
            std::string range, perms, offset, device, path;
            unsigned long long inode = 0;
            if (fields >> range >> perms >> offset >> device >> inode >> path && path == real)
                mapped = inode == static_cast<unsigned long long>(st.st_ino);
        }
    }
    if (!mapped) return;
    const std::vector<std::string> key = VersionKey(library);
    std::string out(kVersionMark, sizeof kVersionMark);
    FactsWriter w(out);
    w.Value(version);
    w.String(library);
    w.Value(uint32_t(key.size()));
    for (const std::string& entry : key) w.String(entry);
    const uint64_t check = GCheckValue(out, 0);
    out.append(reinterpret_cast<const char*>(&check), sizeof check);
    if (MemoFolderUsable(folder, true)) GFileSystemBase::WriteOwnFile(VersionFile(folder), out);
}

struct VersionState {
    std::mutex mutex;
    bool known = false;
    bool kept = false;  // read from, or written to, the memo folder's record
    FreeTypeVersion version;
};
VersionState& TheVersion() {
    static VersionState* state = new VersionState;  // lives until the process ends
    return *state;
}

const FreeTypeVersion& Version() {
    VersionState& s = TheVersion();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.known) return s.version;
    int linkedMajor = 0, linkedMinor = 0, linkedPatch = 0;
    if (GFreeTypeLinkedVersion(linkedMajor, linkedMinor, linkedPatch)) {
        // Linked in: no record to read or keep.
        s.version.major = linkedMajor;
        s.version.minor = linkedMinor;
        s.version.patch = linkedPatch;
        s.known = s.kept = true;
        return s.version;
    }
    const std::string folder = GFFontProgram::GetAdvanceMemoFolder();
    if (!folder.empty() && !GFreeTypeLibrary().IsLoaded() && KeptVersion(folder, s.version)) {
        s.known = s.kept = true;
        return s.version;
    }
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(Library(), &major, &minor, &patch);
    s.version.major = major;
    s.version.minor = minor;
    s.version.patch = patch;
    s.known = true;
    return s.version;
}

// Keeps the version beside a memo just written, unless the record served or was written.
void KeepVersionOnce(const std::string& folder) {
    const FreeTypeVersion version = Version();
    VersionState& s = TheVersion();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.kept) return;
    s.kept = true;
    try {
        KeepVersion(folder, version);
    } catch (...) {
        // Not kept: a later process loads FreeType to know it.
    }
}

// The folder when it is a folder of this user's that nobody else can write to (made so when
// missing).
bool MemoFolderUsable(const std::string& folder, bool create) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) {
        if (!create || errno != ENOENT) return false;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (lstat(folder.c_str(), &st) != 0) return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

MemoHeader HeaderOf(size_t dataSize, long faceIndex, long numGlyphs, double unitsPerEm) {
    MemoHeader h{};
    std::memcpy(h.mark, kMemoMark, sizeof kMemoMark);
    h.dataSize = dataSize;
    h.faceIndex = faceIndex;
    h.ftMajor = Version().major;
    h.ftMinor = Version().minor;
    h.ftPatch = Version().patch;
    h.loadFlags = kAdvanceLoadFlags;
    h.numGlyphs = numGlyphs;
    h.unitsPerEm = uint64_t(unitsPerEm);
    return h;
}

}  // namespace

void GFFontProgram::SetAdvanceMemoFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gMemoFolderMutex);
    MemoFolder() = folder;
}

std::string GFFontProgram::GetAdvanceMemoFolder() {
    std::lock_guard<std::mutex> lock(gMemoFolderMutex);
    return MemoFolder();
}

std::string GFFontProgram::GetAdvanceMemoFile() const {
    const std::string folder = GetAdvanceMemoFolder();
    if (folder.empty()) return std::string();
    char name[160];
    std::snprintf(name, sizeof name, "%016llx-%zu-%ld-ft%d.%d.%d.facts",
                  static_cast<unsigned long long>(GCheckValue(fData.View(), 0)), fData.GetSize(), fFaceIndex,
                  Version().major, Version().minor, Version().patch);
    return (std::filesystem::path(folder) / name).string();
}

bool GFFontProgram::ReadMemo(const std::string& file, std::unique_ptr<Facts>& facts,
                             std::vector<double>& advances) const {
    if (!MemoFolderUsable(std::filesystem::path(file).parent_path().string(), false)) return false;
    uint64_t fileSize = 0;
    const int fd = GFileSystemBase::OpenOwnFile(file, fileSize);
    if (fd < 0) return false;
    const GScopeExit closer([fd] { close(fd); });
    MemoHeader header;
    if (fileSize < sizeof header + fData.GetSize() + sizeof(uint64_t) ||
        !GFileSystemBase::ReadFileAt(fd, reinterpret_cast<char*>(&header), sizeof header, 0))
        return false;
    // The program's own glyph count and units per em, when FreeType has read it, else those
    // of the memo (which its check value vouches for).
    MemoHeader expected = HeaderOf(fData.GetSize(), fFaceIndex, header.numGlyphs, double(header.unitsPerEm));
    if (fFace) {
        expected.numGlyphs = fFace->num_glyphs;
        expected.unitsPerEm = uint64_t(fUnitsPerEm);
    }
    if (std::memcmp(&header, &expected, sizeof header) != 0 || header.numGlyphs <= 0 || header.numGlyphs > kMostGlyphs)
        return false;
    const std::string_view data = fData.View();
    if (!GFileSystemBase::FileHoldsAt(fd, data, sizeof header)) return false;
    // The advances, the facts and the check value in one read.
    const size_t count = size_t(header.numGlyphs);
    const uint64_t rest = fileSize - sizeof header - data.size();
    if (rest < count * sizeof(double) + sizeof(uint64_t)) return false;
    std::string tail(size_t(rest), '\0');
    if (!GFileSystemBase::ReadFileAt(fd, tail.data(), tail.size(), int64_t(sizeof header + data.size()))) return false;
    uint64_t check = 0;
    std::memcpy(&check, tail.data() + tail.size() - sizeof check, sizeof check);
    const std::string_view checked(tail.data(), tail.size() - sizeof check);
    if (check !=
        GCheckValue(checked, GCheckValue(std::string_view(reinterpret_cast<const char*>(&header), sizeof header), 0)))
        return false;
    advances.resize(count);
    std::memcpy(static_cast<void*>(advances.data()), checked.data(), count * sizeof(double));
    // The lists are kept as their elements lie in memory, without padding.
    static_assert(sizeof(Facts::CharMap) == 12 && sizeof(std::pair<uint32_t, uint32_t>) == 8,
                  "kept lists have no padding");
    auto read = std::make_unique<Facts>();
    FactsReader in(checked.substr(count * sizeof(double)));
    uint8_t flags = 0;
    if (!in.Value(read->format) || !in.Value(flags) || !in.Value(read->numGlyphs) || !in.Value(read->ascender) ||
        !in.Value(read->descender) || !in.Value(read->styleFlags) || !in.Value(read->bbox) ||
        !in.Value(read->unitsPerEm) || !in.String(read->postScriptName) || !in.String(read->familyName) ||
        !in.String(read->styleName) || !in.List(read->charMaps) || !in.List(read->namesRead) ||
        !in.List(read->unicodeMap) || !in.List(read->byUnicode) || !in.List(read->bySymbolCode))
        return false;
    read->cidKeyed = flags & 1;
    read->sfnt = flags & 2;
    read->glyphNames = flags & 4;
    read->names.resize(read->namesRead.size());
    for (std::string& name : read->names)
        if (!in.String(name)) return false;
    if (!in.AtEnd() || read->numGlyphs != header.numGlyphs || uint64_t(read->unitsPerEm) != header.unitsPerEm ||
        read->bySymbolCode.size() != kSymbolCodesKept ||
        (read->glyphNames && read->names.size() != size_t(read->numGlyphs)))
        return false;
    facts = std::move(read);
    return true;
}

void GFFontProgram::UseAdvanceMemo() {
    if (!fMemoFile.empty() || GetNumGlyphs() <= 0) return;
    const std::string file = GetAdvanceMemoFile();
    if (file.empty()) return;
    fMemoFile = file;
    if (fAdvances.empty()) fAdvances.assign(size_t(GetNumGlyphs()), std::numeric_limits<double>::quiet_NaN());
    std::unique_ptr<Facts> facts;
    std::vector<double> advances;
    if (!ReadMemo(file, facts, advances) || advances.size() != fAdvances.size()) {
        // No memo of this program yet (or one that does not serve): it is written.
        fMemoDirty = true;
        return;
    }
    // The memo holds the answers the face gives: a memo written again takes them from here.
    if (!fFacts) fFacts = std::move(facts);
    for (size_t g = 0; g < fAdvances.size(); ++g)
        if (std::isnan(fAdvances[g])) fAdvances[g] = advances[g];
}

void GFFontProgram::SaveAdvanceMemo() const noexcept {
    if (!fMemoDirty || fMemoFile.empty() || fMemoWritten) return;
    fMemoDirty = false;
    fMemoWritten = true;
    try {
        const std::filesystem::path file(fMemoFile);
        const std::string folder = file.parent_path().string();
        if (!MemoFolderUsable(folder, true)) return;
        // A program without a memo was opened by FreeType: its face gives the answers.
        std::unique_ptr<Facts> read;
        const Facts& facts = fFacts ? *fFacts : *(read = ReadFacts());
        const MemoHeader header = HeaderOf(fData.GetSize(), fFaceIndex, long(facts.numGlyphs), fUnitsPerEm);
        std::string out;
        out.reserve(sizeof header + fData.GetSize() + fAdvances.size() * sizeof(double) + 4096 +
                    facts.byUnicode.size() * 8 + facts.unicodeMap.size() * 8 + facts.names.size() * 16);
        out.append(reinterpret_cast<const char*>(&header), sizeof header);
        out.append(fData.View());
        const size_t checkedFrom = out.size();
        out.append(reinterpret_cast<const char*>(fAdvances.data()), fAdvances.size() * sizeof(double));
        FactsWriter w(out);
        w.Value(facts.format);
        w.Value(uint8_t((facts.cidKeyed ? 1 : 0) | (facts.sfnt ? 2 : 0) | (facts.glyphNames ? 4 : 0)));
        w.Value(facts.numGlyphs);
        w.Value(facts.ascender);
        w.Value(facts.descender);
        w.Value(facts.styleFlags);
        w.Value(facts.bbox);
        w.Value(facts.unitsPerEm);
        w.String(facts.postScriptName);
        w.String(facts.familyName);
        w.String(facts.styleName);
        w.List(facts.charMaps);
        w.List(facts.namesRead);
        w.List(facts.unicodeMap);
        w.List(facts.byUnicode);
        w.List(facts.bySymbolCode);
        for (const std::string& name : facts.names) w.String(name);
        const uint64_t check =
            GCheckValue(std::string_view(out).substr(checkedFrom),
                        GCheckValue(std::string_view(reinterpret_cast<const char*>(&header), sizeof header), 0));
        out.append(reinterpret_cast<const char*>(&check), sizeof check);
        if (GFileSystemBase::WriteOwnFile(file, out)) KeepVersionOnce(folder);
    } catch (...) {
        // No memo written: the next job reads the program again.
    }
}

double GFFontProgram::GetAdvance(unsigned glyph) const {
    const long count = GetNumGlyphs();
    const bool cached = glyph < static_cast<unsigned>(std::max<long>(count, 0));
    if (cached) {
        if (fAdvances.empty()) fAdvances.assign(size_t(count), std::numeric_limits<double>::quiet_NaN());
        if (!std::isnan(fAdvances[glyph])) return fAdvances[glyph];
    }
    double advance = -1;
    FT_Face face = Face();
    // Type 1 and CFF programs give an advance from the start of the glyph's charstring
    // without drawing the glyph (FreeType stops at the width). A glyph loaded whole gets its
    // advance through the program's font matrix as well, which the quick way leaves out: the
    // first advance a program measures the quick way is checked against a loaded glyph, and a
    // program where they differ is measured by loading from then on. TrueType programs are
    // always loaded: a composite glyph may take its advance from a component.
    // A bare name-keyed CFF program gives the width in its charstring, read here without
    // FreeType (which prepares a glyph's whole drawing state to read it).
    if (fQuickAdvances >= 0 && fFormat == eCFF && !fCIDKeyed) {
        if (!fCFFWidths) fCFFWidths = std::make_unique<GFCFFWidths>(fData);
        long width = 0;
        if (fCFFWidths->IsUsable() && glyph < static_cast<unsigned>(std::max<long>(count, 0)) &&
            fCFFWidths->Width(glyph, width)) {
            if (fQuickAdvances > 0 || width == 0) {
                advance = double(width) * 1000.0 / fUnitsPerEm;
            } else if (FT_Load_Glyph(face, glyph, kAdvanceLoadFlags) == 0) {
                fQuickAdvances = face->glyph->metrics.horiAdvance == width ? 1 : -1;
                advance = face->glyph->metrics.horiAdvance * 1000.0 / fUnitsPerEm;
            }
        }
    }
    if (advance < 0 && fQuickAdvances >= 0 && (fFormat == eType1 || fFormat == eCFF || fFormat == eOpenType)) {
        FT_Fixed quick = 0;
        if (FT_Get_Advance(face, glyph, kAdvanceLoadFlags, &quick) == 0) {
            if (fQuickAdvances > 0 || quick == 0) {
                advance = double(quick) * 1000.0 / fUnitsPerEm;
            } else if (FT_Load_Glyph(face, glyph, kAdvanceLoadFlags) == 0) {
                fQuickAdvances = face->glyph->metrics.horiAdvance == quick ? 1 : -1;
                advance = face->glyph->metrics.horiAdvance * 1000.0 / fUnitsPerEm;
            }
        }
    }
    if (advance < 0 && FT_Load_Glyph(face, glyph, kAdvanceLoadFlags) == 0)
        advance = face->glyph->metrics.horiAdvance * 1000.0 / fUnitsPerEm;
    if (cached) {
        fAdvances[glyph] = advance;
        if (!fMemoFile.empty()) fMemoDirty = true;
    }
    return advance;
}

bool GFFontProgram::GetOutline(unsigned glyph, GOutline& out) const {
    out = GOutline();
    if (FT_Load_Glyph(Face(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM) != 0)
        return false;
    if (fFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline_Funcs funcs;
    std::memset(&funcs, 0, sizeof funcs);
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    OutlineSink sink{&out, 1000.0 / fUnitsPerEm};
    if (FT_Outline_Decompose(&fFace->glyph->outline, &funcs, &sink) != 0) return false;
    if (sink.open) out.Close();
    return true;
}
