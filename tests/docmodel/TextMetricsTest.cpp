#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "OutsideJudges.h"
#include "GOFontResource.h"
#include "GOText.h"

namespace {
struct Word {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // pdftotext: y from the top of the page
};

std::vector<Word> PdfToTextWords(const std::string& path) {
    std::vector<Word> words;
    const std::string html = RunTestCommand("pdftotext -bbox " + ShellQuote(path) + " - 2>/dev/null").output;
    const std::regex re(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it) {
        Word w;
        w.xMin = std::stod((*it)[1]);
        w.yMin = std::stod((*it)[2]);
        w.xMax = std::stod((*it)[3]);
        w.yMax = std::stod((*it)[4]);
        w.text = (*it)[5];
        words.push_back(w);
    }
    return words;
}

// Words of the content by the glyph positions of the model: start and end on the page, baseline.
struct ModelWord {
    std::string text;
    double x0 = 0, x1 = 0, baseline = 0;
};
std::vector<ModelWord> ModelWords(const GOContent& c) {
    std::vector<ModelWord> words;
    for (size_t i = 0; i < c.GetCount(); ++i) {
        auto* t = dynamic_cast<const GOText*>(c.GetObject(i));
        if (!t) continue;
        bool open = false;
        for (GOTextIterator it(*t); it.IsValid(); it.Next()) {
            const std::string ch = GString(it.GetUnicode()).GetUTF8();
            const GMatrix m = it.GetGlyphRenderMatrix();
            // Origin and end of the glyph along the base line (the render matrix includes 1/1000 em).
            const GPoint o = m.Transform(GPoint(0, 0));
            const GPoint e = m.Transform(GPoint(it.GetGlyphWidth(), 0));
            if (ch == " ") {
                open = false;
                continue;
            }
            // A wide gap (a TJ adjustment) ends a word as well, as text extraction does.
            if (open && o.x - words.back().x1 > 0.3 * t->GetRealPointSize()) open = false;
            if (!open) {
                words.push_back(ModelWord{"", o.x, e.x, o.y});
                open = true;
            }
            words.back().text += ch;
            words.back().x1 = e.x;
        }
    }
    return words;
}

// Without compareEnds only the word starts count (readers guess the last glyph's extent of fonts
// without widths differently).
void ExpectSameWords(const std::string& path, GOContent& c, double pageHeight, bool compareEnds = true) {
    const auto theirs = PdfToTextWords(path);
    const auto ours = ModelWords(c);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(theirs[i].text);
        EXPECT_EQ(ours[i].text, theirs[i].text);
        EXPECT_NEAR(ours[i].x0, theirs[i].xMin, 0.5);
        if (compareEnds) {
            EXPECT_NEAR(ours[i].x1, theirs[i].xMax, 0.5);
        }
        // The base line lies inside pdftotext's box.
        const double base = pageHeight - ours[i].baseline;
        EXPECT_GT(base, theirs[i].yMin);
        EXPECT_LT(base, theirs[i].yMax);
    }
}
}  // namespace

TEST_F(ContentTest, GlyphPositionsAgreeWithPdfToText) {
    const std::string path = ContentBuilder::TempFile("text-positions.pdf");
    const std::string fonts = "/Font << /H " + ContentBuilder::StandardFont("Helvetica") + " /T " +
                              ContentBuilder::StandardFont("Times-Italic") + " /C " +
                              ContentBuilder::StandardFont("Courier") + " >>";
    ASSERT_TRUE(PdfBuilder::WriteFile(
        path, ContentBuilder::OnePage(fonts,
                                      "BT /H 12 Tf 20 260 Td (Plain words here) Tj ET\n"
                                      "q BT /T 14 Tf 150 Tz 2 Tc 20 230 Td (Scaled and spaced) Tj ET Q\n"
                                      "q BT /C 10 Tf 8 Tw 20 200 Td (word spacing) Tj ET Q\n"
                                      "BT /H 11 Tf 20 170 Td [(Ker) 300 (ning) -2000 (gap)] TJ ET\n"
                                      "q 1.5 0 0 1.5 10 20 cm BT /T 10 Tf 2 0 0 2 5 40 Tm (Through matrices) Tj ET Q\n"
                                      "BT /H 9 Tf 4 Ts 20 60 Td (Raised) Tj ET\n",
                                      400, 300)));
    auto q = OpenFile(path);
    auto c = Interpret(*q);
    ExpectSameWords(path, *c, 300);
}

TEST_F(ContentTest, GlyphPositionsOfGhostscriptOutput) {
    const std::string path = ContentBuilder::TempFile("text-gs.pdf");
    RequireTools("gs");
    ASSERT_TRUE(PdfBuilder::PostScriptToPDF(
        "%!PS\n<< /PageSize [400 200] >> setpagedevice\n/NimbusSans-Regular findfont 16 scalefont setfont "
        "20 150 moveto (Embedded program) show\n/NimbusRoman-Bold findfont 24 scalefont setfont 30 90 moveto (Bold Serif) show showpage\n",
        path))
        << "ghostscript failed";
    auto q = OpenFile(path);
    auto c = Interpret(*q);
    ExpectSameWords(path, *c, 200);
    // The embedded programs give outlines inside the text's box.
    auto texts = All<GOText>(*c);
    ASSERT_FALSE(texts.empty());
    ASSERT_TRUE(texts[0]->GetFont()->IsEmbedded());
    GQuadPoint quad;
    texts[0]->GetBoundingBox(quad);
    GRect box = quad.GetBounds();
    box = GRect(box.left - 1, box.bottom - 1, box.right + 1, box.top + 1);
    int outlines = 0;
    for (GOTextIterator it(*texts[0]); it.IsValid(); it.Next()) {
        GOutline outline;
        if (!it.GetGlyphOutLine(outline) || it.GetUnicode() == u" ") continue;
        ++outlines;
        EXPECT_GT(outline.GetNumNodes(), 3);
        bool empty = true;
        const GRect r = outline.GetBounds(&empty);
        EXPECT_FALSE(empty);
        EXPECT_TRUE(box.Contains(r)) << r.left << " " << r.bottom << " " << r.right << " " << r.top;
    }
    EXPECT_GE(outlines, 10);
}

TEST_F(ContentTest, SizesThroughMatrices) {
    auto texts = AllOnOnePage<GOText>("/Font << /H " + ContentBuilder::StandardFont("Helvetica") + " >>",
                                      "q 1.5 0 0 1.5 0 0 cm BT /H 12 Tf 2 0 0 2 10 10 Tm (M) Tj ET Q "
                                      "q 0 1 -1 0 100 0 cm BT /H 10 Tf 0 0 Td (Turned) Tj ET Q");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NEAR(texts[0]->GetRealPointSize(), 36, 1e-9);
    EXPECT_NEAR(texts[0]->GetMSizeEstimate(), 36 * texts[0]->GetFont()->GetCapHeight() / 1000, 1e-6);
    EXPECT_NEAR(texts[1]->GetRealPointSize(), 10, 1e-9);
    GPoint s, e;
    ASSERT_TRUE(texts[1]->GetBaseLine(s, e));
    // Turned a quarter: the base line runs up the page.
    EXPECT_NEAR(s.x, 100, 1e-9);
    EXPECT_NEAR(e.x, 100, 1e-9);
    EXPECT_GT(e.y, s.y);
    GQuadPoint quad;
    texts[1]->GetBoundingBox(quad);
    // The descent at 10 pt, to the right of the turned base line.
    EXPECT_NEAR(quad.p[0].x, 100 - texts[1]->GetFont()->GetDescent() / 100, 1e-6);
}

TEST_F(ContentTest, TextBuiltInCode) {
    auto texts = AllOnOnePage<GOText>("/Font << /H " + ContentBuilder::StandardFont("Helvetica") + " >>",
                                      "BT /H 10 Tf (x) Tj ET");
    ASSERT_EQ(texts.size(), 1u);
    GOGraphicState state = texts[0]->GetGraphicState();
    GOText made(GString("Zo\u0142"), state);  // ł is not in WinAnsiEncoding
    EXPECT_EQ(made.GetString().GetUTF8(), "Zo");
    GOText runs(state);
    runs.AddCharCode('A');
    runs.AddCharCode('V', 80);
    runs.AddCharCode('A');
    EXPECT_EQ(runs.GetNrTextRuns(), 2);
    EXPECT_EQ(runs.GetTextRunBuffer(0), "AV");
    EXPECT_DOUBLE_EQ(runs.GetAdvance(), (667 + 667 - 80 + 667) / 100.0);
    runs.SetCharSpacingInEm(0.1);
    EXPECT_DOUBLE_EQ(runs.GetCharSpacing(), 1);
    EXPECT_EQ(runs.GetNumberOfGlyphs(), 3);
    EXPECT_TRUE(runs.GetObjectType().Intersects(GOTextBase::GetClassType()));
    EXPECT_FALSE(runs.GetObjectType().Intersects(GOClipText::GetClassType()));
}

// The interpreter measures texts through a memo of what each code advances (GOTextAdvanceMemo):
// every measure through it is the measure without it, bit for bit, over fonts, sizes, spacings,
// scales and adjustments, with the memo's tables shared by texts of equal states, and after a
// font is reloaded with other widths.
TEST_F(ContentTest, AdvancesThroughTheMemoAreTheAdvancesWithout) {
    const std::string fonts = "/Font << /H " + ContentBuilder::StandardFont("Helvetica") + " /T " +
                              ContentBuilder::StandardFont("Times-Italic") +
                              " /W << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 70 "
                              "/Widths [500 610.5 333 1000 250 0] >> >>";
    auto* c = InterpretOnePage(fonts,
                               "BT /H 12 Tf (Plain words here) Tj /H 12.5 Tf 2 Tc (Plain words here) Tj "
                               "3 Tw 150 Tz (with some spaces) Tj [(Ker) 300 (ning) -2000 (gap)] TJ "
                               "/T 9 Tf 0.3 Tc (Times text) Tj /W 10 Tf (ABCDEF ABC) Tj -0 Tc (ABCDEF ABC) Tj "
                               "/H 12 Tf 0 Tc 0 Tw 100 Tz (Plain words here) Tj ET");
    std::vector<GOText*> texts = All<GOText>(*c);
    ASSERT_EQ(texts.size(), 8u);
    // An unmeasured copy of a text (a change forgets the measure).
    auto measure = [](const GOText& text, GOTextAdvanceMemo* memo) {
        std::unique_ptr<GOContentObject> copy = text.Clone();
        auto& t = static_cast<GOText&>(*copy);
        t.SetStartMatrix(t.GetStartMatrix());
        return t.GetAdvance(memo);
    };
    GOTextAdvanceMemo memo;
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(i);
            const double without = measure(*texts[i], nullptr);
            EXPECT_EQ(measure(*texts[i], &memo), without);
            EXPECT_EQ(texts[i]->GetAdvance(), without);  // as the interpreter measured it
        }
    // Other widths for the font /W: its texts measure anew, through the memo as without it.
    const std::shared_ptr<GOFontResource> font = texts[5]->GetFont();
    const double before = measure(*texts[5], &memo);
    QPDFObjectHandle dict = font->GetObject();
    dict.replaceKey("/Widths", QPDFObjectHandle::parse("[400 700 333 900 250 10]"));
    font->Reload();
    for (size_t i : {5, 6}) {
        SCOPED_TRACE(i);
        const double without = measure(*texts[i], nullptr);
        EXPECT_EQ(measure(*texts[i], &memo), without);
    }
    EXPECT_NE(measure(*texts[5], &memo), before);
}

// The interpreter keeps its measures of codes for all the pages it reads: a page read after
// its font was reloaded with other widths places its texts by the new widths, as measured
// without the memo, and a page read again before that by the widths it had.
TEST_F(ContentTest, PagesReadLaterPlaceTextsByTheirFontsAsTheyAreThen) {
    PdfBuilder pdf;
    const int font = pdf.AddObject(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 67 /Widths [500 610.5 333] >>");
    const std::string resources =
        "/MediaBox [0 0 200 200] /Resources << /Font << /W " + std::to_string(font) + " 0 R >> >>";
    pdf.AddPage(resources, "BT /W 10 Tf 1 Tc (ABCA) Tj (CAB) Tj ET");
    pdf.AddPage(resources, "BT /W 10 Tf 1 Tc (ABCA) Tj (CAB) Tj ET");
    std::shared_ptr<QPDF> q = OpenBytes(pdf.Build());
    GOContentInterpreter interp(fCache);
    // Where the second text of a page starts, and what the first advances measured anew.
    auto read = [&](int page, double& start, double& advance) {
        std::unique_ptr<GOPageContent> c = interp.InterpretPage(Page(*q, page));
        auto texts = All<GOText>(*c);
        ASSERT_EQ(texts.size(), 2u);
        std::unique_ptr<GOContentObject> copy = texts[0]->Clone();
        auto& t = static_cast<GOText&>(*copy);
        t.SetStartMatrix(t.GetStartMatrix());  // forgets the measure
        advance = t.GetAdvance();
        start = texts[1]->GetStartMatrix().e;
    };
    double start = 0, advance = 0;
    read(0, start, advance);
    EXPECT_EQ(start, advance);
    EXPECT_DOUBLE_EQ(advance, (500 + 610.5 + 333 + 500) / 100 + 4);
    double again = 0, againAdvance = 0;
    read(1, again, againAdvance);
    EXPECT_EQ(again, start);
    QPDFObjectHandle dict = q->getObjectByID(font, 0);
    dict.replaceKey("/Widths", QPDFObjectHandle::parse("[400 700 250]"));
    fCache->GetFont(dict)->Reload();
    read(1, again, againAdvance);
    EXPECT_EQ(again, againAdvance);
    EXPECT_DOUBLE_EQ(againAdvance, (400 + 700 + 250 + 400) / 100.0 + 4);
}

TEST_F(ContentTest, VerticalWriting) {
    auto texts = AllOnOnePage<GOText>(
        "/Font << /V << /Type /Font /Subtype /Type0 /BaseFont /Vert /Encoding /Identity-V /DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 "
        "/BaseFont /Vert /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW2 [880 -1000] >>] >> >>",
        "BT /V 10 Tf 50 150 Td <00010002> Tj (x) Tj ET");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0]->InVerticalWritingMode());
    GPoint s, e;
    ASSERT_TRUE(texts[0]->GetBaseLine(s, e));
    EXPECT_NEAR(e.y, 130, 1e-9);
    EXPECT_NEAR(texts[1]->GetStartMatrix().f, 130, 1e-9);
}

// An embedded Type 1 program (FontFile with its three parts) gives widths and outlines, and
// its glyph positions agree with pdftotext.
TEST_F(ContentTest, EmbeddedType1Program) {
    const std::string program = PdfBuilder::ReadFile("/usr/share/fonts/type1/urw-base35/NimbusRoman-Italic.t1");
    if (program.empty()) GTEST_SKIP() << "no Type 1 program installed";
    size_t clear = program.find("eexec");
    ASSERT_NE(clear, std::string::npos);
    clear += 5;
    while (clear < program.size() && (program[clear] == '\r' || program[clear] == '\n')) ++clear;
    size_t trailer = program.rfind("cleartomark");
    ASSERT_NE(trailer, std::string::npos);
    while (trailer > clear &&
           (program[trailer - 1] == '0' || program[trailer - 1] == '\n' || program[trailer - 1] == '\r'))
        --trailer;
    PdfBuilder pdf;
    const int file =
        pdf.AddStream("/Length1 " + std::to_string(clear) + " /Length2 " + std::to_string(trailer - clear) +
                          " /Length3 " + std::to_string(program.size() - trailer),
                      program);
    const int desc = pdf.AddObject(
        "<< /Type /FontDescriptor /FontName /NimbusRoman-Italic /Flags 96 /FontBBox [-200 -300 1100 900] /ItalicAngle -15 "
        "/Ascent 700 /Descent -220 /CapHeight 660 /StemV 80 /FontFile " +
        std::to_string(file) + " 0 R >>");
    const std::string path = ContentBuilder::TempFile("type1.pdf");
    pdf.AddPage(
        "/MediaBox [0 0 300 100] /Resources << /Font << /T << /Type /Font /Subtype /Type1 /BaseFont /NimbusRoman-Italic /Encoding "
        "/WinAnsiEncoding /FontDescriptor " +
            std::to_string(desc) + " 0 R >> >> >>",
        "BT /T 18 Tf 10 40 Td (Italic words) Tj ET");
    ASSERT_TRUE(pdf.WriteTo(path));
    auto q = OpenFile(path);
    auto c = Interpret(*q);
    auto texts = All<GOText>(*c);
    ASSERT_EQ(texts.size(), 1u);
    const auto& font = texts[0]->GetFont();
    ASSERT_NE(font->GetFontProgram(), nullptr);
    EXPECT_FALSE(font->HasWidths());
    const std::string listed = RunTestCommand("pdffonts " + ShellQuote(path) + " 2>/dev/null").output;
    EXPECT_NE(listed.find("NimbusRoman-Italic                   Type 1            WinAnsi          yes"),
              std::string::npos)
        << listed;
    ExpectSameWords(path, *c, 100, false);
    int outlines = 0;
    for (GOTextIterator it(*texts[0]); it.IsValid(); it.Next()) {
        GOutline o;
        if (it.GetUnicode() != u" " && it.GetGlyphOutLine(o) && o.GetNumNodes() > 3) ++outlines;
    }
    EXPECT_EQ(outlines, 11);
}
