#pragma once
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ContentBuilder.h"
#include "GException.h"
#include "GFResourceFolders.h"
#include "GOContentInterpreter.h"
#include "GOContentWriter.h"
#include "GOFontFactory.h"
#include "GOFontResource.h"
#include "GOText.h"
#include "GtxAlignedParagraphLayout.h"
#include "GtxDefaultTextMetrics.h"
#include "GtxEditText.h"
#include "GtxEditTextGlyphs.h"
#include "GtxEditTextLayoutFactory.h"
#include "GtxGlyphNavigator.h"
#include "GtxReflowCommands.h"
#include "OutsideJudges.h"
#include "ProcessSupport.h"

namespace layout_test {

const double kPageWidth = 600;
const double kPageHeight = 800;

// One line of glyphs as the layout left it: the characters in order along the baseline.
struct PlacedLine {
    double baseline = 0;
    std::u16string chars;
    double firstStart = 0;  // x of the first glyph's start
    double lastInkEnd = 0;  // x of the end of the last glyph that is not a space
};

// A word as pdftotext -bbox reports it (y from the top of the page).
struct BoxWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

inline std::vector<BoxWord> PdfToTextWords(const std::string& path) {
    const std::string out = RunTestCommand("pdftotext -bbox " + ShellQuote(path) + " - 2>/dev/null").output;
    std::vector<BoxWord> words;
    std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back(
            BoxWord{(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
}

inline std::string Utf8(const std::u16string& s) {
    return GString(s).GetUTF8();
}

// Text on a page made in the test, one text object per character (as the report writer and
// the merge action split it), laid out by the paragraph layouts.
class TextLayoutFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GFResourceFolders::SetFolder("CMap", GPathName("/usr/share/poppler/cMap"));
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    }

    void SetUp() override {
        fBytes = ContentBuilder::OnePage("", "", kPageWidth, kPageHeight);
        fDoc = std::make_shared<QPDF>();
        fDoc->setSuppressWarnings(true);
        fDoc->processMemoryFile("layout.pdf", fBytes.data(), fBytes.size());
        GOContentInterpreter interpreter(std::make_shared<GOContentResourceCache>());
        fContent = interpreter.InterpretPage(QPDFPageDocumentHelper(*fDoc).getAllPages().at(0).getObjectHandle());
    }

    // Reads the page again from a saved file; the texts are then the file's.
    void Reopen(const std::string& path) {
        fContent.reset();
        fTexts.clear();
        fDoc = std::make_shared<QPDF>();
        fDoc->setSuppressWarnings(true);
        fDoc->processFile(path.c_str());
        GOContentInterpreter interpreter(std::make_shared<GOContentResourceCache>());
        fContent = interpreter.InterpretPage(QPDFPageDocumentHelper(*fDoc).getAllPages().at(0).getObjectHandle());
    }

    std::shared_ptr<GOFontResource> Font(const std::string& name) {
        if (name == "IPAGothic")
            return GOFontFactory::CreateSystemFont(GString(name), *fDoc, GOFontFactory::eEmbedFull, true);
        return GOFontFactory::CreateBase14Font(GString(name), &GWinAnsiEncoding::GetInstance(), *fDoc);
    }

    // Puts the text on the page, one text object per character, each starting where the one
    // before ends, on a baseline from `at` turned by angle degrees.
    void AddCharacters(const std::string& fontName, const std::u16string& text, double size, GPoint at,
                       double angle = 0) {
        const GMatrix turn(GMatrix::kRotation, angle);
        auto font = Font(fontName);
        for (char16_t c : text) {
            GOGraphicState state;
            state.SetFont(font);
            state.SetFontSize(size);
            auto t = std::make_unique<GOText>(GString(std::u16string(1, c)), state);
            t->SetStartMatrix(GMatrix(turn.a, turn.b, turn.c, turn.d, at.x, at.y));
            GPoint s, e;
            ASSERT_TRUE(t->GetBaseLine(s, e));
            at = e;
            fTexts.push_back(t.get());
            fContent->Append(std::move(t));
        }
    }

    // One character glyph per text of the page, in order, before the End glyph; classified.
    void InsertCharacterGlyphs(GtxEditText& text) {
        for (GOText* t : fTexts) {
            GPoint s, e;
            t->GetBaseLine(s, e);
            GQuadPoint box;
            t->GetBoundingBox(box);
            GRect bounds = box.GetBounds();
            text.InsertGlyph(text.GetGlyphCount() - 1,
                             new GtxEditTextCharacterGlyph(t, s, e, t->GetRealPointSize(), t->GetMSizeEstimate(),
                                                           bounds.top - s.y, bounds.bottom - s.y));
        }
        text.ClassifyGlyphs();
    }

    // An edit text over the page's characters with a copy of the layout, fitted to it, as the
    // report writer makes one.
    std::unique_ptr<GtxEditText> MakeEditText(const GtxEditTextLayout& layout) {
        auto text = std::make_unique<GtxEditText>(GPoint(0, 0), 0.0, GMatrix(), 0, layout.GetLayoutType());
        InsertCharacterGlyphs(*text);
        text->SetLayout(GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateLayoutLike(*text, layout));
        GtxGlyphSorter sorter(text->GetGlyphTable(), false);
        text->GetLayout()->Initialize(*text, true, sorter, nullptr);
        text->RebuildTextObjectDictionary();
        GtxGlyphNavigator& nav = text->GetGlyphNavigator();
        nav.SetCurrentIndex(nav.GetFirstGlyphIndex());
        text->GetSelection().Collapse(nav.GetFirstGlyphIndex());
        return text;
    }

    // The page's characters laid out once into a rectangle by a paragraph of an alignment.
    std::unique_ptr<GtxEditText> LaidOut(int alignment, const GRect& area, double size,
                                         GtxEditTextReflowCommandTable& commands) {
        auto text = MakeEditText(*RectLayout(alignment, area, size));
        text->GetLayout()->DoLayout(*text, commands);
        return text;
    }

    static std::unique_ptr<GtxEditTextLayout> RectLayout(int alignment, const GRect& rect, double size) {
        return std::unique_ptr<GtxEditTextLayout>(
            GtxEditTextLayoutFactory::GetEditTextLayoutFactory().CreateEditTextLayoutInRect(
                GtxEditTextLayoutType(1, alignment), rect, size, 0, 0, GetLineSpacingFactor() * size, 0));
    }

    // The lines as the glyphs stand: glyphs grouped by baseline (top line first), in x order.
    static std::vector<PlacedLine> Lines(const GtxEditText& text) {
        std::map<double, std::map<double, const GtxEditTextGlyphBase*>, std::greater<double>> byLine;
        for (int32_t i = 0; i < text.GetGlyphCount(); ++i) {
            const GtxEditTextGlyphBase* g = text.GetGlyph(i);
            if (!g->IsType(kGtxMaskPageObject)) continue;
            GPoint s, e;
            g->GetPoints(s, e);
            EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(e.x)) << "glyph " << i;
            byLine[std::round(s.y * 100) / 100][s.x] = g;
        }
        std::vector<PlacedLine> lines;
        for (const auto& line : byLine) {
            PlacedLine placed;
            placed.baseline = line.first;
            bool first = true;
            for (const auto& item : line.second) {
                GPoint s, e;
                item.second->GetPoints(s, e);
                if (first) placed.firstStart = s.x;
                first = false;
                placed.chars += item.second->GetText()->GetString().GetUnicode();
                if (!item.second->IsType(kGtxMaskSpaceLike)) placed.lastInkEnd = e.x;
            }
            lines.push_back(placed);
        }
        return lines;
    }

    // Expects the sentence of the paragraph tests in its two lines of a 200 pt wide area
    // (top 700, 10 pt): the break after "dog", baselines 690 and 679 within `tolerance` (call
    // through ASSERT_NO_FATAL_FAILURE).
    static void ExpectSentenceLines(const std::vector<PlacedLine>& lines, double tolerance) {
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(Utf8(lines[0].chars), "The quick brown fox jumps over the lazy dog ");
        EXPECT_EQ(Utf8(lines[1].chars), "while the cat sleeps on a warm windowsill.");
        EXPECT_NEAR(lines[0].baseline, 690, tolerance);
        EXPECT_NEAR(lines[1].baseline, 679, tolerance);
    }

    static std::vector<std::u16string> LineTexts(const GtxEditText& text) {
        std::vector<std::u16string> out;
        for (const PlacedLine& line : Lines(text)) out.push_back(line.chars);
        return out;
    }

    static int32_t CountLineBreaks(const GtxEditText& text) {
        return text.GetGlyphNavigator().CountGlyphs(kGtxMaskLineBreak);
    }

    // What the reflow visitor does with the commands: moves each character's text object.
    void ApplyCommands(const GtxEditText& text, const GtxEditTextReflowCommandTable& commands) {
        for (int32_t i = 0; i < text.GetGlyphCount(); ++i) {
            const GtxEditTextGlyphBase* g = text.GetGlyph(i);
            if (!commands.HasCommands(g)) continue;
            GMatrix m = g->GetText()->GetStartMatrix();
            for (const GtxEditTextReflowCommand* c : commands.GetCommands(g)) {
                const auto* move = static_cast<const GtxTranslateCommand*>(c);
                m.e += move->GetDx();
                m.f += move->GetDy();
            }
            g->GetText()->SetStartMatrix(m);
        }
    }

    std::string SavePage(const std::string& leaf) {
        GOContentWriter::SavePage(*fContent);
        const std::string path = ContentBuilder::TempFile(leaf);
        QPDFWriter w(*fDoc, path.c_str());
        w.write();
        return path;
    }

    // Applies the commands and saves the page as leaf, which qpdf must accept; its path.
    std::string ApplyAndSave(const GtxEditText& text, const GtxEditTextReflowCommandTable& commands,
                             const std::string& leaf) {
        ApplyCommands(text, commands);
        const std::string path = SavePage(leaf);
        EXPECT_TRUE(QpdfCheck(path));
        return path;
    }

    std::string fBytes;
    std::shared_ptr<QPDF> fDoc;
    std::unique_ptr<GOPageContent> fContent;
    std::vector<GOText*> fTexts;
};

}  // namespace layout_test
