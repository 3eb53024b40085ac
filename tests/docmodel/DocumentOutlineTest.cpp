/*
 * Exercises the bookmark tree of a document. The first test builds an outline in memory, saves it,
 * has qpdf judge the file, then reads it back, moves and removes children and saves the result
 * under a second name. The second test writes a PDF by hand whose outline links form a cycle and
 * checks that listing the children ends.
 */
#include "DocumentTestSupport.h"

#include "GOObjectFactory.h"

TEST_F(DocumentTest, BookmarksAreBuiltAndReadBack) {
    GODocument doc(true);
    for (int i = 0; i < 3; ++i) doc.InsertPage(-1, GRect(0, 0, 100, 100));
    // With false the call only looks, and a new document has no outline to find; with true it
    // makes the root.
    EXPECT_FALSE(doc.GetBookmarks(false).IsValid());
    GOBookmark root = doc.GetBookmarks(true);
    ASSERT_TRUE(root.IsValid());
    GOBookmark chapter = GOObjectFactory::GetBookmark(doc.GetGADoc(), GString("Chapter"));
    GOBookmark second = GOObjectFactory::GetBookmark(doc.GetGADoc(), GString("Second"));
    GOBookmark first = GOObjectFactory::GetBookmark(doc.GetGADoc(), GString(u"Erste \u00dcbersicht"));
    // The second child goes in before the first, so SetFirstChild has to link its argument in
    // front of an existing child.
    root.SetLastChild(chapter);
    chapter.SetLastChild(second);
    chapter.SetFirstChild(first);
    first.SetDestination(0, GPoint(0, 100));
    second.SetDestination(2, GPoint(0, 50));
    chapter.SetOpen(true);
    chapter.SetColor(1, 0, 0);
    chapter.SetFlags(GOBookmark::kBold);
    ExpectGException([&] { first.SetLastChild(chapter); }, kGOErrBadOutline);  // an ancestor
    // Three pages give the indexes 0 to 2, so 3 is the first one refused.
    ExpectGException([&] { first.SetDestination(3, GPoint(0, 0)); }, kGOErrPageIndex);

    std::vector<GOBookmark> children = chapter.GetChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].GetTitle().GetUnicode(), u"Erste \u00dcbersicht");
    EXPECT_TRUE(children[1].GetParent().IsEqual(chapter));
    EXPECT_TRUE(chapter.GetLastChild().IsEqual(second));
    EXPECT_EQ(children[1].GetDestinationPageIndex(), 2);

    doc.Save(GADocSaveParams(1, GPathName(Path("outline.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("outline.pdf")));
    // qpdf reads the outline as we wrote it: titles and target pages.
    const auto json = RunTestCommand("qpdf --json --json-key=outlines " + ShellQuote(Path("outline.pdf")));
    EXPECT_NE(json.output.find("\"title\": \"Chapter\""), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"title\": \"Second\""), std::string::npos);
    // qpdf counts pages from 1, so the page index 2 given to the second bookmark shows as 3.
    EXPECT_NE(json.output.find("\"destpageposfrom1\": 3"), std::string::npos);

    GODocument again{GPathName(Path("outline.pdf"))};
    GOBookmark readRoot = again.GetBookmarks(false);
    ASSERT_TRUE(readRoot.IsValid());
    long count = 0;
    EXPECT_TRUE(readRoot.GetDict().GetInteger("Count", count));
    EXPECT_EQ(count, 3);  // chapter open: its two children are shown too

    // Moving children and removing the first one keep the links consistent.
    GOBookmark readChapter = readRoot.GetFirstChild();
    GOBookmark other(again.GetGADoc(), GString("Other"));
    readRoot.SetLastChild(other);
    readChapter.MoveChildrenTo(other);
    EXPECT_FALSE(readChapter.HasChildren());
    EXPECT_EQ(other.GetChildren().size(), 2u);
    // Takes away the first of the two moved children. The one that remains must lose its link
    // back, or it would still lead to the removed bookmark.
    other.RemoveFirstChild();
    ASSERT_EQ(other.GetChildren().size(), 1u);
    EXPECT_EQ(other.GetFirstChild().GetTitle().GetUTF8(), "Second");
    EXPECT_FALSE(other.GetFirstChild().GetPrev().IsValid());
    again.Save(GADocSaveParams(1, GPathName(Path("outline2.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("outline2.pdf")));
}

TEST_F(DocumentTest, DamagedOutlineChainsEnd) {
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 10 10]");
    // Both numbers are reserved before either object is written, because the item names its parent
    // and the root names the item.
    const int outlines = b.ReserveObject();
    const int item = b.ReserveObject();
    // The item's /Next points back to itself.
    b.SetObject(item, "<< /Title (Loop) /Parent " + std::to_string(outlines) + " 0 R /Next " + std::to_string(item) +
                          " 0 R >>");
    b.SetObject(outlines,
                "<< /Type /Outlines /First " + std::to_string(item) + " 0 R /Last " + std::to_string(item) + " 0 R >>");
    b.SetCatalogEntries("/Outlines " + std::to_string(outlines) + " 0 R");
    ASSERT_TRUE(b.WriteTo(Path("loop.pdf")));
    GODocument doc{GPathName(Path("loop.pdf"))};
    // A walk that followed /Next without noticing the repeat would not end; the item counts once.
    EXPECT_EQ(doc.GetBookmarks(false).GetChildren().size(), 1u);
}
