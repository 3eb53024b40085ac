#pragma once
// Header only: the tests that include it link the document layer.
#include <string>

#include "GADict.h"
#include "GADoc.h"
#include "GAImageSupport.h"

// 8-bit samples of a width x height image in a device colour space ("DeviceGray") encoded as
// a JPEG 2000 codestream, losslessly.
inline GBuffer EncodeJPXSamples(const std::string& samples, int width, int height, const char* colorSpace) {
    GADoc doc;
    doc.Open();
    GADict dict(doc, GAPersistentObject::kDirect);
    dict.PutInteger("Width", width);
    dict.PutInteger("Height", height);
    dict.PutName("ColorSpace", GName(colorSpace));
    dict.PutInteger("BitsPerComponent", 8);
    return GAImageSupport::EncodeJPX(GBuffer(samples), dict, 100);
}
