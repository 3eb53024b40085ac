#include <algorithm>

#include "GtxLineLayouts.h"
#include "LayoutTestSupport.h"

using namespace layout_test;

namespace {

class LineLayoutTest : public TextLayoutFixture {
protected:
    // An edit text over the page's characters with a layout of the type made by the factory
    // from the glyphs as they stand.
    std::unique_ptr<GtxEditText> MakeEditTextOfType(const GtxEditTextLayoutType& type) {
        auto text = std::make_unique<GtxEditText>(GPoint(0, 0), 0.0, GMatrix(), 0, type);
        InsertCharacterGlyphs(*text);
        text->SetLayout(GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateLayout(*text, type, 0));
        GtxGlyphSorter sorter(text->GetGlyphTable(), true);
        text->GetLayout()->Initialize(*text, false, sorter, nullptr);
        text->RebuildTextObjectDictionary();
        text->GetSelection().Collapse(text->GetGlyphNavigator().GetFirstGlyphIndex());
        return text;
    }

    static GPoint Start(const GtxEditText& text, int32_t i) {
        GPoint s, e;
        text.GetGlyph(i)->GetPoints(s, e);
        return s;
    }
    static GPoint End(const GtxEditText& text, int32_t i) {
        GPoint s, e;
        text.GetGlyph(i)->GetPoints(s, e);
        return e;
    }
};

struct LineCase {
    const char* name;
    int alignment;
    double reference;  // where the origin lies in x: the rectangle's left edge, middle, right edge
};

class LineAlignmentTest : public LineLayoutTest, public ::testing::WithParamInterface<LineCase> {};

// A line set into a rectangle puts its origin on the first baseline (the font size below the
// top) at the alignment's edge or middle; the glyphs chain from it with their own advances, and
// pdftotext finds the words where the layout put them.
TEST_P(LineAlignmentTest, PlacesOneLineAboutItsOrigin) {
    RequireTools("pdftotext", "qpdf");
    const LineCase& c = GetParam();
    AddCharacters("Helvetica", u"Single line here", 12, GPoint(30, 100));
    const GRect rect(100, 400, 400, 600);
    std::unique_ptr<GtxEditTextLayout> layout(
        GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateEditTextLayoutInRect(
            GtxEditTextLayoutType(0, c.alignment), rect, 12, 0, 0, 13.2, 0));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetLayoutType(), GtxEditTextLayoutType(0, c.alignment));
    auto text = MakeEditText(*layout);
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->DoLayout(*text, commands);

    const std::vector<PlacedLine> lines = Lines(*text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Utf8(lines[0].chars), "Single line here");
    EXPECT_NEAR(lines[0].baseline, 588, 0.01);
    const int32_t first = 1, last = text->GetGlyphCount() - 2;
    const double x = c.alignment == 0   ? Start(*text, first).x
                     : c.alignment == 1 ? (Start(*text, first).x + End(*text, last).x) / 2
                                        : End(*text, last).x;
    EXPECT_NEAR(x, c.reference, 0.01);
    // Each glyph starts where the one before ends plus that one's advance offset.
    for (int32_t i = first + 1; i <= last; ++i) {
        GSize advance;
        text->GetGlyph(i - 1)->GetAdvanceOffset(advance);
        EXPECT_NEAR(Start(*text, i).x, End(*text, i - 1).x + advance.width, 0.02) << i;
    }
    // The natural width of the text is kept.
    EXPECT_NEAR(End(*text, last).x - Start(*text, first).x, fTexts.back()->GetBoundingBox(1).right - 30, 1.0);

    const std::string path = ApplyAndSave(*text, commands, std::string("line-") + c.name + ".pdf");
    std::vector<BoxWord> words = PdfToTextWords(path);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text, "Single");
    EXPECT_EQ(words[2].text, "here");
    double xMin = 1e9, xMax = -1e9;
    for (const BoxWord& w : words) {
        xMin = std::min(xMin, w.xMin);
        xMax = std::max(xMax, w.xMax);
        // Baseline 588 on an 800-pt page: the words stand 212 pt below the top.
        EXPECT_LT(w.yMin, kPageHeight - 588);
        EXPECT_GT(w.yMax, kPageHeight - 588);
    }
    const double seen = c.alignment == 0 ? xMin : c.alignment == 1 ? (xMin + xMax) / 2 : xMax;
    EXPECT_NEAR(seen, c.reference, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Alignments, LineAlignmentTest,
                         ::testing::Values(LineCase{"left", 0, 100}, LineCase{"centred", 1, 250},
                                           LineCase{"right", 2, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

// Scattered glyphs line up from the origin; glyphs already in place get no command.
TEST_F(LineLayoutTest, LeftLineChainsScatteredGlyphsAndLeavesPlacedOnesAlone) {
    AddCharacters("Helvetica", u"abcd", 10, GPoint(100, 500));
    auto text = MakeEditTextOfType({0, 0});
    // Move the third character away; the layout puts it back behind the second.
    const GPoint before = Start(*text, 3);
    text->GetGlyph(3)->Translate(40, -17);
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->DoLayout(*text, commands);
    EXPECT_NEAR(Start(*text, 3).x, before.x, 1e-6);
    EXPECT_NEAR(Start(*text, 3).y, before.y, 1e-6);
    EXPECT_FALSE(commands.HasCommands(text->GetGlyph(1)));
    EXPECT_FALSE(commands.HasCommands(text->GetGlyph(2)));
    EXPECT_TRUE(commands.HasCommands(text->GetGlyph(3)));
    EXPECT_FALSE(commands.HasCommands(text->GetGlyph(4)));
}

// A right line ends its last glyph on the origin whatever that glyph's advance offset is, and a
// centred line of one glyph centres that glyph on the origin.
TEST_F(LineLayoutTest, RightAndCentredLinesKeepTheirOrigin) {
    AddCharacters("Helvetica", u"xy", 10, GPoint(100, 500));
    {
        auto text = MakeEditTextOfType({0, 2});
        const GPoint origin = End(*text, 2);
        text->GetGlyph(2)->SetAdvanceOffset(GSize(25, 0));
        GtxEditTextReflowCommandTable commands;
        text->GetLayout()->DoLayout(*text, commands);
        EXPECT_NEAR(End(*text, 2).x, origin.x, 1e-6);
        EXPECT_NEAR(Start(*text, 2).x, End(*text, 1).x, 0.02);
    }
    fTexts.pop_back();
    {
        auto text = MakeEditTextOfType({0, 1});
        const double mid = (Start(*text, 1).x + End(*text, 1).x) / 2;
        text->GetGlyph(1)->Translate(-30, 0);
        GtxEditTextReflowCommandTable commands;
        text->GetLayout()->DoLayout(*text, commands);
        EXPECT_NEAR((Start(*text, 1).x + End(*text, 1).x) / 2, mid, 1e-6);
    }
}

// A justified line keeps both ends: with glyphs gone the rest stretch to the old end; a line
// shorter than the last glyph's extent puts every glyph at the line's start (factor 0).
TEST_F(LineLayoutTest, JustifiedLineFillsTheLineBetweenItsEnds) {
    AddCharacters("Helvetica", u"stretch me", 10, GPoint(100, 500));
    auto text = MakeEditTextOfType({0, 3});
    auto* justified = dynamic_cast<GtxJustifiedLineLayout*>(text->GetLayout());
    ASSERT_NE(justified, nullptr);
    const GPoint lineStart = justified->GetLineStart(), lineEnd = justified->GetLineEnd();
    EXPECT_NEAR(lineStart.x, 100, 1e-6);
    EXPECT_NEAR(lineEnd.x, End(*text, text->GetGlyphCount() - 2).x, 1e-6);
    // Setting a spacing changes nothing on a justified line.
    GtxEditTextReflowCommandTable none;
    justified->SetCharacterSpacing(*text, 5, none);
    EXPECT_TRUE(none.HasNoCommands());

    text->DeleteGlyph(4);  // the "e" of "stretch"
    text->DeleteGlyph(3);  // the "r"
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->DoLayout(*text, commands);
    const int32_t last = text->GetGlyphCount() - 2;
    EXPECT_NEAR(Start(*text, 1).x, 100, 1e-6);
    EXPECT_NEAR(End(*text, last).x, lineEnd.x, 0.02);
    for (int32_t i = 2; i <= last; ++i) {
        GSize advance;
        text->GetGlyph(i - 1)->GetAdvanceOffset(advance);
        EXPECT_GT(advance.width, 0.5) << i;  // every advance grew by the same factor
        EXPECT_NEAR(Start(*text, i).x, End(*text, i - 1).x + advance.width, 0.02) << i;
    }
    // New text gets the stretched ratio of its extent.
    EXPECT_GT(justified->GetCharacterRatio().width, 0);

    // Deleting all but the last glyph's worth of room: the factor falls to 0.
    while (text->GetGlyphCount() > 3) text->DeleteGlyph(1);
    GtxEditTextReflowCommandTable again;
    text->GetLayout()->DoLayout(*text, again);
    EXPECT_NEAR(Start(*text, 1).x, 100, 1e-6);
}

// What the factory makes: every kind and alignment by type; lines in a rectangle except
// justified; paragraphs in a rectangle except justified.
TEST(LineLayoutFactory, MakesLineAndParagraphLayoutsOfEveryAlignment) {
    GtxEditTextLayoutFactory& factory = GtxEditTextLayoutFactory::GetEditTextLayoutFactory();
    GtxEditText text(GPoint(10, 10), 0, GMatrix(), 0, GtxEditTextLayoutType(0, 0));
    struct Case {
        int kind, alignment;
        bool byType, inRect;
    };
    for (const Case& c :
         {Case{0, 0, true, true}, Case{0, 1, true, true}, Case{0, 2, true, true}, Case{0, 3, true, false},
          Case{1, 0, true, true}, Case{1, 1, true, true}, Case{1, 2, true, true}, Case{1, 3, true, false},
          Case{0, 4, false, false}, Case{1, -1, false, false}, Case{2, 0, false, false}}) {
        const GtxEditTextLayoutType type(c.kind, c.alignment);
        std::unique_ptr<GtxEditTextLayout> made(factory.CreateLayout(text, type, 30));
        EXPECT_EQ(made != nullptr, c.byType) << c.kind << "/" << c.alignment;
        if (made) {
            EXPECT_EQ(made->GetLayoutType(), type);
            EXPECT_DOUBLE_EQ(made->GetAngle(), 30);
            std::unique_ptr<GtxEditTextLayout> like(factory.CreateLayoutLike(text, *made));
            ASSERT_NE(like, nullptr);
            EXPECT_EQ(like->GetLayoutType(), type);
            std::unique_ptr<GtxEditTextLayout> clone(made->Clone());
            EXPECT_EQ(clone->GetLayoutType(), type);
        }
        std::unique_ptr<GtxEditTextLayout> inRect(
            factory.CreateEditTextLayoutInRect(type, GRect(10, 20, 110, 220), 12, 0, 0, 13.2, 0));
        EXPECT_EQ(inRect != nullptr, c.inRect) << c.kind << "/" << c.alignment;
        if (inRect && c.kind == 0) {
            const auto* line = dynamic_cast<const GtxAlignedLineLayout*>(inRect.get());
            ASSERT_NE(line, nullptr);
            const double x[] = {10, 60, 110};
            EXPECT_DOUBLE_EQ(line->GetOrigin().x, x[c.alignment]);
            EXPECT_DOUBLE_EQ(line->GetOrigin().y, 208);
        }
    }
}

}  // namespace
