#pragma once
#include <string>
#include <vector>

// Fonts installed on the system, found through fontconfig.
class GFSystemFonts {
public:
    struct Match {
        std::string path;  // the font file
        long faceIndex = 0;
        std::string postScriptName;
        std::string family;
        std::string style;
        bool exact = false;  // the PostScript or full name matched the request
    };
    // The best installed font for a name ("Arial-BoldMT", "DejaVu Sans", "Helvetica,Bold").
    // With exactOnly, only a font whose PostScript, full or family name equals the request counts.
    static bool Find(const std::string& name, Match& out, bool exactOnly = false);
    // Every installed file of the font with this PostScript name (the same font is often
    // installed in several forms: Type 1, OpenType, TrueType), in fontconfig's order.
    static std::vector<Match> FindFaces(const std::string& postScriptName);
    // PostScript names of the installed fonts (for listings and tests).
    static std::vector<std::string> ListPostScriptNames();
    // Loads fontconfig's configuration and font list now rather than at the first look-up
    // (once per process; later calls only answer); false when fontconfig has none.
    static bool LoadConfiguration();

    // A folder where the answers are kept for later processes (the font service's cache
    // folder): a later process gives the same answers without loading the configuration
    // while the configuration, the font folders and the environment are unchanged. Empty
    // (the default): every answer comes from fontconfig.
    static void SetRecordFolder(const std::string& folder);
    // Whether this process has loaded fontconfig's configuration.
    static bool IsConfigurationLoaded();
};
