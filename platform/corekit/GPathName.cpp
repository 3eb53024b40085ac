#include "GPathName.h"

#include <string_view>

namespace {
// The native text of base / leaf on this system: a leaf from the root, or an empty base,
// gives the leaf; otherwise a separator comes between them unless base ends with one.
std::string Joined(const std::string& base, std::string_view leaf) {
    if (base.empty() || (!leaf.empty() && leaf.front() == '/')) return std::string(leaf);
    std::string joined;
    joined.reserve(base.size() + 1 + leaf.size());
    joined = base;
    if (base.back() != '/') joined += '/';
    joined += leaf;
    return joined;
}
}  // namespace

GPathName GPathName::Child(const GString& leaf) const {
    return GPathName(std::filesystem::path(Joined(fPath.native(), leaf.GetUTF8())));
}

GPathName GPathName::Child(const char* leaf) const {
    return GPathName(std::filesystem::path(Joined(fPath.native(), leaf)));
}

GPathName& GPathName::Append(const GString& leaf) {
    fPath = std::filesystem::path(Joined(fPath.native(), leaf.GetUTF8()));
    return *this;
}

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
