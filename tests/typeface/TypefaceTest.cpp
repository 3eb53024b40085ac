/*
 * Checks how glyph names, AFM metric files, CMaps, simple encodings, font programs and system font
 * look-ups turn names and codes into widths, characters, glyphs and font files. The fixture sets
 * the resource folders once, before its first test; beyond that the tests hand nothing to one
 * another. Metric tests load installed files or small ones written to the test folder, and take
 * expected values from tables or from a second, simpler reader defined here. CMap tests parse
 * literal text, step through bytes with NextCode and pass the code and its length on to GetCID.
 * The paths are fixed, so the DejaVu and URW base35 fonts and the Poppler CMaps must be installed
 * there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>
#include <utility>

#include "GException.h"
#include "GFAFMMetrics.h"
#include "GFCMap.h"
#include "GFFontProgram.h"
#include "GFGlyphNames.h"
#include "GFResourceFolders.h"
#include "GFSimpleEncoding.h"
#include "GFSystemFonts.h"

namespace {
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The fixture holds no members: it exists for its suite set-up, which a plain TEST would not run.
class TypefaceTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, not before each test, so the
    // folders stay set for the tests that follow. A test that set another folder would have to put
    // these back.
    static void SetUpTestSuite() {
        GFResourceFolders::SetFolder("CMap", GPathName("/usr/share/poppler/cMap"));
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    }
};
// Writes a metric file of the given text in the test folder; returns its path.
std::string WriteMetricFile(const std::string& leaf, const std::string& text) {
    // The leaf is also the file's identity: two callers with the same leaf would overwrite one
    // another's text.
    const std::string path = ::testing::TempDir() + "/" + leaf;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a caller loads it. Binary mode keeps the "\r\n" endings of the
    // layout tests as they are written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}
}  // namespace

TEST_F(TypefaceTest, GlyphNamesToUnicodeAndBack) {
    // Names resolve by more than a table: "uni0141" and "u1F600" carry their code in hexadecimal,
    // "a.sc" counts as "a" without its suffix, and "f_i" gives its first part, f, while the single
    // name "fi" gives the ligature U+FB01. An unknown name, bad hexadecimal digits and the empty
    // name give 0.
    const std::pair<const char*, char32_t> cases[] = {
        {"A", U'A'},         {"Lslash", 0x141}, {"zcaron", 0x17E}, {"Euro", 0x20AC}, {"uni0141", 0x141},
        {"u1F600", 0x1F600}, {"a.sc", U'a'},    {"f_i", U'f'},     {"fi", 0xFB01},   {"alpha", 0x3B1},
        {"nosuchglyph", 0},  {"uniXYZW", 0},    {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GFGlyphNames::ToUnicode(c.first), c.second) << c.first;
    EXPECT_EQ(GFGlyphNames::FromUnicode(0x141), "Lslash");
    EXPECT_EQ(GFGlyphNames::FromUnicode(U' '), "space");
    // A character without a name in the list gets "uni" and its four hexadecimal digits, a form
    // ToUnicode reads back, as "uni0141" shows above.
    EXPECT_EQ(GFGlyphNames::FromUnicode(0x4E00), "uni4E00");
}

TEST_F(TypefaceTest, StandardFontMetrics) {
    auto helv = GFAFMMetrics::GetStandard14("Helvetica");
    ASSERT_NE(helv, nullptr);
    EXPECT_DOUBLE_EQ(helv->GetWidth("A"), 667);
    EXPECT_EQ(helv->GetGlyphName('A'), "A");
    EXPECT_GT(helv->GetAscender(), 600);
    EXPECT_LT(helv->GetDescender(), 0);
    EXPECT_EQ(GFAFMMetrics::GetStandard14("Helvetica"), helv);  // cached
    // Other spellings map to the standard name: the style may follow a comma or a hyphen, a
    // trailing "MT" is dropped, italic becomes Oblique for Helvetica but stays Italic for Times,
    // and a subset prefix such as "ABCDEF+" is ignored. A font that stands for none of the
    // fourteen gives an empty name, and GetStandard14 below then gives null.
    const std::pair<const char*, const char*> names[] = {
        {"Arial,Bold", "Helvetica-Bold"},
        {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
        {"TimesNewRoman", "Times-Roman"},
        {"TimesNewRoman,Italic", "Times-Italic"},
        {"CourierNew", "Courier"},
        {"ABCDEF+Symbol", "Symbol"},
        {"Verdana", ""},
    };
    for (const auto& n : names) EXPECT_EQ(GFAFMMetrics::GetStandard14Name(n.first), n.second) << n.first;
    auto courier = GFAFMMetrics::GetStandard14("Courier-Oblique");
    ASSERT_NE(courier, nullptr);
    EXPECT_TRUE(courier->IsFixedPitch());
    EXPECT_DOUBLE_EQ(courier->GetWidth("m"), 600);
    auto dingbats = GFAFMMetrics::GetStandard14("ZapfDingbats");
    ASSERT_NE(dingbats, nullptr);
    EXPECT_TRUE(dingbats->IsSymbolic());
    EXPECT_EQ(GFAFMMetrics::GetStandard14("Verdana"), nullptr);
    // A file named by path is reported by an exception when it cannot be read, unlike an unknown
    // standard name, which gives null.
    EXPECT_THROW(GFAFMMetrics::Load("/nonexistent.afm"), GException);
}

// Every standard font's file read whole: as many widths as the file announces, a glyph box
// for the ascender where the file states none, and the codes of its own encoding.
TEST_F(TypefaceTest, StandardFontFilesReadCompletely) {
    const char* fonts[] = {"Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
                           "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                           "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
                           "Symbol",      "ZapfDingbats"};
    for (const char* font : fonts) {
        SCOPED_TRACE(font);
        const std::string path = "/usr/share/fonts/type1/urw-base35/" + GFAFMMetrics::GetStandard14FileLeaf(font);
        // What the file itself says: the announced count, the box of 'd' and the code of "space".
        size_t announced = 0;
        // 0 stands for "no such line seen", as -1 does for the code below; the checks after the
        // loop depend on these starting values.
        double dTop = 0;
        int spaceCode = -1;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            // The prefix with its space is 17 characters long, so the rest of the line is the
            // number.
            if (line.rfind("StartCharMetrics ", 0) == 0) announced = std::stoul(line.substr(17));
            // The top of the box is the last number before the closing " ;". In a line ending "500
            // 720 ;" the position size - 3 is the 0 of 720, the backward search stops at the space
            // before the 7, and stod skips that space and reads 720. This relies on the line
            // ending in a space and a semicolon.
            if (line.find("; N d ;") != std::string::npos)
                dTop = std::stod(line.substr(line.rfind(' ', line.size() - 3)));
            // Skipping the two characters "C " leaves the code at the front, where stoi stops at
            // the next space. An unencoded space has code -1 and so leaves the check below out.
            if (line.find("; N space ;") != std::string::npos) spaceCode = std::stoi(line.substr(2));
        }
        // A file that could not be opened leaves the count at 0 and ends the test here, before the
        // comparisons.
        ASSERT_GT(announced, 0u);
        auto m = GFAFMMetrics::GetStandard14(font);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetGlyphCount(), announced);
        EXPECT_FALSE(m->GetFontName().empty());
        // A font without a glyph named "d" leaves dTop at 0 and has nothing to compare with.
        if (dTop != 0) {
            EXPECT_DOUBLE_EQ(m->GetAscender(), dTop);
        }
        if (spaceCode >= 0) {
            EXPECT_EQ(m->GetGlyphName(spaceCode), "space");
        }
        EXPECT_NE(m->GetCapHeight(), 0);
    }
}

// Character metric lines as files write them: spacing, missing parts, kerning pairs and
// other lines between them, and broken lines that are left out.
TEST_F(TypefaceTest, MetricFileLinesInTheirVariousLayouts) {
    // Nine C lines stand between the markers and seven of them give a glyph: the line with code x
    // and the line for 66, which has no name, are left out. Codes -1 and 300 still give a width by
    // name. The C text in the comment line and the line after EndCharMetrics must not be taken for
    // metrics.
    const std::string path = WriteMetricFile("layouts.afm",
                                             "StartFontMetrics 4.1\r\n"
                                             "Comment C 1 ; WX 999 ; N comment ;\n"
                                             "FontName Test-Regular\n"
                                             "FamilyName Test Family\n"
                                             "StartCharMetrics 8\n"
                                             "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;\n"
                                             "  C   100;WX 556.5;N d;B 10 -5 500 720;\r\n"
                                             "C 112 ; WX 556 ; N p ; B 20 -210 500 520 ;\n"
                                             "C -1 ; WX 333 ; N unencoded ;\n"
                                             "C 300 ; WX 400 ; N outside ;\n"
                                             "C 65 ; N nowidth ;\n"
                                             "C x ; WX 700 ; N badcode ;\n"
                                             "C 66 ; WX 600 ;\n"
                                             "C 67 ; WX 610 ; N boxless ; B 1 2 ;\n"
                                             "EndCharMetrics\n"
                                             "C 68 ; WX 800 ; N afterend ;\n"
                                             "StartKernData\nStartKernPairs 1\nKPX d p -20\nEndKernPairs\nEndKernData\n"
                                             "EndFontMetrics\n");
    auto m = GFAFMMetrics::Load(path);
    EXPECT_EQ(m->GetFontName(), "Test-Regular");
    EXPECT_EQ(m->GetFamilyName(), "Test Family");
    // The found flag tells a glyph whose line has no WX, "nowidth", from a name that is missing:
    // both give width 0.
    const struct {
        const char* glyph;
        bool found;
        double width;
    } widths[] = {{"space", true, 250},   {"d", true, 556.5},   {"p", true, 556},       {"unencoded", true, 333},
                  {"outside", true, 400}, {"nowidth", true, 0}, {"boxless", true, 610}, {"badcode", false, 0},
                  {"afterend", false, 0}, {"comment", false, 0}};
    for (const auto& w : widths) {
        bool found = false;
        EXPECT_DOUBLE_EQ(m->GetWidth(w.glyph, &found), w.width) << w.glyph;
        EXPECT_EQ(found, w.found) << w.glyph;
    }
    // Code 66 stays without a name because its line has no N item, and 68 because its line comes
    // after the end marker. Code 65 keeps its name although its width is missing.
    const std::pair<int, const char*> codes[] = {{32, "space"}, {100, "d"},      {112, "p"}, {65, "nowidth"},
                                                 {66, ""},      {67, "boxless"}, {68, ""}};
    for (const auto& c : codes) EXPECT_EQ(m->GetGlyphName(c.first), c.second) << c.first;
    // Without ascender and descender lines, the boxes of 'd' and 'p' stand for them.
    EXPECT_DOUBLE_EQ(m->GetAscender(), 720);
    // A box is left, bottom, right, top: the descender is the second number of the "p" line, -210,
    // and the ascender the fourth of the "d" line, 720.
    EXPECT_DOUBLE_EQ(m->GetDescender(), -210);
}

// A glyph name on more than one line: the last line's width counts, every code keeps the
// name of its own line, and the name is one glyph.
TEST_F(TypefaceTest, MetricFileNameOnSeveralLines) {
    // A stands on the lines of codes 65 and 66, so its width goes from 500 to 600. Code 65 also
    // stands on two lines, and the later one gives it to Aacute. Five lines thus make four glyphs.
    const std::string path = WriteMetricFile("repeated.afm", R"(StartFontMetrics 4.1
StartCharMetrics 5
C 65 ; WX 500 ; N A ;
C 97 ; WX 300 ; N a ;
C 66 ; WX 600 ; N A ;
C 65 ; WX 200 ; N Aacute ;
C -1 ; WX 250 ; N AE ;
EndCharMetrics
EndFontMetrics
)");
    auto m = GFAFMMetrics::Load(path);
    EXPECT_EQ(m->GetGlyphCount(), 4u);
    const std::pair<const char*, double> widths[] = {{"A", 600}, {"a", 300}, {"Aacute", 200}, {"AE", 250}};
    for (const auto& w : widths) {
        bool found = false;
        EXPECT_DOUBLE_EQ(m->GetWidth(w.first, &found), w.second) << w.first;
        EXPECT_TRUE(found) << w.first;
    }
    // Starting from true shows that GetWidth clears the flag itself for a missing name.
    bool found = true;
    // "Aa" is the beginning of "Aacute": a look-up must compare whole names, not accept a prefix.
    EXPECT_EQ(m->GetWidth("Aa", &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(m->GetWidth("", &found), 0);
    EXPECT_FALSE(found);
    // AE was written with code -1, yet asking for -1 gives no name: codes outside 0 to 255 are not
    // looked up, and 256 is the first one past the end.
    const std::pair<int, const char*> codes[] = {{65, "Aacute"}, {66, "A"}, {97, "a"}, {-1, ""}, {256, ""}};
    for (const auto& c : codes) EXPECT_EQ(m->GetGlyphName(c.first), c.second) << c.first;
}

namespace {
// The character metrics of a file as a plain line reader takes them: each "C" line between
// StartCharMetrics and EndCharMetrics, split at ';' into items read word by word.
struct PlainMetrics {
    std::map<std::string, double> widths;  // by name; a later line of a name wins
    std::map<int, std::string> names;      // by code 0-255; a later line of a code wins
};
// Reads the file by streams, one line and then one item at a time, so that the expected values
// come from code simple enough to check by eye. The order of the tests in the loop matters:
// kerning data is skipped first, then the markers switch inMetrics, and then a C line is accepted.
// A file that cannot be opened gives empty maps.
PlainMetrics ReadPlainMetrics(const std::string& path) {
    PlainMetrics plain;
    std::ifstream in(path, std::ios::binary);
    bool inMetrics = false;
    for (std::string line; std::getline(in, line);) {
        // The file is read in binary, so a "\r\n" line still has its carriage return here; left in
        // place, it could end up as part of a name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key;
        // Extraction skips leading white space, tabs and vertical tabs included, so an indented
        // line is read like any other; a blank line yields no key.
        if (!(words >> key)) continue;
        if (key == "StartKernData") {
            // Nothing up to the end of the kerning data counts.
            while (std::getline(in, line) && line.find("EndKernData") == std::string::npos) {}
            continue;
        }
        if (key == "StartCharMetrics") inMetrics = true;
        if (key == "EndCharMetrics") inMetrics = false;
        if (key != "C" || !inMetrics) continue;
        int code = 0;
        // The number ends at the first character that is not a digit, so "65;WX" gives 65 and
        // leaves ";WX" for the items. A code such as "x" drops the whole line.
        if (!(words >> code)) continue;
        std::string rest;
        // With '\0' as the delimiter, getline takes all that is left of the line, spaces and
        // semicolons included.
        std::getline(words, rest, '\0');
        std::istringstream items(rest);
        // Stays 0 when the line has no readable WX.
        double width = 0;
        std::string name;
        for (std::string item; std::getline(items, item, ';');) {
            std::istringstream parts(item);
            std::string itemKey;
            parts >> itemKey;
            // Keys are compared whole, so "W0X 500" is passed over. For "WX 12;5" the item ends at
            // the semicolon and gives 12; the "5" is an item of its own with no known key.
            if (itemKey == "WX") {
                double value = 0;
                // The width changes only when a number was read, so a later WX without one keeps
                // the earlier value. Of "WX -12 ; WX 700" the second counts.
                if (parts >> value) width = value;
            } else if (itemKey == "N") {
                // Extraction that finds no word leaves the string as it was, so without the clear
                // an empty N item would keep the name of an earlier one.
                name.clear();
                parts >> name;
            }
        }
        // A line without a name adds nothing, not even for its code: code 73 in the unusual file
        // below stays empty.
        if (name.empty()) continue;
        plain.widths[name] = width;
        // An unencoded glyph, code -1, has its width stored above but no entry by code.
        if (code >= 0 && code < 256) plain.names[code] = name;
    }
    return plain;
}
}  // namespace

// Every installed metrics file and a file of unusual but valid layouts read as the plain line
// reader reads them: the same glyphs with the same widths and the same names by code.
TEST_F(TypefaceTest, MetricFilesReadAsAPlainLineReaderReadsThem) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/fonts/type1/urw-base35"))
        if (entry.path().extension() == ".afm") paths.push_back(entry.path().string());
    // Directory order is unspecified; sorting gives the same order of checks on each run.
    std::sort(paths.begin(), paths.end());
    // Counted before the written file is added, so that the installed fonts alone must reach the
    // number of the standard fonts.
    EXPECT_GE(paths.size(), 14u);
    // Ten lines give nine glyphs, the one for 73 having no name. Among the rest, code 67 takes the
    // second of its two names, Cprime, "D extra words" gives D, 1e3 is 1000, and the line for 69
    // ends without a semicolon.
    paths.push_back(WriteMetricFile("unusual.afm",
                                    "StartFontMetrics 4.1\n"
                                    "StartCharMetrics 9\n"
                                    "C 65;WX 722;N A;B 1 2 3 4;L A AE;\n"
                                    "C\t66 ;\tWX\t667.25 ;\tN\tB ;\n"
                                    "C 67 ; WX -12 ; WX 700 ; N C ; N Cprime ;\n"
                                    "C 68 ; WX 1e3 ; N D extra words ;\n"
                                    "C 69 ; WX -0 ; N E\n"
                                    "C 70 ; W0X 500 ; N F ; WX 12; \r\n"
                                    "C 71 ; WX 0000000000000000123 ; N G ;\n"
                                    "C 72 ; WX 12;5 ; N H ;\n"
                                    "C 73 ; N ; WX 5 ;\n"
                                    "\v C 74 ; WX 9 ; N J ;\n"
                                    "EndCharMetrics\n"
                                    "StartKernData\nC 75 ; WX 1 ; N K ;\nEndKernData\n"
                                    "EndFontMetrics\n"));
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const PlainMetrics plain = ReadPlainMetrics(path);
        // With no expected glyphs the loop below would check nothing and still pass.
        ASSERT_FALSE(plain.widths.empty());
        auto m = GFAFMMetrics::Load(path);
        EXPECT_EQ(m->GetGlyphCount(), plain.widths.size());
        for (const auto& [name, width] : plain.widths) {
            bool found = false;
            // Compared without tolerance: both readers must turn the same digits into the same
            // double.
            EXPECT_EQ(m->GetWidth(name, &found), width) << name;
            EXPECT_TRUE(found) << name;
        }
        // Goes through all codes, not just those in the map, so that a name given to a code that
        // should have none is noticed too.
        for (int code = 0; code < 256; ++code) {
            const auto it = plain.names.find(code);
            EXPECT_EQ(m->GetGlyphName(code), it == plain.names.end() ? std::string() : it->second) << code;
        }
    }
}

// What is no metrics file: missing, empty, a folder, or text without metrics.
TEST_F(TypefaceTest, MetricFilesThatAreNone) {
    const std::string folder = ::testing::TempDir() + "/nometrics";
    std::filesystem::create_directories(folder);
    // Null text means that nothing is written: the file stays missing, or the path is the folder
    // itself. An empty string does write a file, of no bytes.
    const std::pair<std::string, const char*> cases[] = {
        {folder + "/missing.afm", nullptr},
        {folder + "/empty.afm", ""},
        {folder + "/text.afm", "StartFontMetrics 4.1\nFontName X\nEndFontMetrics\n"},
        {folder, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        if (c.second) std::ofstream(c.first, std::ios::binary) << c.second;
        EXPECT_THROW(GFAFMMetrics::Load(c.first), GException);
    }
}

TEST_F(TypefaceTest, EmbeddedCMapsWithRangesArraysAndUsedMaps) {
    // The range from 10 to 12 counts up from U+0061, so 0x12 gives U+0063, "c". The range from 20
    // to 21 takes its texts from the array, one for each code, and 0x21 gets two characters. The
    // four bytes D83DDE00 are a surrogate pair in UTF-16 and make one character. The second
    // argument of GetUnicode is the length of the code in bytes.
    auto tu = GFCMap::Parse(
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "2 beginbfchar <01> <0041> <02> <D83DDE00> endbfchar\n"
        "2 beginbfrange <10> <12> <0061> <20> <21> [<0058> <00590059>] endbfrange\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end");
    EXPECT_EQ(tu->GetName(), "Test");
    EXPECT_EQ(tu->GetUnicode(1, 1), u"A");
    EXPECT_EQ(tu->GetUnicode(2, 1), u"\U0001F600");
    EXPECT_EQ(tu->GetUnicode(0x12, 1), u"c");
    EXPECT_EQ(tu->GetUnicode(0x21, 1), u"YY");
    EXPECT_TRUE(tu->GetUnicode(0x30, 1).empty());

    auto enc = GFCMap::Parse("/Identity-H usecmap 1 begincidrange <0041> <0043> 500 endcidrange");
    size_t pos = 0;
    int len = 0;
    // The length is given because the text starts with a zero byte, at which a string made from
    // the bare literal would end.
    const std::string bytes("\x00\x41\x12\x34", 4);
    uint32_t code = enc->NextCode(bytes, pos, &len);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(enc->GetCID(code, len), 0x41u);  // identity wins: the used map decides
    // NextCode has moved pos past the first two bytes, so this call reads 12 34.
    code = enc->NextCode(bytes, pos, &len);
    EXPECT_EQ(enc->GetCID(code, len), 0x1234u);

    // The first byte decides the length of a code: "A" lies in the one-byte range 00 to 80, while
    // 81 does not and takes the next byte with it. The code 8141 is one past the start of its
    // range, so its CID is 633 + 1 = 634.
    auto mixed = GFCMap::Parse(
        "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange 1 begincidrange <8140> <817E> 633 endcidrange");
    const std::string sjis("A\x81\x41Z", 4);
    pos = 0;
    EXPECT_EQ(mixed->NextCode(sjis, pos, &len), uint32_t('A'));
    code = mixed->NextCode(sjis, pos, &len);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(mixed->GetCID(code, len), 634u);
    EXPECT_EQ(mixed->NextCode(sjis, pos, &len), uint32_t('Z'));
    EXPECT_EQ(pos, sjis.size());
}

// The character collection of a CMap, written with def (as the predefined maps do) or as a
// dictionary, and the map it builds on.
TEST_F(TypefaceTest, CharacterCollectionsOfCMaps) {
    struct Case {
        std::string data;
        std::string registry, ordering;
        int supplement;
        std::string used;
    };
    // The same three entries come as single definitions and as a dictionary between << and >>. A
    // map without them has empty strings and the supplement -1, which tells "none" from supplement
    // 0.
    const Case cases[] = {
        {"/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Japan1) def /Supplement 6 def end def",
         "Adobe", "Japan1", 6, ""},
        {"/CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> def /Identity-H usecmap", "Adobe", "GB1",
         2, "Identity-H"},
        {"/CMapName /NoCollection def", "", "", -1, ""},
    };
    for (const Case& c : cases) {
        auto cmap = GFCMap::Parse(c.data);
        EXPECT_EQ(cmap->GetRegistry(), c.registry) << c.data;
        EXPECT_EQ(cmap->GetOrdering(), c.ordering) << c.data;
        EXPECT_EQ(cmap->GetSupplement(), c.supplement) << c.data;
        EXPECT_EQ(cmap->GetUseCMapName(), c.used) << c.data;
    }
    auto predefined = GFCMap::GetPredefined("UniJIS-UCS2-H");
    ASSERT_NE(predefined, nullptr);
    EXPECT_EQ(predefined->GetRegistry(), "Adobe");
    EXPECT_EQ(predefined->GetOrdering(), "Japan1");
    // The exact number belongs to the installed map; 0 or more shows that one was read, since -1
    // stands for none.
    EXPECT_GE(predefined->GetSupplement(), 0);
}

TEST_F(TypefaceTest, DamagedCMapsKeepWhatTheyCan) {
    // Among these are an operator without its data, a range with an end missing, brackets never
    // closed and a used map of an unknown name. The range up to FFFFFFFF spans more than four
    // thousand million codes, so storing an entry for each would exhaust time or memory.
    const std::string bad[] = {"",
                               "begincodespacerange",
                               "1 beginbfrange <00> <FFFFFFFF> <0041> endbfrange",
                               "1 begincidrange <00> endcidrange",
                               "{ { { [ [ ( unterminated",
                               "/Self usecmap"};
    for (const auto& data : bad) {
        auto cmap = GFCMap::Parse(data);
        ASSERT_NE(cmap, nullptr);
        size_t pos = 0;
        cmap->NextCode("ab", pos);
        // NextCode must move on even when the map defines no code ranges; a caller that loops
        // until the end of the text would otherwise never finish.
        EXPECT_GT(pos, 0u);
    }
}

TEST_F(TypefaceTest, SimpleEncodingsAndTheEncodingCreator) {
    GFSimpleEncoding win(GFSimpleEncoding::eWinAnsi);
    EXPECT_EQ(win.GetGlyphName(0x80), "Euro");
    EXPECT_EQ(win.GetCode(0x20AC), 0x80);
    // A difference replaces the glyph name of one code, and the character follows the name: 0x41
    // is now U+0141 instead of "A".
    win.SetDifference(0x41, "Lslash");
    EXPECT_EQ(win.GetUnicode(0x41), 0x141u);
    ASSERT_EQ(win.GetDifferences().size(), 1u);

    const std::u16string polish =
        u"\u0104\u0106\u0118\u0141\u0143\u00D3\u015A\u0179\u017B\u0105\u0107\u0119\u0142\u0144\u00F3\u015B\u017A\u017C";
    // Made from the eighteen Polish letters alone. The plain letters of "Polish text" must still
    // encode afterwards, so the new letters may not take the codes of those.
    auto enc = GFEncodingCreator::Create(polish);
    ASSERT_NE(enc, nullptr);
    std::string codes;
    EXPECT_TRUE(enc->Encode(polish + u"Polish text", codes));
    // One byte for each character: 18 letters and 11 characters of plain text make 29.
    EXPECT_EQ(codes.size(), polish.size() + 11);
    EXPECT_EQ(GString(enc->Decode(codes.data(), codes.size())).GetUnicode(), polish + u"Polish text");
    EXPECT_EQ(enc->GetDifferences().size(), 16u);  // Ó and ó are in WinAnsiEncoding
    // More new characters than free codes do not fit.
    std::u16string many;
    for (char16_t c = 0x4E00; c < 0x4E00 + 60; ++c) many.push_back(c);
    EXPECT_EQ(GFEncodingCreator::Create(many), nullptr);
}

TEST_F(TypefaceTest, FontProgramsThroughFreeType) {
    auto program = GFFontProgram::OpenFile(kDejaVu);
    EXPECT_EQ(program->GetFormat(), GFFontProgram::eTrueType);
    EXPECT_EQ(program->GetPostScriptName(), "DejaVuSans");
    // Glyph 0 is the font's missing glyph, so any other number means that the character was found.
    const unsigned a = program->GetGlyphByUnicode(U'A');
    EXPECT_NE(a, 0u);
    EXPECT_EQ(program->GetGlyphByName("A"), a);
    // Measured in thousandths of the em, not in the font's own units, as is the top of the outline
    // below; the tolerance allows for rounding.
    EXPECT_NEAR(program->GetAdvance(a), 684, 1);
    GOutline outline;
    ASSERT_TRUE(program->GetOutline(a, outline));
    EXPECT_GT(outline.GetNumNodes(), 5);
    // Starts as true so that the check shows GetBounds has set it.
    bool empty = true;
    const GRect bounds = outline.GetBounds(&empty);
    EXPECT_FALSE(empty);
    EXPECT_NEAR(bounds.top, 729, 2);
    EXPECT_EQ(program->GetGlyphByUnicode(0x10FFFD), 0u);
    // Its character maps include the Windows Unicode one; it is not CID-keyed.
    const auto charMaps = program->GetCharMapIDs();
    EXPECT_NE(std::find(charMaps.begin(), charMaps.end(), std::make_pair(3, 1)), charMaps.end());
    EXPECT_TRUE(program->GetCIDs().empty());
    // Data that is no font and data of no bytes are both reported by an exception, not by a null
    // program.
    EXPECT_THROW(GFFontProgram::Open(GBuffer("not a font")), GException);
    EXPECT_THROW(GFFontProgram::Open(GBuffer()), GException);
}

TEST_F(TypefaceTest, SystemFontsThroughFontconfig) {
    GFSystemFonts::Match m;
    ASSERT_TRUE(GFSystemFonts::Find("DejaVuSans-Bold", m));
    EXPECT_TRUE(m.exact);
    EXPECT_NE(m.path.find("DejaVuSans-Bold"), std::string::npos);
    // The face index goes with the path because one font file can hold several faces.
    auto program = GFFontProgram::OpenFile(m.path, m.faceIndex);
    EXPECT_EQ(program->GetPostScriptName(), "DejaVuSans-Bold");
    // The last argument asks for exact matches only; without it a fallback font may be given for
    // an unknown name.
    EXPECT_FALSE(GFSystemFonts::Find("NoSuchFontAnywhere-Regular", m, true));
    EXPECT_FALSE(GFSystemFonts::ListPostScriptNames().empty());
}
