/*
 * Checks what an aligned line takes from its glyphs, namely origin, spacing and area, and how
 * glyphs are found and moved along it. The checks go through a minimal concrete line that chains
 * its glyphs from the first one's start. Most tests put characters on the page, let MakeLine wrap
 * them in an edit text and initialize the line, then read the line's values or change its spacing.
 * AddCharacters must come before MakeLine, because the glyphs are made from the texts present at
 * that moment.
 */
#include "GtxTextLineLayout.h"
#include "LayoutTestSupport.h"

using namespace layout_test;

namespace {

// The smallest aligned line: its origin is the first glyph's start, and a layout run puts
// the glyphs one after the other from there. The line layouts proper build on the same base.
class StartAlignedLine : public GtxAlignedLineLayout {
public:
    explicit StartAlignedLine(double angle) : GtxAlignedLineLayout(angle) {}
    GtxEditTextLayout* Clone() const override { return new StartAlignedLine(*this); }
    GtxEditTextLayoutType GetLayoutType() const override { return GtxEditTextLayoutType(0, 0); }
    void ComputeOrigin(GtxEditText& text) override {
        GPoint s, e;
        // Index 0 is the Start glyph, so the first character stands at 1.
        text.GetGlyph(1)->GetPoints(s, e);
        fOrigin = s;
    }
    void DoLayout(GtxEditText& text, GtxEditTextReflowCommandTable& commands) override {
        GPoint pen = fOrigin;
        for (int32_t i = 1; i < text.GetGlyphCount(); ++i) {
            GtxEditTextGlyphBase* g = text.GetGlyph(i);
            // Start and End markers and the like take no room, so the pen stays where it is for
            // them.
            if (!g->IsType(kGtxMaskPlaceable)) continue;
            GPoint s, e;
            g->GetPoints(s, e);
            // After a move the old end is stale; without reading the points again the pen would
            // continue from where the glyph used to stand.
            if (g->MoveGlyphTo(commands, s, pen)) g->GetPoints(s, e);
            GSize advance;
            g->GetAdvanceOffset(advance);
            // Both parts of the advance count, so the chain also follows a turned baseline.
            pen = GPoint(e.x + advance.width, e.y + advance.height);
        }
    }
    const GQuadPoint& AreaQuad() const { return fAreaQuad; }
};

}  // namespace

class LineLayoutBaseTest : public TextLayoutFixture {
protected:
    // The page's characters in an edit text whose layout is a new line at an angle.
    std::unique_ptr<GtxEditText> MakeLine(double angle) {
        // The paragraph layout only gets the edit text built, with its glyphs and text dictionary;
        // the line replaces it before any DoLayout runs.
        auto text = MakeEditText(*RectLayout(0, GRect(0, 0, 1000, 1000), 10));
        auto* line = new StartAlignedLine(angle);
        text->SetLayout(line);
        GtxGlyphSorter sorter(text->GetGlyphTable(), true);
        line->Initialize(*text, false, sorter, nullptr);
        return text;
    }
};

TEST_F(LineLayoutBaseTest, EmptyTextTakesItsOriginAndTheDefaultSpacing) {
    GtxEditText text(GPoint(30, 40), 0, GMatrix(), 0, GtxEditTextLayoutType(1, 0));
    auto* line = new StartAlignedLine(90);
    text.SetLayout(line);
    GtxGlyphSorter sorter(text.GetGlyphTable(), false);
    line->Initialize(text, false, sorter, nullptr);
    EXPECT_DOUBLE_EQ(line->GetOrigin().x, 30);
    EXPECT_DOUBLE_EQ(line->GetOrigin().y, 40);
    // The default spacing along a baseline turned by 90 degrees.
    EXPECT_NEAR(line->GetCharacterSpacing().width, 0, 1e-12);
    // Turning (d, 0) by 90 degrees gives (0, d), so the whole spacing appears in the height.
    EXPECT_NEAR(line->GetCharacterSpacing().height, GetDefaultCharacterSpacing(GMatrix()), 1e-12);
    EXPECT_NEAR(line->GetWordSpacing().height, GetDefaultWordSpacing(GMatrix()), 1e-12);
    EXPECT_FALSE(line->AreaQuad().valid);
}

TEST_F(LineLayoutBaseTest, SpacingIsTheMeanOfTheGapsAndTheLastGlyphCarriesIt) {
    // "a b": the gap after "a" is 1 pt, after the space 3 pt; "c" follows at its own place.
    AddCharacters("Helvetica", u"a", 10, GPoint(100, 300));
    GPoint s, e;
    fTexts.back()->GetBaseLine(s, e);
    AddCharacters("Helvetica", u" ", 10, GPoint(e.x + 1, 300));
    fTexts.back()->GetBaseLine(s, e);
    AddCharacters("Helvetica", u"b", 10, GPoint(e.x + 3, 300));
    auto text = MakeLine(0);
    auto* line = static_cast<StartAlignedLine*>(text->GetLayout());
    EXPECT_NEAR(line->GetCharacterSpacing().width, 1, 1e-9);
    EXPECT_NEAR(line->GetWordSpacing().width, 3, 1e-9);
    GSize last;
    // The "b" has no glyph after it to measure a gap to, so it takes the character spacing of 1,
    // not the 3 that follows the space.
    text->GetGlyphOfText(fTexts[2])->GetAdvanceOffset(last);
    EXPECT_NEAR(last.width, 1, 1e-9);
    EXPECT_TRUE(line->AreaQuad().valid);
    EXPECT_NEAR(line->AreaQuad().GetBounds().left, 100, 1e-9);

    // Glyphs sort by their place along the baseline.
    EXPECT_TRUE(line->IsBefore(text->GetGlyphOfText(fTexts[0]), text->GetGlyphOfText(fTexts[2])));
    EXPECT_FALSE(line->IsBefore(text->GetGlyphOfText(fTexts[2]), text->GetGlyphOfText(fTexts[0])));
    EXPECT_EQ(line->GetGlyphSpacing(*text, text->GetGlyphOfText(fTexts[1]), 2).width, line->GetWordSpacing().width);
    EXPECT_EQ(line->GetGlyphSpacing(*text, text->GetGlyph(0), 0).width, 0);
}

TEST_F(LineLayoutBaseTest, OneGlyphFallsBackToTheDefaultSpacingAndNoSpacesShareIt) {
    AddCharacters("Helvetica", u"x", 10, GPoint(100, 300));
    auto one = MakeLine(0);
    EXPECT_NEAR(one->GetLayout()->GetCharacterSpacing().width, GetDefaultCharacterSpacing(GMatrix()), 1e-12);

    // Only the list is cleared: the page content still owns the "x", so the glyphs of the first
    // edit text keep a valid text object.
    fTexts.clear();
    AddCharacters("Helvetica", u"xyz", 10, GPoint(100, 200));
    auto noSpaces = MakeLine(0);
    EXPECT_EQ(noSpaces->GetLayout()->GetWordSpacing().width, noSpaces->GetLayout()->GetCharacterSpacing().width);
}

TEST_F(LineLayoutBaseTest, FindsGlyphsAlongTheLine) {
    AddCharacters("Helvetica", u"ab cd", 10, GPoint(100, 300));
    auto text = MakeLine(0);
    GtxEditTextLayout* line = text->GetLayout();
    const int32_t last = text->GetGlyphCount() - 1;
    struct Case {
        // Direction 0 goes back and 1 forward; unit 0 is a glyph, 1 a word, 2 the line. Back to
        // the line's start stops at 1, not at the Start glyph, while forward to its end reaches
        // End. An unknown direction (2) or unit (7) leaves the index as it was.
        int32_t index, direction, unit, expected;
    };
    // Glyphs: 0 Start, 1 a, 2 b, 3 space, 4 c, 5 d, 6 End.
    for (const Case& c : {Case{2, 1, 0, 3}, Case{2, 0, 0, 1}, Case{1, 0, 2, 1}, Case{4, 0, 2, 1}, Case{1, 1, 2, last},
                          Case{1, 1, 1, 3}, Case{5, 0, 1, 4}, Case{2, 2, 0, 2}, Case{2, 1, 7, 2}}) {
        EXPECT_EQ(line->FindGlyph(*text, c.index, c.direction, c.unit), c.expected)
            << c.index << " " << c.direction << " " << c.unit;
    }
}

TEST_F(LineLayoutBaseTest, SpacingChangesMoveEveryGlyphByTheSameDelta) {
    AddCharacters("Helvetica", u"abc", 10, GPoint(100, 300));
    auto text = MakeLine(0);
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->SetCharacterSpacing(*text, 2, commands);
    GPoint s0, e0, s2, e2;
    text->GetGlyphOfText(fTexts[0])->GetPoints(s0, e0);
    text->GetGlyphOfText(fTexts[2])->GetPoints(s2, e2);
    // The text objects have not moved, since the commands are only recorded, so their matrices
    // still give the old distance. Two gaps lie between "a" and "c", each widened from 0 to 2,
    // which adds 4.
    double plain = fTexts[2]->GetStartMatrix().e - fTexts[0]->GetStartMatrix().e;
    EXPECT_NEAR(s2.x - s0.x, plain + 4, 1e-9);
    // The moved glyphs recorded their moves.
    EXPECT_TRUE(commands.HasCommands(text->GetGlyphOfText(fTexts[2])));
    // The first glyph anchors the line at its origin and so has nothing to record.
    EXPECT_FALSE(commands.HasCommands(text->GetGlyphOfText(fTexts[0])));
}
