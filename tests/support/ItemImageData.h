#pragma once
// Image samples encoded as the tests' PDFs store them. Header only.
#include <string>

#include "GADoc.h"
#include "GAImageSupport.h"
#include "GBuffer.h"
#include "GName.h"

// The 8-bit samples of a width x height image in the colour space ("DeviceGray",
// "DeviceRGB", ...) as JPEG 2000 data of the quality.
inline std::string EncodedJPXSamples(const std::string& samples, long width, long height, const char* colourSpace,
                                     long quality = 100) {
    GADoc doc;
    doc.Open();
    GADict dict(doc, GAPersistentObject::kDirect);
    dict.PutInteger("Width", width);
    dict.PutInteger("Height", height);
    dict.PutName("ColorSpace", GName(colourSpace));
    dict.PutInteger("BitsPerComponent", 8);
    return GAImageSupport::EncodeJPX(GBuffer(samples), dict, quality).Str();
}
