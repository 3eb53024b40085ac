/*
 * Checks what the interpreter reports about a page's images, first against the listing of
 * pdfimages and then against values worked out by hand. The tests build a PDF, interpret its page
 * and collect the image objects from the content. For the comparison the file goes to disk, and
 * the same path is read by the interpreter and by the tool. Images and listed rows are paired by
 * index, so both sides have to be in drawing order.
 */
#include <cmath>
#include <map>
#include <sstream>

#include "OutsideJudges.h"
#include "ContentTestSupport.h"
#include "GOColor.h"
#include "GOImage.h"

namespace {
// The rows of pdfimages -list that are drawn images or masks (not soft masks).
std::vector<PdfImagesListEntry> DrawnImages(const std::string& path) {
    std::vector<PdfImagesListEntry> rows;
    // Rows keep the order of the listing, which the comparison by index relies on. A soft mask has
    // a row of its own there but is not drawn by itself.
    for (const PdfImagesListEntry& row : PdfImagesList(path))
        if (row.type == "image" || row.type == "stencil") rows.push_back(row);
    return rows;
}

// Gives the word expected in the colour column. The mask test comes first because a stencil has no
// colour space and is listed as "-". A missing space or a family outside the table gives "?",
// which shows up as a mismatch rather than a crash.
std::string ListedColor(const GOImageInterface& img) {
    if (img.IsImageMask()) return "-";
    const auto& cs = img.GetColorSpace();
    if (!cs) return "?";
    // The colour column of pdfimages -list by colour space family.
    static const std::map<GOColorSpaceResource::ColorSpaceType, const char*> kListed = {
        {GOColorSpaceResource::eDeviceGray, "gray"}, {GOColorSpaceResource::eCalGray, "gray"},
        {GOColorSpaceResource::eDeviceRGB, "rgb"},   {GOColorSpaceResource::eCalRGB, "rgb"},
        {GOColorSpaceResource::eDeviceCMYK, "cmyk"}, {GOColorSpaceResource::eLab, "lab"},
        {GOColorSpaceResource::eICCBased, "icc"},    {GOColorSpaceResource::eIndexed, "index"},
        {GOColorSpaceResource::eSeparation, "sep"},  {GOColorSpaceResource::eDeviceN, "devn"}};
    const auto listed = kListed.find(cs->GetType());
    return listed == kListed.end() ? "?" : listed->second;
}
}  // namespace

// Sizes, colour spaces, components, bits and resolutions agree with pdfimages.
TEST_F(ContentTest, ImagesAgreeWithPdfImages) {
    PdfBuilder pdf;
    const int gray = ContentBuilder::AddGrayImage(pdf, 30, 20);
    // The data lengths fit the headers exactly: here 10 x 10 pixels of 3 bytes make 300, and the
    // CMYK image below needs 6 x 3 x 4 = 72.
    const int rgb =
        pdf.AddStream("/Type /XObject /Subtype /Image /Width 10 /Height 10 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                      std::string(300, '\x80'));
    const int cmyk =
        pdf.AddStream("/Type /XObject /Subtype /Image /Width 6 /Height 3 /ColorSpace /DeviceCMYK /BitsPerComponent 8",
                      std::string(72, '\x20'));
    // One bit per pixel, so each row of 8 pixels is one byte.
    const int mask =
        pdf.AddStream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true", std::string(8, '\x55'));
    // The palette has two entries, 0 and 1; every pixel is index 1, the second one.
    const int indexed = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 0000FF>] /BitsPerComponent 8",
        std::string(16, '\x01'));
    // The profile depends on the machine. Without it icc stays 0, which is no valid object number,
    // and the ICC image is left out of both the resources and the content.
    const std::string profile = PdfBuilder::ReadFile("/usr/share/color/icc/sRGB.icc");
    int icc = 0;
    if (!profile.empty()) {
        const int stream = pdf.AddStream("/N 3", profile);
        icc = pdf.AddStream("/Type /XObject /Subtype /Image /Width 5 /Height 5 /ColorSpace [/ICCBased " +
                                std::to_string(stream) + " 0 R] /BitsPerComponent 8",
                            std::string(75, '\x40'));
    }
    std::string xobjects = "/G " + std::to_string(gray) + " 0 R /R " + std::to_string(rgb) + " 0 R /C " +
                           std::to_string(cmyk) + " 0 R /M " + std::to_string(mask) + " 0 R /I " +
                           std::to_string(indexed) + " 0 R";
    // The placements vary the resolution: /G puts 30 x 20 pixels on 72 x 36 points, so 30 and 40
    // ppi; /C is turned by 90 degrees and /I is slanted by a second matrix. The inline image has
    // rows of 16 x 3 x 4 bits = 24 bytes, hence 48 bytes for two rows.
    std::string content =
        "q 72 0 0 36 10 10 cm /G Do Q q 100 0 0 50 0 100 cm /R Do Q q 0 50 -50 0 150 20 cm /C Do Q "
        "q 20 0 0 20 100 100 cm /M Do Q q 1 0 0.5 1 0 0 cm 36 0 0 72 40 150 cm /I Do Q "
        "q 40 0 0 10 10 180 cm BI /W 16 /H 2 /CS /RGB /BPC 4 ID " +
        std::string(48, '\x33') + " EI Q";
    if (icc) {
        xobjects += " /P " + std::to_string(icc) + " 0 R";
        content += " q 10 0 0 10 180 180 cm /P Do Q";
    }
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /XObject << " + xobjects + " >> >>", content);
    const std::string path = ContentBuilder::TempFile("images.pdf");
    ASSERT_TRUE(pdf.WriteTo(path));

    auto q = OpenFile(path);
    auto c = Interpret(*q);
    auto images = All<GOImageInterface>(*c);
    const auto listed = DrawnImages(path);
    // Has to stop the test on a mismatch, as the loop indexes both lists with one counter.
    ASSERT_EQ(images.size(), listed.size());
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& img = *images[i];
        const auto& row = listed[i];
        EXPECT_EQ(img.GetWidth(), row.width);
        EXPECT_EQ(img.GetHeight(), row.height);
        EXPECT_EQ(img.GetBitsPerComponent(), row.bpc);
        EXPECT_EQ(ListedColor(img), row.color);
        if (!img.IsImageMask()) {
            EXPECT_EQ(img.GetColorSpace()->GetNumComponents(), row.components);
        }
        double xppi = 0, yppi = 0;
        img.GetResolution(xppi, yppi);
        // The computed resolution is fractional for some placements, such as 10 pixels over 100
        // points = 7.2 ppi, so it is rounded before it is compared.
        EXPECT_EQ(std::lround(xppi), row.xPpi);
        EXPECT_EQ(std::lround(yppi), row.yPpi);
    }
}

TEST_F(ContentTest, ImageDetails) {
    PdfBuilder pdf;
    const int smask = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8", "abcd");
    const int img = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /Interpolate true "
        "/Intent /Saturation /Filter [/ASCIIHexDecode] /SMask " +
            std::to_string(smask) + " 0 R",
        "00112233>");
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /X " + std::to_string(img) + " 0 R >> >>",
                "q 10 0 0 10 5 5 cm /X Do Q");
    GOPageContent* c = InterpretBuilt(pdf);
    auto images = All<GOImageXObject>(*c);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0]->GetInterpolate());
    EXPECT_EQ(images[0]->GetIntent(), "Saturation");
    EXPECT_EQ(images[0]->GetFilters(), std::vector<std::string>{"ASCIIHexDecode"});
    EXPECT_TRUE(images[0]->GetSMask().isStream());
    EXPECT_EQ(images[0]->GetResourceName(), "X");
    GQuadPoint quad;
    images[0]->GetQuad(quad);
    // Corner 2 is the far corner of the unit square: (1, 1) scaled by 10 and moved by 5 gives (15,
    // 15).
    EXPECT_EQ(quad.p[2], GPoint(15, 15));
    EXPECT_EQ(images[0]->GetBoundingBox(), GRect(5, 5, 15, 15));
}
