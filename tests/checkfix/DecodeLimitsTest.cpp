// Checks decode untrusted stream data only under the stream limits.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

#include "FixRunSupport.h"
#include "GAStreamLimits.h"
#include "GOVCheckICMPresent.h"
#include "GOVCheckfixStrings.h"
#include "GOVImageResolution.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GrLoggedValues.h"
#include "PdfBuilder.h"
#include "SRGBProfileBytes.h"

namespace {
std::string DeflateAtBestLevel(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 9) != Z_OK)
        return std::string();
    out.resize(size);
    return out;
}

class DecodeLimits : public FixRunTest {
protected:
    void TearDown() override {
        GAStreamLimits::Set(fSaved);
        FixRunTest::TearDown();
    }
    GAStreamLimits fSaved = GAStreamLimits::Get();
};
}  // namespace

TEST_F(DecodeLimits, TheProfileCheckDecodesICCDataUnderTheStreamLimits) {
    // An sRGB profile followed by 3 MB of zeros, deflated twice (a few kilobytes).
    const std::string profile = SRGBProfileBytes() + std::string(3 << 20, '\0');
    PdfBuilder pdf;
    const int icc =
        pdf.AddStream("/N 3 /Filter [/FlateDecode /FlateDecode]", DeflateAtBestLevel(DeflateAtBestLevel(profile)));
    pdf.AddPage(
        "/MediaBox [0 0 50 50] /Resources << /ColorSpace << /CS0 [/ICCBased " + std::to_string(icc) + " 0 R] >> >>",
        "/CS0 cs 1 0 0 sc 0 0 10 10 re f");
    const std::string path = ::testing::TempDir() + "icm-stacked.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));
    auto names = [&]() -> std::string {
        const auto found = LoggedAfterSelectingAll(path, {new GOVCheckICMPresent});
        if (found.size() != 1) return "no finding";
        const GrValue* count = found[0]->GetValue(GName("ICCProfiles"));
        const GrValue* list = found[0]->GetValue(GName("ICCNames"));
        if (!count || count->GetInt() != 1 || !list) return "no count";
        return list->GetString().GetUTF8();
    };
    // Within the limits the profile is read and named.
    EXPECT_NE(names().find("sRGB"), std::string::npos);
    // Past them it is counted without being decoded.
    GAStreamLimits limits;
    limits.maxBytes = 1 << 20;
    limits.floorBytes = 256 << 10;
    GAStreamLimits::Set(limits);
    EXPECT_EQ(names(), "");
}

TEST_F(DecodeLimits, AnImageRefusedForItsSizeIsDecodedOnceHoweverManyVisitorsReadIt) {
    // A 100 x 100 grey image over 8 MB of Flate data, twice deflated (a few hundred bytes):
    // past the limits below, so every visitor that decodes it is refused.
    const std::string samples(8 << 20, '\x80');
    PdfBuilder pdf;
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 100 /Height 100 /BitsPerComponent 8 /ColorSpace /DeviceGray "
        "/Filter [/FlateDecode /FlateDecode]",
        DeflateAtBestLevel(DeflateAtBestLevel(samples)));
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>",
                "q 100 0 0 100 0 0 cm /Im0 Do Q");
    const std::string path = ::testing::TempDir() + "image-refused.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));
    GAStreamLimits limits;
    limits.maxBytes = 1 << 20;
    limits.floorBytes = 256 << 10;
    GAStreamLimits::Set(limits);
    GAStreamRefusals::Forget();
    // One resampling fix, then three, each of which would decode the image and is refused.
    auto decodes = [&](std::initializer_list<GOVisitorBase*> fixes, std::vector<int32_t>& ids) {
        GAStreamRefusals::Forget();
        const uint64_t before = GAStreamRefusals::GetNumDecodes();
        ids = IdsAfterSelectingAll(path, fixes);
        return GAStreamRefusals::GetNumDecodes() - before;
    };
    std::vector<int32_t> one, three;
    const uint64_t single = decodes({Logging(new GOVChangeImageResolution(0, 36, true, 0))}, one);
    const uint64_t triple = decodes({Logging(new GOVChangeImageResolution(0, 36, true, 0)),
                                     Logging(new GOVChangeImageResolution(0, 18, true, 0)),
                                     Logging(new GOVChangeImageResolution(0, 9, true, 0))},
                                    three);
    // The later fixes were refused without decoding: the run decodes what it did with one.
    EXPECT_EQ(triple, single);
    EXPECT_GE(single, 1u);
    // Each fix reports its image as not resampled.
    EXPECT_EQ(std::count(one.begin(), one.end(), kStrImageNotResampled), 1) << one.size();
    EXPECT_EQ(std::count(three.begin(), three.end(), kStrImageNotResampled), 3) << three.size();
    GAStreamRefusals::Forget();
}
