#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GBuffer.h"
#include "GException.h"
#include "GFFontProgram.h"
#include "GSystemLibrary.h"
#include "ScratchFolderTest.h"
#include "TrueTypeBuilder.h"

// A whole installed program opened through its memo answers every question exactly as the
// program FreeType opens does, without FreeType opening it for what the memo holds; a memo
// that does not fit the program leaves it to FreeType.
namespace program_facts_test {

ino_t FileId(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The CFF table of an OpenType file: the bare program an embedding offers as Type 1C.
std::string CFFTableOf(const std::string& font) {
    auto u16 = [&](size_t at) {
        return size_t(static_cast<unsigned char>(font[at])) << 8 | static_cast<unsigned char>(font[at + 1]);
    };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    if (font.size() < 12) return std::string();
    for (size_t i = 0, n = u16(4); i < n && 12 + 16 * i + 16 <= font.size(); ++i) {
        const size_t entry = 12 + 16 * i;
        if (font.compare(entry, 4, "CFF ") == 0 && u32(entry + 8) + u32(entry + 12) <= font.size())
            return font.substr(u32(entry + 8), u32(entry + 12));
    }
    return std::string();
}

struct InstalledCase {
    const char* name;
    const char* path;
    bool cffTable;  // the CFF table of the file rather than the file
};

// One or more programs of each kind the machine has: Type 1 as text and as binary
// segments, a symbol set and a pi font with built-in encodings, CFF inside OpenType and bare,
// TrueType with a Unicode map, with a large Japanese character set, and with private-use
// characters.
const InstalledCase kInstalled[] = {
    {"Type 1 text", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", false},
    {"Type 1 text, italic", "/usr/share/fonts/type1/urw-base35/NimbusRoman-BoldItalic.t1", false},
    {"Type 1 symbols", "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1", false},
    {"Type 1 binary segments", "/usr/share/fonts/X11/Type1/NimbusMonoPS-Bold.pfb", false},
    {"Type 1 binary pi font", "/usr/share/fonts/X11/Type1/D050000L.pfb", false},
    {"CFF in OpenType", "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf", false},
    {"CFF in OpenType, private use", "/usr/share/fonts/opentype/font-awesome/FontAwesome.otf", false},
    {"bare CFF", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf", true},
    {"TrueType", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
    {"TrueType, Japanese", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", false},
    {"TrueType, private use", "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf", false},
};

std::string DataOf(const InstalledCase& c) {
    if (!std::filesystem::exists(c.path)) return std::string();
    const std::string file = ReadWholeFile(c.path);
    return c.cffTable ? CFFTableOf(file) : file;
}

class ProgramFacts : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = ::testing::TempDir() + "program-facts-" + std::to_string(getpid()) + "-" + std::to_string(fCount++);
        std::filesystem::remove_all(fFolder);
        GFFontProgram::SetAdvanceMemoFolder(fFolder);
    }
    void TearDown() override {
        GFFontProgram::SetAdvanceMemoFolder(std::string());
        std::error_code ec;
        std::filesystem::remove_all(fFolder, ec);
    }
    // Writes the memo of a program as a job does, with some advances measured.
    static std::string WriteMemo(const std::string& data) {
        const auto first = GFFontProgram::OpenInstalled(GBuffer(data));
        EXPECT_TRUE(first->IsFaceOpen());
        for (unsigned g = 0; g < 40 && long(g) < first->GetNumGlyphs(); g += 3) first->GetAdvance(g);
        first->SaveAdvanceMemo();
        return first->GetAdvanceMemoFile();
    }
    std::string fFolder;
    static inline int fCount = 0;
};

// Every question of the program's interface, asked of a program answered by its memo and of
// one FreeType opened. What the memo holds (everything but outlines, advances not measured
// yet, CIDs, look-ups of characters beyond the Basic Multilingual Plane and of codes beyond a
// byte, names FreeType's search must answer) is answered without FreeType.
void ExpectSameAnswers(const GFFontProgram& kept, const GFFontProgram& fresh) {
    EXPECT_EQ(kept.GetFormat(), fresh.GetFormat());
    EXPECT_EQ(kept.GetPostScriptName(), fresh.GetPostScriptName());
    EXPECT_EQ(kept.GetFamilyName(), fresh.GetFamilyName());
    EXPECT_EQ(kept.GetStyleName(), fresh.GetStyleName());
    EXPECT_EQ(kept.GetNumGlyphs(), fresh.GetNumGlyphs());
    EXPECT_EQ(kept.HasGlyphNames(), fresh.HasGlyphNames());
    EXPECT_EQ(kept.IsCIDKeyed(), fresh.IsCIDKeyed());
    EXPECT_EQ(kept.GetAscender(), fresh.GetAscender());
    EXPECT_EQ(kept.GetDescender(), fresh.GetDescender());
    const GRect a = kept.GetBBox(), b = fresh.GetBBox();
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.bottom, b.bottom);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(kept.IsBold(), fresh.IsBold());
    EXPECT_EQ(kept.IsItalic(), fresh.IsItalic());
    EXPECT_EQ(kept.GetUnicodeMap(), fresh.GetUnicodeMap());
    EXPECT_EQ(kept.GetCharMaps(), fresh.GetCharMaps());
    EXPECT_EQ(kept.GetCharMapIDs(), fresh.GetCharMapIDs());
    const long count = fresh.GetNumGlyphs();
    std::vector<std::string> names;
    for (long g = 0; g < count + 3; ++g) {
        const std::string name = fresh.GetGlyphName(unsigned(g));
        ASSERT_EQ(kept.GetGlyphName(unsigned(g)), name) << g;
        ASSERT_EQ(kept.GetGlyphByCID(unsigned(g)), fresh.GetGlyphByCID(unsigned(g))) << g;
        if (!name.empty()) names.push_back(name);
    }
    names.insert(names.end(), {"notaglyphname", "a.notthere", ".notdef", "A", "space", "uni0041", "g1"});
    // FreeType's search by name of a CFF program inside OpenType is its own (see GetGlyphByName).
    const bool namesKept = fresh.GetFormat() != GFFontProgram::eOpenType;
    auto byName = [&] {
        for (const std::string& name : names) ASSERT_EQ(kept.GetGlyphByName(name), fresh.GetGlyphByName(name)) << name;
    };
    if (namesKept) byName();
    for (char32_t c = 0; c <= 0xFFFF; ++c) ASSERT_EQ(kept.GetGlyphByUnicode(c), fresh.GetGlyphByUnicode(c)) << c;
    for (unsigned code = 0; code < 256; ++code)
        ASSERT_EQ(kept.GetGlyphBySymbolCode(code), fresh.GetGlyphBySymbolCode(code)) << code;
    EXPECT_FALSE(kept.IsFaceOpen()) << "FreeType opened the program for what its memo holds";

    // Beyond the memo: FreeType answers, alike.
    if (!namesKept) byName();
    for (const std::string& name : {std::string(), std::string(300, 'x'), std::string("A\0B", 3)})
        EXPECT_EQ(kept.GetGlyphByName(name), fresh.GetGlyphByName(name)) << name.size();
    for (const char32_t c : {char32_t(0x10000), char32_t(0x1F600), char32_t(0x10FFFF), char32_t(0x110000)})
        EXPECT_EQ(kept.GetGlyphByUnicode(c), fresh.GetGlyphByUnicode(c)) << c;
    for (const unsigned code : {256u, 0xF041u, 0x10041u})
        EXPECT_EQ(kept.GetGlyphBySymbolCode(code), fresh.GetGlyphBySymbolCode(code));
    EXPECT_EQ(kept.GetCIDs(), fresh.GetCIDs());
    for (long g = 0; g < count + 3; ++g) ASSERT_EQ(kept.GetAdvance(unsigned(g)), fresh.GetAdvance(unsigned(g))) << g;
    for (long g = 0; g < count; g += std::max(1L, count / 40)) {
        GOutline x, y;
        ASSERT_EQ(kept.GetOutline(unsigned(g), x), fresh.GetOutline(unsigned(g), y)) << g;
        ASSERT_EQ(x.GetNumNodes(), y.GetNumNodes()) << g;
    }
}

TEST_F(ProgramFacts, AProgramAnsweredByItsMemoAnswersAsFreeTypeDoes) {
    for (const InstalledCase& c : kInstalled) {
        SCOPED_TRACE(c.name);
        const std::string data = DataOf(c);
        if (data.empty()) {
            ADD_FAILURE() << c.path << " is not installed";
            continue;
        }
        const std::string file = WriteMemo(data);
        ASSERT_TRUE(std::filesystem::exists(file));
        const auto fresh = GFFontProgram::Open(GBuffer(data));
        {
            const auto kept = GFFontProgram::OpenInstalled(GBuffer(data));
            EXPECT_FALSE(kept->IsFaceOpen());
            EXPECT_EQ(kept->GetData().Str(), data);
            ExpectSameAnswers(*kept, *fresh);
        }
        // The advances measured then were added: a third program has them all, and its
        // faces stays closed.
        const ino_t written = FileId(file);
        {
            const auto third = GFFontProgram::OpenInstalled(GBuffer(data));
            for (long g = 0; g < fresh->GetNumGlyphs(); ++g)
                ASSERT_EQ(third->GetAdvance(unsigned(g)), fresh->GetAdvance(unsigned(g))) << g;
            EXPECT_FALSE(third->IsFaceOpen());
        }
        EXPECT_EQ(FileId(file), written) << "nothing new to write";
    }
}

// A memo holds only what FreeType answered for a program it could open: bytes FreeType
// cannot read throw as Open does and leave no memo.
TEST_F(ProgramFacts, BytesFreeTypeCannotReadHaveNoMemo) {
    for (const std::string& data : {std::string("not a font program at all"), std::string(4096, '\0')}) {
        EXPECT_THROW(GFFontProgram::OpenInstalled(GBuffer(data)), GException);
        EXPECT_THROW(GFFontProgram::OpenInstalled(GBuffer(data)), GException);
    }
    EXPECT_TRUE(!std::filesystem::exists(fFolder) || std::filesystem::is_empty(fFolder));
}

// A memo that does not fit the program at hand is not served: FreeType opens the program,
// whose answers are its own, and a new memo replaces the spoilt one.
TEST_F(ProgramFacts, AMemoThatDoesNotFitLeavesTheProgramToFreeType) {
    const InstalledCase& installed = kInstalled[0];
    const std::string data = DataOf(installed);
    if (data.empty()) GTEST_SKIP() << installed.path << " is not installed";
    const std::string other = TrueTypeBuilder("OtherFactsTest", 700).Build();
    const size_t header = 56;  // the memo file's header; the FreeType version's patch level at 32
    std::vector<KeptFileSpoiling> cases = {
        {"a byte of the program changed",
         [&](const std::string& f) { FlipFileBits(f, header + data.size() / 3, 0x04); }},
        {"another FreeType version", [&](const std::string& f) { FlipFileBits(f, 32, 0x01); }},
        {"another glyph count", [&](const std::string& f) { FlipFileBits(f, 40, 0x01); }},
        {"a glyph name changed", [&](const std::string& f) { FlipFileBits(f, -8 - 2, 0x20); }},
        {"a Unicode look-up changed",
         [&](const std::string& f) {
             const auto kept = GFFontProgram::Open(GBuffer(data));
             FlipFileBits(f, header + data.size() + size_t(kept->GetNumGlyphs()) * 8 + 200, 0x01);
         }},
        {"the check value changed", [&](const std::string& f) { FlipFileBits(f, -1, 0x80); }},
        {"in a folder others can write to",
         [&](const std::string& f) { chmod(std::filesystem::path(f).parent_path().c_str(), 0777); }},
        {"the memo of another program",
         [&](const std::string& f) {
             const std::string otherMemo = WriteMemo(other);
             std::filesystem::rename(otherMemo, f);
         }},
    };
    for (KeptFileSpoiling& spoiling : KeptFileSpoilings(header)) cases.push_back(std::move(spoiling));
    const auto fresh = GFFontProgram::Open(GBuffer(data));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "someone else's" && geteuid() != 0) continue;  // only root gives files away
        std::filesystem::remove_all(fFolder);
        const std::string file = WriteMemo(data);
        ASSERT_FALSE(GFFontProgram::OpenInstalled(GBuffer(data))->IsFaceOpen())
            << "the memo serves before it is spoilt";
        c.spoil(file);
        const ino_t spoilt = FileId(file);
        ASSERT_NE(spoilt, 0u);
        {
            const auto p = GFFontProgram::OpenInstalled(GBuffer(data));
            EXPECT_TRUE(p->IsFaceOpen());
            EXPECT_EQ(p->GetPostScriptName(), fresh->GetPostScriptName());
            EXPECT_EQ(p->GetNumGlyphs(), fresh->GetNumGlyphs());
            EXPECT_EQ(p->GetUnicodeMap(), fresh->GetUnicodeMap());
            for (long g = 0; g < fresh->GetNumGlyphs(); ++g) {
                ASSERT_EQ(p->GetGlyphName(unsigned(g)), fresh->GetGlyphName(unsigned(g))) << g;
                ASSERT_EQ(p->GetAdvance(unsigned(g)), fresh->GetAdvance(unsigned(g))) << g;
            }
        }
        if (std::string(c.name) == "in a folder others can write to") {
            // Nothing is written there either.
            EXPECT_EQ(FileId(file), spoilt);
            chmod(fFolder.c_str(), 0755);
            continue;
        }
        // Written anew, this user's, and serving.
        EXPECT_NE(FileId(file), spoilt);
        struct stat st {};
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0022, 0u);
        EXPECT_EQ(st.st_uid, geteuid());
        const auto served = GFFontProgram::OpenInstalled(GBuffer(data));
        EXPECT_FALSE(served->IsFaceOpen());
        EXPECT_EQ(served->GetPostScriptName(), fresh->GetPostScriptName());
    }
}

// Programs opened otherwise, and any program without a memo folder, keep nothing.
TEST_F(ProgramFacts, OnlyInstalledProgramsInAFolderOfOurOwnKeepFacts) {
    const std::string data = TrueTypeBuilder("KeptNothing").Build();
    {
        const auto p = GFFontProgram::Open(GBuffer(data));
        p->GetAdvance(3);
    }
    EXPECT_FALSE(std::filesystem::exists(fFolder));
    GFFontProgram::SetAdvanceMemoFolder(std::string());
    {
        const auto p = GFFontProgram::OpenInstalled(GBuffer(data));
        EXPECT_TRUE(p->IsFaceOpen());
        EXPECT_TRUE(p->GetAdvanceMemoFile().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(fFolder));
}

// What a process that opens an installed program through its memo answers, and whether it
// opened the face and loaded FreeType at all.
struct ChildRun {
    bool ok = false;
    std::vector<std::string> answers;
    bool face = true, freeType = true;
};

ChildRun RunChild(const std::string& folder, const std::string& program,
                  const std::map<std::string, std::string>& environment = {}) {
    static int n = 0;
    const std::string answers = folder + "-answers" + std::to_string(++n);
    std::map<std::string, std::string> env = {
        {"TARVEX_FACTS_FOLDER", folder}, {"TARVEX_FACTS_PROGRAM", program}, {"TARVEX_FACTS_ANSWERS", answers}};
    for (const auto& e : environment) env[e.first] = e.second;
    std::vector<std::string> strings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('=')))) strings.push_back(entry);
    }
    for (const auto& e : env) strings.push_back(e.first + "=" + e.second);
    std::vector<char*> envp;
    for (std::string& entry : strings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe", filter = "--gtest_filter=ProgramFactsChild.DISABLED_Answer",
                disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
    ChildRun run;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
    std::istringstream in(ReadWholeFile(answers));
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "face ") == 0) {
            run.face = line == "face 1";
        } else if (line.compare(0, 9, "freetype ") == 0) {
            run.freeType = line == "freetype 1";
            run.ok = true;
        } else {
            run.answers.push_back(line);
        }
    }
    std::filesystem::remove(answers);
    return run;
}

// A later job's process: the memo answers for FreeType, which it does not load at all (its
// version kept beside the memos). A kept version that does not hold, or a process the loader
// may give another library, loads FreeType to know the version; the memo still serves.
TEST_F(ProgramFacts, ALaterProcessAnswersWithoutLoadingFreeType) {
    const InstalledCase& installed = kInstalled[0];
    if (DataOf(installed).empty()) GTEST_SKIP() << installed.path << " is not installed";
    const ChildRun first = RunChild(fFolder, installed.path);
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(first.freeType);
    EXPECT_TRUE(first.face);
    ASSERT_GT(first.answers.size(), 40u);
    const ChildRun later = RunChild(fFolder, installed.path);
    ASSERT_TRUE(later.ok);
    EXPECT_FALSE(later.freeType);
    EXPECT_FALSE(later.face);
    EXPECT_EQ(later.answers, first.answers);

    std::string record;
    for (const auto& entry : std::filesystem::directory_iterator(fFolder))
        if (entry.path().filename().string().compare(0, 9, "freetype-") == 0) record = entry.path().string();
    ASSERT_FALSE(record.empty());
    FlipFileBits(record, static_cast<long long>(std::filesystem::file_size(record) / 2), 0x01);
    const ChildRun spoilt = RunChild(fFolder, installed.path);
    ASSERT_TRUE(spoilt.ok);
    EXPECT_TRUE(spoilt.freeType);
    EXPECT_FALSE(spoilt.face);
    EXPECT_EQ(spoilt.answers, first.answers);
    // Kept anew.
    const ChildRun renewed = RunChild(fFolder, installed.path);
    ASSERT_TRUE(renewed.ok);
    EXPECT_FALSE(renewed.freeType);

    const ChildRun otherPath = RunChild(fFolder, installed.path, {{"LD_LIBRARY_PATH", fFolder}});
    ASSERT_TRUE(otherPath.ok);
    EXPECT_TRUE(otherPath.freeType);
    EXPECT_EQ(otherPath.answers, first.answers);
}

}  // namespace program_facts_test

// The process the test above starts: opens the program of its environment through its memo
// and writes what it answers. Run only when asked for by name.
TEST(ProgramFactsChild, DISABLED_Answer) {
    const char* folder = std::getenv("TARVEX_FACTS_FOLDER");
    const char* path = std::getenv("TARVEX_FACTS_PROGRAM");
    const char* answers = std::getenv("TARVEX_FACTS_ANSWERS");
    if (!folder || !path || !answers) GTEST_SKIP();
    GFFontProgram::SetAdvanceMemoFolder(folder);
    std::ostringstream out;
    {
        const auto program = GFFontProgram::OpenInstalled(GBuffer(ReadWholeFile(path)));
        out << program->GetPostScriptName() << "\n" << program->GetNumGlyphs() << "\n";
        for (unsigned g = 0; g < 40; ++g)
            out << program->GetGlyphName(g) << " " << program->GetAdvance(g) << " "
                << program->GetGlyphByUnicode(0x41 + g) << "\n";
        out << program->GetGlyphByName("A") << " " << program->GetBBox().top << "\n";
        out << "face " << (program->IsFaceOpen() ? 1 : 0) << "\n";
    }
    out << "freetype " << (GFreeTypeLibrary().IsLoaded() ? 1 : 0) << "\n";
    WriteWholeFile(answers, out.str());
}
