#pragma once
#include <qpdf/QPDFObjectHandle.hh>

#include "GException.h"
#include "GOColor.h"

// Hands the colour space of a shading (a dictionary or a stream) to use(space). A shading
// that is neither, or whose space cannot be read or looked into (use may throw GException as
// well), hands over nothing.
template <class Use>
void GOVUseShadingColorSpace(QPDFObjectHandle shading, Use&& use) {
    if (!shading.isInitialized() || (!shading.isDictionary() && !shading.isStream())) return;
    QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
    try {
        use(GOColorSpaceResource::Create(dict.getKey("/ColorSpace")));
    } catch (const GException&) {
        // a shading without a readable space paints no colour the caller could look at
    }
}
