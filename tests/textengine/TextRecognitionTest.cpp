// Text structure recognition: lines from gathered items, paragraph blocks with their
// alignment and text groups in reading order, on items made in the test and on pages that
// ghostscript wrote, with pdftotext as the judge of the reading order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ContentBuilder.h"
#include "EditTextPage.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GPathName.h"
#include "GtxTextInfo.h"
#include "GtxTextRecognizer.h"
#include "OutsideJudges.h"
#include "PdfBuilderTestDir.h"
#include "RecognitionTestSupport.h"

namespace textrecognition {

using namespace recognition_test;

// Items made in the test: a baseline from x0 to x1 at height y (in the frame of the angle),
// em size, selection and the x of the first space (none: the end).
struct ItemSpec {
    // The cases fill these fields by position, so their order matters: {21, 60, 0, 10, 0, true,
    // 35} is a selected item from 21 to 60 at height 0, em 10, unturned, with its first space at
    // 35.
    double x0, x1, y;
    double em = 10;
    // In radians; the cases pass values such as M_PI / 2.
    double angle = 0;
    bool selected = true;
    // NAN stands for no space because every number, 0 included, is a possible x.
    double space = NAN;
};

// Builds the recognizer's input straight from numbers, without a page or fonts. Items keep the
// order of the specs, so an item's index in the report is also its index in the case, which
// LinesOf relies on.
class ItemReport {
public:
    explicit ItemReport(const std::vector<ItemSpec>& specs) {
        for (const ItemSpec& s : specs) {
            // GMatrix takes its rotation in degrees while the spec holds radians, hence the
            // conversion. Start, end and space all go through the same turn, so distances along
            // and across the baseline stay those of the spec at every angle.
            const GMatrix turn(GMatrix::kRotation, s.angle * 180 / M_PI);
            const GPoint start = turn.Transform(GPoint(s.x0, s.y));
            const GPoint end = turn.Transform(GPoint(s.x1, s.y));
            // An item without a space reports its end as the space position, so the word runs
            // through the whole item.
            const GPoint space = std::isnan(s.space) ? end : turn.Transform(GPoint(s.space, s.y));
            // There is no text object behind the item, so only the numbers given here can be
            // measured. The height of 1.2 em is what a line's rectangle shows later: 12 for an em
            // of 10.
            fReport.AddItem(new GtxTextInfo(nullptr, start, end, space, s.em * 1.2, s.em, s.em, -s.em / 4, 0, 0,
                                            s.angle, s.selected));
        }
    }
    GtxTextInfoReport& Get() { return fReport; }
    GtxTextInfo* Item(size_t i) const { return fReport.GetItems()[i]; }

private:
    GtxTextInfoReport fReport{0};
};

// The lines as lists of item numbers (in line order).
std::vector<std::vector<size_t>> LinesOf(const GtxTextRecognizer& recognizer, const ItemReport& report, size_t count) {
    // Lines are compared as item indices, found by pointer identity: a line holds the very
    // pointers that the report holds. The count passed in must be the number of specs, as it
    // bounds the search.
    std::vector<std::vector<size_t>> lines;
    for (GtxTextRecognitionLine* line : recognizer.GetLines()) {
        std::vector<size_t> numbers;
        for (GtxTextInfo* item : line->GetItems())
            for (size_t i = 0; i < count; ++i)
                if (report.Item(i) == item) numbers.push_back(i);
        lines.push_back(numbers);
    }
    // Only the outer list is sorted, so the order in which lines were found does not matter to a
    // case, while the order of items inside a line still does.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The expected lines hold indices into items. Each inner list follows the baseline from its start,
// and the outer list must be written in ascending order, because LinesOf sorts what it returns
// before the comparison.
struct LineCase {
    const char* name;
    std::vector<ItemSpec> items;
    std::vector<std::vector<size_t>> lines;  // sorted
};

class LineBuilding : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineBuilding, CutsWhereTheGapReachesOneAndAHalfEm) {
    const LineCase& c = GetParam();
    // The recognizer gets a pointer to the report, so the report is declared first and is
    // destroyed last.
    ItemReport report(c.items);
    GtxTextRecognizer recognizer(&report.Get(), 0);
    recognizer.Recognize();
    EXPECT_EQ(LinesOf(recognizer, report, c.items.size()), c.lines);
    // Items without a text object have no glyphs to show that ink is missing, and they must still
    // count as ordinary lines, not as blank ones.
    EXPECT_TRUE(recognizer.GetBlankLines().IsEmpty());
}

// With em 10 a gap of 14 joins and one of 15 cuts, and baselines may differ by up to 2.5. In
// smaller_em_decides the gap of 5 is below 1.5 x 4 = 6, so it is the baseline distance of 2, above
// 4 / 4 = 1, that separates the items. With an em of zero the limit is zero as well, so even the
// gap of 0.5 cuts. In report_order_does_not_matter the starts 64, 0 and 110 give the line order 1,
// 0, 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBuilding,
    ::testing::Values(
        LineCase{"gap_of_1_4_em_joins", {{0, 50, 100}, {64, 100, 100}}, {{0, 1}}},
        LineCase{"gap_of_1_5_em_cuts", {{0, 50, 100}, {65, 100, 100}}, {{0}, {1}}},
        LineCase{"overlapping_items_join", {{0, 50, 100}, {40, 100, 100}}, {{0, 1}}},
        LineCase{"report_order_does_not_matter", {{64, 100, 100}, {0, 50, 100}, {110, 130, 100}}, {{1, 0, 2}}},
        LineCase{"baselines_within_a_quarter_em", {{0, 50, 100}, {55, 100, 102.4}}, {{0, 1}}},
        LineCase{"baselines_apart_by_more", {{0, 50, 100}, {55, 100, 102.6}}, {{0}, {1}}},
        LineCase{"smaller_em_decides", {{0, 50, 100, 20}, {55, 100, 102, 4}}, {{0}, {1}}},
        // The third item matches the second but not the seed: it opens its own group.
        LineCase{"matched_against_the_seed_only", {{0, 50, 100}, {55, 100, 102}, {105, 150, 104}}, {{0, 1}, {2}}},
        LineCase{"other_direction_is_another_line", {{0, 50, 100}, {55, 100, 100, 10, 0.15}}, {{0}, {1}}},
        LineCase{"zero_em_items_stay_apart", {{0, 50, 100, 0}, {50.5, 100, 100, 0}}, {{0}, {1}}},
        LineCase{"no_items", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The width is measured from the line's start. Two limits are at work: a gap above half an em ends
// the word, but only one of 1.5 em ends the line, so a line can hold several words without any
// space character.
TEST(TextRecognitionLine, FirstWordEndsAtTheFirstSpaceOrTheFirstGap) {
    // A space inside the second item ends the word there.
    {
        // The gap of 1 between the first two items is below half an em (5), so the word runs on
        // into the second item and stops at its space at 35. The later space at 70 plays no part.
        ItemReport report({{0, 20, 0}, {21, 60, 0, 10, 0, true, 35}, {61, 90, 0, 10, 0, true, 70}});
        GtxTextRecognizer recognizer(&report.Get(), 0);
        recognizer.Recognize();
        // The assertion stops the test here when the count is wrong, so that the index below
        // cannot run past the table.
        ASSERT_EQ(recognizer.GetLines().GetSize(), 1u);
        EXPECT_NEAR(recognizer.GetLines()[0]->GetFirstWordWidth(), 35, 1e-9);
    }
    // No spaces: the word ends with the last item before a gap of more than half an em.
    {
        // The first gap is 2 and is passed over; the second, from 40 to 46, is 6 and above 5, so
        // the word ends at 40. As 6 is still below 15, all three items stay in one line.
        ItemReport report({{0, 20, 0}, {22, 40, 0}, {46, 60, 0}});
        GtxTextRecognizer recognizer(&report.Get(), 0);
        recognizer.Recognize();
        ASSERT_EQ(recognizer.GetLines().GetSize(), 1u);
        EXPECT_NEAR(recognizer.GetLines()[0]->GetFirstWordWidth(), 40, 1e-9);
    }
}

// The items are turned by 30 degrees, yet the line must report the coordinates the spec had before
// the turn: the baseline from 10 to 90 at height 20. The gap of 5 between the items is small
// enough to make them one line.
TEST(TextRecognitionLine, BaselineAndRectangleLieInTheLineFrame) {
    const double angle = M_PI / 6;
    ItemReport report({{10, 50, 20, 10, angle}, {55, 90, 20, 10, angle}});
    GtxTextRecognizer recognizer(&report.Get(), 0);
    recognizer.Recognize();
    ASSERT_EQ(recognizer.GetLines().GetSize(), 1u);
    GtxTextRecognitionLine& line = *recognizer.GetLines()[0];
    EXPECT_NEAR(line.GetAngle(), angle, 1e-9);
    GPoint start, end;
    line.GetBaseLine(start, end);
    EXPECT_NEAR(start.x, 10, 1e-9);
    EXPECT_NEAR(start.y, 20, 1e-9);
    EXPECT_NEAR(end.x, 90, 1e-9);
    const GRect rect = line.GetRect();
    EXPECT_NEAR(rect.top - rect.bottom, 12, 1e-9);
    // Without fonts to measure, the inked extent is the baselines'.
    EXPECT_NEAR(line.GetGlyphCenter(), 50, 1e-9);
    // Without glyphs there is no dominant size: it stays not computed.
    EXPECT_EQ(line.GetDominantPointSize(), GtxTextRecognitionLine::kNotComputedLarge);
    EXPECT_TRUE(line.GetDominantFontName().IsEmpty());
}

// Paragraphs of one column: lines given by their left and right edge, top down, 14 apart.
struct ParagraphCase {
    // Entry i of blockSizes and entry i of alignments describe the same block, in block order. The
    // alignment codes are 0 for left, 1 for centred, 2 for right and 3 for justified.
    const char* name;
    std::vector<std::pair<double, double>> lines;
    std::vector<int32_t> blockSizes;
    std::vector<int32_t> alignments;
};

class ParagraphDetection : public ::testing::TestWithParam<ParagraphCase> {};

// Mode 1 is the one that forms paragraph blocks. The first word's width matters here because a
// line that ends early closes a left-aligned paragraph only when the next line's first word would
// have fitted behind it.
TEST_P(ParagraphDetection, SplitsParagraphsAndFindsTheirAlignment) {
    const ParagraphCase& c = GetParam();
    std::vector<ItemSpec> specs;
    double y = 700;
    for (const auto& [left, right] : c.lines) {
        // Two items per line, so that the first word ends at the first item's space.
        const double middle = left + 20;
        // The space at left + 15 makes every first word 15 wide. The next item starts 1 further on
        // than this one ends, well below 1.5 em, so the two always join into one line; a case's
        // right edge must lie beyond left + 21.
        specs.push_back({left, middle, y, 10, 0, true, left + 15});
        specs.push_back({middle + 1, right, y});
        y -= 14;
    }
    ItemReport report(specs);
    GtxTextRecognizer recognizer(&report.Get(), 1);
    recognizer.Recognize();
    std::vector<int32_t> sizes, alignments;
    for (GtxRecognitionBlock* block : recognizer.GetBlocks()) {
        sizes.push_back(int32_t(block->GetLines().GetSize()));
        alignments.push_back(block->GetAlignment());
        // Wherever a block ends, its last line must carry state 2, also when the block is a single
        // line.
        EXPECT_TRUE(block->GetLines().Last()->HasParagraphState(2));
    }
    EXPECT_EQ(sizes, c.blockSizes);
    EXPECT_EQ(alignments, c.alignments);
}

// In flush_left_ragged the line ending at 290 leaves 10 up to the widest edge at 300, too little
// for a word of 15, so the paragraph goes on. In left_paragraph_ends_after_a_short_line the third
// line leaves 150, the word would have fitted, and the fourth line opens a new block. The centred
// lines share the middle 200. Lines equal at both edges count as justified, though they would suit
// the other alignments too, and a single line counts as left.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParagraphDetection,
    ::testing::Values(ParagraphCase{"one_line", {{72, 300}}, {1}, {0}},
                      ParagraphCase{"justified_then_a_short_last_line", {{72, 300}, {72, 300}, {72, 180}}, {3}, {3}},
                      ParagraphCase{"flush_left_ragged", {{72, 300}, {72, 290}, {72, 296}, {72, 150}}, {4}, {0}},
                      ParagraphCase{"left_paragraph_ends_after_a_short_line",
                                    {{72, 300}, {72, 290}, {72, 150}, {72, 296}},
                                    {3, 1},
                                    {0, 0}},
                      ParagraphCase{"flush_right", {{100, 300}, {80, 300}, {150, 300}}, {3}, {2}},
                      ParagraphCase{"centred", {{100, 300}, {120, 280}, {150, 250}}, {3}, {1}},
                      ParagraphCase{"equal_lines_only", {{72, 300}, {72, 300}}, {2}, {3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Mode 3 separates columns. In the first page the gap from 250 to 300 is 50, far above 15, so
// there are six lines in two blocks; in the second the gap is 0, so each height gives one line and
// nothing is left to split.
TEST(LineBlocks, ColumnsSideBySideSplitAndTouchingExtentsStayTogether) {
    // Two columns of three lines at the same heights.
    std::vector<ItemSpec> apart, touching;
    for (int i = 0; i < 3; ++i) {
        const double y = 700 - 14 * i;
        apart.push_back({72, 250, y});
        apart.push_back({300, 480, y});
        touching.push_back({72, 250, y});
        touching.push_back({250, 420, y});
    }
    {
        ItemReport report(apart);
        GtxTextRecognizer recognizer(&report.Get(), 3);
        recognizer.Recognize();
        ASSERT_EQ(recognizer.GetBlocks().GetSize(), 2u);
        for (GtxRecognitionBlock* block : recognizer.GetBlocks()) EXPECT_EQ(block->GetLines().GetSize(), 3u);
    }
    {
        // Items that touch join into one line already; the page is one column of three lines.
        ItemReport report(touching);
        GtxTextRecognizer recognizer(&report.Get(), 3);
        recognizer.Recognize();
        ASSERT_EQ(recognizer.GetBlocks().GetSize(), 1u);
        EXPECT_EQ(recognizer.GetBlocks()[0]->GetLines().GetSize(), 3u);
    }
}

// Selection acts on whole directions, not on single lines: all four lines are recognized, but the
// unturned pair has no selected item and therefore yields neither a block nor a text group.
TEST(LineBlocks, OnlyDirectionsWithSelectedTextGetBlocks) {
    std::vector<ItemSpec> specs = {{72, 200, 700, 10, 0, false},
                                   {72, 200, 686, 10, 0, false},
                                   {72, 200, 300, 10, M_PI / 2, true},
                                   {72, 200, 286, 10, M_PI / 2, false}};
    ItemReport report(specs);
    GtxTextRecognizer recognizer(&report.Get(), 2);
    recognizer.Recognize();
    EXPECT_EQ(recognizer.GetLines().GetSize(), 4u);
    // Mode 2: one block per direction, and only the turned direction has selected text; it
    // takes the unselected line of its direction along.
    ASSERT_EQ(recognizer.GetBlocks().GetSize(), 1u);
    EXPECT_EQ(recognizer.GetBlocks()[0]->GetLines().GetSize(), 2u);
    GtxTextGroupTable groups;
    recognizer.CollectTextGroups(groups);
    ASSERT_EQ(groups.GetSize(), 1u);
    EXPECT_NEAR(groups[0]->angle, M_PI / 2, 1e-9);
}

// The expected values fit this rule: take the first index whose count is below half of the first
// count, 0 when there is none, and -1 for an empty table. For {8, 6, 5, 3, 3} half is 4 and index
// 3 is the first below it; in {8, 6, 5, 4, 4} the counts only reach 4, so the result is 0.
TEST(LineClusters, ScaleChoice) {
    struct Case {
        GTable<int32_t> counts;
        int32_t chosen;
    };
    const std::vector<Case> cases = {
        {{}, -1},
        {{4}, 0},
        {{4, 4, 4, 4, 4}, 0},
        {{4, 1, 1, 1, 1}, 1},
        {{8, 5, 2, 2, 1}, 2},
        {{8, 8, 8, 8, 2}, 4},
        {{8, 6, 5, 3, 3}, 3},
        {{8, 6, 5, 4, 4}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GtxLineCluster::ChooseScale(c.counts), c.chosen);
}

// Pages written by ghostscript.
class GhostscriptPages : public PdfBuilderTestDir {
protected:
    // The font metrics are set up before any test body opens a page, since the recognition
    // measures glyphs with them.
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        UseInstalledFontMetrics();
        RequireTools("gs", "pdftotext");
    }

    // Returns the path even when writing failed: a fatal assertion is not possible in a function
    // that returns a value, so the failure is only recorded and the test carries on.
    std::string Write(const std::string& leaf, const std::string& ps) {
        const std::string path = Path(leaf);
        EXPECT_TRUE(WriteGhostscriptPdf(ps, path)) << leaf;
        return path;
    }
};

// The column procedure takes an array of strings and an x, and sets y back to 700 on each call.
// Both columns therefore have baselines at 700, 687 and 674, which is what makes reading by column
// and reading by row give different results.
const char* const kTwoColumns = R"PS(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica-Bold findfont 16 scalefont setfont
72 740 moveto (Reading order across two columns) show
/Helvetica findfont 10 scalefont setfont
/column { /x exch def /y 700 def { x y moveto show /y y 13 sub def } forall } def
[ (The first column begins here and) (carries its sentences downward) (until the column ends at last.) ] 72 column
[ (Second column text starts at the) (same height as the first one and) (ends three lines further down.) ] 340 column
showpage
)PS";

// Seven lines are the heading and three per column; mode 1 gathers them into the heading, the left
// column and the right column. Texts are compared without spaces, so differences in spacing
// between the two readers do not count.
TEST_F(GhostscriptPages, TwoColumnsAreReadColumnByColumnAsPdftotextReads) {
    const std::string pdf = Write("columns.pdf", kTwoColumns);
    RecognizedPage page(pdf, 1);
    EXPECT_EQ(page.Recognizer().GetLines().GetSize(), 7u);
    GtxTextGroupTable& groups = page.Groups();
    ASSERT_EQ(groups.GetSize(), 3u);
    EXPECT_EQ(GroupText(*groups[0]), "Readingorderacrosstwocolumns");
    EXPECT_EQ(GroupsText(groups), PdftotextCompact(pdf));
}

// The same page in mode 0, where each line is its own group: the order now goes down the page by
// height and from left to right within a height.
TEST_F(GhostscriptPages, LineGroupsAtOneHeightAreReadRowByRow) {
    const std::string pdf = Write("rows.pdf", kTwoColumns);
    RecognizedPage page(pdf, 0);
    const std::vector<std::string> texts = page.Texts();
    const std::vector<std::string> expected = {"Readingorderacrosstwocolumns", "Thefirstcolumnbeginshereand",
                                               "Secondcolumntextstartsatthe",  "carriesitssentencesdownward",
                                               "sameheightasthefirstoneand",   "untilthecolumnendsatlast.",
                                               "endsthreelinesfurtherdown."};
    EXPECT_EQ(texts, expected);
}

// A page of paragraphs set flush left, centred and flush right, and, when asked, a justified
// paragraph (its spaces stretched) below them.
const char* const kAlignedPrologue = R"PS(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 10 scalefont setfont
/y 720 def
/next { /y y 13 sub def } def
/gap { /y y 30 sub def } def
/left { 72 y moveto show next } def
/centred { dup stringwidth pop 2 div 306 exch sub y moveto show next } def
/right { dup stringwidth pop 540 exch sub y moveto show next } def
/spaces { 0 exch { 32 eq { 1 add } if } forall } def
/justified { /s exch def 72 y moveto 330 s stringwidth pop sub s spaces div 0 32 s widthshow next } def
)PS";

// Each pair is a text and the prologue procedure that sets it; an empty text means that the
// procedure is called alone, as for the gap. Each line moves y down by 13 and a gap by 30 more, so
// paragraphs are 43 apart. Left lines start at 72, centred ones lie about 306 and right ones end
// at 540.
const std::vector<std::pair<std::string, std::string>> kAlignedLines = {
    {"A flush left paragraph whose lines are nearly as long", "left"},
    {"as each other, so that every following first word", "left"},
    {"would not have fitted.", "left"},
    {"", "gap"},
    {"A centred heading line", "centred"},
    {"with a longer second line below it", "centred"},
    {"and a short third", "centred"},
    {"", "gap"},
    {"Lines set flush against the right edge", "right"},
    {"of the column, each one of its own length,", "right"},
    {"end together.", "right"},
};

// A justified line is stretched to a width of 330, from 72 to 402, by sharing the missing width
// among its spaces. It must contain at least one space, or the PostScript division fails. The last
// line is set with left so that it keeps its natural width.
const std::vector<std::pair<std::string, std::string>> kJustifiedLines = {
    {"", "gap"},
    {"Justified lines stretch their spaces so that both edges of a", "justified"},
    {"column are straight, the left one and the right one alike,", "justified"},
    {"while the last line stays short.", "left"},
};

// Returns the PostScript and fills written with the same texts in setting order, without spaces,
// as the expected reading order.
std::string AlignedPage(bool justified, std::string& written) {
    std::string ps = kAlignedPrologue;
    written.clear();
    std::vector<std::pair<std::string, std::string>> lines = kAlignedLines;
    if (justified) lines.insert(lines.end(), kJustifiedLines.begin(), kJustifiedLines.end());
    for (const auto& [text, how] : lines) {
        // The text goes into a PostScript string as it is, so the tables must not contain
        // backslashes or unbalanced parentheses.
        ps += text.empty() ? how + "\n" : "(" + text + ") " + how + "\n";
        written += WithoutSpaces(text);
    }
    return ps + "showpage\n";
}

// Four paragraphs of three lines give the 12 lines and one block for each alignment code, in order
// down the page.
TEST_F(GhostscriptPages, ParagraphBlocksCarryTheirAlignment) {
    std::string written;
    const std::string pdf = Write("aligned.pdf", AlignedPage(true, written));
    RecognizedPage page(pdf, 1);
    EXPECT_EQ(page.Recognizer().GetLines().GetSize(), 12u);
    EXPECT_EQ(page.Alignments(), (std::vector<int32_t>{0, 1, 2, 3}));
    // The stretched spaces lead pdftotext astray; the order written is the one to read.
    EXPECT_EQ(GroupsText(page.Groups()), written);
}

TEST_F(GhostscriptPages, CentredAndRightAlignedBlocksAreReadAsPdftotextReads) {
    std::string written;
    const std::string pdf = Write("aligned.pdf", AlignedPage(false, written));
    RecognizedPage page(pdf, 1);
    EXPECT_EQ(page.Alignments(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(GroupsText(page.Groups()), PdftotextCompact(pdf));
    EXPECT_EQ(GroupsText(page.Groups()), written);
}

// Three lines turned about their first line's start.
std::string TurnedLines(double degrees) {
    return "%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica findfont 12 scalefont setfont\n"
           "gsave 300 400 translate " +
           std::to_string(degrees) +
           " rotate\n0 0 moveto (First turned line) show\n0 -16 moveto (Second turned line) show\n"
           "0 -32 moveto (Third turned line) show\ngrestore showpage\n";
}

class TurnedText : public GhostscriptPages, public ::testing::WithParamInterface<double> {};

TEST_P(TurnedText, LinesFollowTheirBaselineDirection) {
    const double degrees = GetParam();
    RecognizedPage page(Write("turned.pdf", TurnedLines(degrees)), 0);
    ASSERT_EQ(page.Recognizer().GetLines().GetSize(), 3u);
    // Angles are compared modulo a full turn, so that -45 and 315 degrees count as equal. The
    // tolerance of 0.01 radians is a little over half a degree.
    for (GtxTextRecognitionLine* line : page.Recognizer().GetLines())
        EXPECT_NEAR(std::remainder(line->GetAngle() - degrees * M_PI / 180, 2 * M_PI), 0, 0.01);
    EXPECT_EQ(page.Texts(), (std::vector<std::string>{"Firstturnedline", "Secondturnedline", "Thirdturnedline"}));
}

// Test names may not contain a minus sign, so 90 is added first: -45 becomes deg45 and 30 becomes
// deg120.
INSTANTIATE_TEST_SUITE_P(Angles, TurnedText, ::testing::Values(30.0, 90.0, -45.0),
                         [](const auto& info) { return "deg" + std::to_string(int(std::lround(info.param + 90))); });

// Pages that give the recognition little or odd geometry to work with.
struct OddPageCase {
    const char* name;
    std::string content;
    // Text groups and blank-line groups are counted together, so a case need not say which of the
    // two a line becomes.
    size_t groups;  // in mode 0 and mode 1
};

class OddPages : public ::testing::TestWithParam<OddPageCase> {};

// All four modes must get through each page without failing and without an empty group; the number
// of groups is compared only for modes 0 and 1.
TEST_P(OddPages, AreRecognisedWithoutFailing) {
    const OddPageCase& c = GetParam();
    UseInstalledFontMetrics();
    const std::string resources = "/Font << /F1 << " + ContentBuilder::StandardFont("Helvetica") + " >> >>";
    const std::string path = ContentBuilder::TempFile(std::string(c.name) + ".pdf");
    {
        // The inner scope closes the stream, so the whole file is on disk before the document
        // opens it.
        std::ofstream out(path, std::ios::binary);
        out << ContentBuilder::OnePage(resources, c.content, 400, 400);
    }
    GODocument document{GPathName(path)};
    std::shared_ptr<GOPage> page = document.GetPage(0);
    for (int32_t mode : {0, 1, 2, 3}) {
        GtxTextRecognizer recognizer(*page, mode);
        recognizer.Recognize();
        GtxTextGroupTable groups;
        recognizer.CollectTextGroups(groups);
        recognizer.CollectBlankLineGroups(groups);
        if (mode <= 1) {
            EXPECT_EQ(groups.GetSize(), c.groups) << "mode " << mode;
        }
        for (const GtxTextGroupPtr& group : groups) EXPECT_FALSE(group->texts.IsEmpty());
    }
}

// In huge_coordinates the two lines are 20 apart at 9e10, where neighbouring single-precision
// values lie 8192 apart; telling the lines apart needs double precision. With a font size of zero
// the two texts must still give two groups.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddPages,
    ::testing::Values(OddPageCase{"empty_page", "", 0}, OddPageCase{"one_glyph", "BT /F1 12 Tf 50 50 Td (A) Tj ET", 1},
                      OddPageCase{"zero_size_font", "BT /F1 0 Tf 50 50 Td (abc) Tj 0 20 Td (def) Tj ET", 2},
                      OddPageCase{"singular_text_matrix", "BT /F1 12 Tf 0 0 0 0 50 50 Tm (abc) Tj ET", 1},
                      OddPageCase{"huge_coordinates",
                                  "BT /F1 12 Tf 1 0 0 1 90000000000 90000000000 Tm (abc) Tj 0 -20 Td (def) Tj ET", 2},
                      OddPageCase{"only_spaces", "BT /F1 12 Tf 50 50 Td (   ) Tj ET", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace textrecognition

namespace textrecognition {

// A line of spaces has no ink: with an embedded font its glyph outlines say so and it is a
// blank line; in a font that is not embedded only the baselines measure it, and it is not.
TEST(BlankLines, SpacesInAnEmbeddedFontMakeABlankLine) {
    SetUpTextFontFolders();
    UseInstalledFontMetrics();
    // Two lines with ink and two of spaces, one of each per font. Three count as ordinary lines,
    // since the Helvetica spaces stay among them, and only the IPAGothic spaces become a blank
    // line.
    const std::string path = WriteSourcePdf("blank-lines.pdf", {{u"Ink here", "IPAGothic", 12, GPoint(50, 300)},
                                                                {u"    ", "IPAGothic", 12, GPoint(50, 280)},
                                                                {u"Ink too", "Helvetica", 12, GPoint(50, 200)},
                                                                {u"    ", "Helvetica", 12, GPoint(50, 180)}});
    GODocument document{GPathName(path)};
    std::shared_ptr<GOPage> page = document.GetPage(0);
    GtxTextRecognizer recognizer(*page, 0);
    recognizer.Recognize();
    EXPECT_EQ(recognizer.GetLines().GetSize(), 3u);
    ASSERT_EQ(recognizer.GetBlankLines().GetSize(), 1u);
    GtxTextRecognitionLine& blank = *recognizer.GetBlankLines()[0];
    // A result of 0 from find means that the name begins with these letters, which confirms that
    // the blank line is the one in the embedded font.
    EXPECT_EQ(blank.GetFirstItem()->GetTextObject()->GetFont()->GetFontName(true).GetUTF8().find("IPA"), 0u);

    GtxTextGroupTable groups;
    recognizer.CollectTextGroups(groups);
    ASSERT_EQ(groups.GetSize(), 3u);
    // Blank-line groups are appended to the table that already holds the text groups, so the blank
    // line comes last, at index 3, although it lies second from the top of the page.
    recognizer.CollectBlankLineGroups(groups);
    ASSERT_EQ(groups.GetSize(), 4u);
    EXPECT_EQ(TextOf(*groups[3]->texts[0]), "    ");
    EXPECT_EQ(TextOf(*groups[0]->texts[0]), "Ink here");
}

}  // namespace textrecognition
