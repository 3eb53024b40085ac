#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "GOColor.h"
#include "GOContent.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GrColorSpaceDescription.h"
#include "GrColorSwatch.h"
#include "GrReportDatabase.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ReportDrawingTestSupport.h"

namespace {

using namespace ReportDrawingTest;

// A document whose page paints with a spot colour "Spot Orange" over DeviceCMYK; its tint
// transform is a PostScript function: tint t gives C 0, M 0.6 t, Y t, K 0.1 t.
std::string SpotDocument() {
    PdfBuilder b;
    const int fn = b.AddStream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
                               "{ dup 0.6 mul exch dup 0.1 mul 0 4 1 roll }");
    b.AddPage("/MediaBox [0 0 200 200] /Resources << /ColorSpace << /CS0 [/Separation /Spot#20Orange /DeviceCMYK " +
                  std::to_string(fn) + " 0 R] >> >>",
              "/CS0 cs 1 scn 10 10 100 100 re f\n");
    return b.Build();
}

class ColorSwatchTest : public PdfBuilderTestDir {
protected:
    // The description of the page's spot colour space, made while its document is open; the
    // document is closed again before the description is used.
    GrValueColorSpace DescribeSpot() {
        if (!PdfBuilder::WriteFile(Path("spot.pdf"), SpotDocument())) return {};
        GODocument doc{GPathName(Path("spot.pdf"))};
        QPDFObjectHandle space =
            doc.GetPage(0)->GetPageDict().GetHandle().getKey("/Resources").getKey("/ColorSpace").getKey("/CS0");
        return GrColorSpaceDescription::Describe(*GOColorSpaceResource::Create(space));
    }
};

// Swatches of a spot colour show the colour of its CMYK alternate at full tint, painted in
// the spot colour itself (the plates show it by name), also when the description was kept
// after its document closed and when it comes back from stored findings.
TEST_F(ColorSwatchTest, SwatchesShowTheSpotColour) {
    RequireTools("qpdf", "pdftoppm", "gs");
    const GrValueColorSpace spot = DescribeSpot();
    ASSERT_EQ(spot.familyCode, GOColorSpaceResource::eSeparation);
    ASSERT_EQ(spot.altCMYK, (std::vector<double>{0, 0.6, 1, 0.1}));
    ASSERT_TRUE(spot.resource);

    // The same description read back from stored findings.
    GrReportDatabase db;
    auto* c = db.GetConfigMgr().GetNewConfiguration(1, false);
    db.AddLog(*c, GrContentObjectID(1), 0).SetValue(GName("ColorSpace"), GrValue(spot));
    GrReportDatabase back;
    back.Load(db.Save());
    const GrValue* stored = back.GetLog(0).values->GetValue(GName("ColorSpace"));
    ASSERT_TRUE(stored && stored->GetColorSpace());

    GODocument report(true);
    auto page = report.InsertPage(0, GRect(0, 0, 300, 100));
    GOContent& content = page->GetContent();
    ASSERT_TRUE(GrColorSwatch::Draw(content, GRect(10, 10, 90, 90), spot));
    ASSERT_TRUE(GrColorSwatch::Draw(content, GRect(110, 10, 190, 90), *stored->GetColorSpace()));
    // The reference: the alternate's CMYK values painted as process colour.
    auto reference = std::make_unique<GOPath>();
    GOSubPath square;
    square.SetRect(GRect(210, 10, 290, 90));
    reference->AddSubPath(square);
    reference->SetFillType(GOPathBase::eNonZero);
    reference->SetFillColor(GOColorSpec(GOColorSpaceResource::GetDeviceCMYK(), GOCMYKValue(0, 0.6, 1, 0.1)));
    content.Append(std::move(reference));
    page->SaveContent();
    report.Save(GADocSaveParams(1, GPathName(Path("swatch.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("swatch.pdf")));

    const RgbImage image = RenderRgb(Path("swatch.pdf"), Path("swatch"), 72);
    ASSERT_EQ(image.width, 300);
    const auto expected = image.At(250, 50);
    // Orange: much red, some green, little blue.
    EXPECT_GT(expected.r, 150);
    EXPECT_LT(expected.b, 80);
    EXPECT_GT(expected.r - expected.g, 60);
    for (int x : {50, 150}) {
        const auto p = image.At(x, 50);
        EXPECT_LE(std::abs(p.r - expected.r), 3) << x;
        EXPECT_LE(std::abs(p.g - expected.g), 3) << x;
        EXPECT_LE(std::abs(p.b - expected.b), 3) << x;
    }
    const auto plates = TiffsepPlateNames(Path("swatch.pdf"), Path("plates"));
    EXPECT_NE(std::find(plates.begin(), plates.end(), "Spot Orange"), plates.end());
}

// Spaces without a colorant to show give no swatch and leave the content alone.
TEST_F(ColorSwatchTest, NoSwatchWithoutAColorant) {
    GrValueColorSpace rgb = GrColorSpaceDescription::Describe(*GOColorSpaceResource::GetDeviceRGB());
    GrValueColorSpace separationWithoutValues;
    separationWithoutValues.familyCode = GOColorSpaceResource::eSeparation;
    separationWithoutValues.name = GString("Gold");
    GODocument report(true);
    auto page = report.InsertPage(0, GRect(0, 0, 100, 100));
    for (const GrValueColorSpace* space : {&rgb, &separationWithoutValues}) {
        GOColorSpec colour;
        EXPECT_FALSE(GrColorSwatch::GetSwatchColor(*space, colour));
        EXPECT_EQ(GrColorSwatch::Draw(page->GetContent(), GRect(0, 0, 10, 10), *space), nullptr);
    }
    EXPECT_EQ(page->GetContent().GetCount(), 0u);
}

}  // namespace
