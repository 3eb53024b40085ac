#include "GtxTextInfo.h"
#include "LayoutTestSupport.h"

using namespace layout_test;

class ParagraphLayoutTest : public TextLayoutFixture {
protected:
    // Gives the text a layout of its own of the type (as an edit text made from gathered
    // items gets it), initialized over its glyphs, sorted or not.
    static void InitializeOwnLayout(GtxEditText& text, const GtxEditTextLayoutType& type, bool sorted) {
        text.SetLayout(GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateLayout(text, type, 0));
        GtxGlyphSorter sorter(text.GetGlyphTable(), sorted);
        text.GetLayout()->Initialize(text, false, sorter, nullptr);
    }
};

// Helvetica 10 pt into a 200-pt rectangle: "…lazy dog" ends 197.86 pt from the line start and
// its space hangs to 200.64; "while" opens the second line. The first line's reference is the
// area's left edge, its middle, or its right edge.
struct ParagraphAlignmentCase {
    int alignment;
    const char* name;
    double firstLineStart;   // x of "T"
    double secondLineStart;  // x of "w"
};
void PrintTo(const ParagraphAlignmentCase& c, std::ostream* os) {
    *os << c.name;
}

class ParagraphAlignmentTest : public ParagraphLayoutTest,
                               public ::testing::WithParamInterface<ParagraphAlignmentCase> {};

TEST_P(ParagraphAlignmentTest, ReflowsIntoTheRectangleAsTheAlignmentSays) {
    RequireTools("pdftotext", "qpdf");
    const ParagraphAlignmentCase& c = GetParam();
    const std::u16string sentence =
        u"The quick brown fox jumps over the lazy dog while the cat sleeps on a warm windowsill.";
    // The text first stands on one long line elsewhere on the page.
    AddCharacters("Helvetica", sentence, 10, GPoint(20, 300));
    const GRect area(50, 500, 250, 700);
    auto layout = RectLayout(c.alignment, area, 10);
    ASSERT_NE(layout, nullptr);
    auto text = MakeEditText(*layout);
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->DoLayout(*text, commands);

    const std::vector<PlacedLine> lines = Lines(*text);
    ASSERT_NO_FATAL_FAILURE(ExpectSentenceLines(lines, 0.01));
    EXPECT_NEAR(lines[0].firstStart, c.firstLineStart, 0.02);
    EXPECT_NEAR(lines[1].firstStart, c.secondLineStart, 0.02);
    EXPECT_NEAR(lines[0].lastInkEnd - lines[0].firstStart, 197.86, 0.02);
    // The reference of each line: left edge, middle, right edge of the area.
    const double snap[] = {area.left, (area.left + area.right) / 2, area.right};
    for (const PlacedLine& line : lines) {
        double reference = c.alignment == 0   ? line.firstStart
                           : c.alignment == 1 ? (line.firstStart + line.lastInkEnd) / 2
                                              : line.lastInkEnd;
        EXPECT_NEAR(reference, snap[c.alignment], 0.01) << Utf8(line.chars);
    }
    EXPECT_EQ(CountLineBreaks(*text), 1);
    EXPECT_EQ(text->GetGlyphNavigator().CountLines(), 2);
    // The area grew downwards to the new text's bottom; its top and width stayed.
    GQuadPoint quad = text->GetLayout()->GetAreaQuad(text.get(), 0);
    GRect bounds = quad.GetBounds();
    EXPECT_NEAR(bounds.top, 700, 1e-9);
    EXPECT_NEAR(bounds.Width(), 200, 1e-9);
    EXPECT_LT(bounds.bottom, 679);
    EXPECT_GT(bounds.bottom, 679 - 4);

    // The page judged from outside: two lines at those places.
    const std::string path = ApplyAndSave(*text, commands, std::string("paragraph-") + c.name + ".pdf");
    std::vector<BoxWord> words = PdfToTextWords(path);
    ASSERT_EQ(words.size(), 17u);
    EXPECT_EQ(words[0].text, "The");
    EXPECT_EQ(words[9].text, "while");
    EXPECT_NEAR(words[0].xMin, c.firstLineStart, 0.5);
    EXPECT_NEAR(words[9].xMin, c.secondLineStart, 0.5);
    EXPECT_NEAR(words[9].yMax - words[0].yMax, 11, 0.5);
    EXPECT_NEAR(kPageHeight - words[0].yMax, 690 - 2.2, 1.0);  // the baseline less the descent
}

INSTANTIATE_TEST_SUITE_P(Alignments, ParagraphAlignmentTest,
                         ::testing::Values(ParagraphAlignmentCase{0, "left", 50, 50},
                                           ParagraphAlignmentCase{1, "centred", 150 - 197.86 / 2, 150 - 187.28 / 2},
                                           ParagraphAlignmentCase{2, "right", 250 - 197.86, 250 - 187.28}),
                         [](const ::testing::TestParamInfo<ParagraphAlignmentCase>& info) { return info.param.name; });

// Where lines break: widths from the fonts' metrics (Helvetica: "well-" 20.55 pt at 10 pt,
// "aa " 13.9, "aaa" 16.68, three spaces 8.34; "W" 47.2 at 50 pt; IPAGothic ideographs one em wide).
struct ParagraphBreakCase {
    const char* name;
    const char* font;
    std::u16string text;
    double size;
    double width;
    std::vector<std::u16string> lines;
};
void PrintTo(const ParagraphBreakCase& c, std::ostream* os) {
    *os << c.name;
}

class LineBreakingTest : public ParagraphLayoutTest, public ::testing::WithParamInterface<ParagraphBreakCase> {};

TEST_P(LineBreakingTest, BreaksWhereTheWordsAndTheWidthAllow) {
    const ParagraphBreakCase& c = GetParam();
    AddCharacters(c.font, c.text, c.size, GPoint(20, 300));
    GtxEditTextReflowCommandTable commands;
    auto text = LaidOut(0, GRect(50, 500, 50 + c.width, 700), c.size, commands);
    std::vector<std::u16string> lines = LineTexts(*text);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Utf8(lines[i]), Utf8(c.lines[i])) << "line " << i;
    EXPECT_EQ(CountLineBreaks(*text), static_cast<int32_t>(c.lines.size()) - 1);
    for (const PlacedLine& line : Lines(*text)) EXPECT_NEAR(line.firstStart, 50, 0.01) << Utf8(line.chars);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreakingTest,
    ::testing::Values(
        // A hyphen allows a break after it and stays on the upper line.
        ParagraphBreakCase{"hyphen", "Helvetica", u"well-known words", 10, 45, {u"well-", u"known ", u"words"}},
        // Spaces after a word hang past the edge and never start the next line.
        ParagraphBreakCase{"hangingSpaces", "Helvetica", u"aa aaa   bbb", 10, 31, {u"aa aaa   ", u"bbb"}},
        // A word wider than the area is cut glyph by glyph into pieces that fit.
        ParagraphBreakCase{
            "longWord", "Helvetica", u"Pneumonoultramicroscopic", 20, 100, {u"Pneumono", u"ultramicros", u"copic"}},
        // A glyph wider than the area forms a piece of its own.
        ParagraphBreakCase{"glyphWiderThanArea", "Helvetica", u"WW", 50, 20, {u"W", u"W"}},
        // A rectangle without width: one piece per glyph, and the layout ends.
        ParagraphBreakCase{"zeroWidth", "Helvetica", u"ab cd", 10, 0, {u"a", u"b ", u"c", u"d"}},
        // Ideographs break between each other, but a closing full stop never starts a line.
        ParagraphBreakCase{"ideographs",
                           "IPAGothic",
                           u"\u65E5\u672C\u8A9E\u3002\u6F22\u5B57",
                           10,
                           35,
                           {u"\u65E5\u672C", u"\u8A9E\u3002\u6F22", u"\u5B57"}}),
    [](const ::testing::TestParamInfo<ParagraphBreakCase>& info) { return info.param.name; });

TEST_F(ParagraphLayoutTest, CjkTextExtractsInItsNewLines) {
    RequireTools("pdftotext", "qpdf");
    AddCharacters("IPAGothic", u"\u65E5\u672C\u8A9E\u3002\u6F22\u5B57", 10, GPoint(20, 300));
    GtxEditTextReflowCommandTable commands;
    auto text = LaidOut(0, GRect(50, 500, 85, 700), 10, commands);
    const std::string path = ApplyAndSave(*text, commands, "paragraph-cjk.pdf");
    const std::string out = RunTestCommand("pdftotext " + ShellQuote(path) + " - 2>/dev/null").output;
    EXPECT_NE(out.find(Utf8(u"\u65E5\u672C\n\u8A9E\u3002\u6F22\n\u5B57")), std::string::npos) << out;
}

TEST_F(ParagraphLayoutTest, EmptySelectionMakesTheLayoutRunANoOp) {
    AddCharacters("Helvetica", u"one two three four five six", 10, GPoint(20, 300));
    auto layout = RectLayout(0, GRect(50, 500, 100, 700), 10);
    auto text = MakeEditText(*layout);
    GtxEditTextReflowCommandTable first;
    text->GetLayout()->DoLayout(*text, first);
    const std::vector<std::u16string> before = LineTexts(*text);
    const int32_t breaks = CountLineBreaks(*text);
    const int32_t count = text->GetGlyphCount();
    ASSERT_GT(breaks, 0);

    // A wider area would re-break every line, but without a selection nothing happens.
    text->GetLayout()->ResizeArea(*text, 1, GSize(200, 0));
    text->GetSelection().Clear();
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->DoLayout(*text, commands);
    EXPECT_TRUE(commands.HasNoCommands());
    EXPECT_EQ(LineTexts(*text), before);
    EXPECT_EQ(CountLineBreaks(*text), breaks);
    EXPECT_EQ(text->GetGlyphCount(), count);
    EXPECT_TRUE(text->GetSelection().GetRange().IsEmpty());
}

TEST_F(ParagraphLayoutTest, CaretAndSelectionStayOnTheirGlyphsAcrossRelayouts) {
    const std::u16string sentence = u"The quick brown fox jumps over the lazy dog";
    AddCharacters("Helvetica", sentence, 10, GPoint(20, 300));
    GtxEditTextReflowCommandTable commands;
    auto text = LaidOut(0, GRect(50, 500, 250, 700), 10, commands);
    ASSERT_EQ(CountLineBreaks(*text), 0);

    // Caret before "f" of "fox", selection from "q" to "z" (the caret side), with its flag.
    auto glyphOf = [&](size_t charIndex) { return text->GetGlyphOfText(fTexts[charIndex]); };
    const GtxEditTextGlyphBase* caret = glyphOf(sentence.find(u"fox"));
    const GtxEditTextGlyphBase* anchor = glyphOf(sentence.find(u'q'));
    const GtxEditTextGlyphBase* side = glyphOf(sentence.find(u'z'));
    text->GetGlyphNavigator().SetCurrentIndex(text->IndexOfGlyph(caret));
    text->GetSelection().SetRange(text->IndexOfGlyph(anchor), text->IndexOfGlyph(side), true);

    // Narrower, then wider again: line-break glyphs come and go around the caret and the selection.
    for (double edgeMove : {-150.0, 150.0, -120.0}) {
        text->GetLayout()->ResizeArea(*text, 1, GSize(edgeMove, 0));
        GtxEditTextReflowCommandTable again;
        text->GetLayout()->DoLayout(*text, again);
        EXPECT_EQ(text->GetGlyph(text->GetGlyphNavigator().GetCurrentIndex()), caret) << edgeMove;
        const GtxGlyphRange& range = text->GetSelection().GetRange();
        EXPECT_EQ(text->GetGlyph(range.start), anchor) << edgeMove;
        EXPECT_EQ(text->GetGlyph(range.end), side) << edgeMove;
        EXPECT_TRUE(range.flag);
    }
    EXPECT_GE(CountLineBreaks(*text), 2);
}

TEST_F(ParagraphLayoutTest, AreaShrinksFromTheBottomWhenLinesGo) {
    AddCharacters("Helvetica", u"aaa bbb ccc", 10, GPoint(20, 300));
    GtxEditTextReflowCommandTable commands;
    auto text = LaidOut(0, GRect(50, 500, 70, 700), 10, commands);
    ASSERT_EQ(LineTexts(*text).size(), 3u);
    GRect three = text->GetLayout()->GetAreaQuad(text.get(), 0).GetBounds();

    text->GetLayout()->ResizeArea(*text, 1, GSize(20, 0));  // room for "aaa bbb"
    GtxEditTextReflowCommandTable again;
    text->GetLayout()->DoLayout(*text, again);
    ASSERT_EQ(LineTexts(*text).size(), 2u);
    GRect two = text->GetLayout()->GetAreaQuad(text.get(), 0).GetBounds();
    EXPECT_NEAR(two.top, three.top, 1e-9);
    EXPECT_NEAR(two.bottom - three.bottom, 11, 0.01);  // one line distance less
    EXPECT_NEAR(two.Width(), 40, 1e-9);
}

TEST_F(ParagraphLayoutTest, RightAlignedTrailingSpacesFollowBeyondTheEdge) {
    AddCharacters("Helvetica", u"aaa   bbb", 10, GPoint(20, 300));
    GtxEditTextReflowCommandTable commands;
    auto text = LaidOut(2, GRect(50, 500, 67, 700), 10, commands);
    // The last "a" ends on the edge; the three spaces after it start there.
    GPoint s, e;
    text->GetGlyphOfText(fTexts[2])->GetPoints(s, e);
    EXPECT_NEAR(e.x, 67, 0.01);
    text->GetGlyphOfText(fTexts[3])->GetPoints(s, e);
    EXPECT_NEAR(s.x, 67, 0.01);
    EXPECT_NEAR(s.y, 690, 0.01);
    text->GetGlyphOfText(fTexts[8])->GetPoints(s, e);
    EXPECT_NEAR(e.x, 67, 0.01);
    EXPECT_NEAR(s.y, 679, 0.01);
}

TEST_F(ParagraphLayoutTest, CommandsAreRecordedOnlyForGlyphsThatMoved) {
    AddCharacters("Helvetica", u"ab cd", 10, GPoint(50, 690));
    GtxEditTextReflowCommandTable commands;
    auto text = LaidOut(0, GRect(50, 500, 250, 700), 10, commands);
    // The text already stands where a left-aligned paragraph puts it.
    EXPECT_TRUE(commands.HasNoCommands());
    text->GetLayout()->Translate(*text, GSize(10, -5), commands);
    for (GOText* t : fTexts) {
        const GtxEditTextGlyphBase* g = text->GetGlyphOfText(t);
        ASSERT_TRUE(commands.HasCommands(g));
        ASSERT_EQ(commands.GetCommands(g).GetSize(), 1u);
        const auto* move = static_cast<const GtxTranslateCommand*>(commands.GetCommands(g)[0]);
        EXPECT_DOUBLE_EQ(move->GetDx(), 10);
        EXPECT_DOUBLE_EQ(move->GetDy(), -5);
    }
    GRect moved = text->GetLayout()->GetAreaQuad(text.get(), 0).GetBounds();
    EXPECT_NEAR(moved.left, 60, 1e-9);
    EXPECT_NEAR(moved.top, 695, 1e-9);
}

TEST(EditTextLayoutFactory, MakesThePairsItSupports) {
    struct Case {
        int kind, alignment;
        bool made;
    };
    GtxEditTextLayoutFactory& factory = GtxEditTextLayoutFactory::GetEditTextLayoutFactory();
    const GRect rect(10, 20, 110, 220);
    for (const Case& c : {Case{1, 0, true}, Case{1, 1, true}, Case{1, 2, true}, Case{1, 3, false}, Case{1, 4, false},
                          Case{0, 3, false}, Case{2, 0, false}, Case{-1, 1, false}}) {
        std::unique_ptr<GtxEditTextLayout> layout(
            factory.CreateEditTextLayoutInRect(GtxEditTextLayoutType(c.kind, c.alignment), rect, 12, 0, 0, 13.2, 0));
        EXPECT_EQ(layout != nullptr, c.made) << c.kind << "/" << c.alignment;
        if (!layout) continue;
        EXPECT_EQ(layout->GetLayoutType(), GtxEditTextLayoutType(c.kind, c.alignment));
        // The anchor: the first baseline 12 below the top, at the alignment's edge or middle.
        const auto* paragraph = dynamic_cast<const GtxTextParagraphLayout*>(layout.get());
        ASSERT_NE(paragraph, nullptr);
        const double x[] = {10, 60, 110};
        EXPECT_DOUBLE_EQ(paragraph->GetAnchor().x, x[c.alignment]);
        EXPECT_DOUBLE_EQ(paragraph->GetAnchor().y, 208);
        EXPECT_DOUBLE_EQ(paragraph->GetLineSpacing().height, -13.2);
        // A margin widens the area on every side.
        GRect withMargin = layout->GetAreaQuad(nullptr, 2).GetBounds();
        EXPECT_DOUBLE_EQ(withMargin.Width(), 104);
        EXPECT_DOUBLE_EQ(withMargin.Height(), 204);
        std::unique_ptr<GtxEditTextLayout> clone(layout->Clone());
        EXPECT_EQ(clone->GetLayoutType(), layout->GetLayoutType());
    }
}

TEST_F(ParagraphLayoutTest, RecognisesTheLinesOfTextAsItStands) {
    // Two lines 14 pt apart; the second starts left of the first one's end.
    AddCharacters("Helvetica", u"first line", 10, GPoint(100, 600));
    AddCharacters("Helvetica", u"second", 10, GPoint(100, 586));
    auto text = MakeEditText(*RectLayout(0, GRect(0, 0, 10, 10), 10));
    InitializeOwnLayout(*text, {1, 0}, true);
    const auto* layout = dynamic_cast<const GtxLeftAlignParagraphLayout*>(text->GetLayout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(text->GetGlyphNavigator().CountLines(), 2);
    ASSERT_EQ(layout->GetLineReferences().GetSize(), 2u);
    EXPECT_NEAR(layout->GetLineReferences()[1].y, 586, 1e-9);
    EXPECT_NEAR(layout->GetLineSpacing().height, -14, 1e-9);
    EXPECT_NEAR(layout->GetAnchor().x, 100, 1e-9);
    EXPECT_NEAR(layout->GetAnchor().y, 600, 1e-9);
    // The area is the text's bounds: from the left of both lines to the end of the longer one.
    EXPECT_NEAR(layout->GetAreaRect().left, 100, 1e-9);
    EXPECT_NEAR(layout->GetAreaRect().right, fTexts[9]->GetEndMatrix().e, 1e-6);
    EXPECT_GT(layout->GetAreaRect().top, 600);
    EXPECT_LT(layout->GetAreaRect().bottom, 586);
    // Laying it out again in its own area changes nothing.
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->DoLayout(*text, commands);
    EXPECT_TRUE(commands.HasNoCommands());
    EXPECT_EQ(text->GetGlyphNavigator().CountLines(), 2);
}

TEST_F(ParagraphLayoutTest, OneLineGetsALineDistanceOfItsDominantSize) {
    AddCharacters("Helvetica", u"abc", 20, GPoint(100, 600));
    auto text = MakeEditText(*RectLayout(0, GRect(0, 0, 10, 10), 10));
    InitializeOwnLayout(*text, {1, 2}, false);
    const auto* layout = dynamic_cast<const GtxRightAlignParagraphLayout*>(text->GetLayout());
    ASSERT_NE(layout, nullptr);
    EXPECT_NEAR(layout->GetLineSpacing().height, -22, 1e-9);
    // A right-aligned paragraph is anchored at the end of its first line's ink.
    EXPECT_NEAR(layout->GetAnchor().x, fTexts[2]->GetEndMatrix().e, 1e-6);
}

TEST_F(ParagraphLayoutTest, EmptyTextGetsADefaultAreaAndLaysOut) {
    GtxEditText text(GPoint(100, 500), 0, GMatrix(), 0, GtxEditTextLayoutType(1, 1));
    ASSERT_EQ(text.GetGlyphCount(), 2);
    const auto* layout = dynamic_cast<const GtxCenteredParagraphLayout*>(text.GetLayout());
    ASSERT_NE(layout, nullptr);
    const double h = GetDefaultFontSize(GMatrix());
    // Ten font sizes wide, a third of the size below the baseline to one size above it.
    EXPECT_NEAR(layout->GetAreaRect().left, 100, 1e-9);
    EXPECT_NEAR(layout->GetAreaRect().Width(), 10 * h, 1e-9);
    EXPECT_NEAR(layout->GetAreaRect().bottom, 500 - h / 3, 1e-9);
    EXPECT_NEAR(layout->GetAreaRect().top, 500 + h, 1e-9);
    EXPECT_EQ(layout->GetLineReferences().GetSize(), 1u);
    EXPECT_NEAR(layout->GetLineSpacing().height, -GetDefaultLeading(GMatrix()), 1e-9);
    GtxEditTextReflowCommandTable commands;
    text.GetLayout()->DoLayout(text, commands);
    EXPECT_TRUE(commands.HasNoCommands());
    EXPECT_EQ(text.GetGlyphCount(), 2);
}

TEST_F(ParagraphLayoutTest, BadSizesGiveFinitePositions) {
    // Text of size 0 has no extent: it fits anywhere, and nothing becomes NaN.
    AddCharacters("Helvetica", u"zero size", 0, GPoint(20, 300));
    GtxEditTextReflowCommandTable commands;
    auto text = LaidOut(1, GRect(50, 500, 250, 700), 10, commands);
    const std::vector<PlacedLine> lines = Lines(*text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].firstStart, 150, 0.01);
    // An area turned inside out by a resize (right edge left of the left one) still ends.
    text->GetLayout()->ResizeArea(*text, 1, GSize(-400, 0));
    text->GetLayout()->DoLayout(*text, commands);
    EXPECT_FALSE(Lines(*text).empty());
}

TEST_F(ParagraphLayoutTest, NegativeCharacterSpacingNeverPullsAGlyphBeforeItsPredecessor) {
    AddCharacters("Helvetica", u"abcd", 10, GPoint(50, 690));
    auto layout = RectLayout(0, GRect(50, 500, 250, 700), 10);
    auto text = MakeEditText(*layout);
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->SetCharacterSpacing(*text, -100, commands);
    double previousStart = -1e9;
    for (GOText* t : fTexts) {
        GPoint s, e;
        text->GetGlyphOfText(t)->GetPoints(s, e);
        EXPECT_GE(s.x, previousStart - 1e-9);
        previousStart = s.x;
    }
    // Every glyph starts where the one before it starts: the offsets were clamped to minus
    // the extents.
    GPoint first, last, end;
    text->GetGlyphOfText(fTexts[0])->GetPoints(first, end);
    text->GetGlyphOfText(fTexts[3])->GetPoints(last, end);
    EXPECT_NEAR(last.x, first.x, 1e-9);
    // Word spacing on a text without spaces stores the wanted vector and changes no glyph.
    text->GetLayout()->SetWordSpacing(*text, 3, commands);
    EXPECT_NEAR(text->GetLayout()->GetWordSpacing().width, 3, 1e-12);
    text->GetGlyphOfText(fTexts[3])->GetPoints(last, end);
    EXPECT_NEAR(last.x, first.x, 1e-9);
}

TEST_F(ParagraphLayoutTest, GatheredItemsOfAPageReflowIntoTheRectangle) {
    RequireTools("pdftotext", "qpdf");
    const std::u16string sentence =
        u"The quick brown fox jumps over the lazy dog while the cat sleeps on a warm windowsill.";
    AddCharacters("Helvetica", sentence, 10, GPoint(20, 300));
    Reopen(SavePage("paragraph-gathered-source.pdf"));
    GtxTextInfoReport report;
    GtxGatherTextItemsVisitor gather(0, &report);
    gather.GatherContent(*fContent);
    ASSERT_EQ(report.GetItems().GetSize(), sentence.size());

    // As the report writer does it: a centred paragraph for the rectangle, copied and fitted.
    auto layout = RectLayout(1, GRect(50, 500, 250, 700), 10);
    std::unique_ptr<GtxEditText> text = GtxEditTextFromTextInfoReport(report, GMatrix(), *layout);
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->DoLayout(*text, commands);
    const std::vector<PlacedLine> lines = Lines(*text);
    ASSERT_NO_FATAL_FAILURE(ExpectSentenceLines(lines, 0.05));

    const std::string path = ApplyAndSave(*text, commands, "paragraph-gathered.pdf");
    std::vector<BoxWord> words = PdfToTextWords(path);
    ASSERT_EQ(words.size(), 17u);
    EXPECT_EQ(words[9].text, "while");
    EXPECT_NEAR(words[0].xMin, 150 - 197.86 / 2, 0.5);
    EXPECT_NEAR(words[8].xMax, 150 + 197.86 / 2, 0.5);
    EXPECT_NEAR(words[9].xMin, 150 - 187.28 / 2, 0.5);
    EXPECT_NEAR(words[9].yMax - words[0].yMax, 11, 0.5);
}

TEST_F(ParagraphLayoutTest, ResizingTheOppositeEdgeKeepsTheReferencesAndBreaksAnew) {
    AddCharacters("Helvetica", u"aaa bbb ccc", 10, GPoint(20, 300));
    GtxEditTextReflowCommandTable commands;
    auto text = LaidOut(2, GRect(50, 500, 150, 700), 10, commands);
    ASSERT_EQ(LineTexts(*text).size(), 1u);
    const auto* layout = dynamic_cast<const GtxRightAlignParagraphLayout*>(text->GetLayout());
    ASSERT_NE(layout, nullptr);
    const GPoint reference = layout->GetLineReferences()[0];

    // Another edge value changes nothing; the left edge of a right-aligned text moves no reference.
    text->GetLayout()->ResizeArea(*text, 5, GSize(30, 0));
    EXPECT_DOUBLE_EQ(layout->GetAreaRect().Width(), 100);
    text->GetLayout()->ResizeArea(*text, 0, GSize(60, 0));
    EXPECT_DOUBLE_EQ(layout->GetAreaRect().left, 110);
    EXPECT_EQ(layout->GetLineReferences()[0], reference);

    GtxEditTextReflowCommandTable again;
    text->GetLayout()->DoLayout(*text, again);
    const std::vector<PlacedLine> lines = Lines(*text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Utf8(lines[0].chars), "aaa bbb ");
    for (const PlacedLine& line : lines) EXPECT_NEAR(line.lastInkEnd, 150, 0.01) << Utf8(line.chars);
}

TEST_F(ParagraphLayoutTest, WideGapsBreakLikeSpaces) {
    // "ab" and "cd" 6 pt apart (more than a third of the em) with no space between them, as
    // office documents often place words.
    AddCharacters("Helvetica", u"ab", 10, GPoint(20, 300));
    GPoint s, e;
    fTexts.back()->GetBaseLine(s, e);
    AddCharacters("Helvetica", u"cd", 10, GPoint(e.x + 6, 300));
    GtxEditTextReflowCommandTable commands;
    auto text = LaidOut(0, GRect(50, 500, 70, 700), 10, commands);
    EXPECT_EQ(text->GetGlyphNavigator().CountGlyphs(kGtxEmptySpaceGlyph), 1);
    const std::vector<std::u16string> lines = LineTexts(*text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Utf8(lines[0]), "ab");
    EXPECT_EQ(Utf8(lines[1]), "cd");
}

TEST_F(ParagraphLayoutTest, TurnedParagraphBreaksAlongItsBaseline) {
    // Text running up the page, set into a paragraph turned by 90 degrees: the rectangle is
    // the area in the turned frame, so the lines run along +y and follow each other along +x.
    AddCharacters("Helvetica", u"aaa bbb", 10, GPoint(-300, 20), 90);
    auto layout = std::unique_ptr<GtxEditTextLayout>(
        GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateEditTextLayoutInRect(
            GtxEditTextLayoutType(1, 0), GRect(50, 500, 70, 700), 10, 0, 0, 11, 90));
    auto text = MakeEditText(*layout);
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->DoLayout(*text, commands);
    struct Case {
        size_t glyph;
        double x, y;
    };
    // Line 1 "aaa " on x = −690 from y = 50; line 2 "bbb" one line distance further on.
    for (const Case& c : {Case{0, -690, 50}, Case{2, -690, 50 + 2 * 5.56}, Case{4, -679, 50}, Case{6, -679, 61.12}}) {
        GPoint s, e;
        text->GetGlyphOfText(fTexts[c.glyph])->GetPoints(s, e);
        EXPECT_NEAR(s.x, c.x, 0.01) << c.glyph;
        EXPECT_NEAR(s.y, c.y, 0.01) << c.glyph;
    }
    EXPECT_EQ(text->GetGlyphNavigator().CountLines(), 2);
}
