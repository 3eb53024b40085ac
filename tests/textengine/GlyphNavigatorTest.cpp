#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <ostream>
#include <cstdint>
#include <string>
#include <vector>

#include "EditTextTestSupport.h"
#include "GtxGlyphNavigator.h"

using edittext_test::GlyphTableOwner;

namespace gtx_glyph_navigator_test {

namespace {

// One navigator question over a glyph table written as a string (see GlyphTableOwner).
struct NavigatorCase {
    const char* table;
    const char* question;
    int32_t from;
    bool forward;
    int32_t expected;
};

void PrintTo(const NavigatorCase& c, std::ostream* os) {
    *os << c.question << "(" << c.from << ", " << (c.forward ? "forward" : "backward") << ") in " << c.table;
}

int32_t AskNavigator(const GtxGlyphNavigator& nav, const NavigatorCase& c) {
    const std::string q = c.question;
    if (q == "Step") return nav.StepGlyph(c.from, c.forward);
    if (q == "FindText") return nav.FindGlyphOfType(kGtxMaskPageObject, c.from, c.forward);
    if (q == "FindCaretStop") return nav.FindGlyphOfType(kGtxMaskCaretStops, c.from, c.forward);
    if (q == "WordStart") return nav.FindWordStart(c.from, c.forward);
    if (q == "WordEnd") return nav.FindWordEnd(c.from, c.forward);
    if (q == "WordBoundary") return nav.FindWordBoundary(c.from, c.forward);
    if (q == "LastVisible") return nav.GetLastVisibleGlyph(c.forward ? 5 : 0, c.from);
    if (q == "First") return nav.GetFirstGlyphIndex();
    if (q == "Valid") return nav.IsValidPosition(c.from) ? 1 : 0;
    ADD_FAILURE() << "unknown question " << q;
    return -99;
}

const NavigatorCase kNavigatorCases[] = {
    // Start, a, b, Space, c, End (indices 0 to 5).
    {"Sab_cE", "Step", 0, true, 1},
    {"Sab_cE", "Step", 5, true, 5},   // nothing after the End glyph: the last index
    {"Sab_cE", "Step", 1, false, 1},  // nothing before the first caret stop: the first caret stop
    {"Sab_cE", "Step", 3, false, 2},
    {"Sab_cE", "FindText", 5, true, -1},
    {"Sab_cE", "FindText", 5, false, 4},
    {"Sab_cE", "FindText", -7, true, 1},  // a start before the table begins at index 0
    {"Sab_cE", "FindText", INT32_MIN, true, 1},
    {"Sab_cE", "FindText", INT32_MAX, false, 4},  // a start past the end begins at the last index
    {"Sab_cE", "FindText", 0, false, -1},
    {"Sab_cE", "FindText", 99, true, -1},
    // The a has no caret stop before it: it takes itself as its neighbour and is no word start.
    {"Sab_cE", "WordStart", 0, true, 4},
    {"Sab_cE", "WordStart", 4, true, 5},  // no further word: the last index
    {"Sab_cE", "WordStart", 5, false, 4},
    {"Sab_cE", "WordStart", 4, false, 1},  // no earlier word start: the first caret stop
    {"Sab_cE", "WordEnd", 0, true, 3},
    {"Sab_cE", "WordEnd", 3, true, 5},
    {"Sab_cE", "WordEnd", 5, false, 3},
    {"Sab_cE", "WordBoundary", 1, true, 3},   // inside a word: its end
    {"Sab_cE", "WordBoundary", 2, false, 1},  // inside a word, backwards: its start
    {"Sab_cE", "WordBoundary", 3, true, 4},   // on a space: the next word start
    {"Sab_cE", "WordBoundary", 3, false, 3},  // on a space, backwards: the word end at or before it
    {"Sab_cE", "First", 0, true, 1},
    {"Sab_cE", "Valid", 0, true, 0},  // the Start glyph is no caret position
    {"Sab_cE", "Valid", 5, true, 1},  // the End glyph is
    {"Sab_cE", "Valid", 6, true, 0},
    {"Sab_cE", "Valid", -1, true, 0},
    // Word-break characters end words like spaces.
    {"Sab,cdE", "WordEnd", 0, true, 3},
    {"Sab,cdE", "WordStart", 0, true, 4},
    {"Sab,,cdE", "WordEnd", 0, true, 3},
    {"Sab,,cdE", "WordEnd", 3, true, 7},   // a run of breaks is one boundary
    {"Sab~cdE", "WordStart", 0, true, 4},  // an empty space separates words too
    // Lines: LineBreak glyphs are no caret stops.
    {"Sab_|cd_|efE", "Step", 3, true, 5},
    {"Sab_|cd_|efE", "Valid", 4, true, 0},
    {"Sab_|cd_|efE", "LastVisible", 4, false, 2},
    {"Sab_|cd_|efE", "LastVisible", 4, true, 5},  // never below the lower bound
    {"Sab_|cd_|efE", "LastVisible", 40, false, 10},
    // Only the two sentinels: the End glyph is the first caret stop.
    {"SE", "First", 0, true, 1},
    {"SE", "Step", 1, false, 1},
    {"SE", "Step", 0, true, 1},
    {"SE", "WordStart", 0, true, 1},
    {"SE", "WordEnd", 1, false, 1},
    {"S|E", "Step", 0, true, 2},
};

class GlyphNavigatorCases : public ::testing::TestWithParam<NavigatorCase> {};

TEST_P(GlyphNavigatorCases, AnswerAsTheTableSays) {
    const NavigatorCase& c = GetParam();
    GlyphTableOwner glyphs(c.table);
    GtxGlyphNavigator nav(glyphs.table);
    EXPECT_EQ(AskNavigator(nav, c), c.expected)
        << c.question << "(" << c.from << ", " << (c.forward ? "forward" : "backward") << ") in " << c.table;
}

// Named by table, question, start and direction, e.g. "Sab_cE_Step_0_forward".
std::string NavigatorCaseName(const ::testing::TestParamInfo<NavigatorCase>& info) {
    const NavigatorCase& c = info.param;
    std::string name = std::string(c.table) + "_" + c.question + "_" +
                       (c.from < 0 ? "minus" + std::to_string(-static_cast<int64_t>(c.from)) : std::to_string(c.from)) +
                       (c.forward ? "_forward" : "_backward");
    for (char& ch : name) {
        if (ch == ',') ch = 'W';
        if (ch == '~') ch = 'X';
        if (ch == '|') ch = 'L';
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Tables, GlyphNavigatorCases, ::testing::ValuesIn(kNavigatorCases), NavigatorCaseName);

std::vector<GtxLineRange> Ranges(const GtxGlyphNavigator& nav, int32_t from, int32_t to) {
    GTable<GtxLineRange> out;
    out.Add(GtxLineRange(-5, -5));  // emptied first
    nav.GetLineRanges(from, to, out);
    return out.Items();
}

}  // namespace

TEST(GlyphNavigator, LinesAreSeparatedByLineBreakGlyphs) {
    // 0 S, 1 a, 2 b, 3 Space, 4 |, 5 c, 6 d, 7 Space, 8 |, 9 e, 10 f, 11 E
    GlyphTableOwner glyphs("Sab_|cd_|efE");
    GtxGlyphNavigator nav(glyphs.table);
    struct LineCase {
        int32_t index;
        int32_t first;
        int32_t last;
    };
    const LineCase lines[] = {{1, 1, 3}, {2, 1, 3}, {3, 1, 3}, {5, 5, 7}, {6, 5, 7}, {9, 9, 11}, {11, 9, 11}};
    for (const LineCase& c : lines) {
        int32_t first = -9, last = -9;
        nav.GetLineRange(c.index, first, last);
        EXPECT_EQ(first, c.first) << "line of " << c.index;
        EXPECT_EQ(last, c.last) << "line of " << c.index;
    }
    EXPECT_EQ(nav.CountLines(), 3);
    EXPECT_EQ(Ranges(nav, 0, 12), (std::vector<GtxLineRange>{{1, 3}, {5, 7}, {9, 11}}));
    EXPECT_EQ(Ranges(nav, 2, 6), (std::vector<GtxLineRange>{{2, 3}, {5, 6}}));
    EXPECT_EQ(Ranges(nav, 5, 7), (std::vector<GtxLineRange>{{5, 7}}));
    // Indices outside the table are clamped.
    EXPECT_EQ(Ranges(nav, -40, 400), (std::vector<GtxLineRange>{{1, 3}, {5, 7}, {9, 11}}));

    int32_t first = 0, last = 0;
    EXPECT_TRUE(nav.GetAdjacentLine(2, first, last, true));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(5, 7));
    EXPECT_TRUE(nav.GetAdjacentLine(6, first, last, false));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 3));
    EXPECT_FALSE(nav.GetAdjacentLine(10, first, last, true));  // no line below the last
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(9, 11));
    EXPECT_FALSE(nav.GetAdjacentLine(1, first, last, false));  // none above the first
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 3));
    EXPECT_EQ(nav.CountGlyphs(kGtxCharacterGlyph), 6);
    EXPECT_EQ(nav.CountGlyphs(kGtxMaskLineBreak), 2);
}

TEST(GlyphNavigator, TextWithoutLineBreaksIsOneLineAndOnlySentinelsNone) {
    GlyphTableOwner glyphs("Sab_cE");
    GtxGlyphNavigator nav(glyphs.table);
    int32_t first = 0, last = 0;
    nav.GetLineRange(3, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(nav.CountLines(), 1);

    GlyphTableOwner empty("SE");
    GtxGlyphNavigator emptyNav(empty.table);
    EXPECT_EQ(emptyNav.CountLines(), 0);
    EXPECT_TRUE(Ranges(emptyNav, 0, 2).empty());
}

TEST(GlyphNavigator, EmptyLinesBetweenBreaksEndTheWalk) {
    // Two line breaks in a row leave a line without caret stops; the walk still ends.
    GlyphTableOwner glyphs("Sa||bE");
    GtxGlyphNavigator nav(glyphs.table);
    EXPECT_GE(nav.CountLines(), 2);
    EXPECT_LE(nav.CountLines(), 3);
    const auto ranges = Ranges(nav, 0, 6);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().first, 1);
    EXPECT_EQ(ranges.back().second, 5);
}

}  // namespace gtx_glyph_navigator_test
