#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "GException.h"
#include "GFFontProgram.h"
#include "GFFontSubset.h"
#include "GFSystemFonts.h"
#include "GOutline.h"
#include "InstalledFontFile.h"

namespace {

std::string InstalledTrueType(const std::string& postScriptName) {
    return InstalledFontData(postScriptName, ".ttf");
}

bool HasOutline(const GFFontProgram& program, unsigned glyph) {
    GOutline outline;
    return program.GetOutline(glyph, outline) && outline.GetNumNodes() > 0;
}

// A TrueType subset keeps every glyph index: the kept glyphs (and the parts of composite
// glyphs) draw as before, the others draw nothing, and the character map still reaches them.
TEST(FontSubset, TrueTypeSubsetsKeepGlyphIndicesAndTheComponentsOfComposites) {
    const std::string data = InstalledTrueType("DejaVuSans");
    ASSERT_FALSE(data.empty()) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    const auto full = GFFontProgram::Open(GBuffer(data));
    const unsigned a = full->GetGlyphByUnicode(U'a'), z = full->GetGlyphByUnicode(U'z');
    const unsigned aacute = full->GetGlyphByUnicode(U'\u00e1');
    ASSERT_TRUE(a && z && aacute);

    const std::string subset = GFFontSubset::TrueType(data, {a, aacute});
    ASSERT_LT(subset.size() * 5, data.size());
    const auto part = GFFontProgram::Open(GBuffer(subset));
    EXPECT_EQ(part->GetNumGlyphs(), full->GetNumGlyphs());
    EXPECT_EQ(part->GetGlyphByUnicode(U'a'), a);
    EXPECT_TRUE(HasOutline(*part, a));
    EXPECT_TRUE(HasOutline(*part, aacute));
    EXPECT_FALSE(HasOutline(*part, z));
    EXPECT_EQ(part->GetAdvance(z), full->GetAdvance(z));  // metrics stay
    // The accented letter is a composite: it draws all its parts as before.
    GOutline before, after;
    ASSERT_TRUE(full->GetOutline(aacute, before));
    ASSERT_TRUE(part->GetOutline(aacute, after));
    EXPECT_EQ(after.GetNumNodes(), before.GetNumNodes());

    // The tag is six capital letters and follows the program.
    const std::string tag = GFFontSubset::MakeTag("DejaVuSans", subset);
    EXPECT_EQ(tag.size(), 6u);
    EXPECT_EQ(tag.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
    EXPECT_EQ(tag, GFFontSubset::MakeTag("DejaVuSans", subset));
    EXPECT_NE(tag, GFFontSubset::MakeTag("DejaVuSans", GFFontSubset::TrueType(data, {z})));
}

TEST(FontSubset, DamagedProgramsAreRefused) {
    const std::string data = InstalledTrueType("DejaVuSans");
    ASSERT_FALSE(data.empty());
    for (const std::string& broken : {std::string("OTTO"), data.substr(0, 200), std::string("\0\1\0\0\0\1", 6)})
        EXPECT_THROW(GFFontSubset::TrueType(broken, {1}), GException);
    long lengths[3] = {10, 2000, 0};
    EXPECT_THROW(GFFontSubset::Type1("%!PS-AdobeFont-1.0", lengths, {"a"}), GException);
}

}  // namespace
