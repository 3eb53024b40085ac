#include "GFSystemFonts.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <fontconfig/fontconfig.h>

namespace {
std::mutex gMutex;
FcConfig* gConfig = nullptr;
FcConfig* Config() {
    static const bool loaded = [] {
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

}  // namespace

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

bool GFSystemFonts::Find(const std::string& name, Match& out, bool exactOnly) {
    std::lock_guard<std::mutex> lock(gMutex);
    FcConfig* config = Config();
    if (!config || name.empty()) return false;
    // First an exact PostScript-name (or full-name) match over the installed fonts.
    const std::string wanted = Normalise(name);
    for (const ListedFont& font : InstalledFonts(config))
        if (font.postScriptName == wanted || (font.hasFullName && font.fullName == wanted)) {
            out = font.match;
            out.exact = true;
            return true;
        }
    if (exactOnly) return false;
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
    bool ok = false;
    if (match && result == FcResultMatch) {
        FillMatch(match, out);
        out.exact = Normalise(out.family) == Normalise(family);
        ok = !out.path.empty();
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return ok;
}

std::vector<GFSystemFonts::Match> GFSystemFonts::FindFaces(const std::string& postScriptName) {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<Match> faces;
    FcConfig* config = Config();
    if (!config || postScriptName.empty()) return faces;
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
    return faces;
}

std::vector<std::string> GFSystemFonts::ListPostScriptNames() {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<std::string> names;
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
    return names;
}
