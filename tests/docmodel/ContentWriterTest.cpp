/*
 * Each content test runs the same loop: build or convert a small PDF, interpret a page into
 * objects, perhaps edit them, and let GOContentWriter turn the objects back into page content.
 * SavePage changes only the QPDF document in memory, so Save comes after it wherever a file is
 * needed. The result is then judged by interpreting it again, by reading its dictionaries through
 * QPDF, or by outside tools that check, render or extract text. The last part covers number
 * formatting by itself, against literal strings and against a printf-based model.
 */
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <random>

#include <qpdf/QPDFWriter.hh>

#include "ContentTestSupport.h"
#include "GOColor.h"
#include "GOContentOperator.h"
#include "GOContentPostScript.h"
#include "GOContentWriter.h"
#include "GOFontResource.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOMarkedContent.h"
#include "GOPath.h"
#include "GOText.h"
#include "OutsideJudges.h"

namespace {
// A page with something of every kind of content object.
std::string RichPage() {
    PdfBuilder pdf;
    const int img = ContentBuilder::AddGrayImage(pdf, 16, 16);
    // The form has its own /F1, Times-Bold, while the page's /F1 is Helvetica. The same name means
    // two fonts, so resources must be looked up in the stream that names them.
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /Font << /F1 " +
                                       ContentBuilder::StandardFont("Times-Bold") + " >> >>",
                                   "0 0.5 0 rg 0 0 50 25 re f BT /F1 14 Tf 2 30 Td (Form) Tj ET");
    const int sh = pdf.AddObject(
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 60 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0 1] /N 1 >> >>");
    // The group is an indirect object because three places refer to it by number: the /OCGs and
    // /ON arrays of the catalog and /P1 in the page's /Properties.
    const int ocg = pdf.AddObject("<< /Type /OCG /Name (L) >>");
    pdf.SetCatalogEntries("/OCProperties << /OCGs [" + std::to_string(ocg) + " 0 R] /D << /ON [" + std::to_string(ocg) +
                          " 0 R] >> >>");
    const std::string resources =
        "/Font << /F1 " + ContentBuilder::StandardFont("Helvetica") + " >> /XObject << /Im1 " + std::to_string(img) +
        " 0 R /Fm1 " + std::to_string(form) + " 0 R >> /Shading << /Sh1 " + std::to_string(sh) +
        " 0 R >> /ExtGState << /GS1 << /ca 0.5 /BM /Multiply >> >>" +
        " /ColorSpace << /CS1 [/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 1 0.1] /N 1 >>] >>" +
        " /Properties << /P1 " + std::to_string(ocg) + " 0 R >>";
    // Tests pick objects from this content by index, so its order matters. The first four paths
    // are the blue rectangle, the dashed line, the /CS1 square and the /GS1 square. Two texts are
    // expected, Hello and World; CLIP is in render mode 7, which only adds to the clip, and the
    // word Form sits inside /Fm1. The -200 in the TJ array moves "ld" right by 200/1000 of 18, or
    // 3.6 units.
    const std::string content =
        "q 0.2 0.4 0.8 rg 10 10 80 40 re f Q\n"
        "q 3 w 1 0 0 RG 1 J [6 2] 0 d 10 60 m 90 90 l S Q\n"
        "/CS1 cs 0.7 scn 100 10 40 40 re f\n"
        "q /GS1 gs 0 0 1 rg 120 30 40 40 re f Q\n"
        "BT /F1 18 Tf 10 150 Td (Hello) Tj 0 -20 Td [(Wor) -200 (ld)] TJ ET\n"
        "q 100 110 60 60 re W n /Sh1 sh Q\n"
        "q 40 0 0 40 150 150 cm /Im1 Do Q\n"
        "q 1 0 0 1 20 100 cm /Fm1 Do Q\n"
        "/OC /P1 BDC 0 g 170 10 20 20 re f EMC\n"
        "BT /F1 30 Tf 7 Tr 100 60 Td (CLIP) Tj ET 0.9 0.1 0.1 rg 90 50 100 40 re f\n"
        "q 12 0 0 12 10 180 cm BI /W 4 /H 1 /CS /G /BPC 8 ID \x10\x50\x90\xd0 EI Q\n";
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << " + resources + " >>", content);
    return pdf.Build();
}

std::string Save(QPDF& q, const std::string& leaf) {
    const std::string path = ContentBuilder::TempFile(leaf);
    // Writes the document as it stands in memory. Edits to content objects are in the file only if
    // SavePage has put them into the document before.
    QPDFWriter w(q, path.c_str());
    w.write();
    return path;
}

bool QpdfCheck(const std::string& path) {
    // qpdf ends with 0 only when it finds neither errors nor warnings, so a file it merely warns
    // about fails too.
    return RunTestCommand("qpdf --check " + ShellQuote(path) + " >/dev/null 2>&1").exitCode == 0;
}

std::string PdfText(const std::string& path) {
    // With -layout the text keeps its arrangement on the page, so comparing two outputs also
    // notices text that has moved noticeably, not just changed words.
    return RunTestCommand("pdftotext -layout " + ShellQuote(path) + " - 2>/dev/null").output;
}

// Writes the page's content back unchanged and saves the document as leaf; the file is
// valid and renders at dpi like the original. Returns the saved file.
std::string RewriteUnchanged(QPDF& q, GOPageContent& c, const std::string& original, const std::string& leaf, int dpi) {
    // The second argument is true wherever this file saves content it has not edited.
    GOContentWriter::SavePage(c, true);
    const std::string rewritten = Save(q, leaf);
    // These checks are EXPECT because gtest's ASSERT macros need a function that returns void.
    // After a failure the path is still returned and the caller goes on.
    EXPECT_TRUE(QpdfCheck(rewritten));
    ContentBuilder::GrayImage a, b;
    EXPECT_TRUE(ContentBuilder::Render(original, 1, dpi, a));
    EXPECT_TRUE(ContentBuilder::Render(rewritten, 1, dpi, b));
    EXPECT_LT(ContentBuilder::Difference(a, b), 0.005);
    return rewritten;
}
}  // namespace

// Writing unchanged content back gives a valid file that shows the same.
TEST_F(ContentTest, RewrittenPageRendersTheSame) {
    const std::string original = ContentBuilder::TempFile("rich-original.pdf");
    ASSERT_TRUE(PdfBuilder::WriteFile(original, RichPage()));
    auto q = OpenFile(original);
    auto c = Interpret(*q);
    // The message after << is evaluated only when the check fails, that is when there is at least
    // one warning, so index 0 exists whenever it is read.
    EXPECT_TRUE(c->GetWarnings().empty()) << c->GetWarnings()[0];
    const size_t count = c->GetCount();
    const std::string rewritten = RewriteUnchanged(*q, *c, original, "rich-rewritten.pdf", 36);
    // Read again: the same objects.
    auto q2 = OpenFile(rewritten);
    auto c2 = Interpret(*q2);
    EXPECT_TRUE(c2->GetWarnings().empty()) << c2->GetWarnings()[0];
    ASSERT_EQ(c2->GetCount(), count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(c2->GetObject(i)->GetObjectType(), c->GetObject(i)->GetObjectType()) << i;
    // Indexes follow the drawing order in RichPage: 1 is the dashed line, 2 the square in the
    // Separation space, 3 the square under /GS1 with its alpha of 0.5 and Multiply.
    auto paths = All<GOPath>(*c2);
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths[1]->GetGraphicState().GetLineState()->dash, (std::vector<double>{6, 2}));
    EXPECT_EQ(paths[2]->GetGraphicState().GetFillColor().GetColorSpace()->GetType(), GOColorSpaceResource::eSeparation);
    EXPECT_DOUBLE_EQ(paths[3]->GetGraphicState().GetFillAlpha(), 0.5);
    EXPECT_EQ(paths[3]->GetGraphicState().GetBlendMode(), "Multiply");
    EXPECT_EQ(PdfText(original), PdfText(rewritten));
}

TEST_F(ContentTest, ChangesAreWrittenBack) {
    const std::string original = ContentBuilder::TempFile("change-original.pdf");
    ASSERT_TRUE(PdfBuilder::WriteFile(original, RichPage()));
    // Taken before the document is opened and compared at the very end. The changed document goes
    // to another file, as QPDF may still read from its input while it writes.
    const std::string before = PdfBuilder::Fingerprint(original);
    auto q = OpenFile(original);
    auto c = Interpret(*q);
    // Recolour the first rectangle, remove the "Hello" text, add a new text in the font of "World".
    auto paths = All<GOPath>(*c);
    paths[0]->SetFillColor(GOColorSpec(GOColorSpaceResource::GetDeviceGray(), GOTintValue(0)));
    auto texts = All<GOText>(*c);
    ASSERT_EQ(texts.size(), 2u);
    // A copy of the state of the "World" text, taken from the text that stays, so that the new
    // text can name a font the page already has.
    GOGraphicState state = texts[1]->GetGraphicState();
    c->Remove(texts[0]);
    auto added = std::make_unique<GOText>(GString("Inserted"), state);
    added->SetStartMatrix(GMatrix(1, 0, 0, 1, 20, 120));
    added->SetUserFlags(2);
    c->Append(std::move(added));
    // The edits above must have set the changed flag, and SavePage must clear it; both sides are
    // checked here.
    ASSERT_TRUE(c->IsChanged());
    GOContentWriter::SavePage(*c);
    EXPECT_FALSE(c->IsChanged());
    const std::string changed = Save(*q, "change-changed.pdf");
    EXPECT_TRUE(QpdfCheck(changed));
    const std::string text = PdfText(changed);
    EXPECT_EQ(text.find("Hello"), std::string::npos);
    EXPECT_NE(text.find("Inserted"), std::string::npos);
    // Only "Wor" is looked for, because the extractor may read the gap of 3.6 units before "ld" as
    // a space.
    EXPECT_NE(text.find("Wor"), std::string::npos);
    // The rectangle is black now: its centre (50, 30) at 36 dpi.
    ContentBuilder::GrayImage img;
    ASSERT_TRUE(ContentBuilder::Render(changed, 1, 36, img));
    // Pixel rows count from the top and PDF heights from the bottom, so y is subtracted from the
    // height. The page of 200 points is 100 pixels high at 36 dpi, which gives x = 25 and y = 100
    // - 15 = 85. The old blue would be a mid grey of roughly 98, well above the limit of 40.
    const int x = 50 * 36 / 72, y = img.height - 30 * 36 / 72;
    EXPECT_LT(img.pixels[size_t(y * img.width + x)], 40);
    // The input file was not written.
    EXPECT_EQ(PdfBuilder::Fingerprint(original), before);
}

TEST_F(ContentTest, ChangedFormContentGoesIntoTheForm) {
    auto q = OpenBytes(RichPage());
    auto c = Interpret(*q);
    auto forms = All<GOForm>(*c);
    ASSERT_EQ(forms.size(), 1u);
    GOFormContent* fc = forms[0]->GetContent();
    ASSERT_EQ(All<GOText>(*fc).size(), 1u);
    fc->Remove(All<GOText>(*fc)[0]);
    // Only the form's content was edited and nothing on the page itself. Saving the page must
    // therefore also reach the changed content of the forms it draws.
    GOContentWriter::SavePage(*c);
    const std::string path = Save(*q, "form-changed.pdf");
    EXPECT_TRUE(QpdfCheck(path));
    EXPECT_EQ(PdfText(path).find("Form"), std::string::npos);
    auto q2 = OpenFile(path);
    auto c2 = Interpret(*q2);
    auto forms2 = All<GOForm>(*c2);
    ASSERT_EQ(forms2.size(), 1u);
    EXPECT_EQ(All<GOText>(*forms2[0]->GetContent()).size(), 0u);
    // The blue rectangle of the form is still there, so the form was rewritten without its text
    // and not simply emptied.
    EXPECT_EQ(All<GOPath>(*forms2[0]->GetContent()).size(), 1u);
}

TEST_F(ContentTest, MovedTextKeepsItsPlaceInTheContent) {
    // Three objects in the order text, rectangle, text. The rectangle between the texts is what
    // makes a change of order visible.
    auto q = OpenBytes(
        ContentBuilder::OnePage("/Font << /F1 " + ContentBuilder::StandardFont("Courier") + " >>",
                                "BT /F1 10 Tf 10 10 Td (one) Tj ET 0 0 5 5 re f BT /F1 10 Tf 10 30 Td (two) Tj ET"));
    auto c = Interpret(*q);
    auto texts = All<GOText>(*c);
    // Moves the second text by 100 to the right, so its start goes from x = 10 to x = 110.
    texts[1]->SetMatrix(GMatrix(1, 0, 0, 1, 100, 0));
    GOContentWriter::SavePage(*c);
    const std::string path = Save(*q, "moved.pdf");
    auto q2 = OpenFile(path);
    auto c2 = Interpret(*q2);
    auto texts2 = All<GOText>(*c2);
    ASSERT_EQ(texts2.size(), 2u);
    GPoint s, e;
    ASSERT_TRUE(texts2[1]->GetBaseLine(s, e));
    EXPECT_NEAR(s.x, 110, 1e-6);
    EXPECT_NEAR(e.x - s.x, 18, 1e-6);  // three Courier glyphs of 600 at 10 pt
    // The rectangle must still be at index 1. A writer that put the edited text elsewhere or
    // grouped objects by kind would fail here.
    EXPECT_EQ(c2->IndexOf(texts2[0]), 0);
    EXPECT_EQ(c2->IndexOf(texts2[1]), 2);
}

TEST_F(ContentTest, DocumentMadeByGhostscriptSurvivesRewriting) {
    // Ghostscript chooses its own operators, fonts and resource names, so the page differs in
    // style from the content written by hand in the other tests.
    const std::string ps =
        "%!PS\n<< /PageSize [300 200] >> setpagedevice\n/Times-Roman findfont 20 scalefont setfont\n"
        "20 150 moveto (Preflight text) show\n0.2 setgray 20 20 moveto 280 20 lineto 150 120 lineto closepath fill\n"
        "/Helvetica-Bold findfont 12 scalefont setfont 1 0 0 setrgbcolor 30 100 moveto (Second line) show\nshowpage\n";
    const std::string original = ContentBuilder::TempFile("gs-original.pdf");
    RequireTools("gs");
    ASSERT_TRUE(PdfBuilder::PostScriptToPDF(ps, original)) << "ghostscript failed";
    auto q = OpenFile(original);
    auto c = Interpret(*q);
    // At least two, not exactly two, since a converter is free to split one shown string into
    // several pieces.
    EXPECT_GE(All<GOText>(*c).size(), 2u);
    const std::string rewritten = RewriteUnchanged(*q, *c, original, "gs-rewritten.pdf", 50);
    EXPECT_EQ(PdfText(original), PdfText(rewritten));
}

TEST_F(ContentTest, FormsMadeInCodeArePlacedOnPages) {
    auto q = OpenBytes(ContentBuilder::OnePage("", "", 100, 100));
    auto c = Interpret(*q);
    auto form = GOForm::Create(*q, GRect(0, 0, 10, 10));
    auto square = std::make_unique<GOPath>();
    GOSubPath sp;
    sp.SetRect(GRect(0, 0, 10, 10));
    square->AddSubPath(sp);
    square->SetFillType(GOPathBase::eEvenOdd);
    square->SetStroked(true);
    square->SetLineCap(1);
    square->SetFillColor(GOColorSpec(GOColorSpaceResource::GetDeviceCMYK(), GOCMYKValue(0, 0, 0, 1)));
    form->GetContent()->Append(std::move(square));
    // The form's content is saved into its own stream first, and the next check expects this to
    // clear the changed flag, as SavePage does for a page.
    form->SaveContent(true, false);
    EXPECT_FALSE(form->GetContent()->IsChanged());
    form->SetMatrix(GMatrix(5, 0, 0, 5, 20, 20));  // 50 × 50 at (20, 20)
    // The pointer is empty after the move, so the matrix has to be set before this line.
    c->Append(std::move(form));
    GOContentWriter::SavePage(*c);
    const std::string path = Save(*q, "form-made.pdf");
    EXPECT_TRUE(QpdfCheck(path));
    ContentBuilder::GrayImage img;
    ASSERT_TRUE(ContentBuilder::Render(path, 1, 72, img));
    // At 72 dpi a pixel is one point and the page is 100 by 100. Row 50, column 45 is the point
    // (45, 50), inside the square from 20 to 70; row 90, column 10 is about (10, 10), left of it
    // and below it.
    EXPECT_LT(img.pixels[size_t(50 * img.width + 45)], 40);   // inside
    EXPECT_GT(img.pixels[size_t(90 * img.width + 10)], 200);  // outside
    auto q2 = OpenFile(path);
    auto c2 = Interpret(*q2);
    auto forms = All<GOForm>(*c2);
    ASSERT_EQ(forms.size(), 1u);
    // The box of 10 by 10 under the matrix gives 0 * 5 + 20 = 20 and 10 * 5 + 20 = 70 on both
    // axes.
    EXPECT_EQ(forms[0]->GetBoundingBox(), GRect(20, 20, 70, 70));  // the form box clips the stroke
}

TEST_F(ContentTest, MarkedContentIsWrittenAsItWasRead) {
    PdfBuilder pdf;
    const int ocg = pdf.AddObject("<< /Type /OCG /Name (L) >>");
    // The cases are a sequence nested in another, a path after the inner one has closed, a
    // property name with no resource behind it, points with a named and with an inline property
    // list, and a plain BMC without properties.
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /Properties << /P1 " + std::to_string(ocg) + " 0 R >> >>",
        "/OC /P1 BDC /Span << /Lang (en) >> BDC 0 0 5 5 re f EMC 5 5 5 5 re f EMC /X /Missing BDC 1 1 1 1 re f EMC "
        "/Pt /Missing DP /Pt << /A 1 >> DP /Art BMC 2 2 2 2 re f EMC");
    auto q = OpenBytes(pdf.Build());
    auto c = Interpret(*q);
    GOContentWriter::SavePage(*c, true);
    // The same document is interpreted again without a file in between, as SavePage has already
    // replaced the content in memory.
    auto c2 = Interpret(*q);
    ASSERT_EQ(c2->GetCount(), c->GetCount());
    for (size_t i = 0; i < c->GetCount(); ++i) {
        SCOPED_TRACE(i);
        auto a = c->GetObject(i)->GetMarkedContentState();
        auto b = c2->GetObject(i)->GetMarkedContentState();
        // Walks from the innermost sequence outwards. The loop stops as soon as one chain ends, so
        // the two null checks after it are what prove equal depth. For the first path the steps
        // are Span, then OC, then null on both sides.
        for (; a && b; a = a->parent, b = b->parent) {
            EXPECT_EQ(a->tag, b->tag);
            EXPECT_EQ(a->propertiesName, b->propertiesName);
            EXPECT_EQ(a->hasProperties, b->hasProperties);
        }
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
    auto points = All<GOMarkedContentPoint>(*c2);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->GetPropertiesName(), "Missing");
    EXPECT_EQ(points[1]->GetProperties().getKey("/A").getIntValue(), 1);
    // The first path lies in two sequences, /OC and /Span, but only the /OC one counts as optional
    // content.
    EXPECT_EQ(All<GOPath>(*c2)[0]->GetOptionalContent().size(), 1u);
}

// Device-dependent parameters an object no longer has are set back to the device's default
// where the state written before had them, so that they do not carry over to it.
TEST_F(ContentTest, RemovedRenderingParametersDoNotCarryOver) {
    // A function that returns its input: from 0 to 1 with exponent 1, 0.3 gives 0.3. It serves for
    // black generation, undercolor removal and transfer alike.
    const char* const kLinear = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
    // A single gs stands before both rectangles, so both start with the same four parameters and
    // the second can lose them only by an edit.
    auto q = OpenBytes(ContentBuilder::OnePage(
        "/ExtGState << /P << /BG " + std::string(kLinear) + " /UCR2 " + kLinear +
            " /HT << /Type /Halftone /HalftoneType 1 /Frequency 60 /Angle 0 /SpotFunction /Round >> /TR " + kLinear +
            " >> >>",
        "/P gs 0 0 0 1 k 0 0 10 10 re f 20 20 10 10 re f"));
    auto c = Interpret(*q);
    auto paths = All<GOPath>(*c);
    ASSERT_EQ(paths.size(), 2u);
    GOColorState& second = paths[1]->EditGraphicState().EditColorState();
    // Makes sure the parameters were really read; otherwise clearing them below would prove
    // nothing.
    ASSERT_TRUE(second.blackGeneration.isInitialized());
    // An uninitialized handle stands for a parameter the object does not have.
    second.blackGeneration = second.undercolorRemoval = second.halftone = second.transfer = QPDFObjectHandle();
    GOContentWriter::SavePage(*c);
    const std::string path = Save(*q, "parameters-removed.pdf");
    EXPECT_TRUE(QpdfCheck(path));
    auto q2 = OpenFile(path);
    auto c2 = Interpret(*q2);
    auto again = All<GOPath>(*c2);
    ASSERT_EQ(again.size(), 2u);
    // The first path must keep its values, both in the edit, although the two paths began with
    // equal states, and in the writing.
    const GOColorState& first = *again[0]->GetGraphicState().GetColorState();
    EXPECT_TRUE(first.blackGeneration.isDictionary());
    EXPECT_TRUE(first.halftone.isDictionary());
    const GOColorState& reset = *again[1]->GetGraphicState().GetColorState();
    // Either answer is right on reading back: no value at all, or the name /Default, with which
    // PDF asks for the device's own setting.
    for (QPDFObjectHandle value : {reset.blackGeneration, reset.undercolorRemoval, reset.halftone, reset.transfer})
        EXPECT_TRUE(!value.isInitialized() || (value.isName() && value.getName() == "/Default")) << value.unparse();
}

// A rewritten page keeps the resources its content names and the default colour spaces
// (which the content never names: they stand in for the device spaces it paints in); a
// resource nothing names goes.
TEST_F(ContentTest, RewrittenPageKeepsItsDefaultColourSpaces) {
    const std::string kICC = "[/ICCBased << /N 3 /Alternate /DeviceRGB >> ]";
    const struct Case {
        const char* key;
        bool kept;
    } cases[] = {
        {"/DefaultRGB", true}, {"/DefaultGray", true}, {"/DefaultCMYK", true}, {"/CS9", false}};
    // The content paints only in DeviceRGB and in /CS1. /DefaultGray and /DefaultCMYK must stay
    // even though nothing here paints in grey or CMYK, while /CS9 has neither a use nor a special
    // name to keep it.
    auto q = OpenBytes(ContentBuilder::OnePage(
        "/ColorSpace << /DefaultRGB " + kICC + " /DefaultGray /DeviceGray /DefaultCMYK /DeviceCMYK /CS9 " + kICC +
            " /CS1 " + kICC + " >>",
        "1 0 0 rg 0 0 10 10 re f /CS1 cs 0 1 0 sc 20 20 10 10 re f"));
    auto c = Interpret(*q);
    GOContentWriter::SavePage(*c, true);
    QPDFObjectHandle page = q->getAllPages().at(0);
    QPDFObjectHandle spaces = page.getKey("/Resources").getKey("/ColorSpace");
    ASSERT_TRUE(spaces.isDictionary());
    for (const Case& k : cases) EXPECT_EQ(spaces.hasKey(k.key), k.kept) << k.key;
}

// A form without resources of its own that is written back gets the resources its content
// names, also through a form without resources it draws (whose text font stays), never
// itself and not what only the page uses; the page keeps what it draws with and loses what
// nothing names any more. The file shows the same text.
TEST_F(ContentTest, AFormWithoutResourcesGetsWhatItsContentNamesNeverItself) {
    PdfBuilder pdf;
    // Neither form has a /Resources entry, so /F1 in the inner one and /Fm1 in the outer one can
    // be found only through the page's resources.
    const int inner = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
                                    "BT /F1 12 Tf 0 20 Td (Inner) Tj ET");
    const int outer = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
                                    "0 0 1 rg 0 0 40 10 re f /Fm1 Do");
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /Font << /F1 " + ContentBuilder::StandardFont("Helvetica") +
                    " >> /XObject << /Fm0 " + std::to_string(outer) + " 0 R /Fm1 " + std::to_string(inner) +
                    " 0 R >> /ExtGState << /GSPage << /CA 0.5 >> /GSUnused << /ca 0.5 >> >> >>",
                "/GSPage gs q 1 0 0 1 20 20 cm /Fm0 Do Q");
    const std::string original = ContentBuilder::TempFile("inheriting-forms-original.pdf");
    ASSERT_TRUE(pdf.WriteTo(original));
    auto q = OpenFile(original);
    auto c = Interpret(*q);
    auto forms = All<GOForm>(*c);
    // Only the outer form is an object of the page; the inner one belongs to the outer form's
    // content.
    ASSERT_EQ(forms.size(), 1u);
    auto paths = All<GOPath>(*forms[0]->GetContent());
    ASSERT_EQ(paths.size(), 1u);
    // The new colour marks the form's content as changed, so that the form, and not just the page,
    // has to be written back.
    paths[0]->SetFillColor(GOColorSpec(GOColorSpaceResource::GetDeviceGray(), GOTintValue(0)));
    GOContentWriter::SavePage(*c, true);
    const std::string saved = Save(*q, "inheriting-forms-saved.pdf");
    EXPECT_TRUE(QpdfCheck(saved));
    EXPECT_EQ(PdfText(saved), PdfText(original));

    // The saved file is read with QPDF alone, so the expectations rest on the dictionaries
    // themselves and not on how the interpreter looks up names.
    QPDF check;
    check.processFile(saved.c_str());
    QPDFObjectHandle page = check.getAllPages().at(0);
    QPDFObjectHandle form = page.getKey("/Resources").getKey("/XObject").getKey("/Fm0");
    ASSERT_TRUE(form.isStream());
    QPDFObjectHandle own = form.getDict().getKey("/Resources");
    ASSERT_TRUE(own.isDictionary());
    const struct {
        const char* category;
        const char* key;
        bool inForm, onPage;
    } cases[] = {
        {"/XObject", "/Fm0", false, true},   // the form itself: never among its own resources
        {"/XObject", "/Fm1", true, false},   // drawn by the form only
        {"/Font", "/F1", true, false},       // used by the inner form, which inherits the outer's
        {"/ExtGState", "/GSUnused", false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.key);
        // getKey gives a null object for a category that is absent, so isDictionary is asked
        // before hasKey. A missing category counts as a missing key, which is what the /GSUnused
        // row expects.
        EXPECT_EQ(own.getKey(k.category).isDictionary() && own.getKey(k.category).hasKey(k.key), k.inForm);
        QPDFObjectHandle pageCategory = page.getKey("/Resources").getKey(k.category);
        EXPECT_EQ(pageCategory.isDictionary() && pageCategory.hasKey(k.key), k.onPage);
    }
}

namespace {
// The numbers as the writer has always written them: printf's rounding to six decimals,
// trailing zeros dropped (for values whose fixed form fits printf's buffer of 64).
std::string PrintfNumber(double v) {
    if (!std::isfinite(v)) return "0";
    const double r = std::round(v);
    char buf[64];
    // A value within 1e-7 of an integer is printed as that integer, as 1.00000001 gives "1". The
    // bound is strict, so 1e-7 itself takes the longer way below and comes out as "0" there. The
    // test for r == 0 replaces a negative zero, which would print as "-0".
    if (std::fabs(v - r) < 1e-7 && std::fabs(r) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", r == 0 ? 0.0 : r);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.6f", v);
    // Zeros are dropped only from the fraction, since the point stops the loop:
    // 1000000000000000.000000 loses six zeros and then its point, but none of its integer digits.
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // Small negative values end here: -3e-7 prints as "-0.000000", is cut to "-0" and must become
    // "0".
    if (s == "-0") s = "0";
    return s;
}
}  // namespace

// Numbers are written as before, digit for digit: integers, near-integers, six-decimal
// rounding with its exact ties (1/128), tiny and negative values, values past 1e15, and what
// is not finite; a value too long for the old fixed buffer is written whole, not cut.
TEST(ContentWriter, NumbersAreWrittenAsPrintfRoundsThem) {
    // The ties go to the even digit: 0.0078125 gives 0.007812, but 0.0234375 gives 0.023438, as 7
    // is odd. The value 1e15 + 0.5 can be held exactly by a double, so its half must appear.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-12, "-12"},
        {0.5, "0.5"},
        {-0.25, "-0.25"},
        {1.00000001, "1"},
        {0.0078125, "0.007812"},
        {0.0234375, "0.023438"},
        {-0.0078125, "-0.007812"},
        {1e-7, "0"},
        {-3e-7, "0"},
        {123.4567894, "123.456789"},
        {123.4567896, "123.45679"},
        {0.1, "0.1"},
        {1e15, "1000000000000000"},
        {1e15 + 0.5, "1000000000000000.5"},
        {std::numeric_limits<double>::infinity(), "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GOContentWriter::Number(c.value), c.text) << c.value;
        // The helper is held to the same literals, so a mistake in it cannot quietly become the
        // standard for the random values below.
        EXPECT_EQ(GOContentWriter::Number(c.value), PrintfNumber(c.value)) << c.value;
    }
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        // The exponent runs from -8 to 15 as i goes round 24 values, so the numbers reach from
        // below the last written decimal up to 1e15 and still fit the helper's buffer.
        const double scale = std::pow(10.0, double(i % 24) - 8);
        double v = unit(random) * scale;
        if (i % 5 == 0) v = std::round(v * 1000) / 1000;  // the values of real content
        // Rounds to a multiple of 1/1024. Odd multiples of 1/128, such as 8/1024 = 0.0078125, have
        // a 5 as their seventh and last decimal and so are exact ties, which random values would
        // hardly ever hit.
        if (i % 7 == 0) v = std::ldexp(std::round(std::ldexp(v, 10)), -10);  // binary fractions, with ties
        // ASSERT stops at the first difference instead of reporting thousands, and 17 digits are
        // enough to identify the exact double.
        ASSERT_EQ(GOContentWriter::Number(v), PrintfNumber(v)) << std::setprecision(17) << v;
    }
    const std::string huge = GOContentWriter::Number(-1e300 * 1.5);
    // A minus sign and the 301 digits of 1.5e300 make 302 characters. PrintfNumber is left out of
    // this check because its buffer holds only 63 characters and the final zero.
    EXPECT_EQ(huge.size(), 302u) << huge;
    EXPECT_EQ(huge.substr(0, 3), "-15");
}
