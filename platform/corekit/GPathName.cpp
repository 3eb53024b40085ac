#include "GPathName.h"

GString GPathName::GetRelativePathFrom(const GPathName& base) const {
    std::error_code ec;
    std::filesystem::path rel = fPath.lexically_relative(base.fPath);
    if (rel.empty()) return GetDIPathString();
    return GString(rel.generic_string());
}

GString GPathName::CreateValidFileName(const GString& name, int maxLength, const GString& replacement) {
    static const std::u16string invalid = u"<>:\"/\\|?*";
    std::u16string out;
    for (char16_t c : name.GetUnicode()) {
        if (c < 0x20 || invalid.find(c) != std::u16string::npos)
            out += replacement.GetUnicode();
        else
            out.push_back(c);
    }
    if (maxLength >= 0 && out.size() > static_cast<size_t>(maxLength)) out.resize(static_cast<size_t>(maxLength));
    return GString(out);
}
