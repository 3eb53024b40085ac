#include "GFFontProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

#include "GCheckValue.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GScopeExit.h"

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

namespace {
// Makes a character map the face's current one. Selecting the current map again changes
// nothing (whether FreeType would accept it or not), and the look-ups by code select their map
// for every code.
void SelectCharMap(FT_Face face, FT_CharMap map) {
    if (face->charmap != map) FT_Set_Charmap(face, map);
}
}  // namespace

unsigned GFFontProgram::GetGlyphByName(const std::string& name) const {
    if (!FT_HAS_GLYPH_NAMES(fFace)) return 0;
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
        const auto indexed = fNameIndex.find(name);
        return indexed != fNameIndex.end() ? indexed->second : 0;
    }
    const auto known = fGlyphByName.find(name);
    if (known != fGlyphByName.end()) return known->second;
    unsigned glyph = 0;
    bool found = false;
    if (inIndex) {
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
    // The names FreeType's search answered before: the index must give them the same glyphs
    // (0 for a name it lacks) to answer for them from now on.
    fNameIndexAgrees = true;
    for (const auto& [name, glyph] : fGlyphByName) {
        if (name.empty() || name.size() >= kGlyphNameRoom - 1 || name.find('\0') != std::string::npos) continue;
        const auto indexed = fNameIndex.find(name);
        if ((indexed != fNameIndex.end() ? indexed->second : 0u) != glyph) fNameIndexAgrees = false;
    }
}

unsigned GFFontProgram::GetGlyphByUnicode(char32_t unicode) const {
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
    for (int i = 0; i < fFace->num_charmaps; ++i)
        maps.emplace_back(fFace->charmaps[i]->platform_id, fFace->charmaps[i]->encoding_id);
    return maps;
}

unsigned GFFontProgram::GetGlyphBySymbolCode(unsigned code) const {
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

namespace {
// How advances are measured; a memo records the flags it was measured with.
constexpr FT_Int32 kAdvanceLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM;

std::mutex gMemoFolderMutex;
std::string& MemoFolder() {
    static std::string folder;
    return folder;
}

// A memo file: this header, the program's bytes, the advances (doubles, NaN where not
// measured), then a check value of the header and the advances. It serves only in exactly
// that size and when every field agrees with the program at hand.
constexpr char kMemoMark[8] = {'a', 'd', 'v', 'm', 'e', 'm', 'o', '1'};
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
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(Library(), &major, &minor, &patch);
    h.ftMajor = major;
    h.ftMinor = minor;
    h.ftPatch = patch;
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
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(Library(), &major, &minor, &patch);
    char name[160];
    std::snprintf(name, sizeof name, "%016llx-%zu-%ld-ft%d.%d.%d.advmemo",
                  static_cast<unsigned long long>(GCheckValue(fData.View(), 0)), fData.GetSize(), fFaceIndex, major,
                  minor, patch);
    return (std::filesystem::path(folder) / name).string();
}

void GFFontProgram::UseAdvanceMemo() {
    if (!fMemoFile.empty() || fFace->num_glyphs <= 0) return;
    const std::string file = GetAdvanceMemoFile();
    if (file.empty()) return;
    fMemoFile = file;
    if (fAdvances.empty()) fAdvances.assign(size_t(fFace->num_glyphs), std::numeric_limits<double>::quiet_NaN());
    if (!MemoFolderUsable(std::filesystem::path(file).parent_path().string(), false)) return;
    uint64_t fileSize = 0;
    const int fd = GFileSystemBase::OpenOwnFile(file, fileSize);
    if (fd < 0) return;
    const GScopeExit closer([fd] { close(fd); });
    const size_t count = fAdvances.size();
    const size_t size = sizeof(MemoHeader) + fData.GetSize() + count * sizeof(double) + sizeof(uint64_t);
    if (fileSize != size) return;
    MemoHeader header;
    const MemoHeader expected = HeaderOf(fData.GetSize(), fFaceIndex, fFace->num_glyphs, fUnitsPerEm);
    if (!GFileSystemBase::ReadFileAt(fd, reinterpret_cast<char*>(&header), sizeof header, 0) ||
        std::memcmp(&header, &expected, sizeof header) != 0)
        return;
    const std::string_view data = fData.View();
    if (!GFileSystemBase::FileHoldsAt(fd, data, sizeof header)) return;
    std::vector<double> advances(count);
    uint64_t check = 0;
    const int64_t at = int64_t(sizeof header + data.size());
    if (!GFileSystemBase::ReadFileAt(fd, reinterpret_cast<char*>(advances.data()), count * sizeof(double), at) ||
        !GFileSystemBase::ReadFileAt(fd, reinterpret_cast<char*>(&check), sizeof check,
                                     at + int64_t(count * sizeof(double))))
        return;
    const uint64_t headerCheck = GCheckValue(std::string_view(reinterpret_cast<const char*>(&header), sizeof header), 0);
    if (check != GCheckValue(std::string_view(reinterpret_cast<const char*>(advances.data()), count * sizeof(double)),
                           headerCheck))
        return;
    for (size_t g = 0; g < count; ++g)
        if (std::isnan(fAdvances[g])) fAdvances[g] = advances[g];
}

void GFFontProgram::SaveAdvanceMemo() const noexcept {
    if (!fMemoDirty || fMemoFile.empty()) return;
    fMemoDirty = false;
    try {
        const std::filesystem::path file(fMemoFile);
        const std::string folder = file.parent_path().string();
        if (!MemoFolderUsable(folder, true)) return;
        const MemoHeader header = HeaderOf(fData.GetSize(), fFaceIndex, fFace->num_glyphs, fUnitsPerEm);
        const std::string_view advances(reinterpret_cast<const char*>(fAdvances.data()),
                                        fAdvances.size() * sizeof(double));
        const uint64_t check =
            GCheckValue(advances, GCheckValue(std::string_view(reinterpret_cast<const char*>(&header), sizeof header), 0));
        std::string out;
        out.reserve(sizeof header + fData.GetSize() + advances.size() + sizeof check);
        out.append(reinterpret_cast<const char*>(&header), sizeof header);
        out.append(fData.View());
        out.append(advances);
        out.append(reinterpret_cast<const char*>(&check), sizeof check);
        const std::filesystem::path temp =
            file.parent_path() / (file.filename().string() + ".part" + std::to_string(getpid()));
        // A new file of this process only, never one (or a link) already there.
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return;
        struct stat st {};
        const bool ok = fstat(fd, &st) == 0 && fchmod(fd, st.st_mode & 0755) == 0;
        size_t written = 0;
        while (ok && written < out.size()) {
            const ssize_t n = write(fd, out.data() + written, out.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += size_t(n);
        }
        std::error_code ec;
        if (close(fd) != 0 || written != out.size()) {
            std::filesystem::remove(temp, ec);
            return;
        }
        // Renamed into place whole: a reader never sees a part.
        std::filesystem::rename(temp, file, ec);
        if (ec) std::filesystem::remove(temp, ec);
    } catch (...) {
        // No memo written: the next job measures again.
    }
}

double GFFontProgram::GetAdvance(unsigned glyph) const {
    const bool cached = glyph < static_cast<unsigned>(std::max<FT_Long>(fFace->num_glyphs, 0));
    if (cached) {
        if (fAdvances.empty()) fAdvances.assign(size_t(fFace->num_glyphs), std::numeric_limits<double>::quiet_NaN());
        if (!std::isnan(fAdvances[glyph])) return fAdvances[glyph];
    }
    double advance = -1;
    if (FT_Load_Glyph(fFace, glyph, kAdvanceLoadFlags) == 0)
        advance = fFace->glyph->metrics.horiAdvance * 1000.0 / fUnitsPerEm;
    if (cached) {
        fAdvances[glyph] = advance;
        if (!fMemoFile.empty()) fMemoDirty = true;
    }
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
