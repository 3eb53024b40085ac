#include "GFFontProgram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <fstream>
#include <mutex>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_FONT_FORMATS_H
#include FT_CID_H

#include "GException.h"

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

std::shared_ptr<GFFontProgram> GFFontProgram::Open(const GBuffer& data, long faceIndex) {
    std::shared_ptr<GFFontProgram> p(new GFFontProgram());
    p->fData = data;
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
    if (fFace) {
        std::lock_guard<std::mutex> lock(gLibraryMutex);
        FT_Done_Face(fFace);
    }
}

std::string GFFontProgram::GetPostScriptName() const {
    const char* n = FT_Get_Postscript_Name(fFace);
    return n ? n : "";
}
std::string GFFontProgram::GetFamilyName() const {
    return fFace->family_name ? fFace->family_name : "";
}
std::string GFFontProgram::GetStyleName() const {
    return fFace->style_name ? fFace->style_name : "";
}
long GFFontProgram::GetNumGlyphs() const {
    return fFace->num_glyphs;
}
bool GFFontProgram::HasGlyphNames() const {
    return FT_HAS_GLYPH_NAMES(fFace);
}
bool GFFontProgram::IsCIDKeyed() const {
    return fCIDKeyed;
}
double GFFontProgram::GetAscender() const {
    return fFace->ascender * 1000.0 / fUnitsPerEm;
}
double GFFontProgram::GetDescender() const {
    return fFace->descender * 1000.0 / fUnitsPerEm;
}
GRect GFFontProgram::GetBBox() const {
    const double s = 1000.0 / fUnitsPerEm;
    return GRect(fFace->bbox.xMin * s, fFace->bbox.yMin * s, fFace->bbox.xMax * s, fFace->bbox.yMax * s);
}
bool GFFontProgram::IsBold() const {
    return (fFace->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}
bool GFFontProgram::IsItalic() const {
    return (fFace->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

namespace {
// Room for a glyph name read from the program; a longer name arrives cut to fit.
constexpr size_t kGlyphNameRoom = 256;
// Distinct names asked for before the program's names are read all at once: FreeType finds
// a name by comparing it with every name of the program, so each new name costs a pass over
// them, and reading them costs about one pass.
constexpr size_t kNamesBeforeIndex = 2;
}  // namespace

unsigned GFFontProgram::GetGlyphByName(const std::string& name) const {
    if (!FT_HAS_GLYPH_NAMES(fFace)) return 0;
    const auto known = fGlyphByName.find(name);
    if (known != fGlyphByName.end()) return known->second;
    unsigned glyph = 0;
    bool found = false;
    // A name that is empty or may be cut in the index is left to FreeType, as are programs
    // whose search does not answer with the glyph the name is read from (Type 42) or may
    // reach other glyphs than the names by glyph do (CFF inside OpenType).
    // So is a name with a zero byte, which FreeType reads only up to that byte.
    const bool indexable = fFormat == eType1 || fFormat == eCFF || fFormat == eTrueType;
    if (indexable && !name.empty() && name.size() < kGlyphNameRoom - 1 && name.find('\0') == std::string::npos) {
        if (!fNameIndexRead && fGlyphByName.size() >= kNamesBeforeIndex) ReadNameIndex();
        const auto indexed = fNameIndex.find(name);
        if (indexed != fNameIndex.end()) {
            glyph = indexed->second;
            found = true;
        } else if (fNameIndexComplete) {
            // FreeType's search compares the name with the very names the index holds:
            // it finds none either.
            found = true;
        }
    }
    // Not in an index that may lack names (or no index): FreeType's own search answers.
    if (!found) glyph = FT_Get_Name_Index(fFace, name.c_str());
    fGlyphByName.emplace(name, glyph);
    return glyph;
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
    for (FT_Long glyph = 0; glyph < fFace->num_glyphs; ++glyph) {
        buf[0] = '\0';
        if (FT_Get_Glyph_Name(fFace, FT_UInt(glyph), buf, FT_UInt(sizeof buf)) != 0) {
            complete = false;
            continue;
        }
        const size_t length = std::strlen(buf);
        if (length == 0 || length >= kGlyphNameRoom - 1) complete = false;
        if (length == 0) continue;
        fNameIndex.emplace(buf, unsigned(glyph));
    }
    fNameIndexComplete = complete;
}

unsigned GFFontProgram::GetGlyphByUnicode(char32_t unicode) const {
    for (int i = 0; i < fFace->num_charmaps; ++i) {
        FT_CharMap cm = fFace->charmaps[i];
        if (cm->encoding == FT_ENCODING_UNICODE) {
            FT_Set_Charmap(fFace, cm);
            const unsigned g = FT_Get_Char_Index(fFace, unicode);
            if (g) return g;
        }
    }
    return 0;
}

std::vector<std::pair<char32_t, unsigned>> GFFontProgram::GetUnicodeMap() const {
    std::vector<std::pair<char32_t, unsigned>> out;
    for (int i = 0; i < fFace->num_charmaps; ++i) {
        FT_CharMap cm = fFace->charmaps[i];
        if (cm->encoding != FT_ENCODING_UNICODE) continue;
        FT_Set_Charmap(fFace, cm);
        FT_UInt g = 0;
        for (FT_ULong c = FT_Get_First_Char(fFace, &g); g != 0; c = FT_Get_Next_Char(fFace, c, &g))
            out.emplace_back(char32_t(c), g);
        break;
    }
    return out;
}

std::vector<std::pair<int, int>> GFFontProgram::GetCharMaps() const {
    std::vector<std::pair<int, int>> maps;
    for (int i = 0; i < fFace->num_charmaps; ++i)
        maps.emplace_back(fFace->charmaps[i]->platform_id, fFace->charmaps[i]->encoding_id);
    return maps;
}

unsigned GFFontProgram::GetGlyphBySymbolCode(unsigned code) const {
    for (int i = 0; i < fFace->num_charmaps; ++i) {
        FT_CharMap cm = fFace->charmaps[i];
        if (cm->platform_id == 3 && cm->encoding_id == 0) {
            FT_Set_Charmap(fFace, cm);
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
            FT_Set_Charmap(fFace, cm);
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
            FT_Set_Charmap(fFace, cm);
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
    return cid < static_cast<unsigned>(fFace->num_glyphs) ? cid : 0;
}

std::string GFFontProgram::GetGlyphName(unsigned glyph) const {
    if (!FT_HAS_GLYPH_NAMES(fFace)) return "";
    char buf[128] = {0};
    if (FT_Get_Glyph_Name(fFace, glyph, buf, sizeof buf) != 0) return "";
    return buf;
}

std::vector<std::pair<int, int>> GFFontProgram::GetCharMapIDs() const {
    std::vector<std::pair<int, int>> out;
    if (!FT_IS_SFNT(fFace)) return out;
    for (int i = 0; i < fFace->num_charmaps; ++i)
        out.emplace_back(fFace->charmaps[i]->platform_id, fFace->charmaps[i]->encoding_id);
    return out;
}

std::vector<unsigned> GFFontProgram::GetCIDs() const {
    std::vector<unsigned> out;
    if (!IsCIDKeyed()) return out;
    for (FT_Long glyph = 0; glyph < fFace->num_glyphs; ++glyph) {
        FT_UInt cid = 0;
        if (FT_Get_CID_From_Glyph_Index(fFace, FT_UInt(glyph), &cid) == 0) out.push_back(cid);
    }
    return out;
}

double GFFontProgram::GetAdvance(unsigned glyph) const {
    const bool cached = glyph < static_cast<unsigned>(std::max<FT_Long>(fFace->num_glyphs, 0));
    if (cached) {
        if (fAdvances.empty()) fAdvances.assign(size_t(fFace->num_glyphs), std::numeric_limits<double>::quiet_NaN());
        if (!std::isnan(fAdvances[glyph])) return fAdvances[glyph];
    }
    double advance = -1;
    if (FT_Load_Glyph(fFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM) == 0)
        advance = fFace->glyph->metrics.horiAdvance * 1000.0 / fUnitsPerEm;
    if (cached) fAdvances[glyph] = advance;
    return advance;
}

bool GFFontProgram::GetOutline(unsigned glyph, GOutline& out) const {
    out = GOutline();
    if (FT_Load_Glyph(fFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM) != 0)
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
