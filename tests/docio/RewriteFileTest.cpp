#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "DocioTestSupport.h"
#include "GADocOutputRewriter.h"
#include "NoiseBytes.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string BytesOf(size_t length, uint32_t seed) {
    return NoiseBytes(length, seed);
}

struct RewriteCase {
    const char* name;
    std::string before;
    std::string after;  // what the rewrite leaves
    bool changed;       // what the rewrite answers
};

void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<RewriteCase> RewriteCases() {
    const std::string page = BytesOf(70000, 1);  // more than one page of the file system
    std::string sameStart = page;
    sameStart.replace(30000, 5, "xxxxx");
    std::string inserted = page;
    inserted.insert(40000, "\r\n");
    std::string removed = page;
    removed.erase(12000, 9);
    return {
        {"Longer", page, page + BytesOf(5000, 2), true},
        {"MuchShorter", page, page.substr(0, 10), true},
        {"ShorterByOne", page, page.substr(0, page.size() - 1), true},
        {"SameLengthChangedInside", page, sameStart, true},
        {"BytesInsertedInside", page, inserted, true},
        {"BytesRemovedInside", page, removed, true},
        {"Emptied", page, "", true},
        {"FromEmpty", "", page, true},
        {"Unchanged", page, page, false},
        // A rewrite that changed the bytes but says it did not: nothing is written.
        {"ChangeNotAnswered", page, page.substr(0, 100), false},
    };
}

class RewriteFile : public DocioTest, public ::testing::WithParamInterface<RewriteCase> {
protected:
    // The rewrite of the case, told as the bytes it leaves as they are (those before the
    // first that differs) and the ones that follow; checks it is handed the file's bytes.
    std::function<bool(std::string_view, GARewrite&)> Rewrite(const RewriteCase& c) {
        return [&c](std::string_view bytes, GARewrite& rewrite) {
            EXPECT_EQ(bytes, c.before);
            const size_t common = std::min(bytes.size(), c.after.size());
            size_t kept = 0;
            while (kept < common && bytes[kept] == c.after[kept]) ++kept;
            rewrite.kept = kept;
            rewrite.tail = c.after.substr(kept);
            return c.changed;
        };
    }
};

}  // namespace

// Through the file's name: the file holds exactly the rewrite's bytes (the old ones when
// it answered that nothing changed), also where the new bytes are shorter or longer.
TEST_P(RewriteFile, HoldsExactlyTheRewrittenBytes) {
    const RewriteCase& c = GetParam();
    const std::string file = Path("written.pdf");
    ASSERT_TRUE(PdfBuilder::WriteFile(file, c.before));
    GARewriteFile(file, Rewrite(c));
    EXPECT_EQ(ReadAll(file), c.changed ? c.after : c.before);
    EXPECT_EQ(std::filesystem::file_size(file), (c.changed ? c.after : c.before).size());
}

// Through a descriptor's entry, as the save writes: the file behind the descriptor is
// rewritten in place (the same file, not a new one), and a file that has taken its name
// meanwhile is left as it is.
TEST_P(RewriteFile, RewritesTheDescriptorsFileNotTheName) {
    const RewriteCase& c = GetParam();
    const std::string file = Path("written.pdf");
    ASSERT_TRUE(PdfBuilder::WriteFile(file, c.before));
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat before {};
    ASSERT_EQ(::fstat(fd, &before), 0);
    const std::string planted = "planted at the name";
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("planted"), planted));
    ASSERT_EQ(::rename(Path("planted").c_str(), file.c_str()), 0);

    GARewriteFile("/proc/self/fd/" + std::to_string(fd), Rewrite(c));

    struct stat after {};
    ASSERT_EQ(::fstat(fd, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(static_cast<size_t>(after.st_size), (c.changed ? c.after : c.before).size());
    EXPECT_EQ(ReadAll("/proc/self/fd/" + std::to_string(fd)), c.changed ? c.after : c.before);
    EXPECT_EQ(ReadAll(file), planted);
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Cases, RewriteFile, ::testing::ValuesIn(RewriteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RewriteFileErrors, AMissingFileIsAnError) {
    bool called = false;
    EXPECT_THROW(GARewriteFile("/nonexistent-folder-of-the-test/written.pdf",
                               [&](std::string_view, GARewrite&) {
                                   called = true;
                                   return true;
                               }),
                 std::runtime_error);
    EXPECT_FALSE(called);
}

namespace {
struct KeptCase {
    const char* name;
    size_t kept;       // the bytes the rewrite leaves as they are
    std::string tail;  // what follows them
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name;
}

class RewriteFileKept : public DocioTest, public ::testing::WithParamInterface<KeptCase> {
protected:
    static std::string Before() { return BytesOf(70000, 3); }
};
}  // namespace

// A rewrite that tells which bytes stay: the file holds them, then the tail, and nothing
// after it; the bytes that stay are not written again (a change made to them meanwhile,
// through another descriptor, is still there).
TEST_P(RewriteFileKept, HoldsTheKeptBytesThenTheTail) {
    const KeptCase& c = GetParam();
    const std::string file = Path("written.pdf");
    const std::string before = Before();
    ASSERT_TRUE(PdfBuilder::WriteFile(file, before));
    std::string expected = before.substr(0, c.kept) + c.tail;
    GARewriteFile(file, [&](std::string_view bytes, GARewrite& rewrite) {
        EXPECT_EQ(bytes, before);
        if (c.kept > 0) {
            // The first byte changes in the file while the rewrite runs.
            const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            EXPECT_GE(fd, 0);
            EXPECT_EQ(::pwrite(fd, "#", 1, 0), 1);
            ::close(fd);
        }
        rewrite.kept = c.kept;
        rewrite.tail = c.tail;
        return true;
    });
    if (c.kept > 0) expected[0] = '#';
    EXPECT_EQ(ReadAll(file), expected);
    EXPECT_EQ(std::filesystem::file_size(file), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, RewriteFileKept,
                         ::testing::Values(KeptCase{"AllKept", 70000, ""}, KeptCase{"AllKeptThenMore", 70000, "more"},
                                           KeptCase{"NoneKept", 0, "short"},
                                           KeptCase{"KeptThenLongerTail", 40000, BytesOf(45000, 4)},
                                           KeptCase{"KeptThenShorterTail", 40000, "end"},
                                           KeptCase{"KeptThenNothing", 12345, ""},
                                           KeptCase{"OneByteInsertedNearTheEnd", 69990,
                                                    "\r" + BytesOf(70000, 3).substr(69990)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A rewrite that answers that nothing changed leaves the file as it is, whatever it filled in.
TEST_F(DocioTest, ARewriteThatChangedNothingWritesNothing) {
    const std::string file = Path("written.pdf");
    const std::string before = BytesOf(9000, 5);
    ASSERT_TRUE(PdfBuilder::WriteFile(file, before));
    GARewriteFile(file, [](std::string_view, GARewrite& rewrite) {
        rewrite.kept = 10;
        rewrite.tail = "x";
        return false;
    });
    EXPECT_EQ(ReadAll(file), before);
}
