#pragma once
// Header only, on GoogleTest and the standard library alone.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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

// A way to spoil a kept file of this user's (a memo, a record), with its name.
struct KeptFileSpoiling {
    const char* name;
    std::function<void(const std::string& file)> spoil;
};

// The spoilings no kept file may be served after, whatever it holds: cut short, only its
// header (`header` bytes), longer, empty, writable by others, someone else's (only root can
// give a file away: a test skips it otherwise) and a link to a good one.
inline std::vector<KeptFileSpoiling> KeptFileSpoilings(size_t header) {
    return {
        {"cut short",
         [](const std::string& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) - 8); }},
        {"only a header", [header](const std::string& f) { std::filesystem::resize_file(f, header); }},
        {"longer", [](const std::string& f) { WriteWholeFile(f, ReadWholeFile(f) + std::string(8, '\0')); }},
        {"empty", [](const std::string& f) { WriteWholeFile(f, std::string()); }},
        {"writable by others", [](const std::string& f) { chmod(f.c_str(), 0666); }},
        {"someone else's", [](const std::string& f) { ASSERT_EQ(chown(f.c_str(), 4242, 4242), 0); }},
        {"a link to a good one",
         [](const std::string& f) {
             const std::string target = f + ".good";
             std::filesystem::rename(f, target);
             std::filesystem::create_symlink(target, f);
         }},
    };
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
