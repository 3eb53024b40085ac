#include <algorithm>
#include <map>
#include <sstream>

#include "GtxJustifiedParagraphLayout.h"
#include "LayoutTestSupport.h"

using namespace layout_test;

namespace {

class JustifiedLayoutTest : public TextLayoutFixture {
protected:
    // The page's characters laid out left-aligned into the area, then justified there; the
    // page's text objects follow both layouts.
    std::unique_ptr<GtxEditText> Justify(const GRect& area, double size) {
        GtxEditTextReflowCommandTable left;
        auto text = LaidOut(0, area, size, left);
        ApplyCommands(*text, left);
        text->SetLayoutType(GtxEditTextLayoutType(1, 3));
        EXPECT_EQ(text->GetLayout()->GetLayoutType(), GtxEditTextLayoutType(1, 3));
        GtxEditTextReflowCommandTable justified;
        text->GetLayout()->DoLayout(*text, justified);
        ApplyCommands(*text, justified);
        return text;
    }

    // pdftotext's words grouped into lines (top line first), each in x order.
    static std::vector<std::vector<BoxWord>> WordLines(const std::string& path) {
        std::map<long, std::vector<BoxWord>> byLine;
        for (const BoxWord& w : PdfToTextWords(path)) byLine[std::lround(w.yMax)].push_back(w);
        std::vector<std::vector<BoxWord>> lines;
        for (auto& entry : byLine) {
            std::sort(entry.second.begin(), entry.second.end(),
                      [](const BoxWord& a, const BoxWord& b) { return a.xMin < b.xMin; });
            lines.push_back(entry.second);
        }
        return lines;
    }

    static std::vector<std::string> WordsOf(const std::u16string& text) {
        std::istringstream in(Utf8(text));
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        return words;
    }
};

const std::u16string kParagraph =
    u"Justified text runs flush with both edges of its area, while the last line of a paragraph keeps "
    u"the natural spacing of the words when it fits on the line.";

// Every line but the last runs from the left to the right edge; the last one keeps the
// natural spacing; pdftotext finds the same words, flush, in order, without overlaps.
TEST_F(JustifiedLayoutTest, LinesAreFlushOnBothEdgesExceptTheLast) {
    RequireTools("pdftotext", "qpdf");
    AddCharacters("Helvetica", kParagraph, 10, GPoint(20, 100));
    const GRect area(100, 400, 300, 700);
    auto text = Justify(area, 10);

    const std::vector<PlacedLine> lines = Lines(*text);
    ASSERT_GE(lines.size(), 3u);
    for (size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(Utf8(lines[k].chars));
        EXPECT_NEAR(lines[k].firstStart, area.left, 0.02);
        if (k + 1 < lines.size())
            EXPECT_NEAR(lines[k].lastInkEnd, area.right, 0.05);
        else
            EXPECT_LT(lines[k].lastInkEnd, area.right - 5);
    }

    const std::string path = SavePage("justified.pdf");
    EXPECT_TRUE(QpdfCheck(path));
    const auto wordLines = WordLines(path);
    ASSERT_EQ(wordLines.size(), lines.size());
    std::vector<std::string> seen;
    for (size_t k = 0; k < wordLines.size(); ++k) {
        const auto& line = wordLines[k];
        ASSERT_GE(line.size(), 1u);
        EXPECT_NEAR(line.front().xMin, area.left, 0.5) << k;
        if (k + 1 < wordLines.size()) {
            EXPECT_NEAR(line.back().xMax, area.right, 0.5) << k;
            EXPECT_GE(line.size(), 2u) << k;
        } else {
            EXPECT_LT(line.back().xMax, area.right - 5);
        }
        for (size_t i = 0; i + 1 < line.size(); ++i) EXPECT_LE(line[i].xMax, line[i + 1].xMin + 0.01) << k;
        for (const BoxWord& w : line) seen.push_back(w.text);
    }
    EXPECT_EQ(seen, WordsOf(kParagraph));
}

// Laying out again without edits leaves every glyph where it is: the natural spacing taken
// back divides out exactly the stretch of the run before.
TEST_F(JustifiedLayoutTest, SecondRunWithoutEditsMovesNothing) {
    AddCharacters("Helvetica", kParagraph, 10, GPoint(20, 100));
    auto text = Justify(GRect(100, 400, 300, 700), 10);
    const std::vector<PlacedLine> before = Lines(*text);
    GtxEditTextReflowCommandTable again;
    text->GetLayout()->DoLayout(*text, again);
    const std::vector<PlacedLine> after = Lines(*text);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k) {
        EXPECT_EQ(after[k].chars, before[k].chars);
        EXPECT_NEAR(after[k].firstStart, before[k].firstStart, 0.02);
        EXPECT_NEAR(after[k].lastInkEnd, before[k].lastInkEnd, 0.02);
    }
}

// A one-line paragraph that fits keeps its natural spacing; a first word wider than the area
// forms a line of its own, compressed to the width.
TEST_F(JustifiedLayoutTest, ShortAndOverlongTexts) {
    AddCharacters("Helvetica", u"Short text", 10, GPoint(20, 100));
    const double natural = fTexts.back()->GetBoundingBox(1).right - 20;
    {
        auto text = Justify(GRect(100, 400, 300, 700), 10);
        const std::vector<PlacedLine> lines = Lines(*text);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0].firstStart, 100, 0.02);
        EXPECT_NEAR(lines[0].lastInkEnd - lines[0].firstStart, natural, 0.5);
    }
    fTexts.clear();
    AddCharacters("Helvetica", u"Supercalifragilistic word", 10, GPoint(20, 200));
    auto text = Justify(GRect(100, 400, 150, 700), 10);
    const std::vector<PlacedLine> lines = Lines(*text);
    ASSERT_GE(lines.size(), 2u);
    for (const PlacedLine& line : lines) {
        EXPECT_TRUE(std::isfinite(line.firstStart));
        EXPECT_GE(line.firstStart, 100 - 0.02);
    }
}

// Spacing settings do not apply to justified text.
TEST_F(JustifiedLayoutTest, SpacingSettingsChangeNothing) {
    AddCharacters("Helvetica", kParagraph, 10, GPoint(20, 100));
    auto text = Justify(GRect(100, 400, 300, 700), 10);
    const std::vector<PlacedLine> before = Lines(*text);
    GtxEditTextReflowCommandTable commands;
    text->GetLayout()->SetCharacterSpacing(*text, 4, commands);
    text->GetLayout()->SetWordSpacing(*text, 9, commands);
    EXPECT_TRUE(commands.HasNoCommands());
    const std::vector<PlacedLine> after = Lines(*text);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k) EXPECT_NEAR(after[k].lastInkEnd, before[k].lastInkEnd, 1e-9);
}

}  // namespace
