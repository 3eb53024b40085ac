#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CFFBuilder.h"
#include "GBuffer.h"
#include "GFFontProgram.h"
#include "TrueTypeBuilder.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// A name-keyed CFF program whose names repeat: "A" names glyphs 1 and 4, "space" glyphs 2
// and 6 (a standard string), "dup.alt" glyphs 3 and 5 (the String INDEX); FreeType's search
// finds the first glyph of a name.
std::string RepeatedNamesFont() {
    CFFBuilder cff("Repeats", false);
    cff.AddGlyph(".notdef", 0, CFFBuilder::Box(500, 50, 0, 450, 700));
    const char* names[] = {"A", "space", "dup.alt", "A", "dup.alt", "space", "B", "zeta.sc"};
    int advance = 510;
    for (const char* name : names) cff.AddGlyph(name, 0, CFFBuilder::Box(advance += 10, 50, 0, 400, 600));
    return cff.Build();
}

// A Type 1 program in the PFA layout (the private part encrypted and written in hexadecimal)
// with a glyph for each name, in the order given; glyph advances count up from 410.
std::string Type1Program(const std::vector<std::string>& names) {
    std::string font =
        "%!PS-AdobeFont-1.0: Named 001.000\n11 dict begin\n/FontName /Named def\n/FontType 1 def\n"
        "/PaintType 0 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 0 1000 1000} readonly def\n"
        "/Encoding StandardEncoding def\ncurrentdict end\ncurrentfile eexec\n";
    // Four bytes that the decryption drops, then the private dictionary; charstrings are not
    // encrypted (lenIV -1).
    std::string plain =
        "abcd dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
        "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/lenIV -1 def\n"
        "/BlueValues [] def\n/MinFeature{16 16}def\n/password 5839 def\n2 index /CharStrings " +
        std::to_string(names.size()) + " dict dup begin\n";
    int advance = 400;
    for (const std::string& name : names) {
        // 0 advance hsbw endchar
        const std::string charstring = CFFBuilder::Number(0) + CFFBuilder::Number(advance += 10) + char(13) + char(14);
        plain += "/" + name + " " + std::to_string(charstring.size()) + " RD " + charstring + " ND\n";
    }
    plain += "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n";
    uint16_t r = 55665;
    char hex[3];
    for (size_t i = 0; i < plain.size(); ++i) {
        const auto c = uint8_t(uint8_t(plain[i]) ^ (r >> 8));
        r = uint16_t((c + r) * 52845u + 22719u);
        std::snprintf(hex, sizeof hex, "%02x", c);
        font += hex;
        if (i % 32 == 31) font += "\n";
    }
    font += "\n";
    for (int line = 0; line < 8; ++line) font += std::string(64, '0') + "\n";
    return font + "cleartomark\n";
}

// A name-keyed CFF program with a glyph for each name after .notdef.
std::string CFFProgram(const std::vector<std::string>& names) {
    CFFBuilder cff("Named", false);
    cff.AddGlyph(".notdef", 0, CFFBuilder::Box(500, 50, 0, 450, 700));
    int advance = 400;
    for (const std::string& name : names) cff.AddGlyph(name, 0, CFFBuilder::Box(advance += 10, 50, 0, 400, 600));
    return cff.Build();
}

// A TrueType program (96 glyphs) whose "post" table names the first glyphs.
std::string TrueTypeProgram(const std::vector<std::string>& names) {
    TrueTypeBuilder tt("Named");
    tt.SetGlyph('A', {{50, 0, 550, 700}});
    tt.SetGlyphNames(names);
    return tt.Build();
}

// The glyph FreeType's own search gives a name, on a face of its own.
class FreeTypeSearch {
public:
    explicit FreeTypeSearch(const std::string& data) : fData(data) {
        if (FT_Init_FreeType(&fLibrary) == 0)
            FT_New_Memory_Face(fLibrary, reinterpret_cast<const FT_Byte*>(fData.data()), FT_Long(fData.size()), 0,
                               &fFace);
    }
    ~FreeTypeSearch() {
        if (fFace) FT_Done_Face(fFace);
        if (fLibrary) FT_Done_FreeType(fLibrary);
    }
    bool IsOpen() const { return fFace != nullptr; }
    unsigned Find(const std::string& name) const { return FT_Get_Name_Index(fFace, name.c_str()); }

private:
    std::string fData;
    FT_Library fLibrary = nullptr;
    FT_Face fFace = nullptr;
};

struct NameCase {
    const char* label;
    std::string data;
    GFFontProgram::Format format;
    bool findsNames = true;  // whether FreeType's search finds the program's names
};

// However the program's names are made (repeated, long enough to be cut, empty, beyond what
// FreeType reads, or none at all), a program asked for many names, in either order, gives each
// the glyph FreeType's own search gives it: found names their first glyph, every other name 0.
TEST(GlyphNames, EveryNameGetsFreeTypesAnswerWhateverTheProgramsNames) {
    const std::string longName(300, 'l');
    const std::string cutRoom(255, 'c');  // as long as a name read into the room can be
    const std::vector<std::string> plain = {"A", "B", "space", "one.alt", "zeta.sc", "uni0041", "a"};
    std::vector<std::string> withDuplicates = plain;
    withDuplicates.insert(withDuplicates.end(), {"B", "space", "one.alt", "A"});
    std::vector<std::string> withLong = plain;
    withLong.insert(withLong.begin() + 2, longName);
    withLong.push_back(cutRoom);
    withLong.push_back(cutRoom.substr(1));
    std::vector<std::string> withEmpty = plain;
    withEmpty.insert(withEmpty.begin() + 3, "");
    std::vector<std::string> ttNames = {".notdef", "space"};
    for (char c = '!'; c <= '~'; ++c) ttNames.push_back(c == 'A' ? "A" : "g" + std::to_string(int(c)));
    std::vector<std::string> ttDuplicates = ttNames;
    ttDuplicates[40] = "A";
    ttDuplicates[50] = "space";
    std::vector<std::string> ttTooLong = ttNames;
    ttTooLong[30] = std::string(64, 't');  // more than FreeType takes: it reads no name
    std::vector<std::string> ttEmpty = ttNames;
    ttEmpty[20] = "";
    const std::vector<std::string> ttFew = {".notdef", "space", "exclam", "A"};

    const std::vector<NameCase> cases = {
        {"Type 1", Type1Program(plain), GFFontProgram::eType1},
        {"Type 1, repeated names", Type1Program(withDuplicates), GFFontProgram::eType1},
        {"Type 1, long names", Type1Program(withLong), GFFontProgram::eType1},
        {"Type 1, an empty name", Type1Program(withEmpty), GFFontProgram::eType1},
        {"CFF", CFFProgram(plain), GFFontProgram::eCFF},
        {"CFF, repeated names", CFFProgram(withDuplicates), GFFontProgram::eCFF},
        {"CFF, long names", CFFProgram(withLong), GFFontProgram::eCFF},
        {"CFF, an empty string for a name", CFFProgram(withEmpty), GFFontProgram::eCFF},
        {"TrueType", TrueTypeProgram(ttNames), GFFontProgram::eTrueType},
        {"TrueType, repeated names", TrueTypeProgram(ttDuplicates), GFFontProgram::eTrueType},
        {"TrueType, a name FreeType does not read", TrueTypeProgram(ttTooLong), GFFontProgram::eTrueType, false},
        {"TrueType, an empty name", TrueTypeProgram(ttEmpty), GFFontProgram::eTrueType},
        {"TrueType, fewer names than glyphs", TrueTypeProgram(ttFew), GFFontProgram::eTrueType},
        {"TrueType without names", TrueTypeBuilder("Unnamed").Build(), GFFontProgram::eTrueType, false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        const FreeTypeSearch freeType(c.data);
        ASSERT_TRUE(freeType.IsOpen());
        std::vector<std::string> names = {"A",
                                          "no.such.glyph",
                                          ".notdef",
                                          "",
                                          "a",
                                          "Space",
                                          "g65",
                                          "exclam",
                                          longName,
                                          cutRoom,
                                          cutRoom.substr(1),
                                          cutRoom.substr(2),
                                          longName.substr(0, 255),
                                          std::string("A\0B", 3),
                                          std::string("zeta.sc\0", 8),
                                          "uni0041 "};
        names.insert(names.end(), plain.begin(), plain.end());
        names.insert(names.end(), ttNames.begin(), ttNames.end());
        const auto forward = GFFontProgram::Open(GBuffer(c.data));
        EXPECT_EQ(forward->GetFormat(), c.format);
        const auto backward = GFFontProgram::Open(GBuffer(c.data));
        size_t found = 0;
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < names.size(); ++i) {
                const std::string& name = names[i];
                const std::string& reversed = names[names.size() - 1 - i];
                EXPECT_EQ(forward->GetGlyphByName(name), freeType.Find(name)) << '"' << name << '"';
                EXPECT_EQ(backward->GetGlyphByName(reversed), freeType.Find(reversed)) << '"' << reversed << '"';
                found += freeType.Find(name) != 0;
            }
            // Every glyph's own name, as the program reads it.
            for (long glyph = 0; glyph < forward->GetNumGlyphs(); ++glyph) {
                const std::string name = forward->GetGlyphName(unsigned(glyph));
                EXPECT_EQ(forward->GetGlyphByName(name), freeType.Find(name)) << '"' << name << '"';
            }
        }
        if (c.findsNames) {
            EXPECT_GT(found, 4u);
        } else {
            EXPECT_EQ(found, 0u);
        }
    }
}

struct NamedProgram {
    const char* label;
    std::string data;
    unsigned every;  // names of every n-th glyph are asked for (the larger programs)
};

// A program that has been asked for many names answers each as FreeType's own search does
// for a program asked for that name alone: the first glyph of the name, 0 for names the
// program does not have; asked again, the same.
TEST(GlyphNames, ProgramsAskedForManyNamesFindTheGlyphFreeTypesSearchFinds) {
    const std::vector<NamedProgram> programs = {
        {"CFF with repeated names", RepeatedNamesFont(), 1},
        {"Type 1", ReadFile("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"), 7},
        {"TrueType", ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 97},
        {"OpenType CFF", ReadFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"), 7},
    };
    for (const NamedProgram& p : programs) {
        SCOPED_TRACE(p.label);
        ASSERT_FALSE(p.data.empty());
        const auto program = GFFontProgram::Open(GBuffer(p.data));
        ASSERT_TRUE(program->HasGlyphNames());
        std::vector<std::string> names = {"no.such.glyph", ".notdef"};
        for (long glyph = 0; glyph < program->GetNumGlyphs(); glyph += long(p.every))
            names.push_back(program->GetGlyphName(unsigned(glyph)));
        names.push_back("A");
        names.push_back("space");
        names.push_back(std::string(300, 'a'));
        names.push_back("");
        size_t found = 0;
        for (int round = 0; round < 2; ++round)
            for (const std::string& name : names) {
                const unsigned alone = GFFontProgram::Open(GBuffer(p.data))->GetGlyphByName(name);
                EXPECT_EQ(program->GetGlyphByName(name), alone) << name;
                found += alone != 0;
            }
        EXPECT_GT(found, names.size());  // most names are found, in both rounds
    }
    // The repeated names of the built program go to their first glyphs.
    const auto repeats = GFFontProgram::Open(GBuffer(RepeatedNamesFont()));
    for (const char* name : {"B", "zeta.sc", "dup.alt", "space", "A"}) repeats->GetGlyphByName(name);
    EXPECT_EQ(repeats->GetGlyphByName("A"), 1u);
    EXPECT_EQ(repeats->GetGlyphByName("space"), 2u);
    EXPECT_EQ(repeats->GetGlyphByName("dup.alt"), 3u);
    EXPECT_EQ(repeats->GetGlyphByName("zeta.sc"), 8u);
}

}  // namespace
