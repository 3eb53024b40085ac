/*
 * Exercises making fonts and colour spaces, cloning fonts between documents, page signatures and
 * the resource cache. Most tests start from a small file built on the spot, change a page through
 * its content objects, save, and look at the result from outside with qpdf, pdffonts or pdftotext,
 * or by opening it again. Edits to the content reach the page's stream only through SaveContent,
 * so that call comes before each document save or new reading of the page.
 */
#include <sstream>

#include <qpdf/QPDF.hh>

#include "OutsideJudges.h"
#include "DocumentTestSupport.h"
#include "PaintTestSupport.h"
#include "GADocMessages.h"
#include "GOCloneStrategy.h"
#include "GOColor.h"
#include "GOContentErrors.h"
#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "GOFontResource.h"
#include "GOObjectFactory.h"
#include "GOPage.h"
#include "GOPageSignature.h"
#include "GOPath.h"
#include "GOText.h"

namespace {
// A one-page file with two filled rectangles and no fonts.
std::string TwoRectangles() {
    PdfBuilder b;
    // The empty font resources matter: fonts listed after saving can only be those a test has
    // added. The second rectangle spans 100 to 120 both ways, the box expected by the signature
    // test.
    b.AddPage("/MediaBox [0 0 300 200] /Resources << >>", "0 0 1 rg 10 10 50 50 re f 1 0 0 rg 100 100 20 20 re f\n");
    return b.Build();
}

// Appends unrotated 12 point text at x = 20 and height y. The content takes ownership of the text
// object; the caller still has to call SaveContent.
void AddText(GOPage& page, std::shared_ptr<GOFontResource> font, const char* text, double y) {
    GOGraphicState state;
    state.SetFont(std::move(font));
    state.SetFontSize(12);
    auto t = std::make_unique<GOText>(GString(text), state);
    t->SetStartMatrix(GMatrix(1, 0, 0, 1, 20, y));
    page.GetContent().Append(std::move(t));
}
}  // namespace

// Fonts made by the factory are written into the page and read by others as what they are;
// reading a page leaves the document unchanged, writing content marks it changed.
TEST_F(DocumentTest, FactoryFontsAreSeenByPdffonts) {
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("in.pdf"), TwoRectangles()));
    GODocument doc{GPathName(Path("in.pdf"))};
    auto page = doc.GetPage(0);
    EXPECT_EQ(page->GetContent().GetCount(), 2u);
    long visited = 0;
    // Returning true lets the walk go on; the limit of 100 only keeps a faulty walk from running
    // endlessly.
    page->Accept([&](GOContentObject&) { return ++visited < 100; });
    EXPECT_EQ(visited, 2);
    EXPECT_EQ(page->GetPageSignature().GetCount(), 2);
    page->SaveContent();  // nothing changed: nothing written
    EXPECT_FALSE(doc.GetGADoc().IsDirty());

    auto helvetica =
        GOObjectFactory::CreateBase14Font(GString("Helvetica-Bold"), &GWinAnsiEncoding::GetInstance(), doc.GetGADoc());
    // Not installed under the first name: the alternatives are tried in order.
    const std::vector<GString> alternatives{GString("NoSuchFontEither"), GString("DejaVuSans")};
    // The first alternative is missing as well, so the search has to get past a failed alternative
    // before it finds DejaVuSans, which must be installed.
    auto dejavu =
        GOObjectFactory::CreateSystemFont(GString("NoSuchFontAtAll"), doc.GetGADoc(), 1, GString(), &alternatives);
    EXPECT_TRUE(dejavu->IsEmbedded());
    // Without alternatives the same missing name is an error, not a silent substitution. The next
    // check does the same for a name outside the standard 14.
    ExpectGException([&] { GOObjectFactory::CreateSystemFont(GString("NoSuchFontAtAll"), doc.GetGADoc()); },
                     kGOErrBadFont);
    ExpectGException([&] { GOObjectFactory::CreateBase14Font(GString("Comic"), nullptr, doc.GetGADoc()); },
                     kGOErrBadFont);

    AddText(*page, helvetica, "Standard", 150);
    AddText(*page, dejavu, "Installed", 120);
    page->SaveContent();
    EXPECT_TRUE(doc.GetGADoc().IsDirty());
    doc.Save(GADocSaveParams(1, GPathName(Path("out.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("out.pdf")));

    const auto fonts = PdfFontsList(Path("out.pdf"));
    ASSERT_EQ(fonts.size(), 2u);
    bool sawStandard = false, sawInstalled = false;
    for (const PdfFontsEntry& font : fonts) {
        SCOPED_TRACE(font.name);
        // The standard font is matched by its exact name. The embedded one is searched for by part
        // of its name, since a subset carries a prefix, as in "ABCDEF+DejaVuSans".
        if (font.name == "Helvetica-Bold") {
            sawStandard = true;
            EXPECT_EQ(font.type, "Type 1");
            EXPECT_FALSE(font.embedded);
        } else if (font.name.find("DejaVuSans") != std::string::npos) {
            sawInstalled = true;
            EXPECT_EQ(font.type, "TrueType");
            EXPECT_TRUE(font.embedded);
        }
    }
    // Needed because the loop checks nothing for a font that matches neither name.
    EXPECT_TRUE(sawStandard);
    EXPECT_TRUE(sawInstalled);
    // Extracting the text shows that the character codes written for both fonts map back to the
    // right letters.
    const auto text = RunTestCommand("pdftotext " + ShellQuote(Path("out.pdf")) + " - 2>/dev/null").output;
    EXPECT_NE(text.find("Standard"), std::string::npos);
    EXPECT_NE(text.find("Installed"), std::string::npos);
}

// A separation space made in a document is one of its objects, survives saving and reads
// back with its colorant, alternate space and tint transform.
TEST_F(DocumentTest, FactorySeparationSpaceReadsBack) {
    // The device spaces are obtained without a document, unlike the separation space below, which
    // becomes an object of one.
    EXPECT_EQ(GOObjectFactory::GetDeviceGraySpace()->GetType(), GOColorSpaceResource::eDeviceGray);
    EXPECT_EQ(GOObjectFactory::GetDeviceRGBSpace()->GetNumComponents(), 3);
    EXPECT_EQ(GOObjectFactory::GetDeviceCMYKSpace()->GetType(), GOColorSpaceResource::eDeviceCMYK);

    ASSERT_TRUE(PdfBuilder::WriteFile(Path("in.pdf"), TwoRectangles()));
    GODocument doc{GPathName(Path("in.pdf"))};
    auto space =
        GOObjectFactory::CreateSeparationSpace(doc.GetGADoc(), GBuffer(std::string("Spot Gold")), 0, 0.25, 0.75, 0.1);
    // Making the space is enough to mark the document changed, before anything is drawn with it.
    EXPECT_TRUE(doc.GetGADoc().IsDirty());
    ASSERT_EQ(space->GetType(), GOColorSpaceResource::eSeparation);
    ASSERT_TRUE(space->GetObject().isIndirect());
    // Compared by address: an indirect object belongs to one QPDF and cannot simply be used in
    // another.
    EXPECT_EQ(space->GetObject().getOwningQPDF(), &doc.GetGADoc().GetQPDF());

    auto page = doc.GetPage(0);
    AppendFilledRect(page->GetContent(), GOColorSpec(space, GOTintValue(0.5)), 200, 20, 40, 40);
    page->SaveContent();
    doc.Save(GADocSaveParams(1, GPathName(Path("sep.pdf"))));
    ASSERT_TRUE(QpdfCheck(Path("sep.pdf")));

    // A separate document object reads the saved file, so the values checked come from the file
    // and not from the space still held in memory.
    GADoc again;
    again.Open(GPathName(Path("sep.pdf")));
    GOContentInterpreter interpreter;
    auto content = interpreter.InterpretPage(again.GetQPDF().getAllPages().at(0));
    ASSERT_EQ(content->GetCount(), 3u);
    // The new rectangle follows the two original ones, so it is at index 2. Casting to a reference
    // throws if the object is no GOElement, instead of giving a null pointer.
    const GOColorSpec& fill = dynamic_cast<GOElement&>(*content->GetObject(2)).GetGraphicState().GetFillColor();
    ASSERT_TRUE(fill.GetColorSpace());
    const auto& read = *fill.GetColorSpace();
    EXPECT_EQ(read.GetType(), GOColorSpaceResource::eSeparation);
    ASSERT_EQ(read.GetColorantNames().size(), 1u);
    EXPECT_EQ(read.GetColorantNames()[0], "Spot Gold");
    ASSERT_TRUE(read.GetAlternateSpace());
    EXPECT_EQ(read.GetAlternateSpace()->GetType(), GOColorSpaceResource::eDeviceCMYK);
    // /C1 is the colour at full tint, so the 0.5 used for drawing plays no part. Item 2 of cyan,
    // magenta, yellow, black is the 0.75 passed in; numbers are stored as decimal text, hence the
    // tolerance.
    EXPECT_NEAR(read.GetTintTransform().getKey("/C1").getArrayItem(2).getNumericValue(), 0.75, 1e-6);
    ExpectGException(
        [&] { GOObjectFactory::CreateSeparationSpace(doc.GetGADoc(), GBuffer(std::string()), 0, 0, 0, 1); },
        kGOErrBadColorSpace);
}

// Objects recorded in a page's signature are found again after the page changed.
TEST_F(DocumentTest, PageSignatureFollowsTheContent) {
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("in.pdf"), TwoRectangles()));
    GODocument doc{GPathName(Path("in.pdf"))};
    auto page = doc.GetPage(0);
    // Held as a copy, so it still describes the old page after the content is edited and the
    // caches are cleared.
    const GOPageSignature before = page->GetPageSignature();
    ASSERT_EQ(before.GetCount(), 2);
    EXPECT_NE(before.GetObjectAtIndex(1), nullptr);

    // Removes the blue rectangle, which moves the red one from index 1 to index 0.
    page->GetContent().Remove(size_t(0));
    page->SaveContent();
    EXPECT_TRUE(doc.GetGADoc().IsDirty());
    page->ClearCaches();  // read the written stream anew
    const GOPageSignature after = page->GetPageSignature();
    ASSERT_EQ(after.GetCount(), 1);
    std::multimap<long, long> found;
    // The result maps an index in the old signature to one in the new. Old 0 was removed and has
    // no entry; old 1 is found at 0.
    ASSERT_TRUE(after.Match(before, found));
    EXPECT_EQ(found.count(0), 0u);
    ASSERT_EQ(found.count(1), 1u);
    EXPECT_EQ(found.find(1)->second, 0);
    GRect box;
    ASSERT_TRUE(after.GetBoxAtIndex(0, box));
    ExpectNear(box, GRect(100, 100, 120, 120), 0.5);
}

// The resource cache forgets a document when it closes, and never hands out a font of a
// document that is gone to another one made at the same address.
TEST_F(DocumentTest, ResourceCacheForgetsClosedDocuments) {
    auto fontFile = [](const char* baseFont) {
        PdfBuilder b;
        const int font = b.AddObject(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + baseFont + " >>");
        b.AddPage("/MediaBox [0 0 100 100] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                  "BT /F1 12 Tf 10 10 Td (x) Tj ET\n");
        // The object number goes along with the bytes so that the font can be fetched directly
        // once the file is opened.
        return std::make_pair(b.Build(), font);
    };
    GOContentResourceCache cache;
    {
        const auto [bytes, id] = fontFile("Courier");
        GADoc doc;
        doc.OpenFromMemory(GBuffer(bytes), GString("courier"));
        EXPECT_EQ(cache.GetFont(doc.GetQPDF().getObjectByID(id, 0))->GetFontName().GetUTF8(), "Courier");
        EXPECT_EQ(cache.GetFontCount(), 1u);
        doc.Close();
        // Checked while the document object still exists, so it is Close that empties the cache
        // and not the destructor.
        EXPECT_EQ(cache.GetFontCount(), 0u);
    }
    // Documents dropped without closing, one after the other (the allocator tends to give
    // the next one the same address): each gets its own font.
    for (int i = 0; i < 20; ++i) {
        // Each file is built by the same steps, so the font has the same object number every time.
        // Switching names makes a stale entry visible: an odd pass would get Helvetica instead of
        // Times-Roman.
        const char* name = i % 2 ? "Times-Roman" : "Helvetica";
        const auto [bytes, id] = fontFile(name);
        GADoc doc;
        doc.OpenFromMemory(GBuffer(bytes), GString("font"));
        EXPECT_EQ(cache.GetFont(doc.GetQPDF().getObjectByID(id, 0))->GetFontName().GetUTF8(), name) << i;
    }
}

// Fonts cloned into another document are drawn there; merged resources are copied once,
// deep copies that start anew every time are not shared.
TEST_F(DocumentTest, CloneStrategiesCopyResources) {
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("a.pdf"), TwoRectangles()));
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("b.pdf"), TwoRectangles()));
    GODocument a{GPathName(Path("a.pdf"))};
    GODocument b{GPathName(Path("b.pdf"))};
    auto font = GOObjectFactory::CreateBase14Font(GString("Courier"), nullptr, a.GetGADoc());

    GOCloneStrategyMergeRes merge(b.GetGADoc());
    auto first = merge.CloneFont(*font);
    // A new start point does not make the merging strategy forget its copies: the second clone is
    // still the same object in the target document.
    merge.NewStartpoint();
    auto second = merge.CloneFont(*font);
    EXPECT_EQ(first->GetObject().getOwningQPDF(), &b.GetGADoc().GetQPDF());
    EXPECT_EQ(first->GetObject().getObjGen(), second->GetObject().getObjGen());
    EXPECT_EQ(first->GetFontName().GetUTF8(), "Courier");

    GOCloneStrategyMergeRes sameDoc(a.GetGADoc());
    GOCloneStrategyDeepRes apart(a.GetGADoc(), true);
    EXPECT_EQ(sameDoc.CloneFont(*font)->GetObject().getObjGen(), sameDoc.CloneFont(*font)->GetObject().getObjGen());
    // Here two clones of one font are separate objects, although source and target are the same
    // document.
    EXPECT_NE(apart.CloneFont(*font)->GetObject().getObjGen(), apart.CloneFont(*font)->GetObject().getObjGen());
    GOCloneStrategyShallow shallow(a.GetGADoc());
    // Even the shallow strategy gives the clone an object of its own rather than handing back the
    // source font's.
    EXPECT_NE(shallow.CloneFont(*font)->GetObject().getObjGen(), font->GetObject().getObjGen());

    auto page = b.GetPage(0);
    // Uses the clone, as its object belongs to this document while the original font belongs to
    // the other one.
    AddText(*page, first, "Cloned", 150);
    page->SaveContent();
    b.Save(GADocSaveParams(1, GPathName(Path("cloned.pdf"))));
    ASSERT_TRUE(QpdfCheck(Path("cloned.pdf")));
    const auto fonts = PdfFontsList(Path("cloned.pdf"));
    // Font was cloned twice into this document, yet one entry is listed, in line with both clones
    // being one object.
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].name.substr(0, 7), "Courier");
}
