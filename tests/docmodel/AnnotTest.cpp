#include "DocumentTestSupport.h"

#include "GOObjectFactory.h"

TEST_F(DocumentTest, LinkAnnotationsToPages) {
    GODocument doc(true);
    auto p0 = doc.InsertPage(-1, GRect(0, 0, 200, 200));
    doc.InsertPage(-1, GRect(0, 0, 200, 200));
    GOAnnotLink link(doc.GetGADoc(), GName("Link"), GRect(60, 30, 10, 10));  // corners in any order
    link.SetInternalLink(1, GPoint(0, 200));
    link.SetFlags(GOAnnotation::kPrint);
    link.SetColor({0, 0, 1});
    p0->AddAnnotation(link);
    GOAnnotation web(doc.GetGADoc(), GName("Link"), GRect(100, 100, 150, 120));
    GOAnnotLink(web.GetDict()).SetURI(GBuffer("https://example.org/help"));
    p0->AddAnnotation(web);
    ExpectGException([&] { link.SetInternalLink(2, GPoint(0, 0)); }, kGOErrPageIndex);
    ExpectGException([&] { link.SetColor({1, 2}); }, kGOErrBadAnnotation);

    doc.Save(GADocSaveParams(1, GPathName(Path("links.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("links.pdf")));
    GODocument again{GPathName(Path("links.pdf"))};
    auto page = again.GetPage(0);
    ASSERT_EQ(page->GetNumAnnotations(), 2);
    auto first = GOObjectFactory::CreateAnnotation(page->GetAnnotations()[0].GetDict());
    auto* readLink = dynamic_cast<GOAnnotLink*>(first.get());
    ASSERT_NE(readLink, nullptr);
    EXPECT_EQ(readLink->GetSubType(), GName("Link"));
    EXPECT_EQ(readLink->GetRect(), GRect(10, 10, 60, 30));
    EXPECT_EQ(readLink->GetTargetPageIndex(), 1);
    EXPECT_EQ(readLink->GetFlags(), GOAnnotation::kPrint);
    EXPECT_TRUE(readLink->GetDict().Get("P").IsEqual(page->GetPageDict()));
    GBuffer uri;
    EXPECT_TRUE(page->GetAnnotations()[1].GetAction().GetStringBytes("URI", uri));
    EXPECT_EQ(uri.Str(), "https://example.org/help");
    // poppler finds the web link as an annotation of page 1.
    const auto urls = RunTestCommand("pdfinfo -url " + ShellQuote(Path("links.pdf")) + " 2>/dev/null");
    EXPECT_NE(urls.output.find("1  Annotation    https://example.org/help"), std::string::npos) << urls.output;
}

TEST_F(DocumentTest, AnnotationPropertiesAndAppearances) {
    GODocument doc(true);
    auto page = doc.InsertPage(-1, GRect(0, 0, 200, 200));
    GADict dict = TypedDict(doc, "Annot", "Text");
    dict.Put("Rect", GAArray::FromReals(doc.GetGADoc(), {20, 20, 40, 40}));
    auto note = GOObjectFactory::CreateAnnotation(dict);
    EXPECT_EQ(dynamic_cast<GOAnnotLink*>(note.get()), nullptr);
    note->SetContents(GString(u"Zu gro\u00df"));
    note->SetIconName(GName("Comment"));
    note->SetOpen(true);
    EXPECT_FALSE(note->GetAppearance().IsValid());

    GAStream normal(doc.GetGADoc(), GBuffer("1 0 0 rg 0 0 20 20 re f"));
    GADict form = normal.GetDict();
    form.PutName("Type", GName("XObject"));
    form.PutName("Subtype", GName("Form"));
    form.Put("BBox", GAArray::FromReals(doc.GetGADoc(), {0, 0, 20, 20}));
    note->SetAppearance(normal);
    EXPECT_TRUE(note->GetAppearance().IsEqual(normal));
    // Appearance states: /AS picks the stream.
    GADict states(doc.GetGADoc());
    states.Put("On", normal);
    note->GetAppearanceDict().Put("D", states);
    EXPECT_FALSE(note->GetAppearance("D").IsValid());
    note->GetDict().PutName("AS", GName("On"));
    EXPECT_TRUE(note->GetAppearance("D").IsEqual(normal));

    page->AddAnnotation(*note);
    page->AddAnnotation(GOAnnotation(doc.GetGADoc(), GName("Square"), GRect(100, 100, 150, 150)));
    EXPECT_EQ(page->GetNumAnnotations(), 2);
    page->RemoveAnnotation(1);
    ExpectGException([&] { page->RemoveAnnotation(1); }, kGOErrBadAnnotation);
    EXPECT_EQ(page->GetAnnotations()[0].GetContents().GetUnicode(), u"Zu gro\u00df");
    EXPECT_EQ(page->GetAnnotations()[0].GetIconName(), GName("Comment"));

    // An annotation of another document is refused.
    GODocument other(true);
    ExpectGException([&] { page->AddAnnotation(GOAnnotation(other.GetGADoc(), GName("Text"), GRect(0, 0, 1, 1))); },
                     kGOErrBadAnnotation);

    doc.Save(GADocSaveParams(1, GPathName(Path("notes.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("notes.pdf")));
    // The appearance is drawn: the rendered page is not blank where the note is.
    const std::string image = Render(Path("notes.pdf"));
    ASSERT_FALSE(image.empty());
    EXPECT_NE(image.find("\xff\x00\x00"), std::string::npos);
}
