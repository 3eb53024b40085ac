#include "GrColorSpaceDescription.h"

#include "GOColor.h"

namespace {
uint32_t BE32(const std::string& d, size_t at) {
    return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
           (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}
}  // namespace

GString GrColorSpaceDescription::GetICCDescription(const GBuffer& iccData) {
    const std::string& d = iccData.Str();
    if (d.size() < 132) return GString();
    uint32_t count = BE32(d, 128);
    if (count > (d.size() - 132) / 12) return GString();
    for (uint32_t i = 0; i < count; ++i) {
        size_t entry = 132 + 12 * size_t(i);
        if (d.compare(entry, 4, "desc") != 0) continue;
        size_t offset = BE32(d, entry + 4), size = BE32(d, entry + 8);
        if (offset > d.size() || size > d.size() - offset || size < 12) return GString();
        if (d.compare(offset, 4, "desc") == 0) {
            // textDescriptionType: ASCII count (with its NUL) and the text.
            size_t n = BE32(d, offset + 8);
            if (n > size - 12) return GString();
            std::string text = d.substr(offset + 12, n);
            while (!text.empty() && text.back() == '\0') text.pop_back();
            return GString(text.data(), text.size(), GLatin1Encoding::GetInstance());
        }
        if (d.compare(offset, 4, "mluc") == 0 && size >= 28) {
            // multiLocalizedUnicodeType: the first record's UTF-16BE text.
            size_t length = BE32(d, offset + 20), textOffset = BE32(d, offset + 24);
            if (textOffset > size || length > size - textOffset) return GString();
            std::u16string text;
            for (size_t k = 0; k + 1 < length; k += 2)
                text.push_back(
                    char16_t((uint8_t(d[offset + textOffset + k]) << 8) | uint8_t(d[offset + textOffset + k + 1])));
            while (!text.empty() && text.back() == u'\0') text.pop_back();
            return GString(text);
        }
        return GString();
    }
    return GString();
}

GrValueColorSpace GrColorSpaceDescription::Describe(const GOColorSpaceResource& space) {
    GrValueColorSpace cs;
    cs.family = GName(space.GetFamilyName());
    cs.familyCode = space.GetType();
    cs.numComponents = space.GetNumComponents();
    for (const std::string& c : space.GetColorantNames()) cs.colorants.push_back(GString(c));
    if (space.GetType() == GOColorSpaceResource::eSeparation && !cs.colorants.empty()) {
        cs.name = cs.colorants.front();
        cs.colorants.clear();
    }
    if (space.GetType() == GOColorSpaceResource::eICCBased) cs.name = GetICCDescription(space.GetICCData());
    if (auto base = space.GetBaseSpace()) cs.alternateFamily = GName(base->GetFamilyName());
    cs.whitePoint = space.GetWhitePoint();
    cs.blackPoint = space.GetBlackPoint();
    cs.gamma = space.GetGamma();
    cs.matrix = space.GetMatrix();
    cs.range = space.GetRange();
    cs.hiVal = space.GetHiVal();
    return cs;
}
