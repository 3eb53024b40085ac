// The kept compressed forms of shared bytes (GAFlateMemo): served again only from a whole,
// undamaged file of this user that holds exactly the bytes asked about; never kept for bytes
// not marked as shared.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CompressibleBytes.h"
#include "DeflateData.h"
#include "GADict.h"
#include "GAFilter.h"
#include "GAFlateMemo.h"

namespace fs = std::filesystem;

namespace {
// Bytes of a given size that compress somewhat (a profile's tables), different per seed.
std::string Bytes(size_t size, unsigned seed) { return CompressibleBytes(size, seed, 7, 64); }

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
    return out;
}

// What the folder holds before the bytes are compressed. All but kNothing and kGarbage are
// built around the bytes' Flate data at another level than the memo's own, so that serving
// the file shows in the result.
enum class Kept {
    kNothing,
    kGarbage,
    kTrailingBytes,   // a right file with bytes after it
    kOtherBytes,      // a right file of other bytes of the same size
    kOtherLevel,      // a right file
    kBareFlate,       // the Flate data alone, without the bytes and check value
    kDamagedBytes,    // a byte of the kept bytes changed
    kDamagedFlate,    // a byte of the Flate data changed
    kDamagedLast,     // the last byte of the Flate data changed
    kDamagedHeader,   // the recorded size of the Flate data changed
    kCut,             // the last byte missing
    kOthersCanWrite,  // a right file that the group and others may write
};

struct MemoCase {
    const char* name;
    size_t size;
    bool shared;
    Kept kept;
    bool servedFromFolder;  // the result is the kept file's content, not a fresh compression
    bool fileAfter;         // the folder holds the fresh compression afterwards
};

class FlateMemo : public ::testing::TestWithParam<MemoCase> {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) /
                 ("flate_memo_" + std::to_string(getpid()) + "_" + std::string(GetParam().name));
        fs::remove_all(folder);
        GAFlateMemo::SetFolder(folder.string());
    }
    void TearDown() override {
        GAFlateMemo::SetFolder(std::string());
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_P(FlateMemo, ServesOnlyAnUndamagedFileOfTheSharedBytes) {
    const MemoCase& c = GetParam();
    const std::string data = Bytes(c.size, static_cast<unsigned>(std::hash<std::string>{}(c.name)));
    const std::string fresh = Deflate(data, Z_DEFAULT_COMPRESSION);
    const std::string otherLevel = Deflate(data, 9);
    ASSERT_NE(fresh, otherLevel);
    if (c.shared) GAFlateMemo::Share(GBuffer(data));

    // Plant a file under the name the memo uses: learn it from a first round, then replace it.
    if (c.kept != Kept::kNothing) {
        GAFlateFilter().Encode(GBuffer(data), GADict());
        const std::vector<fs::path> files = FilesIn(folder);
        ASSERT_EQ(files.size(), 1u);
        ASSERT_EQ(Slurp(files[0]), GAFlateMemo::KeptForm(data, fresh));
        const std::string right = GAFlateMemo::KeptForm(data, otherLevel);
        const size_t header = right.size() - data.size() - otherLevel.size();
        std::string planted = right;
        switch (c.kept) {
            case Kept::kGarbage:
                planted = std::string(500, 'x');
                break;
            case Kept::kTrailingBytes:
                planted += "junk";
                break;
            case Kept::kOtherBytes: {
                const std::string other = Bytes(c.size, 99);
                planted = GAFlateMemo::KeptForm(other, Deflate(other, 9));
                break;
            }
            case Kept::kBareFlate:
                planted = otherLevel;
                break;
            case Kept::kDamagedBytes:
                planted[header + data.size() / 2] ^= 0x01;
                break;
            case Kept::kDamagedFlate:
                planted[header + data.size() + otherLevel.size() / 2] ^= 0x10;
                break;
            case Kept::kDamagedLast:
                planted.back() ^= 0x01;
                break;
            case Kept::kDamagedHeader:
                planted[16] ^= 0x01;
                break;  // the low byte of the Flate size
            case Kept::kCut:
                planted.pop_back();
                break;
            case Kept::kOtherLevel:
            case Kept::kOthersCanWrite:
            case Kept::kNothing:
                break;
        }
        std::ofstream(files[0], std::ios::binary | std::ios::trunc) << planted;
        if (c.kept == Kept::kOthersCanWrite)
            fs::permissions(files[0], fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
    }

    const std::string encoded = GAFlateFilter().Encode(GBuffer(data), GADict()).Str();
    EXPECT_EQ(encoded, c.servedFromFolder ? otherLevel : fresh);
    const std::vector<fs::path> files = FilesIn(folder);
    if (c.fileAfter) {
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(Slurp(files[0]), GAFlateMemo::KeptForm(data, c.servedFromFolder ? otherLevel : fresh));
        // A file written anew is writable by its owner alone.
        EXPECT_EQ(fs::status(files[0]).permissions() & (fs::perms::group_write | fs::perms::others_write),
                  fs::perms::none);
    } else {
        EXPECT_TRUE(files.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlateMemo,
    ::testing::Values(MemoCase{"SharedKeptTheFirstTime", 40000, true, Kept::kNothing, false, true},
                      MemoCase{"SharedServedFromTheFolder", 40000, true, Kept::kOtherLevel, true, true},
                      MemoCase{"GarbageReplaced", 40000, true, Kept::kGarbage, false, true},
                      MemoCase{"TrailingBytesReplaced", 40000, true, Kept::kTrailingBytes, false, true},
                      MemoCase{"OtherBytesReplaced", 40000, true, Kept::kOtherBytes, false, true},
                      MemoCase{"BareFlateReplaced", 40000, true, Kept::kBareFlate, false, true},
                      MemoCase{"DamagedBytesReplaced", 40000, true, Kept::kDamagedBytes, false, true},
                      MemoCase{"DamagedFlateReplaced", 40000, true, Kept::kDamagedFlate, false, true},
                      MemoCase{"DamagedLastByteReplaced", 40000, true, Kept::kDamagedLast, false, true},
                      MemoCase{"OddSizeDamagedLastByteReplaced", 40005, true, Kept::kDamagedLast, false, true},
                      MemoCase{"OddSizeServedFromTheFolder", 40005, true, Kept::kOtherLevel, true, true},
                      MemoCase{"DamagedHeaderReplaced", 40000, true, Kept::kDamagedHeader, false, true},
                      MemoCase{"CutFileReplaced", 40000, true, Kept::kCut, false, true},
                      MemoCase{"FileOthersCanWriteReplaced", 40000, true, Kept::kOthersCanWrite, false, true},
                      MemoCase{"NotSharedNeverKept", 40000, false, Kept::kNothing, false, false},
                      MemoCase{"ProfileOfAFewKilobytesKept", 2576, true, Kept::kNothing, false, true},
                      MemoCase{"ProfileOfAFewKilobytesServedFromTheFolder", 2576, true, Kept::kOtherLevel, true, true},
                      MemoCase{"SmallSharedNotKept", 1000, true, Kept::kNothing, false, false}),
    [](const ::testing::TestParamInfo<MemoCase>& info) { return std::string(info.param.name); });

TEST(FlateMemoFolder, NoFolderKeepsNothing) {
    GAFlateMemo::SetFolder(std::string());
    const std::string data = Bytes(40000, 7);
    GAFlateMemo::Share(GBuffer(data));
    EXPECT_EQ(GAFlateFilter().Encode(GBuffer(data), GADict()).Str(), Deflate(data, Z_DEFAULT_COMPRESSION));
}
}  // namespace

namespace {
// The part file is made anew: a link already standing in its place (a folder others can
// write to) is neither followed nor overwritten, and nothing is kept.
TEST(FlateMemoFolder, ALinkInThePlaceOfThePartFileIsNotFollowed) {
    const fs::path folder = fs::path(::testing::TempDir()) / ("flate_memo_link_" + std::to_string(getpid()));
    fs::remove_all(folder);
    GAFlateMemo::SetFolder(folder.string());
    const std::string data = Bytes(40000, 11);
    GAFlateMemo::Share(GBuffer(data));
    GAFlateFilter().Encode(GBuffer(data), GADict());
    std::vector<fs::path> files = FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    const fs::path kept = files[0];
    fs::remove(kept);
    const fs::path victim = folder / "victim.txt";
    std::ofstream(victim) << "untouched";
    fs::create_symlink(victim, fs::path(kept.string() + ".part" + std::to_string(getpid())));

    EXPECT_EQ(GAFlateFilter().Encode(GBuffer(data), GADict()).Str(), Deflate(data, Z_DEFAULT_COMPRESSION));
    EXPECT_EQ(Slurp(victim), "untouched");
    EXPECT_FALSE(fs::exists(kept));
    GAFlateMemo::SetFolder(std::string());
    fs::remove_all(folder);
}
}  // namespace
