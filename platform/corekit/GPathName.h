#pragma once
#include <filesystem>
#include <string>

#include "GBuffer.h"
#include "GString.h"

// A file-system path. Its native text is UTF-8; the device-independent form uses '/'.
class GPathName {
public:
    GPathName() = default;
    GPathName(const char* nativeUtf8) : fPath(nativeUtf8 ? nativeUtf8 : "") {}
    GPathName(const std::string& nativeUtf8) : fPath(nativeUtf8) {}
    GPathName(const GString& native) : fPath(native.GetUTF8()) {}
    GPathName(std::filesystem::path path) : fPath(std::move(path)) {}

    const std::filesystem::path& Path() const { return fPath; }
    std::string GetNativePath() const { return fPath.string(); }
    GString GetNativeString() const { return GString(fPath.string()); }
    // The path with '/' separators.
    GString GetDIPathString() const { return GString(fPath.generic_string()); }
    GString GetCrossPlatformString() const { return GetDIPathString(); }
    bool IsEmpty() const { return fPath.empty(); }

    // The last component ("report.pdf"), without extension ("report"), the extension with its dot (".pdf").
    GString GetLeaf() const { return GString(fPath.filename().string()); }
    GString GetLeafWithoutExtension() const { return GString(fPath.stem().string()); }
    GString GetExtension() const { return GString(fPath.extension().string()); }
    // The folder that holds the path.
    GPathName GetBranch() const { return GPathName(fPath.parent_path()); }
    GPathName GetRootPath() const { return GPathName(fPath.root_path()); }
    // This path relative to base (or the path itself when it has no relation to base).
    GString GetRelativePathFrom(const GPathName& base) const;

    // The path joined with leaf, as fPath / leaf joins them (a leaf from the root replaces
    // the path). The text is joined and then parsed once: joining two paths parses the leaf
    // and merges their parts, which cost an engine start more than any other path work.
    GPathName Child(const GString& leaf) const;
    GPathName Child(const char* leaf) const;
    GPathName& Append(const GString& leaf);
    void SetExtension(const GString& extensionWithDot) { fPath.replace_extension(extensionWithDot.GetUTF8()); }
    void SetLeaf(const GString& leaf) { fPath.replace_filename(leaf.GetUTF8()); }

    // A file name from any text: characters that are not allowed in file names on any
    // common system are replaced; the result is cut to maxLength characters (-1: no limit).
    static GString CreateValidFileName(const GString& name, int maxLength = -1,
                                       const GString& replacement = GString("_"));

    bool operator==(const GPathName& o) const { return fPath == o.fPath; }
    bool operator!=(const GPathName& o) const { return fPath != o.fPath; }
    bool operator<(const GPathName& o) const { return fPath < o.fPath; }

private:
    std::filesystem::path fPath;
};
