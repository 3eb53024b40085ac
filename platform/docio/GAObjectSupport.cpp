/*
 * Converts between PDF objects and plain values: name bytes to text and back, an input stream to a
 * stream object, a number or array to doubles.
 */
#include "GAObjectSupport.h"

#include "GAArray.h"
#include "GADict.h"
#include "GAStream.h"
#include "GEncoding.h"

namespace {
// Steps from lead byte to lead byte, whose top bits give the count n of continuation bytes. For C3
// A9, C3 >> 5 is 6, so n is 1, A9 passes the 10xxxxxx test and i moves to 2.
bool IsValidUTF8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        if (c < 0x80)
            n = 0;
        else if ((c >> 5) == 6)
            n = 1;
        else if ((c >> 4) == 14)
            n = 2;
        else if ((c >> 3) == 30)
            n = 3;
        else
            return false;
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n + 1;
    }
    return true;
}
}  // namespace

GString GAObjectSupport::GStringFromName(const GName& name) {
    const std::string& bytes = name.Str();
    if (IsValidUTF8(bytes)) return GString(bytes);
    return GString(GPDFDocEncoding::GetInstance().Decode(bytes.data(), bytes.size()));
}

GName GAObjectSupport::NameFromGString(const GString& text) {
    return GName(text.GetUTF8());
}

GAStream GAObjectSupport::MakeGAStreamFromStream(const GADoc& doc, GInStream& in, const GAFilterTable& filters) {
    return GAStream(doc, in.ReadAll(), filters);
}

bool GAObjectSupport::GetReals(const GAObject& obj, std::vector<double>& out) {
    if (obj.IsNumber()) {
        out.assign(1, obj.GetReal());
        return true;
    }
    // Any other type leaves out as it was, so callers must test the result before using it.
    if (!obj.IsArray()) return false;
    return GAArray(obj).GetReals(out);
}
