#include "GlxStringSupport.h"

#include <string>

#include "GEncoding.h"

bool GlxStringSupport::IsXMLChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

GBuffer GlxStringSupport::GetXMLSuitableBuffer(const GString& text) {
    const std::u16string& s = text.GetUnicode();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = GUTF16CodePointAt(s, i);
        GAppendUTF8(out, IsXMLChar(c) ? c : 0xFFFD);
    }
    return GBuffer(out);
}
