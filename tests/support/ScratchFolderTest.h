#pragma once
// Header only, on GoogleTest and the standard library alone.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

// The whole content of a file ("" when it cannot be read).
inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Writes a file whole with the given content.
inline void WriteWholeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Flips the bits of `mask` in the byte at `at` of a file, counted from its end when `at` is
// negative (-1 the last byte).
inline void FlipFileBits(const std::filesystem::path& path, long long at, unsigned char mask) {
    std::string content = ReadWholeFile(path);
    content[size_t(at < 0 ? static_cast<long long>(content.size()) + at : at)] ^= static_cast<char>(mask);
    WriteWholeFile(path, content);
}

// A fixture with a fresh folder of the test's own, fDir, below the temporary folder;
// removed with everything in it after the test. A derived SetUp calls this one first.
class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "scratch-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        fDir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!fDir.empty()) std::filesystem::remove_all(fDir, ec);
    }
    // Writes files of the given names (relative to fDir) and contents.
    void WriteFiles(std::initializer_list<std::pair<const char*, const char*>> files) {
        for (const auto& file : files) std::ofstream(fDir / file.first, std::ios::binary) << file.second;
    }
    std::filesystem::path fDir;
};
