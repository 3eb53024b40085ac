#pragma once
// Short texts of colours and colour-remap entries, for tests that compare the arguments of the
// colour visitors an item or an older-profile builder creates:
//   "c(CMYK 0 0 0 1)"      a colour: short space name and components
//   "s4>s3", "x7i>c(...)"  a remap entry: from a colour space (s), a special range (x, "i" when
//                          it includes ICC spaces) or the end; to a space, a colour or both; " -anp"
//                          separations All, None or process colorants left out
#include <cstdio>
#include <string>

#include "GOColor.h"
#include "GOVChangeColorRemap.h"
#include "GOVColorRemapData.h"
#include "GOVSpotColorVisitors.h"

namespace ColourRemapText {

inline std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", v);
    return text;
}

inline std::string Color(const GOColorSpec& color) {
    std::string out = "c(" + GOColorSpaceSupport::GetShortColorSpaceName(*color.GetColorSpace(), true).GetUTF8();
    for (double v : color.GetValues()) out += " " + Number(v);
    return out + ")";
}

inline std::string Entry(const GOVColorRemapData& e) {
    std::string out;
    if (e.GetFrom() == GOVColorRemapData::kFromColorSpace)
        out = "s" + std::to_string(e.GetFromSpace());
    else if (e.GetFrom() == GOVColorRemapData::kFromSpecial)
        out = "x" + std::to_string(e.GetSpecial()) + (e.GetSpecialColorRangeIncludesICC() ? "i" : "");
    else if (e.GetFrom() == GOVColorRemapData::kFromEnd)
        out = "end";
    else
        out = "?" + std::to_string(e.GetFrom());
    if (e.GetTo() == GOVColorRemapData::kToColorSpace) {
        out += ">s" + std::to_string(e.GetToSpace());
        if (e.GetToColor()) out += "+" + Color(*e.GetToColor());
    } else if (e.GetTo() == GOVColorRemapData::kToColor && e.GetToColor()) {
        out += ">" + Color(*e.GetToColor());
    }
    // Separations named All, None or a process colorant left out of the entry.
    if (!e.GetIncludeAll() || !e.GetIncludeNone() || !e.GetIncludeProcess()) {
        out += " -";
        if (!e.GetIncludeAll()) out += "a";
        if (!e.GetIncludeNone()) out += "n";
        if (!e.GetIncludeProcess()) out += "p";
    }
    return out;
}

// A colour remap as "remap[s4>s3; end]", with " state<n>" where it converts other than the
// content and the images.
inline std::string Remap(const GOVChangeColorRemap& r) {
    std::string out = "remap[";
    for (size_t i = 0; i < r.GetEntries().size(); ++i) out += (i ? "; " : "") + Entry(r.GetEntries()[i]);
    out += "]";
    if (r.GetConvertState() != GOVChangeColorRemap::kConvertContentAndImages)
        out += " state" + std::to_string(long(r.GetConvertState()));
    return out;
}

// A spot remap as "remapspot(All,0,0 0 0 1,New,0)": name, code, CMYK, new name, content only.
inline std::string RemapSpot(const GOVChangeRemapSpot& r) {
    std::string out = "remapspot(" + r.GetName().GetUTF8() + "," + std::to_string(r.GetCode()) + ",";
    for (size_t i = 0; i < r.GetCMYK().size(); ++i) out += (i ? " " : "") + Number(r.GetCMYK()[i]);
    return out + "," + r.GetNewName().GetUTF8() + "," + std::to_string(r.GetContentOnly()) + ")";
}

}  // namespace ColourRemapText
