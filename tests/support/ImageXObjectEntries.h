#pragma once
// The dictionary entries of the image XObject streams that tests build by hand.
#include <string>

// "/Type /XObject /Subtype /Image /Width w /Height h /ColorSpace cs /BitsPerComponent bits":
// further entries are appended by the caller (" /SMask 5 0 R").
inline std::string ImageEntries(int width, int height, const std::string& colourSpace, int bits) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
           " /ColorSpace " + colourSpace + " /BitsPerComponent " + std::to_string(bits);
}
