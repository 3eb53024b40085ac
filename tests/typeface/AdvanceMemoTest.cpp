#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "GBuffer.h"
#include "GFFontProgram.h"
#include "ScratchFolderTest.h"
#include "TrueTypeBuilder.h"

namespace {

// A TrueType program of the builder whose glyph of 'A' cannot be loaded: its contour count
// claims far more contours than its data hold.
std::string ProgramWithABrokenGlyph() {
    TrueTypeBuilder builder("MemoTest");
    for (char c = 'A'; c <= 'Z'; ++c) builder.SetGlyph(c, {{50, 0, 450, 700}});
    std::string font = builder.Build();
    auto u16 = [&](size_t at) {
        return size_t(static_cast<unsigned char>(font[at])) << 8 | static_cast<unsigned char>(font[at + 1]);
    };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    size_t glyf = 0, loca = 0;
    for (size_t i = 0, n = u16(4); i < n; ++i) {
        const size_t entry = 12 + 16 * i;
        if (font.compare(entry, 4, "glyf") == 0) glyf = u32(entry + 8);
        if (font.compare(entry, 4, "loca") == 0) loca = u32(entry + 8);
    }
    const size_t glyph = 'A' - 0x20 + 1;                 // .notdef first, then the printable characters
    const size_t at = glyf + 2 * u16(loca + 2 * glyph);  // short loca offsets
    font[at] = char(0x7F);
    font[at + 1] = char(0xFF);
    return font;
}

// Every glyph's advance of a program opened afresh, without a memo.
std::vector<double> FreshAdvances(const std::string& data) {
    const auto program = GFFontProgram::Open(GBuffer(data));
    std::vector<double> out;
    for (long g = 0; g < program->GetNumGlyphs(); ++g) out.push_back(program->GetAdvance(unsigned(g)));
    return out;
}

// The identity of the file at a path (0 when there is none): a memo written again is a new file.
ino_t FileId(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct ProgramCase {
    const char* name;
    std::function<std::string()> data;
};

std::string Installed(const std::string& path) {
    return std::filesystem::exists(path) ? ReadWholeFile(path) : std::string();
}

const std::vector<ProgramCase>& Programs() {
    static const std::vector<ProgramCase> cases = {
        {"Type 1", [] { return Installed("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"); }},
        {"CFF in OpenType", [] { return Installed("/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf"); }},
        {"TrueType", [] { return Installed("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }},
        {"TrueType with a glyph that does not load", ProgramWithABrokenGlyph},
    };
    return cases;
}

class AdvanceMemo : public ::testing::Test {
protected:
    void SetUp() override {
        // (CTest runs the tests of this file in processes of their own at the same time.)
        fFolder = ::testing::TempDir() + "advance-memo-" + std::to_string(getpid()) + "-" + std::to_string(fCount++);
        GFFontProgram::SetAdvanceMemoFolder(fFolder);
    }
    void TearDown() override { GFFontProgram::SetAdvanceMemoFolder(std::string()); }
    std::string fFolder;
    static inline int fCount = 0;
};

// A program measures some of its glyphs and keeps them; the next one of the same bytes
// gets those from the memo and measures the rest; a third gets every advance from the memo
// and has nothing to write. Every advance served is the one a fresh program measures,
// -1 of a glyph that cannot be loaded included.
TEST_F(AdvanceMemo, ServesExactlyWhatMeasurementGives) {
    for (const ProgramCase& c : Programs()) {
        SCOPED_TRACE(c.name);
        const std::string data = c.data();
        if (data.empty()) {
            ADD_FAILURE() << "not installed";
            continue;
        }
        const std::vector<double> fresh = FreshAdvances(data);
        ASSERT_GT(fresh.size(), 30u);
        std::string file;
        {
            const auto first = GFFontProgram::Open(GBuffer(data));
            first->UseAdvanceMemo();
            file = first->GetAdvanceMemoFile();
            ASSERT_FALSE(file.empty());
            for (size_t g = 0; g < fresh.size(); g += 2) EXPECT_EQ(first->GetAdvance(unsigned(g)), fresh[g]) << g;
            first->SaveAdvanceMemo();
        }
        ASSERT_NE(FileId(file), 0u);
        {
            const auto second = GFFontProgram::Open(GBuffer(data));
            second->UseAdvanceMemo();
            for (size_t g = 0; g < fresh.size(); ++g) EXPECT_EQ(second->GetAdvance(unsigned(g)), fresh[g]) << g;
        }  // kept as the program goes away
        const ino_t complete = FileId(file);
        {
            const auto third = GFFontProgram::Open(GBuffer(data));
            third->UseAdvanceMemo();
            for (size_t g = fresh.size(); g-- > 0;) EXPECT_EQ(third->GetAdvance(unsigned(g)), fresh[g]) << g;
            // Glyphs beyond the program are measured as before, not kept.
            EXPECT_EQ(third->GetAdvance(unsigned(fresh.size()) + 5), -1);
            third->SaveAdvanceMemo();
        }
        EXPECT_EQ(FileId(file), complete) << "every advance came from the memo: nothing new to write";
        if (std::string(c.name).find("does not load") != std::string::npos) EXPECT_EQ(fresh['A' - 0x20 + 1], -1);
    }
}

// A memo file that is damaged, cut short, longer, someone else's, writable by others, a
// link, or one of other bytes (another program, or FreeType's answers of another version)
// is not served: the program measures afresh and writes a new memo in its place.
TEST_F(AdvanceMemo, AMemoThatDoesNotFitIsNotUsed) {
    const std::string data = ProgramWithABrokenGlyph();
    const std::vector<double> fresh = FreshAdvances(data);
    const std::string other = TrueTypeBuilder("OtherMemoTest", 700).Build();
    const size_t header = 56;  // the memo file's header; the FreeType version's patch level at 32
    std::vector<KeptFileSpoiling> cases = {
        {"an advance changed", [&](const std::string& f) { FlipFileBits(f, header + data.size() + 8 * 40 + 6, 0x10); }},
        {"a byte of the program changed",
         [&](const std::string& f) { FlipFileBits(f, header + data.size() / 2, 0x01); }},
        {"another FreeType version", [&](const std::string& f) { FlipFileBits(f, 32, 0x01); }},
        {"the memo of another program",
         [&](const std::string& f) {
             const auto p = GFFontProgram::Open(GBuffer(other));
             p->UseAdvanceMemo();
             for (long g = 0; g < p->GetNumGlyphs(); ++g) p->GetAdvance(unsigned(g));
             p->SaveAdvanceMemo();
             std::filesystem::rename(p->GetAdvanceMemoFile(), f);
         }},
    };
    for (KeptFileSpoiling& spoiling : KeptFileSpoilings(header)) cases.push_back(std::move(spoiling));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "someone else's" && geteuid() != 0) continue;
        std::filesystem::remove_all(fFolder);
        std::string file;
        {
            // A whole memo, then spoilt: had it served, nothing would be new to write and the
            // spoilt file would stay.
            const auto p = GFFontProgram::Open(GBuffer(data));
            p->UseAdvanceMemo();
            file = p->GetAdvanceMemoFile();
            for (size_t g = 0; g < fresh.size(); ++g) p->GetAdvance(unsigned(g));
            p->SaveAdvanceMemo();
        }
        c.spoil(file);
        const ino_t spoilt = FileId(file);
        ASSERT_NE(spoilt, 0u);
        {
            const auto p = GFFontProgram::Open(GBuffer(data));
            p->UseAdvanceMemo();
            for (size_t g = 0; g < fresh.size(); ++g) EXPECT_EQ(p->GetAdvance(unsigned(g)), fresh[g]) << g;
            p->SaveAdvanceMemo();
        }
        // Measured afresh: a new memo replaces the spoilt one, and it serves.
        EXPECT_NE(FileId(file), spoilt);
        struct stat st {};
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0022, 0u);
        const ino_t renewed = FileId(file);
        {
            const auto p = GFFontProgram::Open(GBuffer(data));
            p->UseAdvanceMemo();
            for (size_t g = 0; g < fresh.size(); ++g) EXPECT_EQ(p->GetAdvance(unsigned(g)), fresh[g]) << g;
        }
        EXPECT_EQ(FileId(file), renewed);
    }
}

// Without a folder, or for a program that was not asked to use the memo, nothing is kept;
// a memo folder others can write to is not used.
TEST_F(AdvanceMemo, NothingIsKeptUnlessAskedForInAFolderOfOurOwn) {
    const std::string data = ProgramWithABrokenGlyph();
    {
        const auto p = GFFontProgram::Open(GBuffer(data));
        for (long g = 0; g < p->GetNumGlyphs(); ++g) p->GetAdvance(unsigned(g));
        p->SaveAdvanceMemo();
    }
    EXPECT_FALSE(std::filesystem::exists(fFolder));
    GFFontProgram::SetAdvanceMemoFolder(std::string());
    {
        const auto p = GFFontProgram::Open(GBuffer(data));
        p->UseAdvanceMemo();
        EXPECT_TRUE(p->GetAdvanceMemoFile().empty());
        for (long g = 0; g < p->GetNumGlyphs(); ++g) p->GetAdvance(unsigned(g));
    }
    GFFontProgram::SetAdvanceMemoFolder(fFolder);
    std::filesystem::create_directories(fFolder);
    chmod(fFolder.c_str(), 0777);
    {
        const auto p = GFFontProgram::Open(GBuffer(data));
        p->UseAdvanceMemo();
        for (long g = 0; g < p->GetNumGlyphs(); ++g) p->GetAdvance(unsigned(g));
    }
    EXPECT_TRUE(std::filesystem::is_empty(fFolder));
}

}  // namespace
