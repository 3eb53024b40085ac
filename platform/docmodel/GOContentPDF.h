#pragma once
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GAStreamLimits.h"

// Small readers of PDF objects shared by the content side of the object model.
namespace GOContentPDF {
// A name's text without the slash qpdf keeps ("/DeviceRGB" gives "DeviceRGB").
inline std::string StripSlash(const std::string& s) {
    return !s.empty() && s[0] == '/' ? s.substr(1) : s;
}
// The text of a name object, or "" for other objects.
inline std::string NameOf(QPDFObjectHandle o) {
    return o.isName() ? StripSlash(o.getName()) : std::string();
}
// A number object's value, or the default.
inline double Num(QPDFObjectHandle o, double dflt = 0) {
    return o.isNumber() ? o.getNumericValue() : dflt;
}
// The numbers of an array (non-numbers count as 0); empty for other objects.
inline std::vector<double> Numbers(QPDFObjectHandle a) {
    std::vector<double> v;
    if (!a.isArray()) return v;
    for (int i = 0; i < a.getArrayNItems(); ++i) v.push_back(Num(a.getArrayItem(i)));
    return v;
}
// A stream's decoded data; "" for other objects and for data that cannot be decoded.
inline std::string StreamData(QPDFObjectHandle s) {
    if (!s.isStream()) return std::string();
    try {
        auto buf = s.getStreamData(qpdf_dl_generalized);
        return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
    } catch (...) {
        return std::string();
    }
}
}  // namespace GOContentPDF
