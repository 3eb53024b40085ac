/*
 * Lists font faces from folders and iterators and finds one by name, keeping what it read in an
 * index between processes. The constructor loads the index from the cache file; GetFonts walks the
 * folders and takes each font file through Index, which opens it with ReadFaces when its size or
 * time differs from the entry; Flush, also run by the destructor, writes a changed index back.
 * FindFont searches a fresh GetFonts list. No locks are taken here, so threads must not use the
 * same manager at once.
 */
#include "GFFileManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {
// First line of the cache file; ReadCache drops a file that starts otherwise, so a change to the
// line format needs a new mark.
const char kCacheMark[] = "#TARVEXFONTCACHE 1";

bool IsFontFileName(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static const char* const kExtensions[] = {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".pfa", ".t1", ".cff", ".afm"};
    for (const char* e : kExtensions)
        if (ext == e) return true;
    return false;
}

bool HasControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
}

// The names in an AFM file ("FontName", "FamilyName", "Weight").
std::vector<GFFontInfo> ReadAFM(const GPathName& path) {
    std::ifstream in(path.Path());
    GFFontInfo info;
    info.path = path;
    std::string line;
    int lines = 0;
    // The names stand in the header, so reading stops after 199 lines or at the character metrics.
    while (std::getline(in, line) && ++lines < 200) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A key counts when a space follows it: "FontName Foo-Bold" gives "Foo-Bold", while a
        // longer word that begins with the key gives nothing.
        auto value = [&](const char* key) -> std::string {
            size_t n = std::char_traits<char>::length(key);
            if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ' ') return line.substr(n + 1);
            return std::string();
        };
        if (auto v = value("FontName"); !v.empty()) info.postScriptName = GString(v);
        if (auto v = value("FamilyName"); !v.empty()) info.family = GString(v);
        if (auto v = value("Weight"); !v.empty()) info.style = GString(v);
        if (line.compare(0, 16, "StartCharMetrics") == 0) break;
    }
    if (info.postScriptName.IsEmpty()) return {};
    return {info};
}

std::vector<GFFontInfo> ReadFaces(const GPathName& path) {
    std::string ext = path.GetExtension().GetUTF8();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".afm") return ReadAFM(path);
    std::vector<GFFontInfo> faces;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return faces;
    // One face is assumed until the first opens and tells the real count, so a collection of three
    // runs i = 0, 1, 2. If a face fails to open, the ones before it are kept.
    long count = 1;
    for (long i = 0; i < count; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.GetNativePath().c_str(), i, &face) != 0) break;
        count = face->num_faces;
        GFFontInfo info;
        info.path = path;
        info.faceIndex = static_cast<int32_t>(i);
        if (const char* ps = FT_Get_Postscript_Name(face)) info.postScriptName = GString(ps);
        if (face->family_name) info.family = GString(face->family_name);
        if (face->style_name) info.style = GString(face->style_name);
        FT_Done_Face(face);
        faces.push_back(info);
    }
    FT_Done_FreeType(library);
    return faces;
}

void FileState(const GPathName& path, int64_t& size, int64_t& modified) {
    std::error_code ec;
    size = static_cast<int64_t>(std::filesystem::file_size(path.Path(), ec));
    // A file that cannot be examined gets size -1 and time 0. The time is a raw count of the file
    // clock, fit for comparing with a stored count, not for display.
    if (ec) size = -1;
    auto t = std::filesystem::last_write_time(path.Path(), ec);
    modified = ec ? 0 : static_cast<int64_t>(t.time_since_epoch().count());
}
}  // namespace

GFFileManager::GFFileManager(const GPathName& cacheFile) : fCacheFile(cacheFile) {
    ReadCache();
}

GFFileManager::~GFFileManager() {
    Flush();
}

void GFFileManager::Add(const GPathName& folder) {
    if (std::find(fFolders.begin(), fFolders.end(), folder) == fFolders.end()) fFolders.push_back(folder);
}

void GFFileManager::Remove(const GPathName& folder) {
    fFolders.erase(std::remove(fFolders.begin(), fFolders.end(), folder), fFolders.end());
}

void GFFileManager::RemoveAll() {
    fFolders.clear();
}

void GFFileManager::AddIterator(GFFontIterator* iterator) {
    if (iterator) fIterators.emplace_back(iterator);
}

void GFFileManager::RemoveIterators() {
    fIterators.clear();
}

const GFFileManager::CachedFile& GFFileManager::Index(const GPathName& file) {
    int64_t size = -1, modified = 0;
    FileState(file, size, modified);
    auto it = fCache.find(file);
    if (it != fCache.end() && it->second.size == size && it->second.modified == modified) return it->second;
    // std::map keeps its elements in place, so the returned reference stays good while other files
    // are added.
    CachedFile& entry = fCache[file];
    entry.size = size;
    entry.modified = modified;
    // A file without readable faces is indexed too, with an empty list, so it is not opened again
    // until its size or time changes.
    entry.faces = ReadFaces(file);
    fDirty = true;
    return entry;
}

std::vector<GFFontInfo> GFFileManager::GetFonts() {
    std::vector<GFFontInfo> fonts;
    for (const GPathName& folder : fFolders) {
        // An error of the walk, such as a missing folder, ends this folder with the files found so
        // far.
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 folder.Path(), std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec) && IsFontFileName(it->path())) files.push_back(it->path());
        }
        // The directory order is unspecified; sorting makes the result, and so the first match of
        // FindFont, repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            const CachedFile& entry = Index(GPathName(f));
            fonts.insert(fonts.end(), entry.faces.begin(), entry.faces.end());
        }
    }
    for (auto& iterator : fIterators) {
        iterator->Reset();
        GFFontInfo info;
        while (iterator->Next(info)) fonts.push_back(info);
    }
    return fonts;
}

bool GFFileManager::FindFont(const GString& name, GFFontInfo& out) {
    std::vector<GFFontInfo> fonts = GetFonts();
    // A PostScript name anywhere in the list beats a family match earlier in it. The second pass
    // takes "Foo,Bold" for family Foo with style Bold, and plain "Foo" just for the style Regular.
    for (const GFFontInfo& f : fonts)
        if (f.postScriptName == name) {
            out = f;
            return true;
        }
    for (const GFFontInfo& f : fonts)
        if (f.family + GString(",") + f.style == name || (f.family == name && f.style == GString("Regular"))) {
            out = f;
            return true;
        }
    return false;
}

void GFFileManager::ReadCache() {
    if (fCacheFile.IsEmpty()) return;
    std::ifstream in(fCacheFile.Path());
    std::string line;
    if (!in || !std::getline(in, line) || line != kCacheMark) return;
    CachedFile* current = nullptr;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) fields.push_back(field);
        // An F line opens a file's entry, and the f lines after it add faces to it through
        // current.
        if (fields.size() == 4 && fields[0] == "F") {
            CachedFile& entry = fCache[GPathName(fields[3])];
            entry.size = std::atoll(fields[1].c_str());
            entry.modified = std::atoll(fields[2].c_str());
            entry.faces.clear();
            current = &entry;
        } else if (fields.size() >= 3 && fields[0] == "f" && current) {
            GFFontInfo info;
            info.faceIndex = std::atoi(fields[1].c_str());
            info.postScriptName = GString(fields[2]);
            // getline yields no field for an empty text at the end of a line, so the style may be
            // absent.
            if (fields.size() > 3) info.family = GString(fields[3]);
            if (fields.size() > 4) info.style = GString(fields[4]);
            current->faces.push_back(info);
        }
    }
    // The face lines hold no path, so it is filled in from the entry's key.
    for (auto& [path, entry] : fCache)
        for (GFFontInfo& f : entry.faces) f.path = path;
}

void GFFileManager::Flush() {
    if (!fDirty || fCacheFile.IsEmpty()) return;
    std::error_code ec;
    std::filesystem::create_directories(fCacheFile.GetBranch().Path(), ec);
    std::ofstream out(fCacheFile.Path(), std::ios::trunc);
    if (!out) return;
    out << kCacheMark << "\n";
    for (const auto& [path, entry] : fCache) {
        std::string p = path.GetNativePath();
        if (HasControl(p)) continue;
        out << "F\t" << entry.size << "\t" << entry.modified << "\t" << p << "\n";
        for (const GFFontInfo& f : entry.faces) {
            std::string ps = f.postScriptName.GetUTF8(), fam = f.family.GetUTF8(), st = f.style.GetUTF8();
            if (HasControl(ps) || HasControl(fam) || HasControl(st)) continue;
            out << "f\t" << f.faceIndex << "\t" << ps << "\t" << fam << "\t" << st << "\n";
        }
    }
    // If the stream has failed, the index stays dirty and the next Flush tries again.
    if (out) fDirty = false;
}

GOFontFileManager& GOFontFileManager::GetInstance() {
    static GOFontFileManager* instance = new GOFontFileManager;  // lives until the process ends
    return *instance;
}

// The manager must not be null, as FindFont calls it unchecked, and a shared one must outlive its
// place on the stack.
void GOFontFileManager::Push(GFFileManager* manager, bool shared) {
    fManagers.push_back({manager, shared});
}

void GOFontFileManager::Pop() {
    if (fManagers.empty()) return;
    Entry e = fManagers.back();
    fManagers.pop_back();
    if (!e.shared) delete e.manager;
}

GFFileManager* GOFontFileManager::Get(uint32_t index) const {
    return index < fManagers.size() ? fManagers[index].manager : nullptr;
}

bool GOFontFileManager::FindFont(const GString& name, GFFontInfo& out) {
    for (auto it = fManagers.rbegin(); it != fManagers.rend(); ++it)
        if (it->manager->FindFont(name, out)) return true;
    return false;
}
