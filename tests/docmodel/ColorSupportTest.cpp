#include <lcms2.h>
#include <qpdf/QPDF.hh>

#include "DocumentTestSupport.h"
#include "PaintTestSupport.h"
#include "GCICCProfile.h"
#include "GFResourceFolders.h"
#include "GFTypefaceLayer.h"
#include "GOColor.h"
#include "GOColorSupport.h"
#include "GOContent.h"
#include "GOFontStandard14.h"
#include "GOPage.h"
#include "GOPath.h"

// ICC spaces made from profiles tell their description and colour space, and are copied
// into the document they are drawn in.
TEST_F(DocumentTest, ICCSpacesFromProfiles) {
    GCICCProfile srgb(cmsCreate_sRGBProfile(), GString("sRGB"));
    auto space = GOColorSupport::CreateGOICCSpace(srgb, 0);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->GetType(), GOColorSpaceResource::eICCBased);
    EXPECT_EQ(space->GetNumComponents(), 3);
    GString description;
    EXPECT_TRUE(GOColorSupport::GetICCDescription(*space, description));
    EXPECT_EQ(description.GetUTF8(), srgb.GetDescription().GetUTF8());
    ASSERT_TRUE(GOColorSupport::GetICCSpace(*space));
    EXPECT_EQ(GOColorSupport::GetICCSpace(*space)->GetType(), GOColorSpaceResource::eDeviceRGB);

    GCICCProfile lab(cmsCreateLab4Profile(nullptr), GString("Lab"));
    auto labSpace = GOColorSupport::CreateGOICCSpace(lab, 0);
    ASSERT_TRUE(labSpace);
    ASSERT_TRUE(GOColorSupport::GetICCSpace(*labSpace));
    EXPECT_EQ(GOColorSupport::GetICCSpace(*labSpace)->GetType(), GOColorSpaceResource::eLab);

    // What is no ICC space, or holds no readable profile, says so.
    EXPECT_FALSE(GOColorSupport::GetICCDescription(*GOColorSpaceResource::GetDeviceCMYK(), description));
    EXPECT_TRUE(description.IsEmpty());
    EXPECT_FALSE(GOColorSupport::GetICCSpace(*GOColorSpaceResource::GetDeviceCMYK()));
    EXPECT_FALSE(GOColorSupport::CreateGOICCSpace(GBuffer(std::string(300, 'x'))));
    QPDF q;
    q.emptyPDF();
    auto junk = QPDFObjectHandle::newStream(&q, std::string(200, 'j'));
    junk.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    auto junkSpace =
        GOColorSpaceResource::Create(QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/ICCBased"), junk}));
    EXPECT_FALSE(GOColorSupport::GetICCDescription(*junkSpace, description));
    EXPECT_FALSE(GOColorSupport::GetICCSpace(*junkSpace));

    // Drawn on a page of a document: the space is copied into it, the file stays valid.
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 100 100] /Resources << >>", "0 g 0 0 10 10 re f\n");
    ASSERT_TRUE(b.WriteTo(Path("in.pdf")));
    GODocument doc{GPathName(Path("in.pdf"))};
    auto page = doc.GetPage(0);
    AppendFilledRect(page->GetContent(), GOColorSpec(space, GORGBValue(1, 0, 0)), 20, 20, 50, 50);
    page->SaveContent();
    doc.Save(GADocSaveParams(1, GPathName(Path("icc.pdf"))));
    ASSERT_TRUE(QpdfCheck(Path("icc.pdf")));
    GODocument again{GPathName(Path("icc.pdf"))};
    auto readPage = again.GetPage(0);
    auto& content = readPage->GetContent();
    ASSERT_EQ(content.GetCount(), 2u);
    const auto& read = dynamic_cast<GOElement&>(*content.GetObject(1)).GetGraphicState().GetFillColor().GetColorSpace();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetType(), GOColorSpaceResource::eICCBased);
    EXPECT_TRUE(GOColorSupport::GetICCDescription(*read, description));
}

// A space made from a profile shares the profile's bytes as the data of its ICC stream: the
// shared bytes are exactly what decoding the stream gives. Spaces not made from a profile
// object have none to share.
TEST_F(DocumentTest, ICCSpacesFromProfilesShareTheProfileBytes) {
    GCICCProfile srgb(cmsCreate_sRGBProfile(), GString("sRGB"));
    auto space = GOColorSupport::CreateGOICCSpace(srgb, 0);
    ASSERT_TRUE(space);
    const std::shared_ptr<const std::string> shared = GOColorSupport::GetMadeICCData(*space);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared, srgb.GetBytes());
    EXPECT_TRUE(space->GetICCData().Str() == *shared);
    // The same space again for the same profile object, with the same bytes.
    EXPECT_EQ(GOColorSupport::CreateGOICCSpace(srgb, 0), space);
    EXPECT_EQ(GOColorSupport::GetMadeICCData(*space), shared);

    auto fromBytes = GOColorSupport::CreateGOICCSpace(GBuffer(std::string(*shared)));
    ASSERT_TRUE(fromBytes);
    EXPECT_FALSE(GOColorSupport::GetMadeICCData(*fromBytes));
    EXPECT_TRUE(fromBytes->GetICCData().Str() == *shared);
    EXPECT_FALSE(GOColorSupport::GetMadeICCData(*GOColorSpaceResource::GetDeviceCMYK()));
}

TEST(FontStandard14Test, AlternativeNames) {
    const auto names = GOFontStandard14::GetAlternativeNames(GString("Arial,Bold"));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0].GetUTF8(), "Helvetica-Bold");
    EXPECT_NE(std::find(names.begin(), names.end(), GString("Arial-BoldMT")), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), GString("Arial,Bold")), names.end());  // not the name itself
    // Every alternative stands for the same standard font, where the metrics know the name.
    for (const GString& n : GOFontStandard14::GetAlternativeNames(GString("Times-Italic"))) {
        const GString standard = GOFontStandard14::GetStandardName(n);
        if (!standard.IsEmpty()) {
            EXPECT_EQ(standard.GetUTF8(), "Times-Italic") << n.GetUTF8();
        }
    }
    EXPECT_TRUE(GOFontStandard14::GetAlternativeNames(GString("DejaVuSans")).empty());
    EXPECT_EQ(GOFontStandard14::GetAlternativeNames(GString("ABCDEF+Symbol"))[0].GetUTF8(), "SymbolMT");
}

TEST(FontStandard14Test, TypefaceLayerIsCounted) {
    GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    GFTypefaceLayer::Initialize();
    GFTypefaceLayer::Initialize();
    EXPECT_TRUE(GFTypefaceLayer::IsInitialized());
    EXPECT_TRUE(GFTypefaceLayer::HasStandardMetrics());
    EXPECT_TRUE(GFTypefaceLayer::HasSystemFonts());
    GFTypefaceLayer::Finalize();
    EXPECT_TRUE(GFTypefaceLayer::IsInitialized());
    GFTypefaceLayer::Finalize();
    EXPECT_FALSE(GFTypefaceLayer::IsInitialized());
    GFTypefaceLayer::Finalize();  // one stop too many changes nothing
    EXPECT_FALSE(GFTypefaceLayer::IsInitialized());
}
