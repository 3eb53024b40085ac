#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "GrPDFReportGenerator.h"
#include "GrPDFReportLayoutSettings.h"
#include "GrReportItem.h"
#include "ReportGeneratorTestSupport.h"

namespace {

using ReportDrawingTest::AllPageWords;
using ReportDrawingTest::PageWords;
using ReportDrawingTest::Word;

// A generator whose report is a script of the writers: the test names what is written, the
// generator's own pages, footers, chapter starts and page breaks do the rest.
class ScriptedGenerator : public GrPDFReportGenerator {
public:
    using GrPDFReportGenerator::GrPDFReportGenerator;
    using Script = std::function<void(ScriptedGenerator&)>;
    Script script;

    // Starts a chapter as the chapter dispatch does.
    void Begin(int32_t chapter, bool withoutTableHeader = false) {
        fCurrentChapter = chapter;
        BeginChapter(withoutTableHeader);
    }
    void Row(const std::string& label, const std::string& value) {
        WriteLabelValueRow(GString(label), GString(value), GetChapterColumns(fCurrentChapter), 1);
    }
    void Line(const std::string& text) { WriteLine(GString(text), *fBodyBuilder); }
    void Note(const std::string& text) { WriteNeutralNote(GString(text)); }
    void Header() { WriteTableHeaderForChapter(); }
    double Cursor() const { return fCursor; }
    double BodyBottom() const { return GetSettings().bodyArea.bottom; }
    void MoveCursorTo(double y) { fCursor = y; }
    const std::vector<GrReportItem*>& Items() const { return GetSortedItems(); }

protected:
    void WriteReport() override {
        SortItems();
        WriteFooters();
        NewPage(true);
        script(*this);
        FinishPage();
    }
};

class PDFReportWriters : public ReportGeneratorTestBase {
protected:
    // Writes the report of the findings with the script and saves it.
    std::string Write(const ScriptedGenerator::Script& script, const std::string& leaf = "report.pdf",
                      const std::string& layout = std::string()) {
        GADoc report;
        report.Open();
        {
            ScriptedGenerator generator(&fChain, fProcessed->GetGADoc(), report,
                                        GPathName(layout.empty() ? fLayoutPath : layout));
            generator.SetDocumentPath(GPathName(fInput));
            generator.script = script;
            generator.Generate();
        }
        return Save(report, leaf);
    }

    // No word leaves its page and no two words of a page overlap.
    static void ExpectWordsInsidePagesAndApart(const std::vector<PageWords>& pages) {
        for (size_t p = 0; p < pages.size(); ++p) {
            const auto& words = pages[p].words;
            for (size_t i = 0; i < words.size(); ++i) {
                const Word& a = words[i];
                EXPECT_TRUE(a.xMin >= 0 && a.yMin >= 0 && a.xMax <= pages[p].width && a.yMax <= pages[p].height)
                    << "page " << p + 1 << " word " << a.text;
                for (size_t j = i + 1; j < words.size(); ++j) {
                    const Word& b = words[j];
                    // A quarter point of tolerance: font boxes of neighbouring lines may touch.
                    const bool apart = a.xMax <= b.xMin + 0.25 || b.xMax <= a.xMin + 0.25 || a.yMax <= b.yMin + 0.25 ||
                                       b.yMax <= a.yMin + 0.25;
                    EXPECT_TRUE(apart) << "page " << p + 1 << ": " << a.text << " overlaps " << b.text;
                }
            }
        }
    }

    static std::string Dump(const std::vector<PageWords>& pages) {
        std::string out;
        for (size_t p = 0; p < pages.size(); ++p)
            out += "page " + std::to_string(p + 1) + ": " + pages[p].Text().substr(0, 300) + " ... " +
                   pages[p].Text().substr(pages[p].Text().size() > 600 ? pages[p].Text().size() - 300 : 0) + "\n";
        return out;
    }

    static int PageOf(const std::vector<PageWords>& pages, const std::string& word) {
        for (size_t p = 0; p < pages.size(); ++p)
            for (const Word& w : pages[p].words)
                if (w.text == word) return int(p) + 1;
        return 0;
    }
};

// Long tables from real findings: every row of each item's objects, with labels that wrap.
// Pages break between rows, never inside one; continuation pages start with the chapter's
// table header; each page carries the footers; each chapter has one outline entry that
// points at the page where its title stands.
TEST_F(PDFReportWriters, LongTablesBreakBetweenRowsAndRepeatTheHeader) {
    MakeFindings(45);
    ASSERT_FALSE(HasFatalFailure());
    int rows = 0;
    const std::string pdf = Write([&rows](ScriptedGenerator& g) {
        ASSERT_FALSE(g.Items().empty());
        for (int32_t chapter : {GrPDFReportGenerator::kChapterOPI, GrPDFReportGenerator::kChapterColor}) {
            g.Begin(chapter);
            for (const GrReportItem* item : g.Items())
                for (size_t i = 0; i < item->GetNumObjects(); ++i) {
                    ++rows;
                    const std::string n = std::to_string(rows);
                    const std::string message = item->GetString().GetUTF8();
                    // A label of several lines: its first and last word must stay on one page.
                    g.Row("first" + n + " " + message + " " + message + " last" + n,
                          "value" + n + " page " + std::to_string(item->GetObjectPageIdx(i) + 1));
                }
        }
    });
    EXPECT_GE(rows, 90);
    EXPECT_TRUE(QpdfCheck(std::filesystem::path(pdf)));
    const std::vector<PageWords> pages = AllPageWords(pdf);
    ASSERT_GE(pages.size(), 3u) << Dump(pages);
    EXPECT_EQ(PdfInfoValue(pdf, "Pages"), std::to_string(pages.size()));  // the template page is gone

    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        const int page = PageOf(pages, "first" + n);
        ASSERT_GT(page, 0) << n;
        EXPECT_EQ(PageOf(pages, "last" + n), page) << "row " << n << " split across pages";
        EXPECT_EQ(PageOf(pages, "value" + n), page) << "row " << n << " split across pages";
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::string text = pages[p].Text();
        EXPECT_NE(text.find("Report for input.pdf"), std::string::npos) << "page " << p + 1;
        EXPECT_NE(text.find("Report generated by"), std::string::npos) << "page " << p + 1;
        EXPECT_NE(text.find("Preflighted on"), std::string::npos) << "page " << p + 1;
        // One table header per chapter start and at most one for a continuation, also
        // where a header itself did not fit.
        auto count = [&](const char* word) {
            return std::count_if(pages[p].words.begin(), pages[p].words.end(),
                                 [word](const Word& w) { return w.text == word; });
        };
        EXPECT_LE(count("Item"), count("Information") + 1) << "page " << p + 1;
        // The body's topmost words: a chapter title or the table header of a continuation.
        std::vector<Word> body;
        for (const Word& w : pages[p].words)
            if (w.yMax < pages[p].height - 72) body.push_back(w);
        ASSERT_FALSE(body.empty());
        const auto top =
            std::min_element(body.begin(), body.end(), [](const Word& a, const Word& b) { return a.yMin < b.yMin; });
        EXPECT_TRUE(top->text == "Item" || top->text == "OPI" || top->text == "Color")
            << "page " << p + 1 << " starts with " << top->text;
    }
    ExpectWordsInsidePagesAndApart(pages);

    const auto outline = Outline(pdf);
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[0].first, "OPI Information");
    EXPECT_EQ(outline[1].first, "Color Information");
    EXPECT_EQ(outline[0].second, PageOf(pages, "OPI"));
    EXPECT_EQ(outline[1].second, PageOf(pages, "Color"));
    EXPECT_LT(outline[0].second, outline[1].second);
}

// Lines that do not fit below the cursor move to the next page whole; a text taller than a
// page is placed once and nothing loops; an empty cell takes no room and breaks no page.
TEST_F(PDFReportWriters, TextBlocksMoveWholeToTheNextPage) {
    MakeFindings(1);
    ASSERT_FALSE(HasFatalFailure());
    double afterEmpty = 0, beforeEmpty = 0;
    const std::string pdf = Write([&](ScriptedGenerator& g) {
        g.Begin(GrPDFReportGenerator::kChapterDocument, true);
        beforeEmpty = g.Cursor();
        g.Row("", "");
        afterEmpty = g.Cursor();
        g.MoveCursorTo(g.BodyBottom() + 4);  // room for less than a line
        g.Line("alpha beta gamma");
        std::string tall;
        for (int i = 0; i < 2000; ++i) tall += "tall" + std::to_string(i) + " ";
        g.Line(tall);
        g.Line("omega");
    });
    EXPECT_TRUE(QpdfCheck(std::filesystem::path(pdf)));
    EXPECT_LT(afterEmpty, beforeEmpty);  // only the line gap
    EXPECT_GT(afterEmpty, beforeEmpty - 3);
    const std::vector<PageWords> pages = AllPageWords(pdf);
    ASSERT_EQ(pages.size(), 4u) << Dump(pages);
    EXPECT_EQ(PageOf(pages, "alpha"), 2);
    EXPECT_EQ(PageOf(pages, "gamma"), 2);
    // The tall text starts on a page of its own and runs past the body's bottom there.
    EXPECT_EQ(PageOf(pages, "tall0"), 3);
    EXPECT_EQ(PageOf(pages, "tall300"), 3);
    EXPECT_EQ(PageOf(pages, "omega"), 4);
}

// A table header that does not fit moves to the next page once, without a second header
// from the page break itself.
TEST_F(PDFReportWriters, HeaderThatDoesNotFitMovesOnce) {
    MakeFindings(1);
    ASSERT_FALSE(HasFatalFailure());
    const std::string pdf = Write([](ScriptedGenerator& g) {
        g.Begin(GrPDFReportGenerator::kChapterColor, true);
        g.MoveCursorTo(g.BodyBottom() + 4);
        g.Header();
        g.Row("label", "value");
    });
    EXPECT_TRUE(QpdfCheck(std::filesystem::path(pdf)));
    const std::vector<PageWords> pages = AllPageWords(pdf);
    ASSERT_EQ(pages.size(), 2u) << Dump(pages);
    EXPECT_EQ(pages[0].Text().find("Item"), std::string::npos) << Dump(pages);
    const std::string second = pages[1].Text();
    ASSERT_NE(second.find("Item Value label value"), std::string::npos) << second;
    EXPECT_EQ(second.find("Item", second.find("Item") + 1), std::string::npos) << second;
}

// A chapter starts on the current page when at least the share of the body height that its
// section asks for is left below the cursor (after the gap above its title), else on a new page.
TEST_F(PDFReportWriters, ChapterStartsWhereEnoughSpaceIsLeft) {
    MakeFindings(1);
    ASSERT_FALSE(HasFatalFailure());
    const std::string layout =
        CopyDefaultLayout("space", {}, "[TarvexReportColorChapter]\n\"SpaceNeededToStartThisChapter\" = \"25\"\n");
    struct Case {
        double shareLeft;  // of the body height, before the gap above the title
        int titlePage;
    };
    const Case cases[] = {{0.60, 1}, {0.30, 1}, {0.20, 2}, {0.05, 2}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string pdf = Write(
            [&c](ScriptedGenerator& g) {
                g.Begin(GrPDFReportGenerator::kChapterOPI, true);
                const double top = g.Cursor(), bottom = g.BodyBottom();
                g.MoveCursorTo(bottom + c.shareLeft * (top - bottom));
                g.Begin(GrPDFReportGenerator::kChapterColor);
                g.Row("label", "value");
            },
            "space" + std::to_string(++n) + ".pdf", layout);
        const std::vector<PageWords> pages = AllPageWords(pdf);
        EXPECT_EQ(PageOf(pages, "Color"), c.titlePage) << c.shareLeft << "\n" << Dump(pages);
        EXPECT_EQ(PageOf(pages, "label"), c.titlePage) << c.shareLeft;
        ExpectWordsInsidePagesAndApart(pages);
    }
}

// With a new page for each chapter, the title stands at the layout's point on every page of
// the chapter, and the table continues below the body's top.
TEST_F(PDFReportWriters, NewPageChaptersRepeatTheirTitleOnEveryPage) {
    MakeFindings(1);
    ASSERT_FALSE(HasFatalFailure());
    const std::string layout = CopyDefaultLayout("newpages", {{"NewPageForNewChapter", "true"}});
    const std::string pdf = Write(
        [](ScriptedGenerator& g) {
            g.Begin(GrPDFReportGenerator::kChapterColor);
            for (int r = 1; r <= 150; ++r) g.Row("row" + std::to_string(r), "value");
        },
        "newpages.pdf", layout);
    EXPECT_TRUE(QpdfCheck(std::filesystem::path(pdf)));
    std::vector<PageWords> pages = AllPageWords(pdf);
    ASSERT_GE(pages.size(), 3u);  // the first page of the script and two of the chapter
    pages.erase(pages.begin());
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto title =
            std::find_if(pages[p].words.begin(), pages[p].words.end(), [](const Word& w) { return w.text == "Color"; });
        ASSERT_NE(title, pages[p].words.end()) << "page " << p + 2;
        EXPECT_NEAR(title->xMin, 42, 0.5) << "page " << p + 2;
        // LocationXY 42 790 is the top of the title's line of 14 points: its baseline is 14
        // points lower and the word's box reaches the font's ascent (0.718 em) above it.
        EXPECT_NEAR(title->yMin, 841.89 - (790 - 14 + 0.718 * 14), 1.0) << "page " << p + 2;
        const auto item =
            std::find_if(pages[p].words.begin(), pages[p].words.end(), [](const Word& w) { return w.text == "Item"; });
        ASSERT_NE(item, pages[p].words.end()) << "page " << p + 2;
        EXPECT_GE(item->yMin, 841.89 - 770 - 1.5) << "page " << p + 2;
    }
    ExpectWordsInsidePagesAndApart(pages);
    EXPECT_EQ(Outline(pdf).size(), 1u);
}

// Report fonts whose encoding lacks the Polish letters write them through a copy of the font
// that encodes them.
TEST_F(PDFReportWriters, PolishLettersComeBackFromTheText) {
    MakeFindings(1);
    ASSERT_FALSE(HasFatalFailure());
    const std::string polish =
        u8"\u0141\u00F3d\u017A Gda\u0144sk \u0104\u0106\u0118\u0143\u015A\u0179\u017B "
        u8"\u0105\u0107\u0119\u0142\u015B\u017A\u017C";
    const std::string pdf = Write([&](ScriptedGenerator& g) {
        g.Begin(GrPDFReportGenerator::kChapterColor);
        g.Row(polish, "Gda\u0144sk");
        g.Note(polish);
    });
    EXPECT_TRUE(QpdfCheck(std::filesystem::path(pdf)));
    const auto r = RunTestCommand("pdftotext " + ShellQuote(pdf) + " -");
    size_t count = 0;
    for (size_t at = r.output.find(u8"\u0141\u00F3d\u017A Gda\u0144sk"); at != std::string::npos;
         at = r.output.find(u8"\u0141\u00F3d\u017A Gda\u0144sk", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << r.output;
    EXPECT_NE(r.output.find(u8"\u0104\u0106\u0118\u0143\u015A\u0179\u017B"), std::string::npos) << r.output;
    for (const auto& font : PdfFontsList(pdf)) EXPECT_TRUE(font.embedded) << font.name;
}

// Page lists longer than 500 characters end after the last comma at or before character 500.
TEST(PDFReportPageLists, AreCutAtACommaNear500Characters) {
    std::string list;
    for (int page = 1; list.size() < 700; ++page) list += (list.empty() ? "" : ", ") + std::to_string(page);
    const std::string cut = GrPDFReportGenerator::TruncatePageList(GString(list)).GetUTF8();
    ASSERT_GE(cut.size(), 4u);
    EXPECT_EQ(cut.substr(cut.size() - 4), " ...");
    const std::string kept = cut.substr(0, cut.size() - 4);
    EXPECT_LE(kept.size(), 500u);
    EXPECT_EQ(list.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(list[kept.size()], ',');
    EXPECT_GT(kept.size(), 490u);

    const std::string shortList = "1, 2, 3";
    EXPECT_EQ(GrPDFReportGenerator::TruncatePageList(GString(shortList)).GetUTF8(), shortList);
}

}  // namespace
