#include "TextFixTestSupport.h"

#include <memory>

#include "GEncoding.h"
#include "GOObjectFactory.h"
#include "GOPage.h"
#include "GOText.h"
#include "GOVChangeMatrix.h"
#include "GOVChangeSplitInCharacters.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"

namespace {

// Texts in the ways a content stream can place characters: spacings, scaling, TJ
// adjustments, rise, a turned text matrix, a stroked text and a text in a scaled form.
std::string WriteSpacingsPage(const std::string& path) {
    PdfBuilder b;
    const int helvetica = b.AddObject(ContentBuilder::StandardFont("Helvetica"));
    const int times = b.AddObject(ContentBuilder::StandardFont("Times-Roman"));
    const std::string fonts =
        "/Font << /F1 " + std::to_string(helvetica) + " 0 R /F2 " + std::to_string(times) + " 0 R >>";
    const int form = b.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Matrix [1 0 0 1 0 0] /Resources << " + fonts + " >>",
        "BT /F2 14 Tf 10 20 Td (Form words) Tj ET\n");
    b.AddPage(
        "/MediaBox [0 0 400 300] /Resources << " + fonts + " /XObject << /Fm1 " + std::to_string(form) + " 0 R >> >>",
        "BT /F1 14 Tf 20 260 Td (Plain words here) Tj ET\n"
        "BT /F1 14 Tf 2 Tc 20 230 Td (Char spaced) Tj ET\n"
        "BT /F1 14 Tf 6 Tw 20 200 Td (Word spaced text) Tj ET\n"
        "BT /F1 14 Tf 60 Tz 1 Tc 3 Tw 20 170 Td (Squeezed text) Tj ET\n"
        "BT /F2 16 Tf 20 140 Td [(Ke) 200 (rned) -900 (TJ)] TJ ET\n"
        "BT /F1 12 Tf 20 110 Td (Base ) Tj 5 Ts (raised) Tj ET\n"
        "BT /F1 12 Tf 0 1 -1 0 380 20 Tm (Turned text) Tj ET\n"
        "BT 1 Tr 0.5 w /F1 20 Tf 220 260 Td (Outline) Tj ET\n"
        "q 0.8 0 0 1.2 200 40 cm /Fm1 Do Q\n");
    EXPECT_TRUE(b.WriteTo(path));
    return path;
}

// Embedded fonts from the object model's factory: a simple TrueType font and a composite
// (CID) font with Japanese text.
std::string WriteEmbeddedFontsPage(const std::string& path) {
    GODocument doc(true);
    auto page = doc.InsertPage(0, GRect(0, 0, 400, 200));
    auto dejavu = GOObjectFactory::CreateSystemFont(GString("DejaVuSans"), doc.GetGADoc(), 1);
    auto gothic = GOObjectFactory::CreateSystemFont(GString("IPAGothic"), doc.GetGADoc(), 1, GString(), nullptr, true);
    struct Line {
        std::shared_ptr<GOFontResource> font;
        const char* text;
        double y, tc;
    };
    const Line lines[] = {
        {dejavu, "Embedded glyphs", 160, 0},
        {dejavu, "Spaced a bit", 120, 1.5},
        {gothic, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE5\xAD\x97", 80, 0},
        {gothic, "CID text", 40, 0.5},
    };
    for (const Line& l : lines) {
        GOGraphicState state;
        state.SetFont(l.font);
        state.SetFontSize(16);
        auto t = std::make_unique<GOText>(GString(l.text), state);
        t->SetCharSpacing(l.tc);
        t->SetStartMatrix(GMatrix(1, 0, 0, 1, 20, l.y));
        page->GetContent().Append(std::move(t));
    }
    page->SaveContent();
    doc.Save(GADocSaveParams(1, GPathName(path)));
    return path;
}

struct SplitCase {
    const char* name;
    std::string (*write)(const std::string&);
};

}  // namespace

// Split texts show the same marks, give the same words and make a valid file; every text
// became one text-showing operator per character.
TEST_F(TextFixTest, SplitTextsRenderAndExtractAsBefore) {
    RequireTools("pdftoppm", "pdftotext", "qpdf");
    const SplitCase cases[] = {
        {"spacings", WriteSpacingsPage},
        {"embedded fonts", WriteEmbeddedFontsPage},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = c.write(Path("split-in.pdf"));
        ASSERT_TRUE(QpdfCheck(in));
        const std::string out = Path("split-out.pdf");
        GOVChangeSplitInCharacters::TextToChars mapping;
        {
            GOVTable table;
            table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
            table.Append(new GOVSelectType(GOText::GetClassType()));
            auto* split = new GOVChangeSplitInCharacters;
            split->SetTextToCharsMapping(&mapping);
            table.Append(split);
            RunAndSave(table, in, out);
        }
        EXPECT_TRUE(QpdfCheck(out));
        size_t characters = 0;
        for (const auto& entry : mapping) characters += entry.second.GetCount();
        EXPECT_GT(mapping.GetSize(), 3u);
        EXPECT_EQ(CountTexts(out), int(characters));
        EXPECT_GT(CountTexts(out), CountTexts(in));
        EXPECT_EQ(PlainWords(out), PlainWords(in));
        EXPECT_LE(DifferingPixels(in, out), 4);
        EXPECT_GE(DifferingPixels(in, out), 0);
    }
}

// The characters take the place of their text in the selection: a move behind the split
// moves all of them and nothing else.
TEST_F(TextFixTest, SplitCharactersKeepTheSelection) {
    RequireTools("pdftotext");
    const std::string in = WriteSpacingsPage(Path("keep-in.pdf"));
    const std::string out = Path("keep-out.pdf");
    GOVTable table;
    table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(new GOVSelectType(GOText::GetClassType()));
    table.Append(new GOVChangeSplitInCharacters);
    table.Append(new GOVChangePosition(0, -7));
    RunAndSave(table, in, out);
    const auto before = Words(in), after = Words(out);
    for (const char* word : {"Plain", "spaced", "Squeezed", "Turned", "Outline", "Form"}) {
        SCOPED_TRACE(word);
        const auto* a = FindWord(before, word);
        const auto* b = FindWord(after, word);
        ASSERT_TRUE(a && b);
        EXPECT_NEAR(b->xMin, a->xMin, 0.05);
        EXPECT_NEAR(b->yMin, a->yMin + 7, 0.05);  // 7 points down: top-down coordinates grow
    }
}

// Outside a run the split works on a content and the forms it draws; texts without a font
// or without characters, and one-character texts, stay as they are.
TEST_F(TextFixTest, SplitContentOutsideARun) {
    PdfBuilder b;
    ContentBuilder::AddHelveticaPage(b, "0 0 200 200",
                                     "BT 10 70 Td (nofont) Tj ET\n"
                                     "BT /F1 12 Tf 10 10 Td (abc) Tj ET\n"
                                     "BT /F1 12 Tf 10 30 Td (x) Tj ET\n"
                                     "BT /F1 12 Tf 10 50 Td () Tj ET\n");
    const std::string in = Path("outside.pdf");
    ASSERT_TRUE(b.WriteTo(in));
    GODocument document{GPathName(in)};
    const auto page = document.GetPage(0);
    ASSERT_EQ(page->GetContent().GetCount(), 4u);
    GOVChangeSplitInCharacters::TextToChars mapping;
    GOVChangeSplitInCharacters split;
    split.SetTextToCharsMapping(&mapping);
    const auto* single = page->GetContent().GetObject(2);
    split.SplitContent(page->GetContent());
    ASSERT_EQ(page->GetContent().GetCount(), 6u);  // abc became three texts
    EXPECT_EQ(mapping.GetSize(), 4u);
    const auto* entry = mapping.Get(GOVChangeSplitInCharacters::KeyOf(*static_cast<const GOText*>(single)));
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->GetCount(), 1u);
    EXPECT_EQ((*entry)[0], single);
    // The three parts stand where the characters stood.
    GOText* first = dynamic_cast<GOText*>(page->GetContent().GetObject(1));
    GOText* third = dynamic_cast<GOText*>(page->GetContent().GetObject(3));
    ASSERT_TRUE(first && third);
    EXPECT_EQ(first->GetString().GetUTF8(), "a");
    EXPECT_EQ(third->GetString().GetUTF8(), "c");
    // 'a' and 'b' are 556 and 556 thousandths of an em wide in Helvetica.
    EXPECT_NEAR(third->GetStartMatrix().e, 10 + 2 * 0.556 * 12, 1e-9);
}
