/*
 * Tests the checks, selections and fixes that work on the effective resolution of images, meaning
 * pixels per inch as drawn on the page. The fixture writes a two-page PDF with five images of
 * known resolution, one of them undecodable, and the tests run tables of visitors over it.
 * Expected results come from pdfimages where possible, so the visitors are measured against an
 * independent tool. Table order matters: a selection has to precede the check or fix that works on
 * it. The broken image adds a failure for page 1 to many results, which the expected counts allow
 * for. The last test calls the resampler directly, without a document.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <zlib.h>

#include "GADoc.h"
#include "GException.h"
#include "GAFilter.h"
#include "GAStream.h"
#include "GImageResampler.h"
#include "GODocument.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVImageResolution.h"
#include "GOVImageVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GPathName.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "FixRunSupport.h"
#include "SamplePdf.h"
#include "OutsideJudges.h"
#include "ImageXObjectEntries.h"
#include "DeflateData.h"

namespace {

// The critical failure of a page whose content (here: an image's data) could not be read.
constexpr int32_t kPageNotCheckedCompletely = 4730002;

// A smooth picture of the size and components.
std::string Picture(long w, long h, int comps) {
    // Samples are interleaved by component, row after row without padding. For 400 by 400 with
    // three components, the pixel at x 200, y 100 starts from 127 + 32 = 159, and the 60 added per
    // component gives 159, 219 and 279, which wraps to 23.
    std::string s(size_t(w * h * comps), '\0');
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            for (int c = 0; c < comps; ++c)
                s[size_t((y * w + x) * comps + c)] = char((x * 255 / w + y * 128 / h + c * 60) % 256);
    return s;
}

// One listed image. The resolutions are held as doubles so that they compare directly with the
// thresholds of the checks.
struct ImageRow {
    int page;
    long width, height;
    std::string enc;
    long bpc;
    double xppi, yppi;
};

// The rows of pdfimages -list.
std::vector<ImageRow> PdfImages(const std::string& path) {
    // Entries of another type, such as soft masks, are dropped, so an index into the result counts
    // plain images only.
    std::vector<ImageRow> rows;
    for (const PdfImagesListEntry& image : PdfImagesList(path))
        if (image.type == "image")
            rows.push_back(
                {image.page, image.width, image.height, image.enc, image.bpc, double(image.xPpi), double(image.yPpi)});
    return rows;
}

class ImageResolution : public FixRunTest {
protected:
    void SetUp() override {
        FixRunTest::SetUp();
        RequireTools("pdfimages", "qpdf", "pdftoppm");
        // Page 1: RGB 400x400 Flate drawn 72 pt (400 ppi), grey 100x100 drawn 144 pt (50 ppi),
        // a 1-bit 800x800 drawn 72 pt (800 ppi), and a Flate image whose data are broken.
        // Page 2: an RGB image that becomes DCT, 600x300 drawn 144 x 72 pt (300 ppi).
        PdfBuilder pdf;
        const int rgb = pdf.AddStream(ImageEntries(400, 400, "/DeviceRGB", 8) + " /Filter /FlateDecode",
                                      Deflate(Picture(400, 400, 3)));
        const int grey = pdf.AddStream(ImageEntries(100, 100, "/DeviceGray", 8) + " /Filter /FlateDecode",
                                       Deflate(Picture(100, 100, 1)));
        // At one bit per pixel a row of 800 pixels takes 100 bytes, and there are 800 rows.
        std::string bits(size_t(100 * 800), '\0');
        // Dividing i by 100 gives the row. The byte pattern flips every 8 rows, which makes a
        // checkerboard of cells 4 pixels wide and 8 high.
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = char((i / 100) % 16 < 8 ? 0xF0 : 0x0F);
        const int mono =
            pdf.AddStream(ImageEntries(800, 800, "/DeviceGray", 1) + " /Filter /FlateDecode", Deflate(bits));
        // Only the data are bad. The dictionary still states 500 by 500 pixels, so drawn at 72 pt
        // the image counts as 500 ppi although it cannot be decoded.
        const int broken = pdf.AddStream(ImageEntries(500, 500, "/DeviceGray", 8) + " /Filter /FlateDecode",
                                         "this is no zlib data at all");
        // Stored without a filter at first; the block at the end of SetUp encodes it as DCT
        // through its object number.
        const int jpeg = pdf.AddStream(ImageEntries(600, 300, "/DeviceRGB", 8), Picture(600, 300, 3));
        auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
        pdf.AddPage("/MediaBox [0 0 612 792] /Resources << /XObject << /A " + ref(rgb) + " /B " + ref(grey) + " /C " +
                        ref(mono) + " /D " + ref(broken) + " >> >>",
                    "q 72 0 0 72 50 600 cm /A Do Q q 144 0 0 144 200 550 cm /B Do Q q 72 0 0 72 400 600 cm /C Do Q "
                    "q 72 0 0 72 50 300 cm /D Do Q");
        pdf.AddPage("/MediaBox [0 0 612 792] /Resources << /XObject << /E " + ref(jpeg) + " >> >>",
                    "q 144 0 0 72 100 500 cm /E Do Q");
        fPath = ::testing::TempDir() + "images.pdf";
        ASSERT_TRUE(pdf.WriteTo(fPath));
        // The last image as DCT.
        {
            // The inner scope destroys the document before the rename below replaces the file it
            // was opened from. For the same reason the result is first saved under another name.
            GODocument doc{GPathName(fPath)};
            GAStream stream{doc.GetGADoc().GetObject(jpeg)};
            stream.SetData(stream.GetDecodedData(), GAFilterTable{GADCTFilter()});
            doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(fPath + ".tmp")));
        }
        std::rename((fPath + ".tmp").c_str(), fPath.c_str());
    }

    std::string fPath;
};

TEST_F(ImageResolution, ChecksReportWhatPdfimagesSays) {
    const auto rows = PdfImages(fPath);
    ASSERT_EQ(rows.size(), 5u);
    struct Case {
        long type;
        long comparator;
        double value, high;
    } cases[] = {{1, GOVCheckImageResolution::kAbove, 300, 0},   {1, GOVCheckImageResolution::kBelow, 100, 0},
                 {2, GOVCheckImageResolution::kAbove, 300, 0},   {0, GOVCheckImageResolution::kOutside, 100, 350},
                 {1, GOVCheckImageResolution::kAtLeast, 300, 0}, {1, GOVCheckImageResolution::kAtMost, 50, 0}};
    for (const Case& c : cases) {
        // The expected count is worked out from the pdfimages rows alone. For type 1 above 300,
        // the RGB image at 400 and the broken one at 500 count, the grey at 50 and the DCT image
        // at exactly 300 do not, and the 1-bit image is left out. That makes 2, and 3 with the
        // page failure.
        size_t expected = 0;
        for (const ImageRow& r : rows) {
            const bool oneBit = r.bpc == 1;
            // Type 1 leaves out 1-bit images, type 2 takes nothing else, and type 0 takes both.
            if ((c.type == 1 && oneBit) || (c.type == 2 && !oneBit)) continue;
            // An image can differ in its two directions. Upper limits are tested against the
            // larger resolution and lower limits against the smaller, so one direction out of
            // range is enough.
            const double low = std::min(r.xppi, r.yppi), high = std::max(r.xppi, r.yppi);
            const bool reported = c.comparator == GOVCheckImageResolution::kAbove     ? high > c.value
                                  : c.comparator == GOVCheckImageResolution::kBelow   ? low < c.value
                                  : c.comparator == GOVCheckImageResolution::kAtLeast ? high >= c.value
                                  : c.comparator == GOVCheckImageResolution::kAtMost  ? low <= c.value
                                                                                      : low < c.value || high > c.high;
            expected += reported ? 1 : 0;
        }
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVCheckImageResolution(c.type, c.comparator, c.value, c.high));
        // Page 1, whose broken image cannot be read, is also reported as not checked completely.
        EXPECT_EQ(Run(fPath, table).size(), expected + 1) << c.type << " " << c.comparator << " " << c.value;
    }
}

TEST_F(ImageResolution, ResamplingBringsImagesToTheTargetAsPdfimagesShows) {
    const std::string out = ::testing::TempDir() + "images-resampled.pdf";
    GOVTable fix;
    fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    // The target is 150 ppi, and only images above 200 ppi are touched.
    fix.Append(Logging(new GOVChangeImageResolution(GImageResampler::kBicubic, 150, true, 200)));
    std::vector<int32_t> ids;
    const auto found = Run(fPath, fix, out, &ids);
    // The RGB, 1-bit and DCT images are above 200 ppi; the broken one is a failure.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1305001), 3);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1305002), 1);

    EXPECT_TRUE(QpdfCheck(out));
    const auto before = PdfImages(fPath), after = PdfImages(out);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // Index 3 is the broken image. Its 500 ppi would qualify, but it cannot be decoded and so
        // has to stay as it was.
        const bool resampled = std::max(before[i].xppi, before[i].yppi) > 200 && i != 3;
        if (resampled) {
            // The size in pixels is a whole number, so the resolution may miss the target
            // slightly. The DCT image, 600 by 300 over 2 by 1 inches, should end near 300 by 150.
            EXPECT_NEAR(after[i].xppi, 150, 1.5) << i;
            EXPECT_NEAR(after[i].yppi, 150, 1.5) << i;
            EXPECT_EQ(after[i].enc, before[i].enc) << i;  // the image keeps its kind of filter
            EXPECT_EQ(after[i].bpc, before[i].bpc) << i;
        } else {
            // The grey image at 50 ppi is below the limit and must not be enlarged to 150.
            EXPECT_EQ(after[i].width, before[i].width) << i;
        }
    }
    // Resampling changes pixels, so the rendered pages need only be close, not equal.
    EXPECT_LT(RenderDifference(fPath, out, 20), 6.0);

    // The fixed file passes the check the fix answers.
    const auto left =
        LoggedAfterSelectingAll(out, {new GOVCheckImageResolution(1, GOVCheckImageResolution::kAbove, 200)});
    // Only the broken image, which nobody can decode, and its page, not checked completely.
    ASSERT_EQ(left.size(), 2u);
}

TEST_F(ImageResolution, TargetsOfZeroOrBelowAreRefusedBeforeResampling) {
    for (double target : {0.0, -300.0}) {
        GOVTable fix;
        fix.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        // With a limit of 0 even the grey image at 50 ppi qualifies, so each of the five images
        // must report the refusal.
        auto* change = new GOVChangeImageResolution(GImageResampler::kAverage, target, true, 0);
        change->SetLogging(false);
        fix.Append(change);
        std::vector<int32_t> ids;
        const std::string out = ::testing::TempDir() + "images-zero.pdf";
        Run(fPath, fix, out, &ids);
        std::vector<int32_t> expected(5, 1305002);
        // The ids are compared in order: the page failure comes first, then one failure per image.
        expected.insert(expected.begin(), kPageNotCheckedCompletely);
        EXPECT_EQ(ids, expected) << target;
        const auto before = PdfImages(fPath), after = PdfImages(out);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].width, before[i].width);
    }
    // The four bytes fit 2 by 2 samples of one component, so the new width of 0 is what makes the
    // call throw.
    EXPECT_THROW(GImageResampler::Resample("abcd", 2, 2, 1, 0, 2, GImageResampler::kAverage), GException);
}

TEST_F(ImageResolution, SizeAndSingleImageSelections) {
    GOVTable small;  // images below 150 pixels: only the grey one
    small.Append(new GOVSelectByImageSize(150, 1));
    // Above 0 holds for any drawn image, so this check reports whatever the selection let through.
    small.Append(new GOVCheckImageResolution(0, GOVCheckImageResolution::kAbove, 0));
    std::vector<int32_t> ids;
    Run(fPath, small, "", &ids);
    // Page failures are subtracted, which leaves the grey image with its 100 pixels; the others
    // have at least 300 on each side.
    EXPECT_EQ(ids.size() - size_t(std::count(ids.begin(), ids.end(), kPageNotCheckedCompletely)), 1u);
    GOVTable single;  // page 2 has one image
    single.Append(new GOVSelectSingleImagePageImage);
    single.Append(new GOVCheckImageResolution(0, GOVCheckImageResolution::kAbove, 0));
    // The ids of the first run must not mix with those of the second, because they are matched to
    // found by position.
    ids.clear();
    const auto found = Run(fPath, single, "", &ids);
    // Page 1 with its broken image is not checked completely; page 2's image is found.
    ASSERT_EQ(found.size(), 2u);
    ASSERT_EQ(ids.size(), 2u);
    // The order of the two results is left open. If the failure is at 0 the image is at 1, and 1 -
    // image always names the other one.
    const size_t image = ids[0] == kPageNotCheckedCompletely ? 1 : 0;
    EXPECT_EQ(ids[1 - image], kPageNotCheckedCompletely);
    // Page indexes start at 0, so 1 is the second page.
    EXPECT_EQ(found[image]->GetPageIndex(), 1);
}

TEST_F(ImageResolution, ResolutionSelectionPicksWhatTheCheckReports) {
    for (long comparator : {0L, 1L, 2L, 3L}) {
        GOVTable check, select;
        check.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        check.Append(new GOVCheckImageResolution(0, comparator, 300));
        select.Append(new GOVSelectByImageResolution(0, comparator, 300));
        // At least 0 reports everything selected, which turns the selection itself into a
        // comparable list.
        select.Append(new GOVCheckImageResolution(0, GOVCheckImageResolution::kAtLeast, 0));
        const auto reported = Run(fPath, check);
        std::vector<std::pair<int32_t, long>> a, b;
        // Results are compared by page and rounded left edge. The RGB and the broken image both
        // start at 50 pt, so these two look alike here.
        for (const auto* v : reported) a.emplace_back(v->GetPageIndex(), std::lround(v->GetBBox().left));
        for (const auto* v : Run(fPath, select)) b.emplace_back(v->GetPageIndex(), std::lround(v->GetBBox().left));
        // Two empty lists would agree without proving anything, so comparators 2 and 3 must report
        // something.
        EXPECT_FALSE(a.empty() && comparator >= 2) << comparator;
        EXPECT_EQ(a, b) << comparator;
    }
}

// Resampling a constant image must give the same constant with each method, whether it shrinks,
// grows or ends as a single pixel. The final case averages 0 and 255 to 127.5, which is expected
// as 128. Its input string needs an explicit length because the first byte is zero and would
// otherwise end it.
TEST(ImageResampler, MethodsKeepAFlatImageFlatAndAverageReduces) {
    const std::string flat(size_t(40 * 30 * 3), char(77));
    for (long method = 0; method <= 4; ++method) {
        for (auto size : std::vector<std::pair<long, long>>{{10, 10}, {80, 45}, {1, 1}}) {
            const std::string out = GImageResampler::Resample(flat, 40, 30, 3, size.first, size.second, method);
            ASSERT_EQ(out.size(), size_t(size.first * size.second * 3));
            // Finding no byte other than 77 means that neither edges nor rounding altered a
            // sample.
            EXPECT_EQ(out.find_first_not_of(char(77)), std::string::npos) << method;
        }
    }
    // Two columns black and white averaged into one grey sample.
    EXPECT_EQ(GImageResampler::Resample(std::string("\x00\xff", 2), 2, 1, 1, 1, 1, GImageResampler::kAverage),
              std::string(1, char(128)));
}

}  // namespace
