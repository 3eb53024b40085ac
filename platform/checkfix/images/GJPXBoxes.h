#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the header of JPEG 2000 data says: a JP2 file (signature box, header box with its
// image header, bits-per-component, colour specification, palette and channel definition
// boxes, and the contiguous codestream box) or a bare codestream (its SIZ marker segment).
// Only the headers are read; the image data are not decoded.
struct GJPXInfo {
    struct ColourSpecification {
        int method = 0;           // METH: 1 enumerated, 2 restricted ICC, 3 any ICC, 4 vendor
        int precedence = 0;       // PREC
        int approximation = 0;    // APPROX
        uint32_t enumerated = 0;  // EnumCS (method 1)
    };

    bool valid = false;
    std::string error;  // why the data could not be read (valid false)
    bool isJP2 = false;
    // Components of the codestream (NC of the image header, else Csiz) and the bit depth of
    // each (1 to 38 in valid data; the sign is left out).
    int components = 0;
    std::vector<int> bitDepths;
    std::vector<ColourSpecification> colourSpecifications;
    int paletteColumns = 0;   // NPC of a palette box (0: none)
    int opacityChannels = 0;  // channels the channel definition box marks as opacity (1, 2)

    // The colour channels: the palette's columns or the components, without opacity.
    int GetColourChannels() const { return (paletteColumns > 0 ? paletteColumns : components) - opacityChannels; }
};

// Reads the headers of JPEG 2000 data (a JP2 file or a bare codestream).
GJPXInfo GJPXReadInfo(const unsigned char* data, size_t size);
