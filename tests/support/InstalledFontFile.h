#pragma once
// Header only: the tests that include it link the typeface library.
#include <fstream>
#include <sstream>
#include <string>

#include "GFSystemFonts.h"

// The bytes of the installed font of that PostScript name whose file ends in extension
// (".otf"); empty when none is installed.
inline std::string InstalledFontData(const std::string& postScriptName, const std::string& extension) {
    for (const GFSystemFonts::Match& face : GFSystemFonts::FindFaces(postScriptName))
        if (face.path.size() > extension.size() &&
            face.path.compare(face.path.size() - extension.size(), extension.size(), extension) == 0) {
            std::ifstream in(face.path, std::ios::binary);
            std::ostringstream data;
            data << in.rdbuf();
            return data.str();
        }
    return std::string();
}
