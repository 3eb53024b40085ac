#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "GException.h"
#include "GFileSystemBase.h"
#include "GPathName.h"
#include "GPreferences.h"
#include "GStream.h"

namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("corekit_test_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};
}  // namespace

TEST(GStream, HexRoundTripAndRejects) {
    GBuffer raw("\x00\x7F\xFF\x10", 4);
    GBuffer hex = GHexEncode(raw);
    EXPECT_EQ(hex.Str(), "007FFF10");
    GBuffer back;
    ASSERT_TRUE(GHexDecode(GBuffer("00 7f\nFF10"), back));
    EXPECT_EQ(back, raw);
    EXPECT_FALSE(GHexDecode(GBuffer("0G"), back));
    EXPECT_FALSE(GHexDecode(GBuffer("123"), back));
}

TEST(GStream, PartialStreamReadsItsWindowOnly) {
    GMemoryInStream source(GBuffer("0123456789"));
    GPartialInStream part(source, 3, 4);
    EXPECT_EQ(part.ReadAll().Str(), "3456");
    EXPECT_TRUE(part.IsEOF());
    ASSERT_TRUE(part.Reset());
    EXPECT_EQ(part.ReadAll().Str(), "3456");
    GMemoryInStream source2(GBuffer("0123456789"));
    GPartialInStream toEnd(source2, 8);
    EXPECT_EQ(toEnd.ReadAll().Str(), "89");
}

TEST(GStream, QuotedStringsRoundTrip) {
    GMemoryOutStream out;
    GText2BinStream w(out);
    GBuffer tricky("a\"b\\c\nd\x01", 8);
    w.WriteQuotedString(tricky);
    GMemoryInStream in(out.GetData());
    GBin2TextStream r(in);
    GBuffer back;
    ASSERT_TRUE(r.ReadQuotedString(back));
    EXPECT_EQ(back, tricky);
}

TEST(GFileSystemBase, UniqueFilesFromPatterns) {
    TempDir dir;
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kLibraryTempFolder, GPathName(dir.path));
    GPathName a = GFileSystemBase::CreateUniqueFile(GPathName("SessionDoc_XXXXXX.pdf"));
    GPathName b = GFileSystemBase::CreateUniqueFile(GPathName("SessionDoc_XXXXXX.pdf"));
    EXPECT_NE(a, b);
    EXPECT_EQ(a.GetBranch(), GPathName(dir.path));
    EXPECT_EQ(a.GetExtension().GetUTF8(), ".pdf");
    std::string leaf = a.GetLeaf().GetUTF8();
    EXPECT_EQ(leaf.size(), std::string("SessionDoc_XXXXXX.pdf").size());
    EXPECT_EQ(leaf.substr(0, 11), "SessionDoc_");
    EXPECT_TRUE(GFileSystemBase::TryFileExists(a));
    GFileSystemBase::RemoveSpecialPath(GFileSystemBase::kLibraryTempFolder);
}

// Writing in place: the new file beside a target has a short name of its own and the mode
// of an ordinary new file; putting it in place replaces a link at the target instead of
// writing through it; a name is the file it reaches without following a link at the name.
TEST(GFileSystemBase, FilesBesideATargetReplaceLinksAndKeepTheUmask) {
    TempDir dir;
    const fs::path victim = dir.path / "victim";
    std::ofstream(victim) << "victim";
    const fs::path target = dir.path / (std::string(250, 't') + ".pdf");
    fs::create_symlink(victim, target);
    EXPECT_TRUE(GFileSystemBase::NameIsFile(GPathName(victim), GPathName(target)));
    EXPECT_FALSE(GFileSystemBase::NameIsFile(GPathName(target), GPathName(victim))) << "the link is a file of its own";
    EXPECT_FALSE(GFileSystemBase::NameIsFile(GPathName(dir.path / "missing"), GPathName(victim)));

    const mode_t previous = ::umask(027);
    int fd = -1;
    const GPathName beside = GFileSystemBase::CreateFileBeside(GPathName(target), &fd);
    ::umask(previous);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(beside.Path().parent_path(), dir.path);
    EXPECT_LT(beside.Path().filename().string().size(), 10u);
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    EXPECT_EQ(fs::status(beside.Path()).permissions(), fs::perms(0640));
    GFileSystemBase::ReplaceFile(beside, GPathName(target));
    EXPECT_FALSE(fs::is_symlink(target));
    std::ifstream t(target), v(victim);
    std::string tText, vText;
    t >> tText;
    v >> vText;
    EXPECT_EQ(tText, "new");
    EXPECT_EQ(vText, "victim");
    EXPECT_FALSE(fs::exists(beside.Path()));
}

namespace {
std::string ReadWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that tell every position apart (no run repeats within a copy's pieces).
std::string NumberedBytes(size_t size) {
    std::string s(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}
}  // namespace

// The data of a file copied into another: every size (empty, one byte, more than one
// buffer), into an empty file and behind what a file already holds, in the same folder
// and on another file system where the machine has one (the copy then takes another path);
// the source stays as it was.
TEST(GFileSystemBase, FileDataAreCopiedWholeBehindWhatTheTargetHolds) {
    TempDir dir;
    std::vector<fs::path> folders = {dir.path};
    std::error_code ec;
    const fs::path shm = fs::path("/dev/shm") / dir.path.filename();
    if (fs::create_directories(shm, ec) && !ec) folders.push_back(shm);
    struct Case {
        size_t size;
        const char* before;  // what the target holds first
    } cases[] = {{0, ""}, {1, ""}, {(1 << 16) + 3, ""}, {3 << 20, ""}, {5, "head"}, {(1 << 17) + 1, "head"}};
    int n = 0;
    for (const fs::path& folder : folders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(folder.string() + ", " + std::to_string(c.size) + " bytes behind \"" + c.before + "\"");
            const std::string data = NumberedBytes(c.size);
            const fs::path from = dir.path / ("from" + std::to_string(n));
            const fs::path to = folder / ("to" + std::to_string(n++));
            std::ofstream(from, std::ios::binary) << data;
            std::ofstream(to, std::ios::binary) << c.before;
            const int in = ::open(from.c_str(), O_RDONLY);
            const int out = ::open(to.c_str(), O_WRONLY);
            ASSERT_GE(in, 0);
            ASSERT_GE(out, 0);
            ASSERT_EQ(::lseek(out, 0, SEEK_END), static_cast<off_t>(std::strlen(c.before)));
            GFileSystemBase::CopyFileData(in, out);
            ::close(in);
            ::close(out);
            EXPECT_TRUE(ReadWhole(to) == c.before + data);
            EXPECT_TRUE(ReadWhole(from) == data);
        }
    }
    fs::remove_all(shm, ec);
    // A descriptor that cannot be read from is an error, not an empty copy.
    const int out = ::open((dir.path / "bad").c_str(), O_WRONLY | O_CREAT, 0600);
    const int notReadable = ::open((dir.path / "bad2").c_str(), O_WRONLY | O_CREAT, 0600);
    std::ofstream(dir.path / "bad2") << "data";
    EXPECT_THROW(GFileSystemBase::CopyFileData(notReadable, out), std::system_error);
    ::close(out);
    ::close(notReadable);
}

// A second name beside a target for an open file names the file that was opened, even
// after its name went to another file; where no such name can be made (another file
// system, a file without a name left) the answer is empty.
TEST(GFileSystemBase, ALinkBesideATargetIsTheOpenFile) {
    TempDir dir;
    const fs::path saved = dir.path / "saved.pdf";
    std::ofstream(saved) << "saved";
    const int fd = ::open(saved.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The file moves on, and another takes its name.
    fs::rename(saved, dir.path / "moved.pdf");
    std::ofstream(saved) << "other";
    fs::create_directories(dir.path / "placed");
    const GPathName target(dir.path / "placed" / "saved.pdf");
    const GPathName link = GFileSystemBase::LinkFileBeside(fd, target);
    ASSERT_FALSE(link.IsEmpty());
    EXPECT_EQ(link.Path().parent_path(), dir.path / "placed");
    EXPECT_LT(link.Path().filename().string().size(), 10u);
    GFileSystemBase::ReplaceFile(link, target);
    EXPECT_EQ(ReadWhole(target.Path()), "saved");
    EXPECT_EQ(ReadWhole(saved), "other");
    struct stat a {
    }, b{};
    ASSERT_EQ(::fstat(fd, &a), 0);
    ASSERT_EQ(::stat(target.GetNativePath().c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    struct stat here {
    }, shm{};
    if (::stat("/dev/shm", &shm) == 0 && ::stat(dir.path.c_str(), &here) == 0 && shm.st_dev != here.st_dev &&
        ::access("/dev/shm", W_OK) == 0) {
        EXPECT_TRUE(GFileSystemBase::LinkFileBeside(fd, GPathName("/dev/shm/placed.pdf")).IsEmpty());
    }
    fs::remove(dir.path / "moved.pdf");
    fs::remove(target.Path());
    EXPECT_TRUE(GFileSystemBase::LinkFileBeside(fd, target).IsEmpty());
    ::close(fd);
}

// Kept files are read only when they are this user's and nobody else may write them, and are
// read exactly: a file that ends before what is asked of it gives nothing.
TEST(GFileSystemBase, OwnFilesAreReadExactly) {
    TempDir dir;
    const fs::path file = dir.path / "kept";
    {
        std::ofstream out(file, std::ios::binary);
        out << "0123456789abcdef";
    }
    fs::permissions(file, fs::perms(0644));
    uint64_t size = 0;
    const int fd = GFileSystemBase::OpenOwnFile(file.string(), size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 16u);
    char four[4];
    EXPECT_TRUE(GFileSystemBase::ReadFileAt(fd, four, 4, 12));
    EXPECT_EQ(std::string(four, 4), "cdef");
    EXPECT_FALSE(GFileSystemBase::ReadFileAt(fd, four, 4, 13));  // the file ends first
    struct Case {
        std::string bytes;
        int64_t at;
        bool holds;
    };
    const std::string longer(20000, 'x');
    for (const Case& c : std::vector<Case>{{"0123", 0, true},
                                           {"9abcdef", 9, true},
                                           {"", 16, true},
                                           {"9abcdeF", 9, false},
                                           {"abcdef0", 10, false},
                                           {longer, 0, false}}) {
        SCOPED_TRACE(c.bytes.substr(0, 16) + " at " + std::to_string(c.at));
        EXPECT_EQ(GFileSystemBase::FileHoldsAt(fd, c.bytes, c.at), c.holds);
    }
    ::close(fd);

    // Another one may write it, or its name is a link: not opened.
    fs::permissions(file, fs::perms(0664));
    EXPECT_EQ(GFileSystemBase::OpenOwnFile(file.string(), size), -1);
    fs::permissions(file, fs::perms(0646));
    EXPECT_EQ(GFileSystemBase::OpenOwnFile(file.string(), size), -1);
    fs::permissions(file, fs::perms(0600));
    const fs::path link = dir.path / "link";
    fs::create_symlink(file, link);
    EXPECT_EQ(GFileSystemBase::OpenOwnFile(link.string(), size), -1);
    EXPECT_EQ(GFileSystemBase::OpenOwnFile((dir.path / "missing").string(), size), -1);
    EXPECT_EQ(GFileSystemBase::OpenOwnFile(dir.path.string(), size), -1);
}

// Bytes longer than the pieces the file is read in are compared whole: a difference in any
// piece, and the file ending within the last one, make them not held.
TEST(GFileSystemBase, LongBytesAreComparedPieceByPiece) {
    TempDir dir;
    const fs::path file = dir.path / "kept";
    std::string content(size_t(2) << 20 | 12345, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 + i / 4099);
    std::ofstream(file, std::ios::binary).write(content.data(), std::streamsize(content.size()));
    fs::permissions(file, fs::perms(0644));
    uint64_t size = 0;
    const int fd = GFileSystemBase::OpenOwnFile(file.string(), size);
    ASSERT_GE(fd, 0);
    std::string changedLate = content;
    changedLate[changedLate.size() - 3] ^= 1;
    std::string changedMiddle = content.substr(100);
    changedMiddle[(size_t(1) << 20) + 5] ^= 1;
    struct Case {
        const char* what;
        std::string bytes;
        int64_t at;
        bool holds;
    };
    for (const Case& c : std::vector<Case>{{"whole", content, 0, true},
                                           {"from an offset", content.substr(100), 100, true},
                                           {"changed in the last piece", changedLate, 0, false},
                                           {"changed in the second piece", changedMiddle, 100, false},
                                           {"longer than the file", content + "x", 0, false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GFileSystemBase::FileHoldsAt(fd, c.bytes, c.at), c.holds);
    }
    ::close(fd);
}

// A kept file written whole is one this user's readers open, whatever the umask, replaces a
// file or a link at its name without following it, and leaves nothing beside it.
TEST(GFileSystemBase, KeptFilesAreWrittenWholeForTheirReaders) {
    TempDir dir;
    const fs::path file = dir.path / "kept";
    const fs::path target = dir.path / "target";
    std::ofstream(target) << "untouched";
    fs::create_symlink(target, file);
    const mode_t mask = ::umask(0);
    const bool written = GFileSystemBase::WriteOwnFile(file.string(), "0123456789");
    ::umask(mask);
    ASSERT_TRUE(written);
    EXPECT_FALSE(fs::is_symlink(file));
    std::ifstream untouched(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(untouched), {}), "untouched");
    uint64_t size = 0;
    const int fd = GFileSystemBase::OpenOwnFile(file.string(), size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 10u);
    EXPECT_TRUE(GFileSystemBase::FileHoldsAt(fd, "0123456789", 0));
    ::close(fd);
    EXPECT_TRUE(GFileSystemBase::WriteOwnFile(file.string(), "new"));
    const int again = GFileSystemBase::OpenOwnFile(file.string(), size);
    ASSERT_GE(again, 0);
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(GFileSystemBase::FileHoldsAt(again, "new", 0));
    ::close(again);
    // A folder it cannot write in: false, and nothing is left.
    EXPECT_FALSE(GFileSystemBase::WriteOwnFile((dir.path / "missing" / "kept").string(), "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);  // kept, target
}

TEST(GFileSystemBase, FolderContentRemovalKeepsFolder) {
    TempDir dir;
    fs::create_directories(dir.path / "sub" / "deeper");
    std::ofstream(dir.path / "a.txt") << "x";
    std::ofstream(dir.path / "sub" / "deeper" / "b.txt") << "y";
    EXPECT_TRUE(GFileSystemBase::TryToRemoveFolderContent(GPathName(dir.path)));
    EXPECT_TRUE(fs::exists(dir.path));
    EXPECT_TRUE(fs::is_empty(dir.path));
    EXPECT_FALSE(GFileSystemBase::TryToRemoveFolderContent(GPathName(dir.path / "missing")));
    EXPECT_THROW(GFileSystemBase::RequireSpecialPath(987), GException);
}

TEST(GPreferences, FileModuleRoundTripAndTempModules) {
    TempDir dir;
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kPreferencesRoot, GPathName(dir.path));
    GPreferences::SetDefaultModules(GString("TestApp"), 15);
    GPreferences::Set(-3, "Section", "Key \"quoted\"", GString("Wert ü"));
    GPreferences::Set(-5, "Sealmark", "WriteSealmark1", true);
    GPreferences::FlushPrefs();

    // Changes made while temporary modules are used are dropped when asked.
    GPreferences::StartUsingTempModules();
    GPreferences::Set(-3, "Section", "Transient", 5L);
    EXPECT_EQ(GPreferences::GetInt32(-3, "Section", "Transient"), 5);
    GPreferences::EndUsingTempModules(false);
    EXPECT_FALSE(GPreferences::Has(-3, "Section", "Transient"));
    GPreferences::RemoveAllModules();

    GPreferences::SetDefaultModules(GString("TestApp"), 15);
    EXPECT_EQ(GPreferences::GetString(GPreferences::kAnyModule, "Section", "Key \"quoted\"").GetUTF8(), "Wert ü");
    EXPECT_TRUE(GPreferences::GetBool(-5, "Sealmark", "WriteSealmark1"));
    EXPECT_THROW(GPreferences::Set(-42, "S", "K", true), GException);
    GPreferences::RemoveAllModules();
    GFileSystemBase::RemoveSpecialPath(GFileSystemBase::kPreferencesRoot);
}

TEST(GPreferences, RejectsForeignAndTruncatedFiles) {
    std::map<GBuffer, std::map<GBuffer, GBuffer>> values;
    EXPECT_FALSE(GPrefFileModule::Parse(GBuffer("<xml/>"), values));
    EXPECT_FALSE(GPrefFileModule::Parse(GBuffer("#BEGINPREFS\n[S]\n\"k\" = \"v\"\n"), values));
    EXPECT_FALSE(GPrefFileModule::Parse(GBuffer("#BEGINPREFS\n[S]\n\"k\" \"v\"\n#ENDPREFS\n"), values));
    ASSERT_TRUE(GPrefFileModule::Parse(GBuffer("\n#BEGINPREFS\n[S]\n  \"k\" = \"v\"\n#ENDPREFS\n"), values));
    EXPECT_EQ(values[GBuffer("S")][GBuffer("k")].Str(), "v");
}

namespace {
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
// UTF-16 of ASCII text in either byte order, with its byte-order mark.
// A preferences text of one setting, "k" = "v" in section S.
const std::string kOneSettingPrefs = "#BEGINPREFS\n[S]\n\"k\" = \"v\"\n#ENDPREFS\n";

std::string Utf16(const std::string& ascii, bool little) {
    std::string out = little ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2);
    for (char c : ascii) {
        out.push_back(little ? c : '\0');
        out.push_back(little ? '\0' : c);
    }
    return out;
}
}  // namespace

TEST(GPreferences, UnicodeFilesRoundTripEveryValue) {
    TempDir dir;
    const GPathName path(dir.path / "unicode.prefs");
    // Text beyond Latin-1 and beyond the 16-bit plane, and bytes that are no UTF-8.
    const std::string text = "Über 東京 \xF0\x9F\x98\x80 \"quoted\"";
    const std::string bytes("\xFF\x80 raw \xC3", 8);
    {
        GPrefFileModule prefs(path, GPrefFileModule::kUnicodeText);
        prefs.Set("Section", "Text", text);
        prefs.Set("Section", "Bytes", bytes);
        prefs.FlushPrefs();
    }
    const std::string file = ReadBytes(path.Path());
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file.substr(0, 2), std::string("\xFF\xFE", 2)) << "little-endian byte-order mark";
    EXPECT_EQ(file.substr(2, 2), std::string("#\0", 2));
    // iconv, not our reader, decodes the file: the text is there as written.
    std::string decoded;
    {
        const fs::path utf8 = dir.path / "decoded.txt";
        ASSERT_EQ(
            std::system(("iconv -f UTF-16 -t UTF-8 '" + path.GetNativePath() + "' > '" + utf8.string() + "'").c_str()),
            0);
        decoded = ReadBytes(utf8);
    }
    EXPECT_NE(decoded.find("Über 東京 \xF0\x9F\x98\x80"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\\xFF\\x80 raw \\xC3"), std::string::npos) << decoded;

    GPrefFileModule back(path, GPrefFileModule::kUnicodeText);
    GBuffer value;
    ASSERT_TRUE(back.Get("Section", "Text", value));
    EXPECT_EQ(value.Str(), text);
    ASSERT_TRUE(back.Get("Section", "Bytes", value));
    EXPECT_EQ(value.Str(), bytes);
}

TEST(GPreferences, UnicodeReaderTakesBothByteOrdersAndUtf8) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"little-endian", Utf16(kOneSettingPrefs, true)},
                 {"big-endian", Utf16(kOneSettingPrefs, false)},
                 {"UTF-8", kOneSettingPrefs},
                 {"UTF-8 with mark", "\xEF\xBB\xBF" + kOneSettingPrefs}};
    for (const auto& c : cases) {
        const fs::path file = dir.path / "case.prefs";
        WriteBytes(file, c.bytes);
        GPrefFileModule module(GPathName(file), GPrefFileModule::kUnicodeText);
        GBuffer value;
        EXPECT_TRUE(module.Get("S", "k", value)) << c.name;
        EXPECT_EQ(value.Str(), "v") << c.name;
    }
}

TEST(GPreferences, DamagedUnicodeFilesAreBadFormat) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"odd length", Utf16(kOneSettingPrefs, true) + "x"},
                 {"cut before the end marker", Utf16(kOneSettingPrefs.substr(0, 20), true)},
                 {"no preference text", Utf16("hello", true)}};
    for (const auto& c : cases) {
        const fs::path file = dir.path / "damaged.prefs";
        WriteBytes(file, c.bytes);
        try {
            GPrefFileModule module(GPathName(file), GPrefFileModule::kUnicodeText);
            ADD_FAILURE() << c.name << ": read";
        } catch (const GException& e) {
            EXPECT_EQ(e.GetID(), kGErrBadFormat) << c.name;
        }
    }
}

// A child path is the path the file system library joins from the two, for every shape of
// either: empty, the root, trailing and doubled separators, dots, a leaf from the root.
TEST(GPathName, ChildrenJoinAsTheFileSystemLibraryJoins) {
    const char* bases[] = {"", "/", "//", "a", "a/", "/a", "/a/", "a//", ".", "..", "/a/.", "/a/..", "a/b", "x/./", " ", "/tmp/x y", "caf\xc3\xa9"};
    const char* leaves[] = {"", "/", "b", "/b", "b/", ".", "..", "//b", "b/c", "./b", " ", "b//", "\xc3\xa9t\xc3\xa9"};
    for (const char* base : bases)
        for (const char* leaf : leaves) {
            const std::filesystem::path expected = std::filesystem::path(base) / leaf;
            SCOPED_TRACE(std::string("[") + base + "] / [" + leaf + "]");
            EXPECT_EQ(GPathName(base).Child(leaf).Path().native(), expected.native());
            EXPECT_EQ(GPathName(base).Child(GString(leaf)).Path(), expected);
            GPathName appended(base);
            EXPECT_EQ(appended.Append(GString(leaf)).Path().native(), expected.native());
            const GPathName child = GPathName(base).Child(leaf);
            EXPECT_EQ(std::vector<std::filesystem::path>(child.Path().begin(), child.Path().end()),
                      std::vector<std::filesystem::path>(expected.begin(), expected.end()));
        }
}
