// Image decoders stay within the sample limits for the memory they really take.
#include "DocioTestSupport.h"
#include "GAImageSupport.h"
#include "JPXSamples.h"

TEST_F(DocioTest, JPEG2000DecodingCountsTheDecodersOwnSampleSize) {
    // A 16 x 16 grey codestream decodes.
    std::string pixels(256, '\0');
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i);
    const GBuffer jpx = EncodeJPXSamples(pixels, 16, 16, "DeviceGray");
    const GAImageSamples small = GAImageSupport::DecodeJPX(jpx);
    EXPECT_EQ(small.geometry.width, 16);
    EXPECT_EQ(small.samples.GetSize(), 256u);

    // The same header claiming 30000 x 30000 samples: 0.9 GB as 8-bit samples, within the
    // limit, but the decoder takes four bytes a sample. It is refused before decoding.
    std::string big = jpx.Str();
    const size_t siz = big.find("\xff\x51");
    ASSERT_NE(siz, std::string::npos);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) big[at + static_cast<size_t>(k)] = static_cast<char>((v >> (24 - 8 * k)) & 0xff);
    };
    for (size_t field : {6u, 10u, 22u, 26u}) put32(siz + field, 30000);  // Xsiz, Ysiz, XTsiz, YTsiz
    try {
        GAImageSupport::DecodeJPX(GBuffer(big));
        ADD_FAILURE() << "decoded";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetID(), kGAErrImageDecode);
        EXPECT_NE(e.GetDescription().GetUTF8().find("size out of range"), std::string::npos)
            << e.GetDescription().GetUTF8();
    }
}
