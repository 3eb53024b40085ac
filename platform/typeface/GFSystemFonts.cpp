#include "GFSystemFonts.h"

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>

#include <fontconfig/fontconfig.h>

#include "GFSystemFontsRecord.h"
#include "GSystemLibrary.h"

namespace {
std::mutex gMutex;
FcConfig* gConfig = nullptr;
bool gLoaded = false;
// When the configuration began to load, by the clock file times are taken from: a file or
// folder changed since may have been read before or after its change.
long long gLoadStart = 0;
FcConfig* Config() {
    static const bool loaded = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        gLoadStart = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        gLoaded = true;
        // The process's current configuration (made now if there is none), so that every
        // user of fontconfig in the process shares one: each configuration of its own reads
        // every configuration file and font cache again.
        gConfig = FcConfigReference(nullptr);
        // Fontconfig's configuration and caches are given back when the process ends.
        std::atexit([] {
            if (gConfig) FcConfigDestroy(gConfig);
            gConfig = nullptr;
            FcFini();
        });
        return true;
    }();
    (void)loaded;
    return gConfig;
}

// The record of answers kept in the record folder, as far as this process has read or made it.
struct RecordState {
    std::string folder;
    bool read = false;   // the folder's record has been looked at
    bool usable = false;  // `record` holds answers that are fontconfig's now
    GFSystemFontsRecord::Record record;
    bool keyed = false;   // `key` has been made from the loaded configuration
    bool keyUsable = false;
    std::vector<std::pair<std::string, std::string>> key;
    int version = 0;
};
RecordState& TheRecord() {
    static RecordState* state = new RecordState;  // lives until the process ends
    return *state;
}

// The record with answers that hold now, read at the first question; none without a folder.
GFSystemFontsRecord::Record* UsableRecord() {
    RecordState& s = TheRecord();
    if (s.folder.empty()) return nullptr;
    if (!s.read) {
        s.read = true;
        s.usable = GFSystemFontsRecord::ReadValid(GFSystemFontsRecord::FileIn(s.folder), s.record);
    }
    return s.usable ? &s.record : nullptr;
}

void AddList(FcStrList* list, std::set<std::string>& paths, bool withParents) {
    if (!list) return;
    while (FcChar8* item = FcStrListNext(list)) {
        const std::string path = reinterpret_cast<const char*>(item);
        if (path.empty()) continue;
        paths.insert(path);
        const size_t slash = path.find_last_of('/');
        if (withParents && slash != std::string::npos && slash > 0) paths.insert(path.substr(0, slash));
    }
    FcStrListDone(list);
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// What the loaded configuration's answers depend on; false when a file or folder of it changed
// while it loaded (its answers may then be of neither state).
bool MakeKey(FcConfig* config, std::vector<std::pair<std::string, std::string>>& key, int& version) {
    key = GFSystemFontsRecord::EnvironmentKey();
    std::set<std::string> paths;
    // The configuration files and the folders they are in (a file added there may be read by
    // a later load), its configuration folders, the font folders with those below them that
    // were scanned, and the cache folders.
    AddList(FcConfigGetConfigFiles(config), paths, true);
    AddList(FcConfigGetConfigDirs(config), paths, false);
    AddList(FcConfigGetFontDirs(config), paths, false);
    AddList(FcConfigGetCacheDirs(config), paths, false);
    // The places of a user's configuration and fonts, which appear when made.
    const std::string home = EnvOr("HOME", "");
    if (!home.empty()) {
        const std::string configHome = EnvOr("XDG_CONFIG_HOME", home + "/.config");
        const std::string dataHome = EnvOr("XDG_DATA_HOME", home + "/.local/share");
        for (const std::string& p : {configHome + "/fontconfig", configHome + "/fontconfig/fonts.conf",
                                     configHome + "/fontconfig/conf.d", home + "/.fonts.conf",
                                     home + "/.fonts.conf.d", home + "/.fonts", dataHome + "/fonts"})
            paths.insert(p);
    }
    // The library: another file, or another one found, may answer otherwise.
    Dl_info info{};
    if (dladdr(GFontconfigLibrary().ResolveAddress("FcGetVersion"), &info) && info.dli_fname &&
        info.dli_fname[0] == '/')
        paths.insert(info.dli_fname);
    paths.insert("/etc/ld.so.cache");
    version = FcGetVersion();
    for (const std::string& path : paths) {
        std::string state = GFSystemFontsRecord::PathState(path);
        if (state != "-" && GFSystemFontsRecord::ChangedSince(state, gLoadStart)) return false;
        key.emplace_back("P:" + path, std::move(state));
    }
    return true;
}

// Adds an answer fontconfig gave to the record and writes it again (whole); what other
// processes have added meanwhile under the same key is kept.
void Remember(FcConfig* config, const std::function<void(GFSystemFontsRecord::Record&)>& add) {
    RecordState& s = TheRecord();
    if (s.folder.empty() || !config) return;
    if (!s.keyed) {
        s.keyed = true;
        s.keyUsable = MakeKey(config, s.key, s.version);
    }
    if (!s.keyUsable) return;
    if (!s.usable || s.record.key != s.key) {
        s.record = GFSystemFontsRecord::Record();
        s.record.key = s.key;
        s.record.version = s.version;
        s.usable = true;
    }
    GFSystemFontsRecord::Record kept;
    if (GFSystemFontsRecord::Read(GFSystemFontsRecord::FileIn(s.folder), kept) && kept.key == s.key) {
        s.record.finds.insert(kept.finds.begin(), kept.finds.end());
        s.record.faces.insert(kept.faces.begin(), kept.faces.end());
        if (kept.listed && !s.record.listed) {
            s.record.listed = true;
            s.record.postScriptNames = std::move(kept.postScriptNames);
        }
    }
    add(s.record);
    GFSystemFontsRecord::Write(s.folder, s.record);
}

}  // namespace

void GFSystemFonts::SetRecordFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gMutex);
    RecordState& s = TheRecord();
    if (s.folder == folder) return;
    s.folder = folder;
    s.read = false;
    s.usable = false;
    s.record = GFSystemFontsRecord::Record();
}

bool GFSystemFonts::IsConfigurationLoaded() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLoaded;
}

bool GFSystemFonts::LoadConfiguration() {
    std::lock_guard<std::mutex> lock(gMutex);
    return Config() != nullptr;
}

namespace {
std::string GetString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s) return reinterpret_cast<const char*>(s);
    return "";
}

// The file, face and names of a font fontconfig listed or matched.
void FillMatch(FcPattern* font, GFSystemFonts::Match& out) {
    out.path = GetString(font, FC_FILE);
    int idx = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &idx);
    out.faceIndex = idx;
    out.postScriptName = GetString(font, FC_POSTSCRIPT_NAME);
    out.family = GetString(font, FC_FAMILY);
    out.style = GetString(font, FC_STYLE);
}

std::string Normalise(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '-' || c == ',' || c == '_'; }),
            s.end());
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

namespace {
// An installed font as fontconfig lists it, with its PostScript and full names normalised.
struct ListedFont {
    GFSystemFonts::Match match;
    std::string postScriptName, fullName;
    bool hasFullName = false;
};

// Every installed font in fontconfig's order, listed once: the configuration, and with it
// the font list, is loaded once for the process and stays as it is.
const std::vector<ListedFont>& InstalledFonts(FcConfig* config) {
    static std::vector<ListedFont> fonts;
    static bool listed = false;
    if (listed) return fonts;
    listed = true;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, FC_FULLNAME, nullptr);
    FcFontSet* fs = FcFontList(config, pat, os);
    for (int i = 0; fs && i < fs->nfont; ++i) {
        FcPattern* f = fs->fonts[i];
        ListedFont font;
        FillMatch(f, font.match);
        font.postScriptName = Normalise(GetString(f, FC_POSTSCRIPT_NAME));
        const std::string full = GetString(f, FC_FULLNAME);
        font.hasFullName = !full.empty();
        font.fullName = Normalise(full);
        fonts.push_back(std::move(font));
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return fonts;
}
}  // namespace

namespace {
// Whether a style (normalised) is a font's plain face.
bool IsPlainStyle(const std::string& style) {
    static const char* const kPlain[] = {"", "regular", "roman", "normal", "book", "plain", "standard"};
    return std::find(std::begin(kPlain), std::end(kPlain), style) != std::end(kPlain);
}

// An installed face whose family equals the name's family and whose style equals the
// name's style (both normalised), the name read as the family alone, as family and style
// split at its first comma, or at its last hyphen.
bool FindFamilyFace(FcConfig* config, const std::string& name, GFSystemFonts::Match& out) {
    std::vector<std::pair<std::string, std::string>> readings = {{name, ""}};
    const size_t comma = name.find(',');
    if (comma != std::string::npos) readings.emplace_back(name.substr(0, comma), name.substr(comma + 1));
    const size_t hyphen = name.find_last_of('-');
    if (hyphen != std::string::npos && (comma == std::string::npos || hyphen < comma))
        readings.emplace_back(name.substr(0, hyphen), name.substr(hyphen + 1));
    for (const auto& [familyPart, stylePart] : readings) {
        const std::string family = Normalise(familyPart), style = Normalise(stylePart);
        if (family.empty()) continue;
        for (const ListedFont& font : InstalledFonts(config)) {
            if (Normalise(font.match.family) != family) continue;
            const std::string fontStyle = Normalise(font.match.style);
            if (fontStyle == style || (IsPlainStyle(style) && IsPlainStyle(fontStyle))) {
                out = font.match;
                return true;
            }
        }
    }
    return false;
}

// Fontconfig's answer to a Find.
GFSystemFontsRecord::FindAnswer Ask(FcConfig* config, const std::string& name, bool exactOnly) {
    GFSystemFontsRecord::FindAnswer answer;
    GFSystemFonts::Match& out = answer.match;
    // First an exact PostScript-name (or full-name) match over the installed fonts.
    const std::string wanted = Normalise(name);
    for (const ListedFont& font : InstalledFonts(config))
        if (font.postScriptName == wanted || (font.hasFullName && font.fullName == wanted)) {
            out = font.match;
            out.exact = true;
            answer.found = answer.filled = true;
            return answer;
        }
    if (exactOnly) {
        // Then a font of the family the name gives, in the style it gives (the regular face
        // where it names none): "Free3of9" for the family "Free 3 of 9", "Code128,Bold" for
        // its bold face. A face of another style, or another family, is no match.
        if (FindFamilyFace(config, name, out)) {
            out.exact = true;
            answer.found = answer.filled = true;
        }
        return answer;
    }
    // Then fontconfig's best match for the family and style read from the name.
    std::string family = name, style;
    const size_t sep = name.find_first_of(",-");
    if (sep != std::string::npos) {
        family = name.substr(0, sep);
        style = name.substr(sep + 1);
    }
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    const std::string ls = Normalise(style);
    if (ls.find("bold") != std::string::npos) FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (ls.find("italic") != std::string::npos || ls.find("oblique") != std::string::npos)
        FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ITALIC);
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    if (match && result == FcResultMatch) {
        FillMatch(match, out);
        out.exact = Normalise(out.family) == Normalise(family);
        answer.filled = true;
        answer.found = !out.path.empty();
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return answer;
}
}  // namespace

bool GFSystemFonts::Find(const std::string& name, Match& out, bool exactOnly) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (name.empty()) return false;
    const std::string key = GFSystemFontsRecord::FindKey(name, exactOnly);
    const GFSystemFontsRecord::FindAnswer* answer = nullptr;
    GFSystemFontsRecord::FindAnswer asked;
    if (GFSystemFontsRecord::Record* record = UsableRecord()) {
        auto it = record->finds.find(key);
        if (it != record->finds.end()) answer = &it->second;
    }
    if (!answer) {
        FcConfig* config = Config();
        if (!config) return false;
        asked = Ask(config, name, exactOnly);
        answer = &asked;
        Remember(config, [&](GFSystemFontsRecord::Record& r) { r.finds[key] = asked; });
    }
    if (answer->filled) out = answer->match;
    return answer->found;
}

std::vector<GFSystemFonts::Match> GFSystemFonts::FindFaces(const std::string& postScriptName) {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<Match> faces;
    if (postScriptName.empty()) return faces;
    if (GFSystemFontsRecord::Record* record = UsableRecord()) {
        auto it = record->faces.find(postScriptName);
        if (it != record->faces.end()) return it->second;
    }
    FcConfig* config = Config();
    if (!config) return faces;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, nullptr);
    FcFontSet* fs = FcFontList(config, pat, os);
    for (int i = 0; fs && i < fs->nfont; ++i) {
        FcPattern* f = fs->fonts[i];
        Match face;
        FillMatch(f, face);
        face.exact = true;
        if (!face.path.empty()) faces.push_back(face);
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    // The list's order follows fontconfig's cache; sort so that the choice is the same on every machine.
    std::sort(faces.begin(), faces.end(), [](const Match& a, const Match& b) {
        return a.path != b.path ? a.path < b.path : a.faceIndex < b.faceIndex;
    });
    Remember(config, [&](GFSystemFontsRecord::Record& r) { r.faces[postScriptName] = faces; });
    return faces;
}

std::vector<std::string> GFSystemFonts::ListPostScriptNames() {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<std::string> names;
    if (GFSystemFontsRecord::Record* record = UsableRecord())
        if (record->listed) return record->postScriptNames;
    FcConfig* config = Config();
    if (!config) return names;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* fs = FcFontList(config, pat, os);
    for (int i = 0; fs && i < fs->nfont; ++i) {
        const std::string ps = GetString(fs->fonts[i], FC_POSTSCRIPT_NAME);
        if (!ps.empty()) names.push_back(ps);
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    Remember(config, [&](GFSystemFontsRecord::Record& r) {
        r.listed = true;
        r.postScriptNames = names;
    });
    return names;
}
