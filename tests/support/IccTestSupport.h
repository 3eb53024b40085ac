#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// A scratch folder under /tmp, removed with the object (also when made read-only).
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "scratch");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return fPath; }

private:
    std::filesystem::path fPath;
};

// The data colour space an ICC profile declares in its header (bytes 16..19, "RGB ",
// "CMYK", …), read without any colour engine; empty when the file is shorter.
std::string IccHeaderColorSpace(const std::filesystem::path& file);
// The same as a colour type: 2 gray, 3 RGB, 4 CMYK, 8 Lab, 15 XYZ, 16 anything else.
int32_t IccHeaderColorType(const std::filesystem::path& file);
