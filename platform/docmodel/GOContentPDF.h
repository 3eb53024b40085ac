#pragma once
#include <string>
#include <vector>

#include <qpdf/Pipeline.hh>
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
// Takes piped data straight into a string. Ready as a buffer of the library is: after
// finish() with no write since.
class DecodedDataSink : public Pipeline {
public:
    explicit DecodedDataSink(std::string& out) : Pipeline("decoded data sink", nullptr), fOut(out) {}
    void write(unsigned char const* data, size_t len) override {
        fOut.append(reinterpret_cast<const char*>(data), len);
        fReady = false;
    }
    void finish() override { fReady = true; }
    bool IsReady() const { return fReady; }

private:
    std::string& fOut;
    bool fReady = false;
};

// A stream's decoded data; "" for other objects and for data that cannot be decoded. What
// the library's getStreamData gives, read into the string without a buffer in between: ""
// where it would raise (the data not filtered, or the buffer not finished).
inline std::string StreamData(QPDFObjectHandle s) {
    if (!s.isStream()) return std::string();
    try {
        std::string data;
        DecodedDataSink sink(data);
        bool filtered = false;
        s.pipeStreamData(&sink, &filtered, 0, qpdf_dl_generalized, false, false);
        if (!filtered || !sink.IsReady()) return std::string();
        return data;
    } catch (...) {
        return std::string();
    }
}
}  // namespace GOContentPDF
