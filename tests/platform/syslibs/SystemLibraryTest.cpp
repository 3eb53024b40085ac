#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <openjpeg.h>

#include <string>

#include "GException.h"
#include "GSystemLibrary.h"

namespace {

// The exception's parameters, joined (what its message is made of).
std::string ErrorText(const GException& e) {
    std::string text;
    for (const GString& p : e.GetParams()) text += p.GetUTF8() + "\n";
    return text;
}

// A library that is not there is an error of the platform's own kind, named in its text; the
// process goes on, and asking again gives the same answer.
TEST(SystemLibrary, MissingLibraryIsAClearError) {
    GSystemLibrary missing("libtarvex-no-such-library.so.1");
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            missing.ResolveAddress("anything");
            FAIL() << "no exception";
        } catch (const GException& e) {
            EXPECT_EQ(e.GetID(), kGErrUnknown);
            EXPECT_NE(ErrorText(e).find("Library unavailable"), std::string::npos) << ErrorText(e);
            EXPECT_NE(ErrorText(e).find("libtarvex-no-such-library.so.1"), std::string::npos) << ErrorText(e);
        }
        EXPECT_FALSE(missing.IsLoaded());
    }
}

TEST(SystemLibrary, MissingFunctionIsAClearError) {
    try {
        GFreeTypeLibrary().ResolveAddress("FT_Tarvex_No_Such_Function");
        FAIL() << "no exception";
    } catch (const GException& e) {
        EXPECT_NE(ErrorText(e).find("has no FT_Tarvex_No_Such_Function"), std::string::npos) << ErrorText(e);
    }
    EXPECT_TRUE(GFreeTypeLibrary().IsLoaded());
}

// The forwarders reach the real libraries: FreeType opens a font, fontconfig answers a query
// and OpenJPEG makes and frees a codec, all through the names the platform calls.
TEST(SystemLibrary, ForwardersCallTheLibraries) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_NE(library, nullptr);
    FT_Face face = nullptr;
    EXPECT_NE(FT_New_Face(library, "/nonexistent/font.ttf", 0, &face), 0);
    EXPECT_EQ(FT_Done_FreeType(library), 0);

    FcPattern* pattern = FcPatternCreate();
    ASSERT_NE(pattern, nullptr);
    EXPECT_TRUE(FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Tarvex Test Family")));
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(pattern, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), "Tarvex Test Family");
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
    ASSERT_NE(objects, nullptr);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    ASSERT_NE(codec, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    EXPECT_TRUE(opj_setup_decoder(codec, &parameters));
    opj_destroy_codec(codec);

    EXPECT_TRUE(GFreeTypeLibrary().IsLoaded());
    EXPECT_TRUE(GFontconfigLibrary().IsLoaded());
    EXPECT_TRUE(GOpenJPEGLibrary().IsLoaded());
}

}  // namespace
