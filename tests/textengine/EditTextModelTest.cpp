#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "EditTextTestSupport.h"
#include "GADocio.h"
#include "GMathLib.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOGraphicState.h"
#include "GOObjectFactory.h"
#include "GOPage.h"
#include "GOText.h"
#include "GtxDefaultTextMetrics.h"
#include "GtxEditText.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

using edittext_test::EditTextOnPage;
using edittext_test::GlyphOfText;
using edittext_test::PdftotextWords;
using edittext_test::PlainLayoutScope;
using edittext_test::PlainLineLayout;
using edittext_test::TestLineBreakGlyph;
using edittext_test::WordBox;

namespace gtx_edit_text_model_test {

namespace {

// A glyph with a text-free baseline from x0 to x1 at size `size` (for tests of the arithmetic).
GtxEditTextCharacterGlyph* Bare(double x0, double x1, double size, double y = 0) {
    return new GtxEditTextCharacterGlyph(nullptr, GPoint(x0, y), GPoint(x1, y), size, 0.7 * size, 0.8 * size,
                                         -0.2 * size);
}

std::unique_ptr<GtxEditText> EditTextOfBareGlyphs(const std::vector<GtxEditTextGlyphBase*>& glyphs, double angle = 0) {
    auto edit = std::make_unique<GtxEditText>(GPoint(0, 0), angle, GMatrix(), 0, GtxEditTextLayoutType(0, 0));
    for (GtxEditTextGlyphBase* g : glyphs) edit->InsertGlyph(edit->GetGlyphCount() - 1, g);
    return edit;
}

}  // namespace

// Text objects of one character are typed by their string: one space is a Space glyph, one of
// the 18 word-break characters a WordBreak glyph, anything else a Character glyph.
TEST_F(EditTextOnPage, ClassifiesTheWordBreakCharacters) {
    struct ClassCase {
        std::u16string text;
        int32_t type;
    };
    std::vector<ClassCase> cases = {{u" ", kGtxSpaceGlyph},      {u"a", kGtxCharacterGlyph},
                                    {u"--", kGtxCharacterGlyph}, {u"\u00e9", kGtxCharacterGlyph},
                                    {u"a-", kGtxCharacterGlyph}, {u"\"", kGtxCharacterGlyph},
                                    {u"(", kGtxCharacterGlyph},  {u"[", kGtxCharacterGlyph}};
    for (char16_t c : std::u16string(u"!'),./:;<=>?\\]}|-"))
        cases.push_back({std::u16string(1, c), kGtxWordBreakGlyph});
    ASSERT_EQ(cases.size(), 8u + 17u);  // the 18th word-break character is the space, a Space glyph
    std::vector<GOText*> texts;
    double x = 10;
    for (const auto& c : cases) {
        texts.push_back(AddText(fHelvetica, GString(c.text), x, 100));
        x += 12;
    }
    auto edit = EditTextOf(texts);
    ASSERT_EQ(edit->GetGlyphCount(), static_cast<int32_t>(cases.size()) + 2);
    for (size_t i = 0; i < cases.size(); ++i) {
        const GtxEditTextGlyphBase* glyph = edit->GetGlyph(static_cast<int32_t>(i) + 1);
        EXPECT_EQ(glyph->GetType(), cases[i].type) << "text " << GString(cases[i].text).GetUTF8();
        // The re-typed glyph keeps the text, its points and its metrics.
        EXPECT_EQ(glyph->GetText(), texts[i]);
        EXPECT_EQ(edit->GetGlyphOfText(texts[i]), glyph);
        GPoint s, e, ts, te;
        glyph->GetPoints(s, e);
        texts[i]->GetBaseLine(ts, te);
        EXPECT_NEAR(s.x, ts.x, 1e-9);
        EXPECT_NEAR(e.x, te.x, 1e-9);
        EXPECT_NEAR(glyph->GetFontSize(), 12, 1e-9);
        EXPECT_GT(glyph->GetTop(), 0);
    }
    EXPECT_EQ(edit->GetTextObjectDictionary().size(), cases.size());
    GTable<GOContentObject*> objects;
    objects.Add(nullptr);  // emptied first
    edit->GetTextObjects(objects);
    ASSERT_EQ(objects.GetSize(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(objects[i], texts[i]->GetContentObject());

    // The string tests on their own.
    EXPECT_TRUE(GtxEditText::IsSpaceText(GString(" ")));
    EXPECT_FALSE(GtxEditText::IsSpaceText(GString("  ")));
    EXPECT_FALSE(GtxEditText::IsSpaceText(GString("")));
    EXPECT_TRUE(GtxEditText::IsWordBreakText(GString("-")));
    EXPECT_FALSE(GtxEditText::IsWordBreakText(GString("")));
    EXPECT_FALSE(GtxEditText::IsWordBreakText(GString(u"\u2010")));  // a Unicode hyphen is no ASCII byte
}

// Glyphs of Helvetica and of a CJK font stand where pdftotext finds the words of the saved page.
TEST_F(EditTextOnPage, GlyphPositionsAgreeWithPdftotext) {
    RequireTools("pdftotext");
    std::vector<GOText*> latin, cjk;
    AddCharacters(fHelvetica, u"Hi, you", 50, 150, latin);
    AddCharacters(Gothic(), u"\u65e5\u672c\u8a9e", 50, 100, cjk);
    auto latinText = EditTextOf(latin);
    auto cjkText = EditTextOf(cjk);
    EXPECT_EQ(Types(*latinText), "Scc,_cccE");
    EXPECT_EQ(Types(*cjkText), "ScccE");
    latinText->InsertEmptySpaces();
    cjkText->InsertEmptySpaces();
    // Characters that follow each other leave no wide gap.
    EXPECT_EQ(Types(*latinText), "Scc,_cccE");
    EXPECT_EQ(Types(*cjkText), "ScccE");

    fPage->SaveContent();
    fDoc->Save(GADocSaveParams(1, GPathName(Path("out.pdf"))));
    ASSERT_TRUE(QpdfCheck(Path("out.pdf")));
    const auto words = PdftotextWords(Path("out.pdf"));
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text, "Hi,");
    EXPECT_EQ(words[1].text, "you");
    EXPECT_EQ(words[2].text, "\u65e5\u672c\u8a9e");
    auto expectSpan = [](const GtxEditText& edit, int32_t first, int32_t last, const WordBox& word) {
        GPoint s, e, unused;
        edit.GetGlyph(first)->GetPoints(s, unused);
        edit.GetGlyph(last)->GetPoints(unused, e);
        EXPECT_NEAR(s.x, word.xMin, 0.5) << word.text;
        EXPECT_NEAR(e.x, word.xMax, 0.5) << word.text;
        // pdftotext's boxes have a top-left origin on the 200 pt high page.
        EXPECT_GT(200 - s.y, word.yMin) << word.text;
        EXPECT_LT(200 - s.y, word.yMax) << word.text;
    };
    expectSpan(*latinText, 1, 3, words[0]);
    expectSpan(*latinText, 5, 7, words[1]);
    expectSpan(*cjkText, 1, 3, words[2]);
    // Full-width ideographs are one em wide.
    for (int32_t i = 1; i <= 3; ++i) EXPECT_NEAR(cjkText->GetGlyph(i)->GetExtent().width, 12, 0.05);
    // The Start glyph stands at the first character, the End glyph after the last one.
    GPoint s, e;
    cjkText->GetGlyph(4)->GetPoints(s, e);
    EXPECT_NEAR(s.x, words[2].xMax, 0.5);
    EXPECT_EQ(s, e);
    latinText->GetGlyph(0)->GetPoints(s, e);
    EXPECT_NEAR(s.x, 50, 1e-9);
    EXPECT_NEAR(s.y, 150, 1e-9);
}

// A gap wider than a third of the smaller em size becomes an EmptySpace glyph of the mean
// space width; after a Space glyph it becomes the space's advance instead.
TEST_F(EditTextOnPage, WideGapsBecomeEmptySpaces) {
    std::vector<GOText*> texts;
    double x = AddCharacters(fHelvetica, u"ab", 20, 100, texts, 10);
    x = AddCharacters(fHelvetica, u"c ", x + 30, 100, texts, 12);
    AddCharacters(fHelvetica, u"d", x + 30, 100, texts, 12);
    auto edit = EditTextOf(texts);
    ASSERT_EQ(Types(*edit), "Sccc_cE");  // a b c Space d
    edit->InsertEmptySpaces();
    ASSERT_EQ(Types(*edit), "Scc~c_cE");
    const double spaceWidth = 12 * 0.278;  // Helvetica's space at 12 pt
    const GtxEditTextGlyphBase* empty = edit->GetGlyph(3);
    EXPECT_NEAR(empty->GetExtent().width, spaceWidth, 1e-6);
    GSize advance;
    empty->GetAdvanceOffset(advance);
    EXPECT_NEAR(advance.width, 30 - spaceWidth, 1e-6);
    // Its metrics are those of the next caret stop: the 12 pt c, not the 10 pt b before it.
    EXPECT_NEAR(empty->GetFontSize(), 12, 1e-9);
    EXPECT_EQ(empty->GetText(), texts[2]);
    EXPECT_NEAR(empty->GetMSize(), edit->GetGlyph(4)->GetMSize(), 1e-12);
    // The b keeps no advance (the empty space carries the gap); the space carries its gap.
    edit->GetGlyph(2)->GetAdvanceOffset(advance);
    EXPECT_NEAR(advance.width, 0, 1e-9);
    edit->GetGlyph(5)->GetAdvanceOffset(advance);
    EXPECT_NEAR(advance.width, 30, 1e-6);
    // The next glyph still starts where the previous end plus the gap says.
    GPoint s, e, cs, ce;
    empty->GetPoints(s, e);
    edit->GetGlyph(4)->GetPoints(cs, ce);
    empty->GetAdvanceOffset(advance);
    EXPECT_NEAR(e.x + advance.width, cs.x, 1e-6);

    // A second pass makes the same table, not a second empty space.
    edit->InsertEmptySpaces();
    EXPECT_EQ(Types(*edit), "Scc~c_cE");
    // The End glyph stands after the last character plus its advance.
    edit->GetGlyph(7)->GetPoints(s, e);
    edit->GetGlyph(6)->GetPoints(cs, ce);
    EXPECT_NEAR(s.x, ce.x, 1e-9);
    EXPECT_NEAR(edit->GetGlyph(7)->GetFontSize(), 12, 1e-9);
    EXPECT_EQ(edit->GetGlyph(7)->GetText(), texts[4]);
}

TEST_F(EditTextOnPage, WideGapWithoutSpacesGetsAnEmptySpaceOfNoWidth) {
    std::vector<GOText*> texts;
    double x = AddCharacters(fHelvetica, u"a", 20, 100, texts);
    AddCharacters(fHelvetica, u"b", x + 40, 100, texts);
    auto edit = EditTextOf(texts);
    edit->InsertEmptySpaces();
    ASSERT_EQ(Types(*edit), "Sc~cE");
    EXPECT_NEAR(edit->GetGlyph(2)->GetExtent().width, 0, 1e-12);
    GSize advance;
    edit->GetGlyph(2)->GetAdvanceOffset(advance);
    EXPECT_NEAR(advance.width, 40, 1e-6);
}

TEST(EditTextModel, DominantFontSizeIsTheLongestStretch) {
    PlainLayoutScope layouts;
    // Three 10 pt characters and one 20 pt character, all 5 wide.
    auto edit = EditTextOfBareGlyphs({Bare(0, 5, 10), Bare(5, 10, 20), Bare(10, 15, 10), Bare(15, 20, 10)});
    EXPECT_DOUBLE_EQ(edit->GetDominantFontSize(), 10);
    // Cached: sizes changed behind its back count only once it is invalidated.
    edit->GetGlyph(3)->SetFontSize(20);
    edit->GetGlyph(4)->SetFontSize(20);
    EXPECT_DOUBLE_EQ(edit->GetDominantFontSize(), 10);
    edit->InvalidateDominantFontSize();
    EXPECT_DOUBLE_EQ(edit->GetDominantFontSize(), 20);
    // Insertions and deletions compute it again.
    edit->InsertGlyph(1, Bare(20, 40, 8));  // 20 wide at 8 pt
    EXPECT_DOUBLE_EQ(edit->GetDominantFontSize(), 8);
    edit->DeleteGlyph(1);
    EXPECT_DOUBLE_EQ(edit->GetDominantFontSize(), 20);
    // Line breaks that a layout inserts and removes keep the cached value.
    edit->GetGlyph(1)->SetFontSize(30);
    edit->InsertGlyph(2, new TestLineBreakGlyph);
    EXPECT_DOUBLE_EQ(edit->GetDominantFontSize(), 20);
    edit->DeleteGlyph(2);
    EXPECT_DOUBLE_EQ(edit->GetDominantFontSize(), 20);
    edit->GetGlyph(1)->SetFontSize(10);
    // The advance offsets count with the extents: 10 pt (5 wide) plus an offset of 30.
    edit->GetGlyph(1)->SetAdvanceOffset(GSize(30, 0));
    edit->InvalidateDominantFontSize();
    EXPECT_DOUBLE_EQ(edit->GetDominantFontSize(), 10);
    // Glyphs without extent count for nothing: the result is 0.
    auto flat = EditTextOfBareGlyphs({Bare(3, 3, 9)});
    EXPECT_DOUBLE_EQ(flat->GetDominantFontSize(), 0);
}

// Without text glyphs: Start and End only, the End glyph is the first caret stop, and sizes
// are the defaults measured through the text matrix.
TEST(EditTextModel, EmptyTextHasOnlyItsSentinels) {
    PlainLayoutScope layouts;
    struct EmptyCase {
        GMatrix matrix;
        double size;
    };
    const EmptyCase cases[] = {{GMatrix(), 12}, {GMatrix(2, 0, 0, 2, 0, 0), 6}, {GMatrix(0, 0, 0, 0, 5, 5), 12}};
    for (const auto& c : cases) {
        GtxEditText edit(GPoint(30, 40), 0, c.matrix, 0, GtxEditTextLayoutType(1, 0));
        ASSERT_EQ(edit.GetGlyphCount(), 2);
        EXPECT_EQ(edit.GetGlyph(0)->GetType(), kGtxStartGlyph);
        EXPECT_EQ(edit.GetGlyph(1)->GetType(), kGtxEndGlyph);
        EXPECT_EQ(edit.GetGlyphNavigator().GetCurrentIndex(), 1);
        EXPECT_EQ(edit.GetSelection().GetRange(), GtxGlyphRange(1, 1, false));
        EXPECT_DOUBLE_EQ(edit.GetDominantFontSize(), c.size);
        double top = -1, bottom = -1;
        edit.GetVerticalExtent(0, 1, top, bottom);
        EXPECT_DOUBLE_EQ(top, c.size);
        EXPECT_DOUBLE_EQ(bottom, 0);
        GPoint s, e;
        edit.GetGlyph(1)->GetPoints(s, e);
        EXPECT_EQ(s, GPoint(30, 40));
        EXPECT_EQ(edit.GetGlyph(1)->GetText(), nullptr);
        EXPECT_DOUBLE_EQ(edit.GetGlyph(1)->GetFontSize(), c.size);  // the Start glyph's
        EXPECT_EQ(edit.FindGlyphNearPoint(GPoint(0, 0)), 1);
        EXPECT_EQ(edit.GetGlyphNavigator().CountLines(), 0);
        GTable<GQuadPoint> quads;
        edit.GetLineQuads(GtxGlyphRange(1, 1, true), quads);
        EXPECT_TRUE(quads.IsEmpty());
        edit.InsertEmptySpaces();
        EXPECT_EQ(edit.GetGlyphCount(), 2);
        std::shared_ptr<GOFontResource> font;
        EXPECT_FALSE(edit.GetGlyphFont(1, font));
        auto* layout = dynamic_cast<PlainLineLayout*>(edit.GetLayout());
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->initializeCount, 1);
        EXPECT_FALSE(layout->lastFitArea);
    }
}

TEST(EditTextModel, UnsupportedLayoutTypeIsAClearError) {
    PlainLayoutScope layouts;
    for (int kind : {-1, 2, 7}) {
        try {
            GtxEditText edit(GPoint(0, 0), 0, GMatrix(), 0, GtxEditTextLayoutType(kind, 0));
            ADD_FAILURE() << "no exception for kind " << kind;
        } catch (const GException& e) {
            EXPECT_EQ(e.GetID(), kGErrBadArgument);
        }
    }
}

// FindCaretIndex over Start, a, b, Space, c, End (0 to 5).
TEST(EditTextModel, FindCaretIndexFollowsTheTable) {
    PlainLayoutScope layouts;
    auto edit = EditTextOfBareGlyphs({Bare(0, 5, 10), Bare(5, 10, 10),
                                      new GtxEditTextSpaceGlyph(nullptr, GPoint(10, 0), GPoint(13, 0), 10, 7, 8, -2),
                                      Bare(13, 18, 10)});
    struct CaretCase {
        int32_t current, direction, unit, expected;
    };
    const CaretCase cases[] = {
        {1, 4, 0, 2},    {1, 4, 1, 3},    {1, 4, 2, 5},    {5, 4, 0, 5}, {4, 5, 0, 3},  {4, 5, 1, 1}, {5, 5, 1, 4},
        {4, 5, 2, 1},    {1, 5, 0, 1},    {3, 6, 0, 1},    {3, 6, 2, 1}, {1, 7, 0, 5},  {1, 7, 1, 5}, {2, 0, 0, 1000},
        {2, 1, 2, 1012}, {2, 2, 1, 1021}, {2, 3, 0, 1030}, {2, 4, 3, 2}, {2, 5, -1, 2}, {2, 8, 0, 2}, {2, -1, 0, 2},
    };
    for (const auto& c : cases) {
        edit->GetGlyphNavigator().SetCurrentIndex(c.current);
        EXPECT_EQ(edit->FindCaretIndex(c.direction, c.unit), c.expected)
            << "from " << c.current << " direction " << c.direction << " unit " << c.unit;
    }
    // The caret stop nearest to a point; the Start glyph is none.
    EXPECT_EQ(edit->FindGlyphNearPoint(GPoint(10.5, 1)), 3);
    EXPECT_EQ(edit->FindGlyphNearPoint(GPoint(-50, 0)), 1);
    EXPECT_EQ(edit->FindGlyphNearPoint(GPoint(500, 0)), 5);
    EXPECT_EQ(edit->FindGlyphNearPoint(3, 4, GPoint(-50, 0)), 3);
    GPoint caret;
    edit->GetCaretPoint(4, caret);
    EXPECT_EQ(caret, GPoint(13, 0));
}

TEST(EditTextModel, SelectionOrderedBounds) {
    PlainLayoutScope layouts;
    auto edit = EditTextOfBareGlyphs({Bare(0, 5, 10), Bare(5, 10, 10), Bare(10, 15, 10), Bare(15, 20, 10)});
    struct BoundsCase {
        GtxGlyphRange range;
        bool result;
        int32_t lower, upper;
    };
    const BoundsCase cases[] = {
        {GtxGlyphRange(1, 4, false), true, 1, 3},  // the caret stop before the later index closes it
        {GtxGlyphRange(4, 1, true), true, 1, 3},
        {GtxGlyphRange(2, 2, false), true, 2, 2},
        {GtxGlyphRange(1, 5, false), true, 1, 4},
        {GtxGlyphRange(1, 2, false), true, 1, 1},
        {GtxGlyphRange(-1, 3, false), false, -1, -1},
        {GtxGlyphRange(3, -1, true), false, -1, -1},
        {GtxGlyphRange(), false, -1, -1},
    };
    GtxEditTextSelection& selection = edit->GetSelection();
    for (const auto& c : cases) {
        int32_t lower = 77, upper = 77;
        EXPECT_EQ(selection.GetOrderedBounds(c.range, lower, upper), c.result);
        EXPECT_EQ(lower, c.lower) << c.range.start << ".." << c.range.end;
        EXPECT_EQ(upper, c.upper) << c.range.start << ".." << c.range.end;
        selection.SetRange(c.range);
        lower = upper = 77;
        EXPECT_EQ(selection.GetOrderedBounds(lower, upper), c.result);
        EXPECT_EQ(lower, c.lower);
    }
    selection.SetRange(3, 1, true);
    EXPECT_EQ(selection.GetRange(), GtxGlyphRange(3, 1, true));
    EXPECT_NE(selection.GetRange(), GtxGlyphRange(3, 1, false));
    EXPECT_TRUE(selection.GetRange().IsStartAtOrAfterEnd());
    selection.Collapse(2, true);
    EXPECT_EQ(selection.GetRange(), GtxGlyphRange(2, 2, true));
    EXPECT_TRUE(selection.GetRange().IsStartAtOrAfterEnd());
    selection.Clear();
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_EQ(selection.GetRange(), GtxGlyphRange());
}

TEST(EditTextModel, LineQuadsSpanTheWholeTextHeight) {
    PlainLayoutScope layouts;
    // Two lines: a b | c d, the second 20 below the first, with a taller glyph on line one.
    auto edit = EditTextOfBareGlyphs(
        {Bare(0, 5, 10), Bare(5, 10, 20), new TestLineBreakGlyph, Bare(0, 5, 10, -20), Bare(5, 10, 10, -20)});
    GTable<GQuadPoint> quads;
    edit->GetLineQuads(GtxGlyphRange(1, 6, false), quads);
    EXPECT_TRUE(quads.IsEmpty());  // flag not set: nothing
    edit->GetLineQuads(GtxGlyphRange(1, 6, true), quads);
    ASSERT_EQ(quads.GetSize(), 2u);
    // Top 16 (0.8 × 20) and bottom −4 (−0.2 × 20) for both lines.
    const GQuadPoint& first = quads[0];
    EXPECT_TRUE(first.valid);
    EXPECT_EQ(first.p[0], GPoint(0, -4));
    EXPECT_EQ(first.p[1], GPoint(10, -4));
    EXPECT_EQ(first.p[2], GPoint(10, 16));
    EXPECT_EQ(first.p[3], GPoint(0, 16));
    const GQuadPoint& second = quads[1];
    EXPECT_EQ(second.p[0], GPoint(0, -24));
    EXPECT_EQ(second.p[1], GPoint(10, -24));
    EXPECT_EQ(second.p[3], GPoint(0, -4));
    // Added to what the table held; the range 4..1 ends at the caret stop before 4, on line one.
    edit->GetLineQuads(GtxGlyphRange(4, 1, true), quads);
    EXPECT_EQ(quads.GetSize(), 3u);

    // Turned by the layout's angle: the heights stand across a 90° baseline.
    auto turned = EditTextOfBareGlyphs({Bare(0, 5, 10)}, 90);
    GTable<GQuadPoint> turnedQuads;
    turned->GetLineQuads(GtxGlyphRange(1, 2, true), turnedQuads);
    ASSERT_EQ(turnedQuads.GetSize(), 1u);
    EXPECT_NEAR(turnedQuads[0].p[3].x, -12, 1e-9);  // top = the Start glyph's 12 pt default
    EXPECT_NEAR(turnedQuads[0].p[3].y, 0, 1e-9);
}

TEST(EditTextModel, SpacingSignsFollowTheLayoutAngle) {
    PlainLayoutScope layouts;
    struct SpacingCase {
        double angle;
        GSize characterSpacing;
        GSize wordSpacing;
        double character;
        double word;
    };
    const SpacingCase cases[] = {
        {0, GSize(2, 0), GSize(5, 0), 2, 3},    {0, GSize(-2, 0), GSize(-1, 0), -2, 1},
        {0, GSize(0, 2), GSize(0, 2), 2, 0},    // exactly 90 degrees counts as forward
        {0, GSize(0, -2), GSize(0, -2), 2, 0},  // exactly 270 as well
        {90, GSize(0, -3), GSize(0, 1), -3, 4}, {180, GSize(2, 0), GSize(-2, 0), -2, 4},
        {-30, GSize(0, 0), GSize(0, 0), 0, 0},
    };
    for (const auto& c : cases) {
        GtxEditText edit(GPoint(0, 0), c.angle, GMatrix(), 0, GtxEditTextLayoutType(0, 0));
        auto* layout = static_cast<PlainLineLayout*>(edit.GetLayout());
        layout->characterSpacing = c.characterSpacing;
        layout->wordSpacing = c.wordSpacing;
        EXPECT_NEAR(edit.GetCharacterSpacing(), c.character, 1e-9) << "angle " << c.angle;
        EXPECT_NEAR(edit.GetWordSpacing(), c.word, 1e-9) << "angle " << c.angle;
    }
}

TEST(EditTextModel, RelativeAngleLiesInOneTurn) {
    struct AngleCase {
        double base, angle, expected;
    };
    const AngleCase cases[] = {{0, 0, 0},    {0, 360, 0},  {0, -90, 270}, {90, 0, 270},
                               {90, 450, 0}, {10, 5, 355}, {-30, 30, 60}, {0, 1e300, std::fmod(1e300, 360.0)},
                               {0, -720, 0}};
    for (const auto& c : cases) {
        double r = GtxEditText::RelativeAngle(c.base, c.angle);
        EXPECT_NEAR(r, c.expected, 1e-9) << c.base << " " << c.angle;
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 360);
    }
    // Angles that are no numbers end at once with 0.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(GtxEditText::RelativeAngle(0, -inf), 0);
    EXPECT_EQ(GtxEditText::RelativeAngle(inf, 3), 0);
    EXPECT_EQ(GtxEditText::RelativeAngle(0, std::nan("")), 0);
}

TEST_F(EditTextOnPage, NewTextIsTurnedToTheLayoutAngle) {
    struct TurnCase {
        double layoutAngle;
        int32_t gatherMode;
        GMatrix start;
        double expected;
    };
    const TurnCase cases[] = {
        {30, 0, GMatrix(1, 0, 0, 1, 50, 50), 30},  {0, 0, GMatrix(1, 0, 0, 1, 50, 50), 0},
        {0, 2, GMatrix(1, 0, 0, 1, 50, 50), 90},    // gathering mode 2 turns new text a further 90°
        {45, 0, GMatrix(0, 1, -1, 0, 50, 50), 45},  // a text already turned by 90° comes back to 45°
        {-90, 0, GMatrix(2, 0, 0, 2, 0, 0), -90},
    };
    for (const auto& c : cases) {
        GOText* text = AddText(fHelvetica, GString("new"), 0, 0);
        text->SetStartMatrix(c.start);
        GtxEditText edit(GPoint(0, 0), c.layoutAngle, GMatrix(), c.gatherMode, GtxEditTextLayoutType(0, 0));
        edit.AlignTextToLayoutAngle(*text);
        GMatrix m = text->GetStartMatrix();
        m.PostConcat(text->GetMatrix());
        double angle = GMathLib::degrees(std::atan2(m.b, m.a));
        EXPECT_NEAR(GtxEditText::RelativeAngle(c.expected, angle), 0, 1e-9) << c.layoutAngle;
        // Turned, not scaled.
        EXPECT_NEAR(std::hypot(m.a, m.b), std::hypot(c.start.a, c.start.b), 1e-9);
    }
    // Already at the angle: the object matrix stays exactly as it was.
    GOText* text = AddText(fHelvetica, GString("kept"), 10, 10);
    const GMatrix before = text->GetMatrix();
    GtxEditText edit(GPoint(0, 0), 0, GMatrix(), 0, GtxEditTextLayoutType(0, 0));
    edit.AlignTextToLayoutAngle(*text);
    EXPECT_EQ(text->GetMatrix(), before);
}

TEST_F(EditTextOnPage, FontsOfTheGlyphs) {
    std::vector<GOText*> texts;
    double x = AddCharacters(fHelvetica, u"ab", 20, 100, texts);
    AddCharacters(Gothic(), u"\u65e5", x, 100, texts);
    auto edit = EditTextOf(texts);
    GTable<std::shared_ptr<GOFontResource>> fonts;
    edit->GetFonts(0, edit->GetGlyphCount() - 1, fonts);
    ASSERT_EQ(fonts.GetSize(), 3u);
    EXPECT_EQ(fonts[0], fHelvetica);
    EXPECT_EQ(fonts[2], fGothic);
    edit->GetFonts(2, 3, fonts);
    ASSERT_EQ(fonts.GetSize(), 2u);
    EXPECT_EQ(fonts[1], fGothic);
    std::shared_ptr<GOFontResource> font;
    EXPECT_TRUE(edit->GetGlyphFont(3, font));
    EXPECT_EQ(font, fGothic);
    EXPECT_FALSE(edit->GetGlyphFont(0, font));
    EXPECT_EQ(font, nullptr);
}

// A font without widths gives glyphs without extent: every measure stays a number.
TEST_F(EditTextOnPage, FontWithoutWidthsGivesFiniteMeasures) {
    PdfBuilder builder;
    const int font = builder.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /NoWidthsAtAll >>");
    builder.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                    "BT /F1 12 Tf 20 100 Td (a) Tj ET BT /F1 12 Tf 20 100 Td ( ) Tj ET "
                    "BT /F1 0 Tf 60 100 Td (b) Tj ET BT /F1 12 Tf 100 100 Td (c) Tj ET\n");
    ASSERT_TRUE(builder.WriteTo(Path("nowidths.pdf")));
    GODocument doc{GPathName(Path("nowidths.pdf"))};
    auto page = doc.GetPage(0);
    std::vector<GOText*> texts;
    for (size_t i = 0; i < page->GetContent().GetCount(); ++i)
        if (auto* t = dynamic_cast<GOText*>(page->GetContent().GetObject(i))) texts.push_back(t);
    ASSERT_EQ(texts.size(), 4u);
    auto edit = EditTextOf(texts);
    edit->InsertEmptySpaces();
    auto finite = [](double v) { return std::isfinite(v); };
    for (int32_t i = 0; i < edit->GetGlyphCount(); ++i) {
        const GtxEditTextGlyphBase* g = edit->GetGlyph(i);
        GPoint s, e;
        GSize a;
        g->GetPoints(s, e);
        g->GetAdvanceOffset(a);
        EXPECT_TRUE(finite(s.x) && finite(s.y) && finite(e.x) && finite(e.y)) << i;
        EXPECT_TRUE(finite(a.width) && finite(a.height)) << i;
        EXPECT_TRUE(finite(g->GetFontSize()) && finite(g->GetMSize())) << i;
        double rx = 1, ry = 1;
        g->GetAdvanceRatio(rx, ry);
        EXPECT_TRUE(finite(rx) && finite(ry)) << i;
    }
    EXPECT_TRUE(finite(edit->GetDominantFontSize()));
    GTable<GQuadPoint> quads;
    edit->GetLineQuads(GtxGlyphRange(1, edit->GetGlyphCount() - 1, true), quads);
    ASSERT_EQ(quads.GetSize(), 1u);
    for (const GPoint& p : quads[0].p) EXPECT_TRUE(finite(p.x) && finite(p.y));
}

}  // namespace gtx_edit_text_model_test
