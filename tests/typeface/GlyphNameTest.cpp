#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CFFBuilder.h"
#include "GBuffer.h"
#include "GFFontProgram.h"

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
