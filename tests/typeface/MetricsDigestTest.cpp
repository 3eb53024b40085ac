/*
 * Checks that a digest, a second file derived from a metrics file, gives the same metrics as the
 * file itself and is dropped when the two no longer belong together. The tests write a digest with
 * WriteDigest, read it with ReadDigest, which returns null for a digest it does not accept, and
 * compare the result with a plain Load through SameMetrics. LoadWithDigest is held to Load's
 * result whether or not the digest is usable. Temporary files live in a folder per test, while the
 * build's own digests are only read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "GException.h"
#include "GFAFMMetrics.h"

namespace {
namespace fs = std::filesystem;

// The length of this list is also the number of fonts the first test must have compared when the
// metrics package is present.
const char* const kStandardFonts[] = {"Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
                                      "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                      "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
                                      "Symbol",      "ZapfDingbats"};

// A folder of its own for each test.
fs::path Folder(const std::string& name) {
    // Folders left by an earlier run are removed first, so an old digest cannot pass for one
    // written now. Calling this again with the same name wipes what the previous call's folder
    // held.
    const fs::path folder = fs::path(::testing::TempDir()) / ("afm-digest-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the caller reads it. Binary mode keeps the byte count equal to the string's length, which the
// cases about file size rely on.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened gives an empty string rather than an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Metrics of many kinds of lines: stated and missing global values, repeated names, codes
// outside the encoding, kerning data.
const char* const kSample =
    "StartFontMetrics 4.1\n"
    "FontName Sample-Bold\n"
    "FamilyName Sample Family Name\n"
    "EncodingScheme FontSpecific\n"
    "IsFixedPitch true\n"
    "ItalicAngle -12.5\n"
    "FontBBox -100 -250 1100 900\n"
    "StdVW 88\n"
    "StartCharMetrics 7\n"
    "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;\n"
    "C 100 ; WX 556.5 ; N d ; B 10 -5 500 720 ;\n"
    "C 112 ; WX 556 ; N p ; B 20 -210 500 520 ;\n"
    "C 72 ; WX 700 ; N H ; B 20 0 680 705 ;\n"
    "C 65 ; WX 600 ; N A ;\n"
    "C 66 ; WX 610 ; N A ;\n"
    "C -1 ; WX -0 ; N unencoded ;\n"
    "EndCharMetrics\n"
    "StartKernData\nStartKernPairs 1\nKPX d p -20\nEndKernPairs\nEndKernData\n"
    "EndFontMetrics\n";
}  // namespace

// The digests the build writes beside the standard fonts' metrics files are taken as they are
// and hold exactly what reading the files gives.
TEST(MetricsDigest, BuildDigestsAgreeWithTheirMetricsFiles) {
    const fs::path folder = fs::path(TARVEX_BINARY_DIR) / "dat/Resources/FontMetrics";
    int compared = 0;
    for (const char* font : kStandardFonts) {
        SCOPED_TRACE(font);
        const std::string leaf = GFAFMMetrics::GetStandard14FileLeaf(font);
        const fs::path afm = folder / leaf;
        if (!fs::exists(afm)) continue;  // a build without the metrics package has no digests either
        const auto fromDigest = GFAFMMetrics::ReadDigest(afm.string(), (folder / GFAFMMetrics::GetDigestLeaf(leaf)).string());
        ASSERT_NE(fromDigest, nullptr);
        const auto fromFile = GFAFMMetrics::Load(afm.string());
        EXPECT_TRUE(fromDigest->SameMetrics(*fromFile));
        EXPECT_EQ(fromDigest->GetGlyphCount(), fromFile->GetGlyphCount());
        EXPECT_EQ(fromDigest->GetFontName(), fromFile->GetFontName());
        // All 256 codes are asked for, including those without a glyph. Such a code has an empty
        // name, for which both sources must still give the same width and the digest must report
        // the name as not found.
        for (int code = 0; code < 256; ++code) {
            const std::string name = fromFile->GetGlyphName(code);
            EXPECT_EQ(fromDigest->GetGlyphName(code), name) << code;
            bool found = false;
            EXPECT_EQ(fromDigest->GetWidth(name, &found), fromFile->GetWidth(name)) << name;
            EXPECT_EQ(found, !name.empty()) << name;
        }
        ++compared;
    }
    // Skipping absent files must not hide a partial set: once Helvetica's file is there, all the
    // fonts in the list have to be.
    if (fs::exists(folder / GFAFMMetrics::GetStandard14FileLeaf("Helvetica"))) {
        EXPECT_EQ(compared, int(std::size(kStandardFonts)));
    }
}

// A digest written and read back gives the metrics of its file, value for value, for files
// of every layout the reader takes; and the metrics told apart by SameMetrics differ.
TEST(MetricsDigest, WrittenDigestReadsBackAsItsFile) {
    const fs::path folder = Folder("roundtrip");
    const fs::path sample = folder / "sample.afm";
    WriteText(sample, kSample);
    std::vector<fs::path> files{sample};
    // These files depend on the machine, so absent ones are left out and the sample alone still
    // exercises the round trip.
    for (const char* font : {"Helvetica", "Symbol", "ZapfDingbats", "Courier-BoldOblique"}) {
        const fs::path afm = fs::path("/usr/share/fonts/type1/urw-base35") / GFAFMMetrics::GetStandard14FileLeaf(font);
        if (fs::exists(afm)) files.push_back(afm);
    }
    for (const fs::path& afm : files) {
        SCOPED_TRACE(afm.string());
        // The digest goes into the test's folder because the metrics file may lie in a system
        // directory.
        const fs::path digest = folder / GFAFMMetrics::GetDigestLeaf(afm.filename().string());
        GFAFMMetrics::WriteDigest(afm.string(), digest.string());
        const auto read = GFAFMMetrics::ReadDigest(afm.string(), digest.string());
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->SameMetrics(*GFAFMMetrics::Load(afm.string())));
        EXPECT_TRUE(GFAFMMetrics::LoadWithDigest(afm.string(), digest.string())->SameMetrics(*read));
    }
    const auto m = GFAFMMetrics::ReadDigest(sample.string(), (folder / "sample.afmdigest").string());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetFamilyName(), "Sample Family Name");
    EXPECT_TRUE(m->IsSymbolic());
    EXPECT_TRUE(m->IsFixedPitch());
    EXPECT_EQ(m->GetItalicAngle(), -12.5);
    EXPECT_EQ(m->GetStemV(), 88);
    // The sample states no ascender, descender or cap height, so they come from glyph boxes: 720
    // is the top of d, -210 the bottom of p and 705 the top of H.
    EXPECT_EQ(m->GetAscender(), 720);
    EXPECT_EQ(m->GetDescender(), -210);
    EXPECT_EQ(m->GetCapHeight(), 705);
    EXPECT_EQ(m->GetFontBBox().right, 1100);
    // Seven character lines give six glyphs because A appears twice. The later line's width, 610,
    // wins, yet codes 65 and 66 both keep the name A.
    EXPECT_EQ(m->GetGlyphCount(), 6u);
    EXPECT_EQ(m->GetWidth("A"), 610);
    EXPECT_EQ(m->GetGlyphName(65), "A");
    EXPECT_EQ(m->GetGlyphName(66), "A");
    EXPECT_EQ(m->GetGlyphName(100), "d");
    // Metrics that differ in one value are not the same.
    const fs::path other = folder / "other.afm";
    // The search text includes the space and semicolon so that it passes over d's "WX 556.5 ;" and
    // lands on p's line. Only p's width changes, from 556 to 557.
    WriteText(other, std::string(kSample).replace(std::string(kSample).find("WX 556 ;"), 8, "WX 557 ;"));
    EXPECT_FALSE(GFAFMMetrics::Load(other.string())->SameMetrics(*m));
    EXPECT_TRUE(GFAFMMetrics::Load(sample.string())->SameMetrics(*m));
}

// A digest that no longer fits its file, or is not whole, is passed over for the file itself.
TEST(MetricsDigest, DigestThatDoesNotFitItsFileIsPassedOver) {
    struct Case {
        const char* name;
        // Spoils the digest or changes the file after the digest was written.
        std::function<void(const fs::path& afm, const fs::path& digest)> spoil;
    };
    const Case cases[] = {
        {"file grown", [](const fs::path& afm, const fs::path&) { WriteText(afm, std::string(kSample) + "Comment more\n"); }},
        {"file replaced by one of the same size",
         [](const fs::path& afm, const fs::path&) {
             // One digit changes, so the length stays the same and the file size cannot reveal the
             // swap. Renaming puts a different file at the path instead of rewriting the old one.
             std::string text = kSample;
             text.replace(text.find("WX 250"), 6, "WX 251");
             const fs::path fresh = afm.string() + ".new";
             WriteText(fresh, text);
             fs::rename(fresh, afm);
         }},
        {"digest cut short",
         [](const fs::path&, const fs::path& digest) {
             const std::string text = ReadText(digest);
             WriteText(digest, text.substr(0, text.size() - 1));
         }},
        {"digest with a byte more",
         [](const fs::path&, const fs::path& digest) { WriteText(digest, ReadText(digest) + "x"); }},
        {"digest of another kind",
         [](const fs::path&, const fs::path& digest) {
             std::string text = ReadText(digest);
             // One byte near the start changes while the length stays as it was.
             text[6] = '9';
             WriteText(digest, text);
         }},
        {"digest with a name outside its names",
         [](const fs::path&, const fs::path& digest) {
             // The last code's name range points past the names.
             std::string text = ReadText(digest);
             // The first and fourth of the last eight bytes are overwritten and the length is
             // kept. Read as a little-endian 32-bit number, the four bytes from here are at least
             // 0x7F0000FF, which is positive even when signed.
             text[text.size() - 8] = char(0xFF);
             text[text.size() - 5] = char(0x7F);
             WriteText(digest, text);
         }},
        {"digest empty", [](const fs::path&, const fs::path& digest) { WriteText(digest, ""); }},
        {"digest missing", [](const fs::path&, const fs::path& digest) { fs::remove(digest); }},
        {"digest a folder",
         [](const fs::path&, const fs::path& digest) {
             // The file has to go first, since a directory cannot be created where a file already
             // stands.
             fs::remove(digest);
             fs::create_directory(digest);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from an empty folder keeps one case's damage, such as a directory in the
        // digest's place, out of the next.
        const fs::path folder = Folder("spoiled");
        const fs::path afm = folder / "sample.afm", digest = folder / "sample.afmdigest";
        WriteText(afm, kSample);
        GFAFMMetrics::WriteDigest(afm.string(), digest.string());
        // The digest must be accepted before it is spoiled; otherwise the null expected below
        // would prove nothing about the spoiling.
        ASSERT_NE(GFAFMMetrics::ReadDigest(afm.string(), digest.string()), nullptr);
        c.spoil(afm, digest);
        EXPECT_EQ(GFAFMMetrics::ReadDigest(afm.string(), digest.string()), nullptr);
        const auto loaded = GFAFMMetrics::LoadWithDigest(afm.string(), digest.string());
        ASSERT_NE(loaded, nullptr);
        // The expected metrics are loaded after the spoiling, so where the metrics file itself
        // changed, the new contents count: a width of 250 for the space would fail in the replaced
        // case.
        EXPECT_TRUE(loaded->SameMetrics(*GFAFMMetrics::Load(afm.string())));
    }
}

// Without its file, or with a file that is no metrics file, a digest gives nothing: loading
// fails as reading the file fails, and no digest is written for such a file.
TEST(MetricsDigest, NoDigestStandsForAMissingOrBrokenFile) {
    const fs::path folder = Folder("missing");
    const fs::path afm = folder / "sample.afm", digest = folder / "sample.afmdigest";
    WriteText(afm, kSample);
    GFAFMMetrics::WriteDigest(afm.string(), digest.string());
    // The digest stays behind intact, so only the absence of its metrics file can make it
    // unusable.
    fs::remove(afm);
    EXPECT_EQ(GFAFMMetrics::ReadDigest(afm.string(), digest.string()), nullptr);
    EXPECT_THROW(GFAFMMetrics::LoadWithDigest(afm.string(), digest.string()), GException);
    // A name not used before is needed here, as the digest written above still exists and would
    // defeat the check that no file appears.
    EXPECT_THROW(GFAFMMetrics::WriteDigest(afm.string(), (folder / "none.afmdigest").string()), GException);
    EXPECT_FALSE(fs::exists(folder / "none.afmdigest"));

    const fs::path broken = folder / "broken.afm";
    // Unlike the removed file, this one exists and can be read but holds no metrics.
    WriteText(broken, "Comment no metrics here\n");
    EXPECT_THROW(GFAFMMetrics::WriteDigest(broken.string(), (folder / "broken.afmdigest").string()), GException);
    EXPECT_FALSE(fs::exists(folder / "broken.afmdigest"));
    EXPECT_THROW(GFAFMMetrics::LoadWithDigest(broken.string(), (folder / "broken.afmdigest").string()), GException);

    // A leaf ending in .afm only gains "digest", while one without that ending gains ".afmdigest"
    // in full.
    const std::pair<const char*, const char*> leaves[] = {{"NimbusSans-Regular.afm", "NimbusSans-Regular.afmdigest"},
                                                          {"D050000L.afm", "D050000L.afmdigest"},
                                                          {"plain", "plain.afmdigest"}};
    for (const auto& l : leaves) EXPECT_EQ(GFAFMMetrics::GetDigestLeaf(l.first), l.second);
}
