#include "GlxStringSupport.h"

#include <string>
#include <utility>

#include "GEncoding.h"

bool GlxStringSupport::IsXMLChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

GBuffer GlxStringSupport::GetXMLSuitableBuffer(const GString& text) {
    std::string out;
    AppendXMLSuitable(out, text);
    return GBuffer(std::move(out));
}

void GlxStringSupport::AppendXMLSuitable(std::string& out, const GString& text) {
    const std::u16string& s = text.GetUnicode();
    out.reserve(out.size() + s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Runs of ASCII characters that XML allows go over unit by unit.
        size_t end = i;
        while (end < s.size() && (s[end] < 0x80 && (s[end] >= 0x20 || s[end] == 0x9 || s[end] == 0xA || s[end] == 0xD)))
            ++end;
        if (end > i) {
            const size_t at = out.size();
            out.resize(at + (end - i));
            for (size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<char>(s[k]);
            i = end;
            if (i == s.size()) break;
        }
        const char32_t c = GUTF16CodePointAt(s, i);
        GAppendUTF8(out, IsXMLChar(c) ? c : 0xFFFD);
    }
}
