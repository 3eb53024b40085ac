#pragma once
#include <string>

// One page whose objects use one kind of colour each, in this content order (the index is
// the object's place among the page's content objects, forms not counted):
enum ColourKindsObject {
    kCKRGB,             // 1 0 0 rg, filled rectangle
    kCKCMYK,            // 0 0 0 1 k
    kCKGrey,            // 0.5 g
    kCKCalGray,         // CalGray 0.5
    kCKCalRGB,          // CalRGB 0 1 0
    kCKLab,             // Lab 50 0 0
    kCKICCRGB,          // ICCBased (the given RGB profile) 1 1 0
    kCKSeparation,      // Separation /Spot over DeviceCMYK, 0.5
    kCKNChannel,        // DeviceN [Cyan Spot] with /Subtype /NChannel, 0.5 0.5
    kCKImpureBlack,     // 0.5 0.5 0.5 1 k (also impure grey: equal cyan, magenta, yellow)
    kCKImpureGreyRGB,   // 0.5 0.5 0.5 rg
    kCKImpureGreyCMYK,  // 0.3 0.3 0.3 0 k
    kCKShadingRGB,      // sh of an axial DeviceRGB shading
    kCKIndexedImage,    // 2 x 1 Indexed DeviceRGB image
    kCKCMYKImage,       // 2 x 1 DeviceCMYK image
    kCKStrokeCMYK,      // stroked line, stroke 0 0 1 0 K, fill 1 0 0 rg (not painted)
    kCKInvisibleText,   // text in render mode 3 with fill 0 0 1 rg (paints nothing)
    kCKCount
};

// Writes the page to path, with an annotation whose appearance fills in DeviceRGB; the
// ICC profile bytes are those of an RGB profile. False when the file cannot be written.
bool WriteColourKindsPdf(const std::string& path, const std::string& rgbProfile);
