#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditTextTestSupport.h"
#include "OutsideJudges.h"
#include "GOText.h"
#include "GtxEditText.h"
#include "GtxEditTextGlyphs.h"
#include "GtxTextInfo.h"

using edittext_test::EditTextOnPage;
using edittext_test::PdftotextWords;
using edittext_test::PlainLayoutScope;
using edittext_test::PlainLineLayout;

namespace gtx_edit_text_from_items_test {

// Edit texts made from the items the gathering visitor collects from the page.
class EditTextFromItems : public EditTextOnPage {
protected:
    // The items of every text on the page, in content order.
    void Gather(GtxTextInfoReport& report) {
        GtxGatherTextItemsVisitor gather(0, &report);
        gather.GatherContent(fPage->GetContent());
    }
};

// One glyph per gathered text, typed by its string, the navigator's word starts where
// pdftotext finds the words.
TEST_F(EditTextFromItems, GlyphsOfGatheredCharactersMatchPdftotextWords) {
    RequireTools("pdftotext");
    std::vector<GOText*> texts;
    AddCharacters(fHelvetica, u"Edit the text, now.", 40, 120, texts);
    GtxTextInfoReport report;
    Gather(report);
    ASSERT_EQ(report.GetItems().GetSize(), texts.size());

    GtxEditText edit(report, 0, GMatrix(), GtxEditTextLayoutType(1, 0));
    ASSERT_EQ(edit.GetGlyphCount(), static_cast<int32_t>(texts.size()) + 2);
    EXPECT_EQ(Types(edit), "Scccc_ccc_cccc,_ccc,E");
    EXPECT_EQ(edit.GetTextObjectDictionary().size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const GtxEditTextGlyphBase* glyph = edit.GetGlyph(static_cast<int32_t>(i) + 1);
        EXPECT_EQ(glyph->GetText(), texts[i]);
        EXPECT_EQ(edit.GetGlyphOfText(texts[i]), glyph);
        EXPECT_NEAR(glyph->GetFontSize(), 12, 1e-6);
    }
    // The caret stands at the first caret stop, with the selection collapsed there.
    EXPECT_EQ(edit.GetGlyphNavigator().GetCurrentIndex(), 1);
    EXPECT_EQ(edit.GetSelection().GetRange(), GtxGlyphRange(1, 1, false));
    EXPECT_EQ(edit.GetGatherMode(), 0);

    fPage->SaveContent();
    fDoc->Save(GADocSaveParams(1, GPathName(Path("out.pdf"))));
    const auto words = PdftotextWords(Path("out.pdf"));
    ASSERT_EQ(words.size(), 4u);
    // Word starts, walked with the navigator from the Start glyph: "Edit" has no caret stop
    // before it and is no word start by the navigator's rule, so the walk begins at "the".
    const GtxGlyphNavigator& nav = edit.GetGlyphNavigator();
    // The x of every glyph a stepping function reaches from the Start glyph before the End.
    auto walk = [&](int32_t (GtxGlyphNavigator::*step)(int32_t, bool) const) {
        std::vector<double> xs;
        for (int32_t i = (nav.*step)(0, true); i < nav.GetLastGlyphIndex(); i = (nav.*step)(i, true)) {
            GPoint s, e;
            edit.GetGlyph(i)->GetPoints(s, e);
            xs.push_back(s.x);
        }
        return xs;
    };
    const std::vector<double> starts = walk(&GtxGlyphNavigator::FindWordStart);
    ASSERT_EQ(starts.size(), 3u);
    for (size_t w = 0; w < 3; ++w) EXPECT_NEAR(starts[w], words[w + 1].xMin, 0.5) << words[w + 1].text;
    // Word ends (the first break after each word) stand where pdftotext's words end.
    const std::vector<double> ends = walk(&GtxGlyphNavigator::FindWordEnd);
    // After "Edit", "the", "text" (its comma) and "now" (its period).
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_NEAR(ends[0], words[0].xMax, 0.5);
    EXPECT_NEAR(ends[1], words[1].xMax, 0.5);
    EXPECT_LT(ends[2], words[2].xMax);
    EXPECT_GT(ends[2], words[2].xMax - 4);  // the comma is the word's last character
}

// With an order table, each glyph stands where its text stands in the table.
TEST_F(EditTextFromItems, OrderTablePlacesTheGlyphs) {
    // A column of characters at one x: the layout's sort keeps the table's order.
    std::vector<GOText*> texts;
    for (int i = 0; i < 4; ++i)
        texts.push_back(AddText(fHelvetica, GString(std::string(1, char('a' + i))), 50, 150 - 20 * i));
    GtxTextInfoReport report;
    Gather(report);
    GTable<GOTextBase*> order{texts[2], texts[0], texts[3], texts[1]};
    GtxEditText edit(report, 90, GMatrix(), GtxEditTextLayoutType(0, 0), &order);
    // The texts in glyph order (the layout put empty spaces between the distant characters).
    auto textsInOrder = [](const GtxEditText& e) {
        std::vector<GOTextBase*> out;
        for (int32_t i = 0; i < e.GetGlyphCount(); ++i)
            if (e.GetGlyph(i)->IsType(kGtxMaskPageObject)) out.push_back(e.GetGlyph(i)->GetText());
        return out;
    };
    EXPECT_EQ(textsInOrder(edit), order.Items());
    EXPECT_EQ(edit.GetLayout()->GetAngle(), 90);
    EXPECT_TRUE(static_cast<PlainLineLayout*>(edit.GetLayout())->lastSorterEnabled);

    // An order table that lacks a text keeps every glyph: the missing one follows the others.
    GTable<GOTextBase*> partial{texts[3], texts[1], texts[0]};
    GtxEditText partialEdit(report, 0, GMatrix(), GtxEditTextLayoutType(0, 0), &partial);
    EXPECT_EQ(textsInOrder(partialEdit), (std::vector<GOTextBase*>{texts[3], texts[1], texts[0], texts[2]}));

    // Without an order table the sorter is off.
    GtxEditText plain(report, 0, GMatrix(), GtxEditTextLayoutType(0, 0));
    EXPECT_FALSE(static_cast<PlainLineLayout*>(plain.GetLayout())->lastSorterEnabled);
    EXPECT_EQ(textsInOrder(plain), (std::vector<GOTextBase*>{texts[0], texts[1], texts[2], texts[3]}));
}

// A saved editing state comes back when its positions are valid; the layout is a copy.
TEST_F(EditTextFromItems, SavedStateIsRestored) {
    std::vector<GOText*> texts;
    AddCharacters(fHelvetica, u"ab cd", 40, 120, texts);
    GtxTextInfoReport report(1);
    Gather(report);
    PlainLineLayout saved(GtxEditTextLayoutType(1, 2), 15);
    const GMatrix matrix(2, 0, 0, 2, 0, 0);
    struct StateCase {
        int32_t caret;
        GtxGlyphRange range;
        bool restored;
    };
    const StateCase cases[] = {
        {4, GtxGlyphRange(2, 5, true), true},   {6, GtxGlyphRange(6, 1, false), true},
        {0, GtxGlyphRange(2, 5, true), false},  // the Start glyph is no caret position
        {4, GtxGlyphRange(2, 7, true), false},  // past the table
        {4, GtxGlyphRange(-1, 3, true), false}, {99, GtxGlyphRange(1, 1, false), false},
    };
    for (const auto& c : cases) {
        GtxEditTextState state;
        state.layout = &saved;
        state.textMatrix = &matrix;
        state.caretIndex = c.caret;
        state.range = c.range;
        GtxEditText edit(report, state);
        ASSERT_EQ(edit.GetGlyphCount(), 7);
        EXPECT_EQ(edit.GetGatherMode(), 1);
        EXPECT_EQ(edit.GetTextMatrix(), matrix);
        ASSERT_NE(edit.GetLayout(), &saved);
        EXPECT_EQ(edit.GetLayout()->GetLayoutType(), GtxEditTextLayoutType(1, 2));
        EXPECT_EQ(edit.GetLayout()->GetAngle(), 15);
        if (c.restored) {
            EXPECT_EQ(edit.GetGlyphNavigator().GetCurrentIndex(), c.caret);
            EXPECT_EQ(edit.GetSelection().GetRange(), c.range);
        } else {
            EXPECT_EQ(edit.GetGlyphNavigator().GetCurrentIndex(), 1);
            EXPECT_EQ(edit.GetSelection().GetRange(), GtxGlyphRange(1, 1, false));
        }
    }
    GtxEditTextState noLayout;
    ExpectGException([&] { GtxEditText edit(report, noLayout); }, kGErrBadArgument);
}

// The report writer's form: a copy of the caller's layout, fitted to the text.
TEST_F(EditTextFromItems, FromTextInfoReportCopiesTheLayout) {
    std::vector<GOText*> texts;
    AddCharacters(Gothic(), u"\u6587\u5b57", 40, 120, texts);
    GtxTextInfoReport report;
    Gather(report);
    PlainLineLayout callers(GtxEditTextLayoutType(1, 1), 0);
    auto edit = GtxEditTextFromTextInfoReport(report, GMatrix(1, 0, 0, 1, 0, 0), callers);
    ASSERT_EQ(edit->GetGlyphCount(), 4);
    EXPECT_EQ(Types(*edit), "SccE");
    auto* layout = static_cast<PlainLineLayout*>(edit->GetLayout());
    ASSERT_NE(layout, &callers);
    EXPECT_EQ(layout->GetLayoutType(), GtxEditTextLayoutType(1, 1));
    EXPECT_EQ(layout->initializeCount, 1);
    EXPECT_TRUE(layout->lastFitArea);
    EXPECT_EQ(callers.initializeCount, 0);  // the caller's layout is left alone
    // Full-width glyphs, one em each, one after the other.
    GPoint s1, e1, s2, e2;
    edit->GetGlyph(1)->GetPoints(s1, e1);
    edit->GetGlyph(2)->GetPoints(s2, e2);
    EXPECT_NEAR(e1.x - s1.x, 12, 0.05);
    EXPECT_NEAR(s2.x, e1.x, 1e-6);
    EXPECT_NEAR(e2.x - s2.x, 12, 0.05);
}

// Reports without items, or with items whose text is gone, make texts that still work.
TEST_F(EditTextFromItems, EmptyReportsAndItemsWithoutText) {
    GtxTextInfoReport empty;
    GtxEditText edit(empty, 0, GMatrix(), GtxEditTextLayoutType(1, 0));
    EXPECT_EQ(edit.GetGlyphCount(), 2);
    EXPECT_EQ(edit.GetGlyphNavigator().GetCurrentIndex(), 1);
    EXPECT_DOUBLE_EQ(edit.GetDominantFontSize(), 12);
    auto fromReport = GtxEditTextFromTextInfoReport(empty, GMatrix(), *edit.GetLayout());
    EXPECT_EQ(fromReport->GetGlyphCount(), 2);

    GtxTextInfoReport orphans;
    orphans.AddItem(new GtxTextInfo(nullptr, GPoint(0, 0), GPoint(5, 0), GPoint(5, 0), 10, 7, 8, -2, 0, 0, 0, false));
    GtxEditText orphanText(orphans, 0, GMatrix(), GtxEditTextLayoutType(0, 0));
    ASSERT_EQ(orphanText.GetGlyphCount(), 3);
    EXPECT_EQ(orphanText.GetGlyph(1)->GetType(), kGtxCharacterGlyph);
    EXPECT_EQ(orphanText.GetGlyph(1)->GetText(), nullptr);
    EXPECT_TRUE(orphanText.GetTextObjectDictionary().empty());
    EXPECT_DOUBLE_EQ(orphanText.GetDominantFontSize(), 10);
    GTable<GOContentObject*> objects;
    orphanText.GetTextObjects(objects);
    EXPECT_TRUE(objects.IsEmpty());

    // An unsupported layout type is an error, and nothing is left behind.
    ExpectGException([&] { GtxEditText bad(orphans, 0, GMatrix(), GtxEditTextLayoutType(3, 0)); }, kGErrBadArgument);
}

}  // namespace gtx_edit_text_from_items_test

namespace gtx_edit_text_from_items_test {

// Texts in a clipping path are glyphs like any other: their text is the clip text.
TEST_F(EditTextFromItems, ClipTextsBecomeGlyphs) {
    PdfBuilder builder;
    const int font = builder.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    builder.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                    "BT /F1 12 Tf 20 100 Td (A) Tj ET BT 7 Tr /F1 12 Tf 40 100 Td (B) Tj ET 0 0 300 200 re f\n");
    ASSERT_TRUE(builder.WriteTo(Path("clip.pdf")));
    GODocument doc{GPathName(Path("clip.pdf"))};
    auto page = doc.GetPage(0);
    GtxTextInfoReport report;
    GtxGatherTextItemsVisitor gather(0, &report);
    gather.GatherContent(page->GetContent());
    ASSERT_EQ(report.GetItems().GetSize(), 2u);
    GtxEditText edit(report, 0, GMatrix(), GtxEditTextLayoutType(0, 0));
    std::vector<const GOTextBase*> texts;
    for (int32_t i = 0; i < edit.GetGlyphCount(); ++i)
        if (edit.GetGlyph(i)->IsType(kGtxMaskPageObject)) texts.push_back(edit.GetGlyph(i)->GetText());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0]->GetObjectType().Intersects(GOText::GetClassType()));
    EXPECT_TRUE(texts[1]->GetObjectType().Intersects(GOClipText::GetClassType()));
    EXPECT_EQ(texts[1], report.GetItems()[1]->GetTextObject());
    EXPECT_EQ(edit.GetGlyphOfText(texts[1]), edit.GetGlyph(edit.GetGlyphCount() - 2));
    EXPECT_EQ(texts[1]->GetString(), GString("B"));
}

}  // namespace gtx_edit_text_from_items_test
