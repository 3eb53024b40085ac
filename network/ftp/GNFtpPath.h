#pragma once
#include <string>
#include <vector>

// Helpers for '/'-separated remote paths.
namespace GNFtpPath {
std::string GetFolder(const std::string& path, bool withSlash);
std::string GetName(const std::string& path);
bool IsAbsolute(const std::string& path);
std::string Join(const std::string& base, const std::string& relative);
std::string Normalize(const std::string& path);
std::string Resolve(const std::string& path, const std::string& base);
std::string MakeRelative(const std::string& path, const std::string& base);
// The parts between the slashes, empty ones included ("/a//b" gives "", "a", "", "b").
std::vector<std::string> Split(const std::string& path);
}  // namespace GNFtpPath
