// Checks decode untrusted stream data only under the stream limits.
#include <gtest/gtest.h>

#include <zlib.h>

#include "FixRunSupport.h"
#include "GAStreamLimits.h"
#include "GOVCheckICMPresent.h"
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
