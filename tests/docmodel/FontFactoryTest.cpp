/*
 * Covers fonts made by GOFontFactory, from the standard 14 or from the system, and fonts that come
 * from another document. Two of the tests set lines of text in such fonts, put the content into
 * the page with SavePage, write the QPDF to a file and then have outside tools and the library
 * itself read it. SavePage has to come before SaveTo, since the lines are appended to a content in
 * memory. The remaining test checks names that must be refused and the encoding of Symbol.
 */
#include <qpdf/QPDFWriter.hh>

#include "ContentTestSupport.h"
#include "GException.h"
#include "GOContentWriter.h"
#include "GOFontFactory.h"
#include "GOFontResource.h"
#include "GOText.h"
#include "OutsideJudges.h"

namespace {
std::string SaveTo(QPDF& q, const std::string& leaf) {
    const std::string path = ContentBuilder::TempFile(leaf);
    QPDFWriter w(q, path.c_str());
    w.write();
    return path;
}

// Adds a line of text in a font to a content.
void AddLine(GOContent& c, std::shared_ptr<GOFontResource> font, const GString& text, double y) {
    GOGraphicState state;
    state.SetFont(std::move(font));
    state.SetFontSize(14);
    auto t = std::make_unique<GOText>(text, state);
    // A pure shift to (20, y): without scaling, the text appears at the 14 points set in its
    // state.
    t->SetStartMatrix(GMatrix(1, 0, 0, 1, 20, y));
    c.Append(std::move(t));
}
}  // namespace

TEST_F(ContentTest, NewFontsAreWrittenAndReadByOthers) {
    auto q = OpenBytes(ContentBuilder::OnePage("", "", 400, 300));
    auto c = Interpret(*q);
    auto times = GOFontFactory::CreateBase14Font(GString("Times-Bold"), &GWinAnsiEncoding::GetInstance(), *q);
    EXPECT_TRUE(times->IsStandard14());
    // The width of A in the metrics of Times-Bold, in thousandths of the font size.
    EXPECT_DOUBLE_EQ(times->GetWidth('A'), 722);
    auto simple = GOFontFactory::CreateSystemFont(GString("DejaVuSans"), *q);
    EXPECT_TRUE(simple->IsEmbedded());
    EXPECT_EQ(simple->GetType(), GOFontResource::eTrueType);
    // Asks for the font by its family name, where the call above used the PostScript name; the
    // last argument makes it a composite font.
    auto composite = GOFontFactory::CreateSystemFont(GString("DejaVu Sans"), *q, GOFontFactory::eEmbedFull, true);
    EXPECT_EQ(composite->GetType(), GOFontResource::eType0);
    const GString polish("Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144");
    std::string codes;
    EXPECT_TRUE(composite->GetEncoding().Encode(polish.GetUnicode(), codes));
    // A simple font has one-byte codes, at most 256 of them, and its encoding lacks some of these
    // letters. The composite font reaches them all.
    EXPECT_FALSE(simple->GetEncoding().Encode(polish.GetUnicode(), codes));

    // A font made in another document is copied over when the page is written.
    QPDF other;
    // This document has to live until SavePage has copied the font's objects out of it.
    other.emptyPDF();
    auto foreign = GOFontFactory::CreateBase14Font(GString("Courier"), &GWinAnsiEncoding::GetInstance(), other);

    AddLine(*c, times, GString("Standard Times"), 250);
    AddLine(*c, simple, GString("System simple"), 200);
    AddLine(*c, composite, polish, 150);
    AddLine(*c, foreign, GString("Foreign Courier"), 100);
    GOContentWriter::SavePage(*c);
    const std::string path = SaveTo(*q, "new-fonts.pdf");
    EXPECT_TRUE(QpdfCheck(path));
    const std::string text = RunTestCommand("pdftotext " + ShellQuote(path) + " - 2>/dev/null").output;
    for (const char* line : {"Standard Times", "System simple", "Foreign Courier"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_NE(text.find(polish.GetUTF8()), std::string::npos) << text;
    const std::string fonts = RunTestCommand("pdffonts " + ShellQuote(path) + " 2>/dev/null").output;
    EXPECT_NE(fonts.find("Times-Bold"), std::string::npos);
    EXPECT_NE(fonts.find("Courier"), std::string::npos);
    EXPECT_NE(fonts.find("CID TrueType"), std::string::npos);

    // Read back: the same texts and widths.
    auto q2 = OpenFile(path);
    auto c2 = Interpret(*q2);
    auto texts = All<GOText>(*c2);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2]->GetString(), polish);
    GPoint s, e;
    ASSERT_TRUE(texts[0]->GetBaseLine(s, e));
    // The start matrix does not scale, so the length of the baseline on the page equals the
    // advance. Comparing it with the text still in memory shows that the widths survived writing
    // and reading.
    EXPECT_NEAR(e.x - s.x, All<GOText>(*c)[0]->GetAdvance(), 1e-6);
}

TEST_F(ContentTest, UnknownFontsAreRefused) {
    QPDF q;
    q.emptyPDF();
    EXPECT_THROW(GOFontFactory::CreateBase14Font(GString("Verdana"), nullptr, q), GException);
    // An unknown name is an error; no similar font is put in its place.
    EXPECT_THROW(GOFontFactory::CreateSystemFont(GString("No Such Font At All 12345"), q), GException);
    auto symbol = GOFontFactory::CreateBase14Font(GString("Symbol"), &GWinAnsiEncoding::GetInstance(), q);
    // Symbol keeps its own encoding.
    EXPECT_FALSE(symbol->GetObject().hasKey("/Encoding"));
    // In Symbol's own encoding the code of "a" is the Greek alpha. The WinAnsi encoding passed
    // above would have made it a Latin letter.
    EXPECT_EQ(GString(symbol->Decode("a")).GetUnicode(), std::u16string(u"\u03B1"));
}

// A direct font dictionary of another document whose parts are indirect objects there.
TEST_F(ContentTest, DirectForeignFontsAreCopiedWithTheirParts) {
    auto other = OpenBytes(ContentBuilder::OnePage("", ""));
    auto descriptor = other->makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 718 /Descent -207 "
        "/CapHeight 718 /StemV 88 >>"));
    auto dict =
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // The dictionary is direct, but its descriptor is an indirect object of the other document.
    // QPDFWriter refuses objects of a foreign document, so the copying has to look inside the
    // direct dictionary too.
    dict.replaceKey("/FontDescriptor", descriptor);
    auto font = GOFontResource::Create(dict);
    auto q = OpenBytes(ContentBuilder::OnePage("", "", 200, 100));
    auto c = Interpret(*q);
    AddLine(*c, font, GString("Copied over"), 50);
    GOContentWriter::SavePage(*c);
    const std::string path = SaveTo(*q, "direct-foreign.pdf");
    EXPECT_TRUE(QpdfCheck(path));
    EXPECT_NE(RunTestCommand("pdftotext " + ShellQuote(path) + " - 2>/dev/null").output.find("Copied over"),
              std::string::npos);
    auto q2 = OpenFile(path);
    auto c2 = Interpret(*q2);
    auto texts = All<GOText>(*c2);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0]->GetFont()->GetAscent(), 718);  // the descriptor came along
}
