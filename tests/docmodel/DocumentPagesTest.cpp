/*
 * Checks pages and document-wide properties of the object model: inserting, copying, holding and
 * releasing pages, metadata, page mode, layers, ownership of the low-level document and the repair
 * of broken page trees. The tests that save build or open a document, change it, write it to the
 * test's directory and ask outside tools such as qpdf and pdfinfo about the file; some also open
 * it again with GODocument. Those tools see only what Save wrote, so changes to be judged have to
 * come before it.
 */
#include "DocumentTestSupport.h"

#include "GOAnnotation.h"
#include "OutsideJudges.h"

namespace {
// The two pages differ in size (300 by 200 against 200 by 300), font, text and shape, so a copy of
// the wrong page cannot render like the right one.
const char* const kTwoPagePS =
    "%!PS\n<< /PageSize [300 200] >> setpagedevice\n"
    "/Helvetica findfont 30 scalefont setfont 20 100 moveto (First) show\n"
    "0 0 1 setrgbcolor 150 20 100 60 rectfill showpage\n"
    "<< /PageSize [200 300] >> setpagedevice\n"
    "/Times-Roman findfont 30 scalefont setfont 20 200 moveto (Second) show\n"
    "1 0 0 setrgbcolor newpath 100 100 50 0 360 arc fill showpage\n";
}

TEST_F(DocumentTest, NewDocumentInsertAndRemovePages) {
    GODocument doc(true);
    // The minimal structure has a page tree without pages, so the count stays 0.
    doc.EnsureMinimalPDF();
    EXPECT_EQ(doc.GetNumPages(), 0);
    // An index of -1 appends, and one equal to the page count does too; a smaller one pushes the
    // later pages back. Here a lands at 0 and b at 1, then c at 0 moves them to 1 and 2.
    auto a = doc.InsertPage(-1, GRect(0, 0, 100, 100));
    auto b = doc.InsertPage(1, GRect(0, 0, 200, 200));
    auto c = doc.InsertPage(0, GRect(0, 0, 300, 300));
    ASSERT_EQ(doc.GetNumPages(), 3);
    EXPECT_EQ(doc.GetPage(0).get(), c.get());  // the same shared page while held
    EXPECT_EQ(a->GetPageIndex(), 1);
    EXPECT_EQ(b->GetPageIndex(), 2);
    EXPECT_EQ(c->GetDocument(), &doc);
    ExpectGException([&] { doc.GetPage(3); }, kGOErrPageIndex);
    // With three pages, 5 would leave a gap behind the last one; it is refused, not clamped to the
    // end.
    ExpectGException([&] { doc.InsertPage(5, GRect(0, 0, 1, 1)); }, kGOErrPageIndex);
    doc.RemovePage(0);
    EXPECT_EQ(doc.GetNumPages(), 2);
    // The test's shared pointer keeps the removed page alive, and -1 says that it no longer has a
    // place in the document.
    EXPECT_EQ(c->GetPageIndex(), -1);
    doc.SetInfo("Producer", GString("docmodel test"));
    doc.Save(GADocSaveParams(0, GPathName(Path("new.pdf")), 0, 0));
    EXPECT_TRUE(QpdfCheck(Path("new.pdf")));
    int count = 0;
    const auto info = PdfInfoBoxes(Path("new.pdf"), &count);
    EXPECT_EQ(count, 2);
    // pdfinfo counts from 1. With c gone, a and b are left as pages 1 and 2.
    ExpectNear(info.at(1).boxes.at("MediaBox"), GRect(0, 0, 100, 100));
    ExpectNear(info.at(2).boxes.at("MediaBox"), GRect(0, 0, 200, 200));
    EXPECT_NE(RunTestCommand("pdfinfo " + ShellQuote(Path("new.pdf"))).output.find("docmodel test"), std::string::npos);
}

TEST_F(DocumentTest, PagesAreReleasedWhenNobodyHoldsThem) {
    GODocument doc(true);
    doc.InsertPage(-1, GRect(0, 0, 10, 10));
    // The shared pointer from GetPage is a temporary that ends with this statement, and the one
    // from InsertPage was dropped above. The weak pointer can be expired only if the document
    // keeps no owning pointer of its own.
    std::weak_ptr<GOPage> weak = doc.GetPage(0);
    EXPECT_TRUE(weak.expired());
    auto held = doc.GetPage(0);
    EXPECT_EQ(held.get(), doc.GetPage(0).get());
}

// With many pages held and many let go, every page held is still the one page of its
// dictionary, and every page let go is released.
TEST_F(DocumentTest, HeldPagesStayTheSameAmongManyOthers) {
    GODocument doc(true);
    for (int i = 0; i < 300; ++i) doc.InsertPage(-1, GRect(0, 0, 10, 10));
    std::vector<std::shared_ptr<GOPage>> held;
    std::vector<std::weak_ptr<GOPage>> released;
    // Round 0 holds the 150 even pages and lets the 150 odd ones go. Rounds 1 and 2 ask for all
    // 300 again, so held pages are looked up repeatedly between pages that come and go. That
    // leaves 150 + 2 * 300 = 750 weak pointers, some of them to held pages.
    for (long round = 0; round < 3; ++round)
        for (long i = 0; i < 300; ++i) {
            if (i % 2 == 0 && round == 0)
                held.push_back(doc.GetPage(i));
            else
                released.push_back(doc.GetPage(i));
        }
    // Only even indexes were held, in rising order, so the page held at position k has index 2k.
    for (size_t k = 0; k < held.size(); ++k) EXPECT_EQ(doc.GetPage(long(2 * k)).get(), held[k].get());
    for (const auto& weak : released) {
        const auto page = weak.lock();
        EXPECT_TRUE(!page || page->GetPageIndex() % 2 == 0);  // only held pages live on
    }
}

// A page copied into another document renders as the original.
TEST_F(DocumentTest, PageCopyBetweenDocumentsRendersTheSame) {
    RequireTools("gs");
    ASSERT_TRUE(PdfBuilder::PostScriptToPDF(kTwoPagePS, Path("gs.pdf"))) << "ghostscript failed";
    GODocument source{GPathName(Path("gs.pdf"))};
    GODocument target(true);
    target.InsertPage(-1, GRect(0, 0, 50, 50));
    // The target starts with one blank page. The source's second page goes in front of it and the
    // first page behind it, giving Second, blank, First; the renderings below therefore pair page
    // 1 with source page 2, and page 3 with source page 1.
    auto copy = target.InsertPageCopy(0, *source.GetPage(1));
    target.InsertPageCopy(-1, *source.GetPage(0));
    // The copy has to hang in the target's own page tree. A /Parent carried over from the source
    // would tie it to the other document's tree.
    EXPECT_FALSE(copy->GetPageDict().Get("Parent").IsEqual(source.GetPage(1)->GetPageDict().Get("Parent")));
    target.Save(GADocSaveParams(1, GPathName(Path("copy.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("copy.pdf")));
    const std::string original = Render(Path("gs.pdf"), 2);
    // Render returns an empty string on failure, and two failures would compare as equal.
    ASSERT_FALSE(original.empty());
    EXPECT_TRUE(Render(Path("copy.pdf"), 1) == original);
    EXPECT_TRUE(Render(Path("copy.pdf"), 3) == Render(Path("gs.pdf"), 1));
    const auto text = RunTestCommand("pdftotext " + ShellQuote(Path("copy.pdf")) + " -");
    EXPECT_LT(text.output.find("Second"), text.output.find("First")) << text.output;
}

TEST_F(DocumentTest, PageCopyInsideOneDocumentKeepsItsAnnotationsApart) {
    GODocument doc(true);
    auto page = doc.InsertPage(-1, GRect(0, 0, 100, 100));
    page->SetContentData(GBuffer("0 0 1 rg 10 10 50 50 re f"));
    GOAnnotation note(doc.GetGADoc(), GName("Text"), GRect(5, 5, 25, 25));
    page->AddAnnotation(note);
    auto copy = doc.InsertPageCopy(-1, *page);
    ASSERT_EQ(copy->GetNumAnnotations(), 1);
    GOAnnotation copied = copy->GetAnnotations()[0];
    // An annotation names its page in /P, so one dictionary cannot serve two pages. The copy needs
    // an annotation of its own that points to the new page, while the original keeps pointing to
    // the old one.
    EXPECT_FALSE(copied.GetDict().IsEqual(note.GetDict()));
    EXPECT_TRUE(copied.GetDict().Get("P").IsEqual(copy->GetPageDict()));
    EXPECT_TRUE(note.GetDict().Get("P").IsEqual(page->GetPageDict()));
    doc.Save(GADocSaveParams(1, GPathName(Path("dup.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("dup.pdf")));
    EXPECT_TRUE(Render(Path("dup.pdf"), 1) == Render(Path("dup.pdf"), 2));
}

TEST_F(DocumentTest, InfoAndXMPMetadata) {
    GODocument doc(true);
    doc.InsertPage(-1, GRect(0, 0, 100, 100));
    // The last letter, U+0107, has no place in PDFDocEncoding, so the title survives only if it is
    // stored as a Unicode text string.
    doc.SetInfo("Title", GString(u"Pr\u00fcfung \u0107"));
    doc.SetInfo("Author", GString("someone"));
    doc.SetInfo("Author", GString());  // an empty text removes the entry
    EXPECT_EQ(doc.GetInfo("Title").GetUnicode(), u"Pr\u00fcfung \u0107");
    EXPECT_TRUE(doc.GetInfo("Author").IsEmpty());
    EXPECT_TRUE(doc.GetXMPMetadata().IsEmpty());
    const std::string xmp =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>application/pdf</dc:format>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    doc.SetXMPMetadata(GBuffer(xmp));
    // The refused data must not replace the valid packet set just before, which the next check
    // compares byte for byte.
    ExpectGException([&] { doc.SetXMPMetadata(GBuffer("not xmp")); }, kGOErrBadMetadata);
    EXPECT_EQ(doc.GetXMPMetadata().Str(), xmp);
    doc.Save(GADocSaveParams(1, GPathName(Path("meta.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("meta.pdf")));
    const auto info = RunTestCommand("pdfinfo " + ShellQuote(Path("meta.pdf")));
    // The literal is split because a hex escape takes in every hex digit that follows, and the f
    // of "fung" is one. The escapes spell the two non-ASCII letters in UTF-8, as pdfinfo prints
    // them.
    EXPECT_NE(info.output.find("Pr\xC3\xBC"
                               "fung \xC4\x87"),
              std::string::npos)
        << info.output;
    const auto meta = RunTestCommand("pdfinfo -meta " + ShellQuote(Path("meta.pdf")));
    EXPECT_NE(meta.output.find("<dc:format>application/pdf</dc:format>"), std::string::npos) << meta.output;
}

TEST_F(DocumentTest, PageModeAndOptionalContent) {
    GODocument doc(true);
    doc.InsertPage(-1, GRect(0, 0, 100, 100));
    EXPECT_EQ(doc.GetPageMode(), GODocument::kUseNone);
    doc.SetPageMode(GODocument::kUseOutlines);
    EXPECT_EQ(doc.GetPageMode(), GODocument::kUseOutlines);
    ExpectGException([&] { doc.SetPageMode(17); }, kGErrBadArgument);

    GADict errors = doc.AddOptionalContentGroup(GString("Errors"), true);
    doc.AddOptionalContentGroup(GString("Warnings"), false);
    // One group is created on and switched off afterwards, the other is created off. Both ways
    // have to read back as off, in the order in which the groups were added.
    doc.SetOptionalContentGroupState(errors, false);
    doc.Save(GADocSaveParams(1, GPathName(Path("oc.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("oc.pdf")));
    GODocument again{GPathName(Path("oc.pdf"))};
    const auto groups = again.GetOptionalContentGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name.GetUTF8(), "Errors");
    EXPECT_FALSE(groups[0].on);
    EXPECT_EQ(groups[1].name.GetUTF8(), "Warnings");
    EXPECT_FALSE(groups[1].on);
    EXPECT_EQ(again.GetPageMode(), GODocument::kUseOutlines);
    // Optional content came with PDF 1.5, so the saved file must not state an older version.
    EXPECT_GE(again.GetGADoc().GetPDFVersion().GetReal(), 1.5);
}

TEST_F(DocumentTest, ScratchDocumentAndOwnership) {
    GODocument* scratch = GOScratchDoc::GetInstance();
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch, GOScratchDoc::GetInstance());
    // The scratch document is a wrapper around the one low-level scratch document, not a second
    // document beside it.
    EXPECT_TRUE(scratch->GetGADoc().IsEqual(GAScratchDoc::GetInstance()));

    GADoc low;
    low.Open();
    {
        // The second argument says whether the GODocument owns the low-level document. The inner
        // block ends the wrapper before the check, so what its destructor did shows in low: with
        // false it stays open, with true, as further down, it is closed.
        GODocument borrowed(low, false);
        borrowed.InsertPage(-1, GRect(0, 0, 10, 10));
    }
    EXPECT_TRUE(low.IsValid());  // not owned: still open
    { GODocument owning(low, true); }
    EXPECT_FALSE(low.IsValid());
}

// A page tree that loops back on itself, lists a page twice, holds things that are no
// pages and states wrong counts opens repaired, with the pages a viewer shows: the loop and
// what is no page go, the page listed twice is shown twice (as a copy).
TEST_F(DocumentTest, BrokenPageTreesAreRepairedOnOpen) {
    PdfBuilder b;
    // The tree has two levels: the root lists this node and the 200-point page, and the node lists
    // the 100-point page.
    const int node = b.AddPagesNode(PdfBuilder::kRootPages, "");
    const int first = b.AddPage("/MediaBox [0 0 100 100]", "", node);
    b.AddPage("/MediaBox [0 0 200 200]");
    std::string pdf = b.Build();
    // The inner node also lists the root (a loop), the first page again, a number and a
    // missing object; the root's count is wrong.
    const std::string kids = "/Kids [" + std::to_string(first) + " 0 R ]";
    // The patch relies on the exact text PdfBuilder writes for the node's /Kids; the assertion
    // stops the test if it is not found, before the position is used.
    const size_t pos = pdf.find(kids);
    ASSERT_NE(pos, std::string::npos);
    pdf.replace(pos, kids.size(),
                "/Kids [" + std::to_string(first) + " 0 R 2 0 R " + std::to_string(first) + " 0 R 7 99 0 R]");
    // Old and new text are both 8 characters long, so this patch moves nothing. The longer /Kids
    // array is what shifts the offsets.
    pdf.replace(pdf.find("/Count 2"), 8, "/Count 9");
    // The file's offsets are off now; qpdf repairs those as well.
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("loop.pdf"), pdf));
    // Taken before the document is opened and compared at the end: the repair happens in memory,
    // and saving under another name must leave the damaged file as it was.
    const std::string before = PdfBuilder::Fingerprint(Path("loop.pdf"));
    GODocument doc{GPathName(Path("loop.pdf"))};
    EXPECT_TRUE(doc.GetGADoc().IsRepairedOnOpen());
    // The walk meets the first page, drops the loop to the root, meets the first page again and
    // copies it, drops the number and the missing object, then reaches the other page: widths 100,
    // 100 and 200.
    ASSERT_EQ(doc.GetNumPages(), 3);
    EXPECT_EQ(doc.GetPage(0)->GetPageBox(GOPage::kMediaBox), GRect(0, 0, 100, 100));
    EXPECT_EQ(doc.GetPage(1)->GetPageBox(GOPage::kMediaBox), GRect(0, 0, 100, 100));
    EXPECT_EQ(doc.GetPage(2)->GetPageBox(GOPage::kMediaBox), GRect(0, 0, 200, 200));
    doc.Save(GADocSaveParams(1, GPathName(Path("fixed.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("fixed.pdf")));
    int count = 0;
    PdfInfoBoxes(Path("fixed.pdf"), &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(PdfBuilder::Fingerprint(Path("loop.pdf")), before);
}

TEST_F(DocumentTest, BindingAndTrappedFlag) {
    GODocument doc(true);
    doc.InsertPage(-1, GRect(0, 0, 100, 100));
    // Nothing has been set yet, so these are the values reported by default.
    EXPECT_EQ(doc.GetBinding(), GODocument::kBindingLeft);
    EXPECT_EQ(doc.GetTrapped(), GODocument::kTrappedUnknown);
    doc.SetBinding(GODocument::kBindingRight);
    doc.SetTrapped(GODocument::kTrappedTrue);
    // Neither refused value may disturb what was set before; the reopened file still has to give
    // right binding and true.
    ExpectGException([&] { doc.SetBinding(0); }, kGErrBadArgument);
    ExpectGException([&] { doc.SetTrapped(7); }, kGErrBadArgument);
    doc.Save(GADocSaveParams(1, GPathName(Path("flags.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("flags.pdf")));
    GODocument again{GPathName(Path("flags.pdf"))};
    EXPECT_EQ(again.GetBinding(), GODocument::kBindingRight);
    EXPECT_EQ(again.GetTrapped(), GODocument::kTrappedTrue);
    // Put straight into the info dictionary, past SetTrapped, so GetTrapped has to cope with a
    // boolean as well as a name. Only the open document changes; flags.pdf keeps the name that
    // qpdf reads below.
    again.GetGADoc().GetInfo().PutBoolean("Trapped", false);  // the old boolean form
    EXPECT_EQ(again.GetTrapped(), GODocument::kTrappedFalse);
    // As qpdf reads the file.
    const auto plain = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(Path("flags.pdf")) + " -");
    // The qpdf options write the dictionaries out as plain text, without object streams, which is
    // what makes a search for these entries possible.
    EXPECT_NE(plain.output.find("/Trapped /True"), std::string::npos);
    EXPECT_NE(plain.output.find("/Direction /R2L"), std::string::npos);
}

TEST_F(DocumentTest, PageCopiesWithOneStrategyShareTheirResources) {
    GODocument doc(true);
    auto page = doc.InsertPage(-1, GRect(0, 0, 100, 100));
    // The font is an indirect object, so copies can share it by reference, and IsEqual can tell a
    // shared font from a cloned one.
    GADict font = TypedDict(doc, "Font", "Type1");
    font.PutName("BaseFont", GName("Helvetica"));
    GADict fonts(doc.GetGADoc());
    fonts.Put("F1", font);
    page->GetResources(true).Put("Font", fonts);
    page->SetContentData(GBuffer("BT /F1 12 Tf 10 10 Td (A) Tj ET"));
    // A strategy remembers what it has cloned. The first copy clones the font, the second finds
    // that clone and uses it again, and the original font stays apart from both.
    GADeepCloneStrategy strategy(doc.GetGADoc());
    auto a = doc.InsertPageCopy(-1, *page, strategy);
    auto b = doc.InsertPageCopy(-1, *page, strategy);
    auto fontOf = [](const GOPage& p) { return GADict(p.GetResources().Get("Font")).Get("F1"); };
    EXPECT_TRUE(fontOf(*a).IsEqual(fontOf(*b)));
    EXPECT_FALSE(fontOf(*a).IsEqual(font));
    auto c = doc.InsertPageCopy(-1, *page);  // a strategy of its own: a font of its own
    EXPECT_FALSE(fontOf(*c).IsEqual(fontOf(*a)));
    GODocument other(true);
    // A strategy clones into the document it was made for. Used for a page of another document, it
    // would yield objects that do not belong there, so the call is refused.
    GADeepCloneStrategy foreign(other.GetGADoc());
    ExpectGException([&] { doc.InsertPageCopy(-1, *page, foreign); }, kGErrBadArgument);
    doc.Save(GADocSaveParams(1, GPathName(Path("copies.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("copies.pdf")));
}
