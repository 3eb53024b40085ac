/*
 * Works out folder, name, joined, normalized and relative forms of '/'-separated paths purely as
 * text, without asking a server. Normalize builds on Split, Resolve on Join and Normalize, and
 * MakeRelative climbs with GetFolder until the base contains the target. No function keeps state
 * between calls.
 */
#include "GNFtpPath.h"

#include <vector>

namespace GNFtpPath {

namespace {
// The last '/' that is not the path's final character.
size_t LastInnerSlash(const std::string& path) {
    if (path.size() < 2) return std::string::npos;
    return path.find_last_of('/', path.size() - 2);
}
}  // namespace

std::string GetFolder(const std::string& path, bool withSlash) {
    size_t slash = LastInnerSlash(path);
    if (slash == std::string::npos) return std::string();
    // A slash at index 0 is kept even without withSlash, so the folder of "/a" is "/" and not the
    // empty string, which means no folder.
    return path.substr(0, withSlash || slash == 0 ? slash + 1 : slash);
}

std::string GetName(const std::string& path) {
    size_t slash = LastInnerSlash(path);
    if (slash == std::string::npos) return path;
    std::string name = path.substr(slash + 1);
    if (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string Join(const std::string& base, const std::string& relative) {
    if (base.empty() || IsAbsolute(relative)) return relative;
    if (relative.empty()) return base;
    return base.back() == '/' ? base + relative : base + "/" + relative;
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= allows a last round at the end of the string, so "a/" gives "a" and "", and an empty
    // path gives one empty part.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Normalize(const std::string& path) {
    std::vector<std::string> parts;
    for (const std::string& part : Split(path)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // With nothing left to drop, ".." is ignored: "/../a" becomes "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (const std::string& p : parts) result += "/" + p;
    return result.empty() ? "/" : result;
}

std::string Resolve(const std::string& path, const std::string& base) {
    return Normalize(Join(base, path));
}

std::string MakeRelative(const std::string& path, const std::string& base) {
    if (!IsAbsolute(path)) return path;
    std::string p = Normalize(path);
    std::string b = base;
    std::string prefix;
    // b must be a whole-component prefix of p ("/a" is no prefix of "/ab").
    auto isPrefix = [&](const std::string& folder) {
        if (p.compare(0, folder.size(), folder) != 0) return false;
        return folder.empty() || folder.back() == '/' || p.size() == folder.size() || p[folder.size()] == '/';
    };
    // Each step up costs one "../": for "/a/b/c" from "/a/d" the base shrinks to "/a" and the
    // result is "../b/c". The loop ends because GetFolder finally yields "/" or an empty string,
    // and both pass isPrefix.
    while (!isPrefix(b)) {
        b = GetFolder(b, false);
        prefix += "../";
    }
    std::string rest = p.substr(b.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return prefix + rest;
}

}  // namespace GNFtpPath
