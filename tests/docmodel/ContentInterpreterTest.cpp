/*
 * Builds one-page PDF files in memory, runs the content interpreter on them and checks the
 * objects, graphic states, warnings and damage that come back. The usual path is that a builder
 * writes the bytes, a fixture helper opens and interprets them, and All<T> picks the objects of
 * one class out of the content returned. All<T> looks at that content alone, so what a form draws
 * has to be asked of the form's own content. Warnings and damage are separate results: a page can
 * have warnings and still count as completely read, while damage marks it as cut off. The Flate
 * test runs its cases through one interpreter on purpose, so their order matters there.
 */
#include <cmath>

#include <zlib.h>

#include "ContentTestSupport.h"
#include "GOColor.h"
#include "GOContentAs.h"
#include "GOContentOperator.h"
#include "GOContentPostScript.h"
#include "GOFontResource.h"
#include "GOForm.h"
#include "GOGraphicState.h"
#include "GOImage.h"
#include "GOMarkedContent.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOUnknownObject.h"

namespace {
// A bare /Font entry without the brackets of a resource dictionary, so that a test can pass it as
// the resources of a page or join it with further entries such as /XObject.
const char* kFont = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >>";
}

// The first path is painted inside q and Q with every value changed from its default, the second
// after Q, so a state that leaks out of the pair or is stored too late shows up in one of the two.
TEST_F(ContentTest, PathsCarryTheirGraphicState) {
    auto paths = AllOnOnePage<GOPath>(
        "", "q 2 0 0 2 10 20 cm 0.5 w 1 0 0 RG 0 0 1 rg 1 J [3 1] 0 d 0 0 10 10 re B Q 5 5 m 50 5 l S");
    // Later lines index into the vector, so the count is an ASSERT: with fewer objects the test
    // stops here instead of reading past the end.
    ASSERT_EQ(paths.size(), 2u);
    const GOPath& p = *paths[0];
    EXPECT_TRUE(p.IsStroked());
    // B fills by the nonzero winding rule and strokes as well, which is why the path is both
    // stroked and filled; B* would give the even-odd rule.
    EXPECT_EQ(p.GetFillType(), GOPathBase::eNonZero);
    EXPECT_EQ(p.GetMatrix(), GMatrix(2, 0, 0, 2, 10, 20));
    EXPECT_DOUBLE_EQ(p.GetGraphicState().GetLineWidth(), 0.5);
    EXPECT_EQ(p.GetGraphicState().GetLineState()->cap, 1);
    EXPECT_EQ(p.GetGraphicState().GetLineState()->dash, (std::vector<double>{3, 1}));
    EXPECT_EQ(p.GetGraphicState().GetStrokeColor().GetColorSpace()->GetType(), GOColorSpaceResource::eDeviceRGB);
    EXPECT_EQ(p.GetGraphicState().GetFillColor().GetValues(), (std::vector<double>{0, 0, 1}));
    ASSERT_EQ(p.GetNrSubPaths(), 1u);
    // re is stored as a single subpath that still knows it is a rectangle.
    EXPECT_TRUE(p.GetSubPath(0).IsRect());
    // The box on the page: the square through the CTM, grown by half the stroke (0.5 × 2 / 2).
    const GRect box = p.GetBoundingBox();
    // The left edge is 10 + 2 × 0 = 10, less 0.5 for the stroke.
    EXPECT_NEAR(box.left, 9.5, 1e-9);
    // The top is the larger y, as in PDF user space: 20 + 2 × 10 = 40, plus 0.5 for the stroke.
    EXPECT_NEAR(box.top, 40.5, 1e-9);
    // After Q the second path is back to the default state.
    EXPECT_TRUE(paths[1]->GetMatrix().IsIdentity());
    // The w and RG stood between q and Q, so the width is 1 again and the stroke colour is back in
    // DeviceGray.
    EXPECT_DOUBLE_EQ(paths[1]->GetGraphicState().GetLineWidth(), 1);
    EXPECT_EQ(paths[1]->GetGraphicState().GetStrokeColor().GetColorSpace()->GetType(),
              GOColorSpaceResource::eDeviceGray);
}

// Compares the sub-state pointers themselves, not their values: paths painted without a change in
// between must point to the same state object, and a change must put a new object in place instead
// of writing into the one earlier paths hold.
TEST_F(ContentTest, SubStatesAreSharedUntilChanged) {
    GOPageContent* c = InterpretBytes(
        ContentBuilder::OnePage("", "1 0 0 rg 0 0 5 5 re f 10 0 5 5 re f 2 w 20 0 5 5 re f 0 g 30 0 5 5 re f"));
    auto paths = All<GOPath>(*c);
    ASSERT_EQ(paths.size(), 4u);
    // The second rectangle follows with no operator that touches colour.
    EXPECT_EQ(paths[0]->GetGraphicState().GetColorState(), paths[1]->GetGraphicState().GetColorState());
    // The 2 w before the third path replaces the line state and leaves the colour state shared.
    EXPECT_EQ(paths[1]->GetGraphicState().GetColorState(), paths[2]->GetGraphicState().GetColorState());
    EXPECT_NE(paths[1]->GetGraphicState().GetLineState(), paths[2]->GetGraphicState().GetLineState());
    // 0 g gives the fourth path a colour state of its own; had it written into the shared one, the
    // three red paths before it would have turned black too.
    EXPECT_NE(paths[2]->GetGraphicState().GetColorState(), paths[3]->GetGraphicState().GetColorState());
}

TEST_F(ContentTest, ClippingPathsApplyToWhatFollows) {
    // W only marks the path as a clip and n ends it without painting, so the 10 10 50 50 rectangle
    // is no path object of its own and two paths remain.
    auto paths = AllOnOnePage<GOPath>("", "q 10 10 50 50 re W n 0 0 100 100 re f Q 0 0 100 100 re f");
    ASSERT_EQ(paths.size(), 2u);
    auto clips = paths[0]->GetClipObjects();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_TRUE(clips[0]->GetObjectType().Intersects(GOClippingObject::GetClassType()));
    GRect clipBox;
    ASSERT_TRUE(paths[0]->GetClipBox(clipBox));
    // The clip starts at x 10 and is 50 wide, so it ends at 60, although the rectangle painted
    // through it reaches 100.
    EXPECT_DOUBLE_EQ(clipBox.right, 60);
    // Q brings back the clip in force at q, which was none.
    EXPECT_TRUE(paths[1]->GetClipObjects().empty());
}

TEST_F(ContentTest, TextObjectsFromEveryShowOperator) {
    // Worked positions: Td puts the line at 10 100. Hello takes 722 + 556 + 222 + 222 + 556 = 2278
    // thousandths of an em, that is 27.336 at 12 points, so the TJ text starts at x 37.336. The
    // leading of 14 then takes ' to y 86 and the double quote operator to y 72.
    auto texts = AllOnOnePage<GOText>(
        kFont, "BT /F1 12 Tf 14 TL 10 100 Td (Hello) Tj [(W) 80 (orld)] TJ (next) ' 2 1 (last) \" ET");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0]->GetString().GetUTF8(), "Hello");
    EXPECT_EQ(texts[1]->GetString().GetUTF8(), "World");
    // A TJ array makes one text object with a run for each string; the number between two strings
    // is kept as the kerning of the run before it, here 80 on the run W.
    EXPECT_EQ(texts[1]->GetNrTextRuns(), 2);
    EXPECT_DOUBLE_EQ(texts[1]->GetTextRun(0).kerning, 80);
    // The second text starts where the first ends: "Hello" is 2.224 em wide in Helvetica.
    EXPECT_NEAR(texts[1]->GetStartMatrix().e, 10 + 12 * (722 + 556 + 222 + 222 + 556) / 1000.0, 1e-6);
    // ' moves to the next line.
    EXPECT_DOUBLE_EQ(texts[2]->GetStartMatrix().f, 86);
    // The double quote operator takes word spacing, character spacing and string in that order, so
    // 2 is the word spacing and 1 the character spacing.
    EXPECT_DOUBLE_EQ(texts[3]->GetWordSpacing(), 2);
    EXPECT_DOUBLE_EQ(texts[3]->GetCharSpacing(), 1);
    EXPECT_DOUBLE_EQ(texts[3]->GetStartMatrix().f, 72);
    EXPECT_EQ(texts[0]->GetFont()->GetFontName().GetUTF8(), "Helvetica");
    // The font object is shared by the texts, not made anew for each show operator.
    EXPECT_EQ(texts[0]->GetFont(), texts[3]->GetFont());
}

TEST_F(ContentTest, ClipTextFormsOneGroupPerTextObject) {
    // Two texts are shown in mode 7 inside one text object, then a rectangle is painted, then a
    // text in mode 5 inside a second text object. No q or Q stands between them, so the clip of
    // the first text object is still in force for the last text.
    GOPageContent* c = InterpretOnePage(
        kFont, "BT /F1 20 Tf 7 Tr 10 10 Td (AB) Tj (CD) Tj ET 0 0 100 100 re f BT 5 Tr /F1 10 Tf (x) Tj ET");
    auto texts = All<GOText>(*c);
    auto paths = All<GOPath>(*c);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(texts.size(), 1u);  // the mode 7 texts are only clip
    auto clips = paths[0]->GetClipObjects();
    // One clip object for both strings: successive clip objects intersect, and AB and CD as
    // separate clips would leave next to nothing to paint, since their glyphs stand side by side.
    ASSERT_EQ(clips.size(), 1u);
    auto* group = dynamic_cast<GOTextClippingGroup*>(clips[0].get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), 2u);
    EXPECT_EQ(group->GetClipText(1)->GetString().GetUTF8(), "CD");
    // Mode 5 paints and clips: the text is an element, its clip applies after ET.
    EXPECT_EQ(texts[0]->GetRenderMode(), 5);
    // The one clip here is the group left by the first text object. The text's own outline would
    // make it two, if it were applied before the ET.
    EXPECT_EQ(texts[0]->GetClipObjects().size(), 1u);
}

TEST_F(ContentTest, MarkedContentOptionalContentAndCompatibility) {
    PdfBuilder pdf;
    const int ocg = pdf.AddObject("<< /Type /OCG /Name (Layer 1) >>");
    // The path stands inside two nested marked-content sequences, one with its properties written
    // in place and one naming them through /Properties. Both are closed again before the second
    // path.
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /Properties << /L1 " + std::to_string(ocg) + " 0 R >> >>",
                "/Span <</ActualText (x)>> BDC /OC /L1 BDC 0 0 1 1 re f EMC EMC /Art MP BX 1 2 3 foo EX 5 5 1 1 re f");
    GOPageContent* c = InterpretBuilt(pdf);
    auto paths = All<GOPath>(*c);
    ASSERT_EQ(paths.size(), 2u);
    auto props = paths[0]->GetMarkedContentProperties();
    // The properties are listed from the outside in: the /Span dictionary comes first, the
    // optional content group second.
    ASSERT_EQ(props.size(), 2u);
    EXPECT_TRUE(props[0].getKey("/ActualText").isString());
    auto oc = paths[0]->GetOptionalContent();
    ASSERT_EQ(oc.size(), 1u);
    // The name L1 is resolved to the group itself, so the object number identifies it; the /Span
    // sequence is no optional content and is left out of this list.
    EXPECT_EQ(oc[0].getObjGen().getObj(), ocg);
    EXPECT_TRUE(paths[1]->GetOptionalContent().empty());
    EXPECT_EQ(All<GOMarkedContentPoint>(*c).size(), 1u);
    auto raws = All<GORawOperator>(*c);
    ASSERT_EQ(raws.size(), 1u);
    // foo stood within one BX, so its level is 1. The level is kept with the operator because BX
    // and EX pairs may nest.
    EXPECT_EQ(raws[0]->GetCompatibilityBlockLevel(), 1);
    EXPECT_FALSE(HasWarning(*c, "unknown operator"));  // inside BX/EX
}

// Operators are told apart by every byte and their length: each operator is known, and words
// that differ from one in a byte, in case or in length are unknown operators.
TEST_F(ContentTest, OperatorsAreToldApartByEveryByte) {
    // These run one at a time on an empty page, without operands. Warnings about missing operands
    // are therefore no concern here; the one question is whether the word itself is recognised.
    const char* known[] = {"q",  "Q",  "cm", "w",  "J",   "j",   "M",   "d",   "ri", "i",  "gs", "m",  "l",  "c",  "v",
                           "y",  "h",  "re", "S",  "s",   "f",   "F",   "f*",  "B",  "B*", "b",  "b*", "n",  "W",  "W*",
                           "BT", "ET", "Tc", "Tw", "Tz",  "TL",  "Tf",  "Tr",  "Ts", "Td", "TD", "Tm", "T*", "Tj", "TJ",
                           "'",  "\"", "CS", "cs", "SC",  "SCN", "sc",  "scn", "G",  "g",  "RG", "rg", "K",  "k",  "Do",
                           "sh", "BI", "ID", "EI", "BMC", "BDC", "EMC", "MP",  "DP", "BX", "EX", "d0", "d1", "PS"};
    // Near misses of real operators: a byte doubled or added (qq, TJJ, EMCX), the case changed
    // (bt, sCN, Scn), or a byte missing or replaced (T, E, d2).
    const char* unknown[] = {"qq",  "T",    "Tx", "TJJ", "bt",  "Bt",  "tj",   "SCM",  "sCN",  "Scn", "B**", "d2", "E",
                             "BIX", "\"\"", "''", "re*", "cm*", "gs0", "EMCX", "BDCX", "SCNX", "k0",  "x",   "Z"};
    for (const char* op : known) {
        SCOPED_TRACE(op);
        GOPageContent* c = InterpretOnePage("", op);
        EXPECT_FALSE(HasWarning(*c, "unknown operator"));
        // d0 and d1 belong in a Type 3 glyph procedure. On a page they are known words, yet they
        // are kept as raw operators, so one raw object is expected for them and none for the
        // others.
        const bool raw = std::string(op) == "d0" || std::string(op) == "d1";
        EXPECT_EQ(All<GORawOperator>(*c).size(), raw ? 1u : 0u);
    }
    for (const char* op : unknown) {
        SCOPED_TRACE(op);
        // A rectangle stands on either side of the word, so the path count shows that reading goes
        // on after an unknown operator and that the word does not disturb its neighbours.
        GOPageContent* c = InterpretOnePage("", std::string("0 0 1 1 re f ") + op + " 0 0 1 1 re f");
        EXPECT_TRUE(HasWarning(*c, std::string("unknown operator ") + op));
        auto raws = All<GORawOperator>(*c);
        ASSERT_EQ(raws.size(), 1u);
        // The raw operator keeps the word exactly as written, with its case and full length.
        EXPECT_EQ(raws[0]->GetOperator(), op);
        EXPECT_EQ(All<GOPath>(*c).size(), 2u);
    }
}

// Tf's font is the one its name gives in the resources of the content it stands in, however
// often the name comes: the same object for the same name, another in a form whose resources
// give the name to another font, none (with a warning each time) for a name not there.
TEST_F(ContentTest, TfFindsTheFontOfItsNameInTheResourcesOfItsContent) {
    PdfBuilder pdf;
    // The page calls this font F1 while the form calls the Times font F1, so a lookup that goes by
    // name alone, without regard to the resources it stands in, returns the wrong object.
    const int helvetica = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int times = pdf.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << /F1 " +
                                       std::to_string(times) + " 0 R >> >>",
                                   "BT /F1 10 Tf (i) Tj ET");
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /Font << /F1 " + std::to_string(helvetica) + " 0 R /F2 " +
                    std::to_string(times) +
                    " 0 R /D << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> /XObject << /Fm " +
                    std::to_string(form) + " 0 R >> >>",
                "BT /F1 10 Tf (a) Tj /F2 10 Tf (b) Tj /F1 12 Tf (c) Tj /F9 10 Tf (d) Tj /F9 10 Tf (e) Tj "
                "/D 10 Tf (f) Tj /D 10 Tf (g) Tj ET /Fm Do BT /F1 10 Tf (h) Tj ET");
    GOPageContent* c = InterpretBuilt(pdf);
    auto texts = All<GOText>(*c);
    // The texts a to h of the page. The i drawn inside the form is not among them; it is read from
    // the form's own content below.
    ASSERT_EQ(texts.size(), 8u);
    auto forms = All<GOForm>(*c);
    ASSERT_EQ(forms.size(), 1u);
    ASSERT_NE(forms[0]->GetContent(), nullptr);
    auto inner = All<GOText>(*forms[0]->GetContent());
    ASSERT_EQ(inner.size(), 1u);
    // Tells a font by its object number in the file. A text without a font gives -1, which no
    // object has, so it cannot be mistaken for one of the two expected fonts.
    auto objectOf = [](const GOText* t) { return t->GetFont() ? t->GetFont()->GetObject().getObjGen().getObj() : -1; };
    EXPECT_EQ(objectOf(texts[0]), helvetica);
    EXPECT_EQ(objectOf(texts[1]), times);
    EXPECT_EQ(texts[2]->GetFont(), texts[0]->GetFont());
    EXPECT_EQ(texts[2]->GetFontSize(), 12);
    // A text is still made when its font is missing; it just has no font. Code that uses GetFont
    // must be ready for null.
    EXPECT_EQ(texts[3]->GetFont(), nullptr);
    EXPECT_EQ(texts[4]->GetFont(), nullptr);
    ASSERT_NE(texts[5]->GetFont(), nullptr);
    ASSERT_NE(texts[6]->GetFont(), nullptr);
    // The font named D is written directly in the resources and has no object number of its own,
    // so it is told by its /BaseFont.
    EXPECT_EQ(texts[6]->GetFont()->GetObject().getKey("/BaseFont").getName(), "/Courier");
    // After the form the name F1 means the page's font again: what the form looked up does not
    // stay behind.
    EXPECT_EQ(texts[7]->GetFont(), texts[0]->GetFont());
    EXPECT_EQ(objectOf(inner[0]), times);
    // The form's F1 and the page's F2 refer to the same object in the file, and they give the same
    // font object although the names and the resources differ.
    EXPECT_EQ(inner[0]->GetFont(), texts[1]->GetFont());
    size_t missing = 0;
    // The comparison adds 1 for a matching warning and 0 for another. Both uses of F9 have to
    // warn, so a remembered failed lookup must not silence the second one.
    for (const auto& w : c->GetWarnings()) missing += w.find("no font resource F9") != std::string::npos;
    EXPECT_EQ(missing, 2u);
}

TEST_F(ContentTest, FormsAreReadWithTheirPlaceOnThePage) {
    PdfBuilder pdf;
    // The form's matrix moves by 5 and the page scales by 2. The form's matrix applies first, so 0
    // becomes (0 + 5) × 2 = 10; in the opposite order it would be 0 × 2 + 5 = 5.
    const int form =
        pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 5 5]", "0 0 10 10 re f");
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /Fm1 " + std::to_string(form) + " 0 R >> >>",
                "q 2 0 0 2 0 0 cm /Fm1 Do Q");
    GOPageContent* c = InterpretBuilt(pdf);
    auto forms = All<GOForm>(*c);
    ASSERT_EQ(forms.size(), 1u);
    ASSERT_NE(forms[0]->GetContent(), nullptr);
    auto inner = All<GOPath>(*forms[0]->GetContent());
    ASSERT_EQ(inner.size(), 1u);
    // The inner square on the page: (0..10 + 5) × 2.
    const GRect box = inner[0]->GetBoundingBox();
    EXPECT_DOUBLE_EQ(box.left, 10);
    EXPECT_DOUBLE_EQ(box.right, 30);
    // The form's /BBox is the same square as the path within it, so both boxes agree on the page.
    EXPECT_EQ(forms[0]->GetBoundingBox(), box);
    EXPECT_TRUE(forms[0]->GetObjectType().Intersects(GOElement::GetClassType()));
    EXPECT_FALSE(forms[0]->GetObjectType().Intersects(GOTextBase::GetClassType()));
}

// Damaged content is read as far as it goes and reported as warnings, never as a failure.
TEST_F(ContentTest, BadContentIsToleratedWithWarnings) {
    // One kind of damage: the content to read, the text its warning must contain, and the number
    // of paths that must survive it.
    struct Case {
        const char* name;
        std::string content;
        // An empty string means that no particular warning is asked for.
        const char* warning;
        size_t paths;
    };
    // Apart from the cases that are about text or XObjects, sound rectangles stand around the
    // fault and the path count shows that they were read. With missing operands, for example, the
    // first re f paints nothing and only the complete rectangle after it counts.
    const Case cases[] = {
        {"unknown operator", "0 0 5 5 re f 1 2 zz 5 5 5 5 re f", "unknown operator zz", 2},
        {"unbalanced Q", "Q Q 0 0 5 5 re f", "unbalanced Q", 1},
        {"unbalanced q", "q q 0 0 5 5 re f", "unbalanced q", 1},
        {"missing operands", "re f 0 0 5 5 re f", "too few operands", 1},
        {"ET without BT", "ET 0 0 5 5 re f", "ET without BT", 1},
        {"EMC without BMC", "EMC 0 0 5 5 re f", "EMC without", 1},
        {"missing font", "BT /F9 12 Tf (x) Tj ET", "no font resource F9", 0},
        {"missing XObject", "/Im9 Do", "no XObject resource", 0},
        {"unterminated", "0 0 5 5 re f (abc", "", 1},
        {"text outside BT", "/F1 12 Tf (x) Tj", "outside a text object", 0},
        {"bad colour space", "/Nope cs 0 0 5 5 re f", "colour space", 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The page's resources define F1 and nothing else, so F9, Im9 and Nope are missing names
        // while the text outside BT has a font it could use. The document is declared before the
        // content and therefore outlives it.
        auto q = OpenBytes(ContentBuilder::OnePage(kFont, k.content));
        std::unique_ptr<GOPageContent> c;
        ASSERT_NO_THROW(c = Interpret(*q));
        EXPECT_EQ(All<GOPath>(*c).size(), k.paths);
        if (*k.warning) {
            EXPECT_TRUE(HasWarning(*c, k.warning)) << (c->GetWarnings().empty() ? "" : c->GetWarnings()[0]);
        }
    }
}

TEST_F(ContentTest, FormDrawingItselfIsCutOff) {
    PdfBuilder pdf;
    // Both numbers are reserved before either stream is written, because the two forms refer to
    // each other.
    const int a = pdf.ReserveObject();
    const int b = pdf.ReserveObject();
    // Both forms get the same resources with both names, so the cycle lies in their content: Fa
    // draws Fb and Fb draws Fa.
    const std::string dict = "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Fa " +
                             std::to_string(a) + " 0 R /Fb " + std::to_string(b) + " 0 R >> >> /Length ";
    // The length is counted by hand: 13 bytes up to the space after f and 6 for /Fb Do give 19. It
    // must be changed together with the content.
    pdf.SetObject(a, dict + "19 >>\nstream\n0 0 1 1 re f /Fb Do\nendstream");
    // Here the 8 bytes are /Fa Do and the two line feeds after it.
    pdf.SetObject(b, dict + "8 >>\nstream\n/Fa Do\n\nendstream");
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /Fa " + std::to_string(a) + " 0 R >> >>", "/Fa Do");
    auto q = OpenBytes(pdf.Build());
    std::unique_ptr<GOPageContent> c;
    ASSERT_NO_THROW(c = Interpret(*q));
    EXPECT_TRUE(HasWarning(*c, "draws itself"));
    auto forms = All<GOForm>(*c);
    ASSERT_EQ(forms.size(), 1u);
    auto fb = All<GOForm>(*forms[0]->GetContent());
    ASSERT_EQ(fb.size(), 1u);
    // The chain is page, Fa, Fb, Fa. The second Fa still appears as an object and is flagged as
    // recursive, so the place where the drawing was cut off remains visible.
    auto fa2 = All<GOForm>(*fb[0]->GetContent());
    ASSERT_EQ(fa2.size(), 1u);
    EXPECT_TRUE(fa2[0]->IsRecursive());
}

namespace {
// A page that draws a rectangle `levels` forms deep (each form draws the next).
std::string NestedRectangleForms(int levels) {
    // With three levels, the first two forms hold /N Do and the third holds the rectangle. The
    // name N means the next form in each form's own resources, so the same content serves at any
    // depth. At least one level is needed, because the page draws the first form.
    PdfBuilder pdf;
    std::vector<int> ids;
    // A form names the one after it, whose object is not written yet, so the numbers are reserved
    // first.
    for (int i = 0; i < levels; ++i) ids.push_back(pdf.ReserveObject());
    for (int i = 0; i < levels; ++i) {
        const bool last = i + 1 == levels;
        const std::string res =
            last ? "" : "/Resources << /XObject << /N " + std::to_string(ids[size_t(i) + 1]) + " 0 R >> >>";
        const std::string data = last ? "0 0 1 1 re f" : "/N Do";
        // The length is taken from the data, which differs between the last form and the ones
        // above it.
        pdf.SetObject(ids[size_t(i)], "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] " + res + " /Length " +
                                          std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    }
    pdf.AddPage("/MediaBox [0 0 10 10] /Resources << /XObject << /N " + std::to_string(ids[0]) + " 0 R >> >>", "/N Do");
    return pdf.Build();
}

// The path at the bottom of a chain of forms, or null where the chain was cut.
const GOPath* DeepestPath(const GOContent& content) {
    // Goes down one content at a time and expects a single object in each. An empty content, one
    // with several objects, or a form without content ends the walk with null.
    const GOContent* at = &content;
    while (at && at->GetCount() == 1) {
        // Reaching a path ends the search; otherwise the single object must be a form to go on.
        if (auto* path = dynamic_cast<const GOPath*>(at->GetObject(0))) return path;
        auto* form = dynamic_cast<const GOForm*>(at->GetObject(0));
        at = form ? form->GetContent() : nullptr;
    }
    return nullptr;
}
}  // namespace

// Forms are read however deep real files nest them; only past the reader's limit (which bounds
// its stack) is the page marked as not read completely.
TEST_F(ContentTest, FormNestingHasADepthLimit) {
    // The pairs sit on both sides of the limit: with 256 forms the rectangle is still read, with
    // 257 it is not. The 1000 levels show that far deeper nesting is cut off in the same way.
    struct Case {
        int levels;
        bool read;
    } cases[] = {{1, true}, {33, true}, {40, true}, {256, true}, {257, false}, {1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        GOPageContent* page = InterpretBytes(NestedRectangleForms(c.levels));
        EXPECT_EQ(DeepestPath(*page) != nullptr, c.read);
        // Damage and the warning must both agree with whether the path was reached, so a page cut
        // short cannot pass as completely read.
        EXPECT_EQ(page->GetDamage().empty(), c.read) << page->GetDamage();
        EXPECT_EQ(HasWarning(*page, "nested more than 256 levels deep"), !c.read);
    }
}

// A Type 3 glyph procedure draws with its font's resources (the page's where the font has
// none): what it draws is read with the page, once, in the space of the first text shown in
// the font. A glyph that declares itself with d1 paints in the text's colour.
TEST_F(ContentTest, Type3GlyphProceduresAreReadWithTheirFontsResources) {
    const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    const std::string courier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>";
    // With its own resources the Type 3 font has Helvetica as F2 while the page has Courier there,
    // so falling back to the page too early shows as Courier. Without them the page's F2 is
    // Helvetica. The expected font is the same in both rounds.
    for (bool ownResources : {true, false}) {
        SCOPED_TRACE(ownResources ? "font resources" : "page resources");
        PdfBuilder pdf;
        const int textGlyph = pdf.AddStream("", "500 0 d0 BT /F2 10 Tf (in glyph) Tj ET");
        // d1 declares a glyph that gives shape and no colour. The rg after it is there to be
        // ignored.
        const int shapeGlyph = pdf.AddStream("", "1000 0 0 0 750 750 d1 1 0 0 rg 0 0 750 750 re f");
        const std::string fonts = "/Font << /F2 " + helvetica + " >>";
        const int type3 = pdf.AddObject(
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
            "/CharProcs << /a " +
            std::to_string(textGlyph) + " 0 R /b " + std::to_string(shapeGlyph) +
            " 0 R >> "
            "/Encoding << /Type /Encoding /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [500 1000] " +
            (ownResources ? "/Resources << " + fonts + " >> " : std::string()) + ">>");
        // The page's own F2 is another font: the glyph takes its font's F2 where the font has one.
        const std::string pageFonts =
            "/Font << /T3 " + std::to_string(type3) + " 0 R /F2 " + (ownResources ? courier : helvetica) + " >>";
        // The form shows the same font at 20 points. If the glyph were read in this text's space,
        // its square would be 15 wide instead of 9.
        const int form =
            pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << " + pageFonts + " >>",
                          "BT /T3 20 Tf (ab) Tj ET");
        pdf.AddPage("/MediaBox [0 0 300 300] /Resources << " + pageFonts + " /XObject << /Fm " + std::to_string(form) +
                        " 0 R >> >>",
                    "0 0 1 rg BT /T3 12 Tf 100 100 Td (ba) Tj ET /Fm Do");
        GOPageContent* page = InterpretBuilt(pdf);
        EXPECT_TRUE(page->GetDamage().empty()) << page->GetDamage();
        // Read once for the page: with the page's own text, not again for the form's.
        ASSERT_EQ(page->GetResourceFormCount(), 2u);
        auto forms = All<GOForm>(*page);
        ASSERT_EQ(forms.size(), 1u);
        // The glyphs belong to the page's content; the form's text uses the same font and adds
        // none of its own.
        EXPECT_EQ(forms[0]->GetContent()->GetResourceFormCount(), 0u);
        const GOForm* glyphs[2] = {page->GetResourceForm(0), page->GetResourceForm(1)};
        for (const GOForm* glyph : glyphs) {
            EXPECT_TRUE(glyph->IsType3Glyph());
            ASSERT_NE(glyph->GetContent(), nullptr);
        }
        // Glyph a comes first in the list although the page's text shows b first, so the list does
        // not follow the order of showing.
        EXPECT_EQ(glyphs[0]->GetResourceName(), "a");
        auto texts = All<GOText>(*glyphs[0]->GetContent());
        ASSERT_EQ(texts.size(), 1u);
        ASSERT_TRUE(texts[0]->GetFont());
        EXPECT_EQ(texts[0]->GetFont()->GetBaseFontName(), "Helvetica");
        // The shape lies where the first glyph of the page's text stands (12 pt at 100 100),
        // in the text's blue: its own red is ignored.
        auto paths = All<GOPath>(*glyphs[1]->GetContent());
        ASSERT_EQ(paths.size(), 1u);
        const GRect box = paths[0]->GetBoundingBox();
        // The square is 750 glyph units wide: 750 × 0.001 from the font matrix × 12 points = 9, so
        // it runs from 100 to 109 both ways.
        EXPECT_NEAR(box.left, 100, 1e-6);
        EXPECT_NEAR(box.bottom, 100, 1e-6);
        EXPECT_NEAR(box.right, 109, 1e-6);
        EXPECT_NEAR(box.top, 109, 1e-6);
        EXPECT_EQ(paths[0]->GetGraphicState().GetFillColor().GetValues(), (std::vector<double>{0, 0, 1}));
    }
}

// A glyph that shows text in its own font is read once, and a glyph that cannot be read
// leaves the page not read completely.
TEST_F(ContentTest, Type3GlyphsThatDrawThemselvesOrCannotBeReadEndTheReading) {
    // A glyph procedure, with whether reading it must leave the page marked as damaged.
    struct Case {
        const char* name;
        std::string glyph;
        bool damaged;
    } cases[] = {
        {"own font", "0 0 d0 BT /T3 10 Tf (a) Tj ET", false},
        {"left open", "0 0 d0 << /a 1 0 0 10 10 re f", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        // The glyph reaches the font by the name T3 and needs no object number, so its stream can
        // be written before the font.
        const int glyph = pdf.AddStream("", c.glyph);
        // The font's number is reserved because the font's own resources refer back to it.
        const int type3 = pdf.ReserveObject();
        pdf.SetObject(type3,
                      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 10 10] /FontMatrix [0.1 0 0 0.1 0 0] "
                      "/CharProcs << /a " +
                          std::to_string(glyph) +
                          " 0 R >> /Encoding << /Differences [97 /a] >> "
                          "/FirstChar 97 /LastChar 97 /Widths [10] /Resources << /Font << /T3 " +
                          std::to_string(type3) + " 0 R >> >> >>");
        pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /Font << /T3 " + std::to_string(type3) + " 0 R >> >>",
                    "BT /T3 12 Tf (aa) Tj ET");
        GOPageContent* page = InterpretBuilt(pdf);
        // The glyph is shown twice by the page, and in the first case once more by itself, yet it
        // is read a single time. In the second case the dictionary is left open and takes in the
        // rest of the stream; the glyph is still counted, and the damage is reported on the page.
        EXPECT_EQ(page->GetResourceFormCount(), 1u);
        EXPECT_EQ(!page->GetDamage().empty(), c.damaged) << page->GetDamage();
    }
}

TEST_F(ContentTest, ImagesAndShadings) {
    PdfBuilder pdf;
    const int img = ContentBuilder::AddGrayImage(pdf, 30, 20);
    // At three bytes a pixel this image would take 1.2 × 10^19 bytes, more than a signed 64-bit
    // number holds, while its stream has one byte. Interpreting the page must not compute with
    // that size or reserve memory for it; the sides themselves still fit an int.
    const int huge = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 2000000000 /Height 2000000000 /ColorSpace /DeviceRGB /BitsPerComponent 8",
        "x");
    // An axial shading whose axis runs to x 100, twice as far as the clip under which the page
    // paints it.
    const int sh = pdf.AddObject(
        "<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >> >>");
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /XObject << /Im1 " + std::to_string(img) + " 0 R /Im2 " +
                    std::to_string(huge) + " 0 R >> /Shading << /Sh1 " + std::to_string(sh) + " 0 R >> >>",
                "q 72 0 0 36 10 10 cm /Im1 Do Q q 1 0 0 1 0 0 cm /Im2 Do Q q 0 0 50 50 re W n /Sh1 sh Q "
                "BI /W 4 /H 2 /CS /G /BPC 8 /F /AHx ID 00112233445566778899 > EI");
    GOPageContent* c = InterpretBuilt(pdf);
    auto images = All<GOImageInterface>(*c);
    // All<T> also works for a common base class: the two image XObjects and the inline image are
    // found together, in the order drawn.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->GetWidth(), 30);
    EXPECT_EQ(images[0]->GetHeight(), 20);
    double xppi = 0, yppi = 0;
    images[0]->GetResolution(xppi, yppi);
    // The matrix makes the image 72 points wide, one inch, so 30 pixels give 30 per inch. It is 36
    // points high, half an inch, so 20 pixels give 40 per inch.
    EXPECT_NEAR(xppi, 30, 1e-9);
    EXPECT_NEAR(yppi, 40, 1e-9);
    EXPECT_EQ(images[1]->GetWidth(), 2000000000);
    auto* inl = dynamic_cast<GOInlineImage*>(images[2]);
    ASSERT_NE(inl, nullptr);
    // The inline image writes the short names AHx and G; the object reports the filter and the
    // colour space in their full form.
    EXPECT_EQ(inl->GetFilters(), std::vector<std::string>{"ASCIIHexDecode"});
    EXPECT_EQ(inl->GetColorSpace()->GetType(), GOColorSpaceResource::eDeviceGray);
    EXPECT_EQ(inl->GetBitsPerComponent(), 8);
    auto shadings = All<GOShading>(*c);
    ASSERT_EQ(shadings.size(), 1u);
    EXPECT_EQ(shadings[0]->GetShadingType(), 2);
    EXPECT_EQ(shadings[0]->GetColorSpace()->GetType(), GOColorSpaceResource::eDeviceCMYK);
    // sh paints the whole clip, so the shading's box ends where the clip does, at 50.
    EXPECT_DOUBLE_EQ(shadings[0]->GetBoundingBox().right, 50);
}

TEST_F(ContentTest, ShadingPatternsAsFillColours) {
    // P1 is a shading pattern used through the plain /Pattern space. P2 is an uncoloured tiling
    // pattern, which needs a space that also names a base, here UP over DeviceGray, and takes its
    // colour from the 0.5 before the name.
    auto paths = AllOnOnePage<GOPath>(
        "/Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> "
        "/P2 << /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 /Resources << >> /Length 0 >> >> "
        "/ColorSpace << /UP [/Pattern /DeviceGray] >>",
        "/Pattern cs /P1 scn 0 0 10 10 re f /UP cs 0.5 /P2 scn 0 0 5 5 re f");
    ASSERT_EQ(paths.size(), 2u);
    const GOColorSpec& shading = paths[0]->GetGraphicState().GetFillColor();
    // /Pattern cs does not tell which kind of pattern follows; the family comes from the pattern
    // that scn selects.
    EXPECT_EQ(shading.GetFamily(), GOColorSpaceResource::eShadingPattern);
    EXPECT_TRUE(shading.GetPatternShading().isDictionary());
    const GOColorSpec& tiling = paths[1]->GetGraphicState().GetFillColor();
    EXPECT_EQ(tiling.GetFamily(), GOColorSpaceResource::eUncoloredPattern);
    // The pattern name is not part of the values, which hold the tint in the base space alone.
    EXPECT_EQ(tiling.GetValues(), std::vector<double>{0.5});
    EXPECT_EQ(tiling.GetColorSpace()->GetBaseSpace()->GetType(), GOColorSpaceResource::eDeviceGray);
    // A tiling pattern has no shading, and the handle returned is then an uninitialised one, so
    // callers must test it before use.
    EXPECT_FALSE(tiling.GetPatternShading().isInitialized());
}

TEST_F(ContentTest, GraphicStateParameterDictionaries) {
    // A sets nearly everything through one dictionary and B changes a few entries after it. No q
    // or Q separates them, so whatever B does not mention must still hold A's value.
    GOPageContent* c = InterpretOnePage(
        "/ExtGState << /A << /OP true /OPM 1 /LW 4 /LC 2 /D [[5 5] 2] /RI /Saturation /BM [/Screen /Normal] /CA 0.3 "
        "/SMask << /S /Luminosity /G 5 >> /TR /Identity /Font [<< /Type /Font /Subtype /Type1 /BaseFont /Courier >> 9] >> "
        "/B << /op false /SMask /None /AIS true >> >>",
        "/A gs 0 0 5 5 re B /B gs 5 5 5 5 re f BT (x) Tj ET");
    auto paths = All<GOPath>(*c);
    ASSERT_EQ(paths.size(), 2u);
    const GOGraphicState& a = paths[0]->GetGraphicState();
    EXPECT_TRUE(a.GetOverprintStroke());
    EXPECT_TRUE(a.GetOverprintFill());  // /op follows /OP when absent
    EXPECT_EQ(a.GetOverprintMode(), 1);
    EXPECT_DOUBLE_EQ(a.GetLineWidth(), 4);
    EXPECT_EQ(a.GetLineState()->cap, 2);
    EXPECT_EQ(a.GetLineState()->dash, (std::vector<double>{5, 5}));
    EXPECT_DOUBLE_EQ(a.GetLineState()->dashPhase, 2);
    EXPECT_EQ(a.GetRenderingIntent(), "Saturation");
    // /BM may be an array of modes in order of preference; Screen comes first and is known, so it
    // is taken.
    EXPECT_EQ(a.GetBlendMode(), "Screen");
    EXPECT_DOUBLE_EQ(a.GetStrokeAlpha(), 0.3);
    // This tells that a mask dictionary is set. The mask's /G is a mere number here, so its group
    // is not examined at this point.
    EXPECT_TRUE(a.GetTransparencyState()->HasSoftMask());
    EXPECT_TRUE(a.GetColorState()->transfer.isName());
    const GOGraphicState& b = paths[1]->GetGraphicState();
    // B names /op alone, so filling stops overprinting while stroking keeps the true from A.
    EXPECT_TRUE(b.GetOverprintStroke());
    EXPECT_FALSE(b.GetOverprintFill());
    // /SMask /None removes the mask that A had set.
    EXPECT_FALSE(b.GetTransparencyState()->HasSoftMask());
    EXPECT_TRUE(b.GetTransparencyState()->alphaIsShape);
    auto texts = All<GOText>(*c);
    ASSERT_EQ(texts.size(), 1u);
    // There is no Tf in the content: font and size come from the /Font entry of A, which text
    // shown later uses.
    ASSERT_NE(texts[0]->GetFont(), nullptr);
    EXPECT_EQ(texts[0]->GetFont()->GetFontName().GetUTF8(), "Courier");
    EXPECT_DOUBLE_EQ(texts[0]->GetFontSize(), 9);
    // Glyphs of Courier are 600 units wide, so one x at 9 points advances by 0.6 × 9 = 5.4.
    EXPECT_DOUBLE_EQ(texts[0]->GetAdvance(), 5.4);
    // The default state.
    const GOGraphicState& d = GOGraphicState::GetDefault();
    EXPECT_TRUE(d.GetCTM().IsIdentity());
    EXPECT_EQ(d.GetFillColor(), GOColorSpec(GOColorSpaceResource::GetDeviceGray(), GOTintValue(0)));
    EXPECT_EQ(d.GetRenderingIntent(), "RelativeColorimetric");
    EXPECT_EQ(d.GetFont(), nullptr);
}

TEST_F(ContentTest, ObjectTypeSets) {
    // Class types are sets that can be joined with |= and compared by overlap, so one test can ask
    // for several classes at once.
    GOObjectType pathAndSub = GOPath::GetClassType();
    pathAndSub |= GOSubPath::GetClassType();
    EXPECT_TRUE(pathAndSub.Intersects(GOSubPath::GetClassType()));
    // A base class's set includes those of its derived classes, so it overlaps with a set that
    // holds GOPath.
    EXPECT_TRUE(pathAndSub.Intersects(GOPathBase::GetClassType()));
    // Clip paths share the path base but have a bit of their own; a search for painted paths does
    // not find them.
    EXPECT_FALSE(pathAndSub.Intersects(GOClipPath::GetClassType()));
    EXPECT_FALSE(pathAndSub.Intersects(GOText::GetClassType()));
    EXPECT_TRUE(GOTextBase::GetClassType().Intersects(GOClipText::GetClassType()));
    EXPECT_TRUE(GOElement::GetClassType().Intersects(GOImageInterface::GetClassType()));
    EXPECT_FALSE(GOElement::GetClassType().Intersects(GOClippingObject::GetClassType()));
    EXPECT_TRUE(GOContent::GetClassType().Intersects(GOPageContent::GetClassType()));
    // Intersecting with the larger set gives the text's set back unchanged, which shows that it
    // lies entirely within the element's set; Intersects alone would be satisfied with a partial
    // overlap.
    EXPECT_TRUE((GOText::GetClassType() & GOElement::GetClassType()) == GOText::GetClassType());
    EXPECT_TRUE(GOObjectType().IsEmpty());
}

// The colour operators take G, RGB and CMYK as resource names; only where the resources hold
// no such colour space do they stand for the device spaces (as inline images abbreviate).
TEST_F(ContentTest, ColourOperatorsLookNamesUpInTheResourcesFirst) {
    // G is defined in the resources as a CalRGB space, hence the three operands of its sc. CMYK is
    // not defined there and falls back to the device space with four.
    auto paths = AllOnOnePage<GOPath>("/ColorSpace << /G [/CalRGB << /WhitePoint [0.9505 1 1.089] >>] >>",
                                      "/G cs 1 0 0 sc 0 0 5 5 re f /CMYK cs 1 0 0 0 sc 10 0 5 5 re f");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->GetGraphicState().GetFillColor().GetColorSpace()->GetType(), GOColorSpaceResource::eCalRGB);
    EXPECT_EQ(paths[1]->GetGraphicState().GetFillColor().GetColorSpace()->GetType(), GOColorSpaceResource::eDeviceCMYK);
}

// A transparency group composites its content as a whole: its content starts with the blend
// mode, alphas and soft mask at their initial values; a form that is no group passes the
// state of its Do on to what it paints.
TEST_F(ContentTest, TransparencyGroupsStartTheirContentOpaque) {
    PdfBuilder pdf;
    // The two forms differ in the /Group entry alone, so any difference in what their content
    // receives comes from that.
    const int group = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >>",
                                    "0 0 10 10 re f");
    const int plain = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f");
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /G " + std::to_string(group) + " 0 R /P " +
                    std::to_string(plain) +
                    " 0 R >> /ExtGState << /A << /ca 0.5 /CA 0.4 /BM /Multiply /HTP [1 2] >> >> >>",
                "/A gs /G Do /P Do");
    GOPageContent* c = InterpretBuilt(pdf);
    auto forms = All<GOForm>(*c);
    ASSERT_EQ(forms.size(), 2u);
    // The form object keeps the alpha of its Do in both cases. For the group this is where the
    // alpha applies; if its content had it too, 0.5 would count twice and leave 0.25.
    for (GOForm* form : forms) EXPECT_DOUBLE_EQ(form->GetGraphicState().GetFillAlpha(), 0.5);
    auto inGroup = All<GOPath>(*forms[0]->GetContent());
    auto inPlain = All<GOPath>(*forms[1]->GetContent());
    ASSERT_EQ(inGroup.size(), 1u);
    ASSERT_EQ(inPlain.size(), 1u);
    // Covers the transparency state as a whole; the other parts of the graphic state are still
    // inherited, as the halftone origin shows.
    EXPECT_TRUE(inGroup[0]->GetGraphicState().GetTransparencyState()->IsDefault());
    EXPECT_DOUBLE_EQ(inPlain[0]->GetGraphicState().GetFillAlpha(), 0.5);
    EXPECT_DOUBLE_EQ(inPlain[0]->GetGraphicState().GetStrokeAlpha(), 0.4);
    EXPECT_EQ(inPlain[0]->GetGraphicState().GetBlendMode(), "Multiply");
    // The halftone origin is part of the colour state, also inside the group.
    EXPECT_TRUE(inGroup[0]->GetGraphicState().GetColorState()->halftoneOrigin.isArray());
}

// Content streams compressed with Flate, in the forms files hold them: clean ones are read
// whole, damaged ones are read as far as they go and mark the page as not read completely.
// One interpreter reads them all in turn, so that what one stream leaves behind cannot leak
// into the next.
namespace flate_content {

std::string Deflate(const std::string& data) {
    // compressBound gives the largest size the result can have; compress2 takes it as the room
    // available and writes the size actually used back into it.
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
                        uLong(data.size()), 9),
              Z_OK);
    // Without this the unused zero bytes at the end would become part of the stream.
    out.resize(size);
    return out;
}

// Writes the data as ASCIIHexDecode expects it, two digits a byte, with > as the end mark: the
// byte 0x78 becomes 78.
std::string Hex(const std::string& data) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned, because a negative char would give a negative index into
    // the digits.
    for (unsigned char c : data) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out + ">";
}

}  // namespace flate_content

TEST_F(ContentTest, FlateContentIsReadAsTheLibraryDecodesIt) {
    // Holds three paths: a filled rectangle, a stroked line and another filled rectangle. The
    // counts of 3 below come from here, and 3000 repetitions make the 9000.
    const std::string content = "0 0 1 rg 0 0 10 10 re f 5 5 m 20 20 l S 1 0 0 rg 30 30 5 5 re f\n";
    const std::string z = flate_content::Deflate(content);
    std::string corrupt = z;
    // Flips bits in four bytes from a third of the way in, past the two-byte header and ahead of
    // the checksum at the end. XOR with a value other than 0 is sure to change the byte.
    for (size_t i = z.size() / 3; i < z.size() / 3 + 4; ++i) corrupt[i] = char(corrupt[i] ^ 0x5A);
    // Content that inflates to many times the space first given to it.
    std::string repeated;
    for (int i = 0; i < 3000; ++i) repeated += content;
    const std::string large = flate_content::Deflate(repeated);
    // The zlib wrapper around the compressed data: a checksum that does not match the data, one
    // cut short, bytes after it, a header that asks for a preset dictionary, one of another
    // method, one with a window larger than zlib allows, and one whose check bits are wrong.
    std::string badSum = z;
    // A zlib stream ends with a four-byte checksum, so changing the last byte spoils the sum and
    // leaves the compressed data as it was. The third byte from the end, changed in the large
    // stream, also lies within it.
    badSum[badSum.size() - 1] = char(badSum[badSum.size() - 1] ^ 0x01);
    std::string largeBadSum = large;
    largeBadSum[largeBadSum.size() - 3] = char(largeBadSum[largeBadSum.size() - 3] ^ 0x40);
    // Half of the four checksum bytes are gone here, and the whole checksum in the next one. The
    // compressed data itself is complete in both.
    const std::string sumCut = z.substr(0, z.size() - 2);
    const std::string noSum = z.substr(0, z.size() - 4);
    const std::string extra = z + "\n\n";
    // Puts other header bytes in front of the same compressed data, so the header is the one thing
    // that differs from the plain case.
    auto withHeader = [&](unsigned cmf, unsigned flg) {
        std::string h = z;
        h[0] = char(cmf);
        // The check bits make the header a multiple of 31 unless asked otherwise.
        h[1] = char(flg);
        return h;
    };
    // Works out the second header byte. The top three bits are kept from flags, and the low five
    // are filled so that cmf × 256 + flg is a multiple of 31. For 0x78 and 0xC0: 30912 leaves 5,
    // so 26 is added and the byte is 0xDA.
    auto checked = [](unsigned cmf, unsigned flags) {
        unsigned flg = flags & 0xE0;
        // The outer remainder matters when nothing is missing: 0x7820 is 30752 = 31 × 992, and
        // without it 31 would be added instead of 0, carrying into bit 5, the dictionary flag.
        flg += (31 - (cmf * 256 + flg) % 31) % 31;
        return flg;
    };
    // Bit 0x20 asks for a preset dictionary.
    const std::string dictionary = withHeader(0x78, checked(0x78, 0x20));
    // The low four bits of the first byte name the method: 8 is deflate, and here they are 7.
    const std::string otherMethod = withHeader(0x77, checked(0x77, 0x80));
    // The high four bits give the window size as a power of two less 8, with 7 for 32 KB as the
    // maximum; 8 would mean 64 KB.
    const std::string hugeWindow = withHeader(0x88, checked(0x88, 0x80));
    // Declares a window of 256 bytes. The content is shorter than that, so no reference in the
    // compressed data can reach further back, and it is read whole.
    const std::string smallWindow = withHeader(0x08, checked(0x08, 0x00));
    // One more than the right value, 0xDB instead of 0xDA, leaves a remainder of 1 and fails the
    // check.
    const std::string badCheckBits = withHeader(0x78, (checked(0x78, 0xC0) + 1) & 0xFF);
    struct Case {
        const char* name;
        std::string data;
        std::string filter, parms;  // as written in the stream dictionary ("" for none)
        size_t paths;               // paths read (npos: any number)
        bool damaged;
    };
    const size_t any = std::string::npos;
    // Sound streams come back after damaged and after very large ones, so that leftovers in the
    // interpreter would show. Keep them in these places when adding cases. The count is left open
    // for damaged streams, since how much is read before the fault is not fixed.
    const Case cases[] = {
        {"plain Flate", z, "/FlateDecode", "", 3, false},
        {"Flate in an array", z, "[/FlateDecode]", "", 3, false},
        {"Flate with a null parameter", z, "[/FlateDecode]", "[null]", 3, false},
        {"plain Flate again", z, "/FlateDecode", "", 3, false},
        {"Flate under hexadecimal", flate_content::Hex(z), "[/ASCIIHexDecode /FlateDecode]", "", 3, false},
        {"Flate with an empty parameter dictionary", z, "/FlateDecode", "<< >>", 3, false},
        {"Flate cut short", z.substr(0, z.size() / 2), "/FlateDecode", "", any, true},
        {"Flate with damaged bytes", corrupt, "/FlateDecode", "", any, true},
        {"plain Flate after damaged ones", z, "/FlateDecode", "", 3, false},
        {"plain Flate inflating far", large, "/FlateDecode", "", 9000, false},
        {"plain Flate inflating far, cut short", large.substr(0, large.size() - 8), "/FlateDecode", "", any, true},
        {"plain Flate after a large one", z, "/FlateDecode", "", 3, false},
        // The library reads data whose checksum does not match them as they are.
        {"Flate whose checksum does not match", badSum, "/FlateDecode", "", 3, false},
        {"Flate inflating far whose checksum does not match", largeBadSum, "/FlateDecode", "", 9000, false},
        {"Flate whose checksum is cut short", sumCut, "/FlateDecode", "", any, true},
        {"Flate without its checksum", noSum, "/FlateDecode", "", any, true},
        {"Flate with bytes after its end", extra, "/FlateDecode", "", 3, false},
        {"Flate asking for a preset dictionary", dictionary, "/FlateDecode", "", any, true},
        {"Flate of another method", otherMethod, "/FlateDecode", "", any, true},
        {"Flate with a window larger than allowed", hugeWindow, "/FlateDecode", "", any, true},
        {"Flate declaring the smallest window", smallWindow, "/FlateDecode", "", 3, false},
        {"Flate whose header check fails", badCheckBits, "/FlateDecode", "", any, true},
        {"plain Flate after damaged wrappers", z, "/FlateDecode", "", 3, false},
        {"no Flate at all", content, "", "", 3, false},
    };
    GOContentInterpreter interp(fCache);
    // Keeps the documents open until the test ends, so that a later one cannot be placed at the
    // address of an earlier one while the same interpreter and cache are in use.
    std::vector<std::shared_ptr<QPDF>> documents;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        b.AddPage("/MediaBox [0 0 100 100]", "");
        documents.push_back(OpenBytes(b.Build()));
        QPDFObjectHandle page = Page(*documents.back(), 0);
        // Replaces the raw bytes as they would stand in the file, along with the filter and its
        // parameters; nothing is compressed on the way. A null handle leaves the entry out of the
        // stream dictionary.
        page.getKey("/Contents")
            .replaceStreamData(c.data,
                               c.filter.empty() ? QPDFObjectHandle::newNull() : QPDFObjectHandle::parse(c.filter),
                               c.parms.empty() ? QPDFObjectHandle::newNull() : QPDFObjectHandle::parse(c.parms));
        auto read = interp.InterpretPage(page);
        ASSERT_NE(read, nullptr);
        if (c.paths != any) EXPECT_EQ(All<GOPath>(*read).size(), c.paths);
        EXPECT_EQ(!read->GetDamage().empty(), c.damaged) << read->GetDamage();
    }
}

namespace {
// A class the checks ask about: whether the class bits answer for an object as the cast does.
struct ClassTarget {
    const char* name;
    // A plain function pointer is enough, since the lambda stored here captures nothing; this lets
    // targets of different classes share one table.
    bool (*agrees)(GOContentObject*);
};
// Makes the check for one class T. It compares the resulting pointers, not merely whether they are
// null, so a cast that finds the class but gives a wrong address fails too. The const form is
// checked along with the other. For an object of another class both sides must be null.
template <class T>
ClassTarget Target(const char* name) {
    return {name, [](GOContentObject* o) {
                const GOContentObject* c = o;
                return GOContentAs<T>(o) == dynamic_cast<T*>(o) && GOContentAs<const T>(c) == dynamic_cast<const T*>(c);
            }};
}
}  // namespace

// The image XObjects of a page's content: drawn by the page, inside a form it draws and in an
// annotation's appearance, in the run's order (Flatten); inline images are none of them. A copy
// lists its own objects.
TEST_F(ContentTest, APageContentListsItsImageXObjectsInItsOrder) {
    PdfBuilder pdf;
    // The same image is drawn by the page, by the form and by the annotation, so three entries are
    // expected for one object in the file: the list counts drawings, not distinct images.
    const int img = ContentBuilder::AddGrayImage(pdf, 4, 2);
    const std::string im = "/XObject << /Im " + std::to_string(img) + " 0 R >>";
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << " + im + " >>",
                                   "q 5 0 0 5 0 0 cm /Im Do Q");
    const int appearance = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << " + im + " >>",
                                         "q 5 0 0 5 0 0 cm /Im Do Q");
    const int annot = pdf.AddObject("<< /Type /Annot /Subtype /Stamp /Rect [50 50 60 60] /F 4 /AP << /N " +
                                    std::to_string(appearance) + " 0 R >> >>");
    pdf.AddPage("/MediaBox [0 0 200 200] /Annots [" + std::to_string(annot) + " 0 R] /Resources << /XObject << /Im " +
                    std::to_string(img) + " 0 R /Fm " + std::to_string(form) + " 0 R >> >>",
                "q 10 0 0 10 0 0 cm /Im Do Q BI /W 1 /H 1 /CS /G /BPC 8 ID x EI /Fm Do");
    GOPageContent* page = InterpretBuilt(pdf);
    std::vector<GOContentObject*> flat;
    page->Flatten(flat);
    std::vector<const GOImageXObject*> expected;
    // The expected list is built independently, by casting the flattened objects one after
    // another, which fixes the order as well as the members. The inline image fails the cast to
    // GOImageXObject and drops out.
    for (GOContentObject* o : flat)
        if (auto* image = dynamic_cast<GOImageXObject*>(o)) expected.push_back(image);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(page->GetImageXObjects(), expected);
    // Two calls must return the same vector, not merely equal ones.
    EXPECT_EQ(&page->GetImageXObjects(), &page->GetImageXObjects());
    const std::unique_ptr<GOContentObject> copy = page->Clone();
    const auto& copied = static_cast<GOPageContent&>(*copy).GetImageXObjects();
    ASSERT_EQ(copied.size(), 3u);
    // The copy's list must point at the copy's own images; pointers into the original would dangle
    // once that is destroyed.
    for (size_t i = 0; i < copied.size(); ++i) EXPECT_NE(copied[i], expected[i]);
}

// Telling a content object's class by its class bits answers what dynamic_cast answers, for
// every class of object the interpreter makes and every class the checks ask about (the
// clipping text and paths are elements too, though the painted elements' type leaves them out).
TEST_F(ContentTest, ClassBitsTellEveryClassAsTheCastDoes) {
    PdfBuilder pdf;
    const int img = ContentBuilder::AddGrayImage(pdf, 4, 2);
    const int form = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 5 5 re f");
    const int ps = pdf.AddStream("/Type /XObject /Subtype /PS", "showpage");
    const int odd = pdf.AddStream("/Type /XObject /Subtype /Odd", "x");
    const int sh = pdf.AddObject(
        "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] "
        "/C0 [0] /C1 [1] /N 1 >> >>");
    // The content is put together to make the rarer classes too: the b in mode 7 gives a clip text
    // in a group, W n a clip path, /Od an object of unknown subtype, (x) PS inline PostScript, and
    // foo between BX and EX a raw operator. The 0 Tr before ET makes later text painted again.
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << " + std::string(kFont) + " /XObject << /Im " +
                    std::to_string(img) + " 0 R /Fm " + std::to_string(form) + " 0 R /Ps " + std::to_string(ps) +
                    " 0 R /Od " + std::to_string(odd) + " 0 R >> /Shading << /Sh " + std::to_string(sh) + " 0 R >> >>",
                "BT /F1 12 Tf 10 10 Td (a) Tj 7 Tr (b) Tj 0 Tr ET q 0 0 9 9 re W n 1 1 5 5 re f Q "
                "/Im Do /Fm Do /Ps Do /Od Do /Sh sh BI /W 1 /H 1 /CS /G /BPC 8 ID x EI "
                "/Art MP (x) PS BX 1 2 foo EX 5 5 1 1 re S");
    GOPageContent* page = InterpretBuilt(pdf);
    // The page content is a content object as well and is added by hand.
    std::vector<GOContentObject*> objects{page};
    // Holds the clips by shared pointer, so that the raw pointers taken from them below stay valid
    // to the end of the test.
    std::vector<std::shared_ptr<GOContentObject>> clips;
    std::vector<GOContentObject*> flat;
    page->Flatten(flat);
    for (GOContentObject* o : flat) {
        objects.push_back(o);
        if (auto* element = dynamic_cast<GOElement*>(o))
            for (auto& clip : element->GetClipObjects()) clips.push_back(clip);
        // A form's content is a class of its own, so it is added next to the form that holds it.
        if (auto* f = dynamic_cast<GOForm*>(o); f && f->GetContent()) objects.push_back(f->GetContent());
    }
    for (auto& clip : clips) {
        objects.push_back(clip.get());
        // The texts of a clipping group are reached through the group alone.
        if (auto* group = dynamic_cast<GOTextClippingGroup*>(clip.get()))
            for (auto& inner : group->GetClipTexts()) objects.push_back(inner.get());
    }
    // Every class of content object is among them.
    uint32_t seen = 0;
    for (GOContentObject* o : objects) seen |= o->GetObjectType().GetWord(0);
    // Joins the class bits of the collected objects and compares them with those of the root
    // class. If a class gets a bit and the page above draws nothing of it, this fails, and the
    // page must be extended before the checks below can be relied on to cover it.
    EXPECT_EQ(seen, GOContentObject::GetClassType().GetWord(0));

    // Lists base classes as well as the concrete ones, since answering for a base from the bits
    // means testing for several classes at once.
    const std::vector<ClassTarget> targets = {
        Target<GOContentObject>("content object"),
        Target<GOElement>("element"),
        Target<GOTextBase>("text base"),
        Target<GOText>("text"),
        Target<GOClipText>("clip text"),
        Target<GOPathBase>("path base"),
        Target<GOPath>("path"),
        Target<GOClipPath>("clip path"),
        Target<GOImageInterface>("image"),
        Target<GOImageXObject>("image XObject"),
        Target<GOInlineImage>("inline image"),
        Target<GOForm>("form"),
        Target<GOShading>("shading"),
        Target<GOInlinePS>("inline PostScript"),
        Target<GOPSXObject>("PostScript XObject"),
        Target<GOUnknownObject>("unknown"),
        Target<GOMarkedContentPoint>("marked point"),
        Target<GORawOperator>("raw operator"),
        Target<GOTextClippingGroup>("text clipping group"),
        Target<GOContent>("content"),
        Target<GOPageContent>("page content"),
        Target<GOFormContent>("form content"),
    };
    for (const ClassTarget& t : targets)
        for (GOContentObject* o : objects) {
            // Names the target and the object's bits in a failure message, as the pair cannot be
            // told from the expectation itself.
            SCOPED_TRACE(std::string(t.name) + " of class bits " + std::to_string(o->GetObjectType().GetWord(0)));
            EXPECT_TRUE(t.agrees(o));
        }
}
