// Image data against the size their dictionary declares, and refusals for size remembered per
// document and stream, so that a stream too large is decoded once however many readers ask.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DeflateData.h"
#include "DocioTestSupport.h"
#include "GAImageSupport.h"
#include "GAStreamLimits.h"

namespace {
namespace TARVEX_UNITY_ID {

// Puts the limits back however a test ends, and forgets the refusals it made.
struct LimitsGuard {
    GAStreamLimits saved = GAStreamLimits::Get();
    ~LimitsGuard() {
        GAStreamLimits::Set(saved);
        GAStreamRefusals::Forget();
    }
};

// Flate data of `size` bytes of `byte` under `layers` Flate layers (made in steps, so that
// large sizes cost little memory).
std::string Flated(size_t size, char byte, int layers) {
    std::string data;
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const std::string chunk(1 << 20, byte);
    std::string out(1 << 16, '\0');
    for (size_t done = 0; done < size || z.avail_in > 0;) {
        const size_t n = std::min(chunk.size(), size - done);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        z.avail_in = uInt(n);
        done += n;
        const int flush = done >= size ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(&out[0]);
            z.avail_out = uInt(out.size());
            rc = deflate(&z, flush);
            data.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&z);
    for (int i = 1; i < layers; ++i) data = Deflate(data, Z_BEST_COMPRESSION);
    return data;
}

std::string Filters(int layers) {
    std::string names;
    for (int i = 0; i < layers; ++i) names += "/FlateDecode ";
    return layers == 0 ? "" : "/Filter [" + names + "]";
}

// A page that draws the image of the entries and data; the image's object number in `image`.
std::string ImagePdf(const std::string& entries, const std::string& data, int& image) {
    PdfBuilder b;
    image = b.AddStream("/Type /XObject /Subtype /Image " + entries, data);
    b.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /Im0 " + std::to_string(image) + " 0 R >> >>",
              "q 100 0 0 100 0 0 cm /Im0 Do Q");
    return b.Build();
}

}  // namespace TARVEX_UNITY_ID
}  // namespace

using namespace TARVEX_UNITY_ID;

TEST_F(DocioTest, ImageDataThatCannotGiveTheDeclaredSizeAreFound) {
    LimitsGuard guard;
    const int32_t kGood = 0;
    struct Case {
        const char* name;
        std::string entries;
        std::string data;
        int32_t error;  // kGood: nothing wrong
        const char* said;  // part of the error's text
    } cases[] = {
        {"RGB Flate", "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceRGB " + Filters(1),
         Deflate(std::string(48, 'a')), kGood, ""},
        {"grey without a filter", "/Width 10 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceGray",
         std::string(30, '\x10'), kGood, ""},
        {"more data than declared", "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceRGB " + Filters(1),
         Deflate(std::string(4000, 'a')), kGood, ""},
        {"PNG predictor rows", "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray " + Filters(1) +
             " /DecodeParms << /Predictor 15 /Columns 2 >>",
         Deflate(std::string("\x00\x01\x02\x00\x03\x04", 6)), kGood, ""},
        {"1-bit image mask", "/Width 9 /Height 2 /ImageMask true", std::string(4, '\xff'), kGood, ""},
        {"16-bit CMYK", "/Width 3 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceCMYK", std::string(24, 'c'), kGood,
         ""},
        // What is not compared: the codecs' own data, and a colour space of unknown size.
        {"JPEG data", "/Width 4000 /Height 4000 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode",
         "\xff\xd8\xff\xd9", kGood, ""},
        {"named colour space", "/Width 40 /Height 40 /BitsPerComponent 8 /ColorSpace /CS0", "xx", kGood, ""},
        // No size.
        {"negative width, no height", "/Width -5 /Height 0 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
         std::string(100, 'a'), kGAErrStreamData, "/Width -5, /Height 0"},
        {"no width", "/Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string(100, 'a'),
         kGAErrStreamData, "/Width none"},
        {"fractional height", "/Width 4 /Height 2.5 /BitsPerComponent 8 /ColorSpace /DeviceGray",
         std::string(100, 'a'), kGAErrStreamData, "/Height 2.5"},
        {"3 bits per component", "/Width 4 /Height 4 /BitsPerComponent 3 /ColorSpace /DeviceGray",
         std::string(100, 'a'), kGAErrStreamData, "/BitsPerComponent 3"},
        // Short data.
        {"RGB 16-bit of 2147483647 squared in 100 bytes",
         "/Width 2147483647 /Height 2147483647 /BitsPerComponent 16 /ColorSpace /DeviceRGB", std::string(100, 'a'),
         kGAErrStreamData, "100 of more than 2^64 bytes"},
        {"Flate short by a row", "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceRGB " + Filters(1),
         Deflate(std::string(36, 'a')), kGAErrStreamData, "36 of 48 bytes"},
        {"Flate cut off", "/Width 100 /Height 100 /BitsPerComponent 8 /ColorSpace /DeviceGray " + Filters(1),
         Deflate(std::string(10000, 'a'), 0).substr(0, 5000), kGAErrStreamData, "of 10000 bytes"},
        {"no Flate data at all", "/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray " + Filters(1),
         "this is no zlib data", kGAErrStreamData, "0 of 16 bytes"},
        {"image mask short", "/Width 9 /Height 2 /ImageMask true", std::string(3, '\xff'), kGAErrStreamData,
         "3 of 4 bytes"},
        // Sizes that the data could only give past the decoding limits are refused undecoded.
        {"RGB 16-bit of 2147483647 squared in 100 Flate bytes",
         "/Width 2147483647 /Height 2147483647 /BitsPerComponent 16 /ColorSpace /DeviceRGB " + Filters(1),
         Deflate(std::string(100, 'a')), kGAErrStreamTooLarge, "exceed the limit"},
        {"50000 x 60000 CMYK in a few kilobytes of Flate",
         "/Width 50000 /Height 60000 /BitsPerComponent 8 /ColorSpace /DeviceCMYK " + Filters(2),
         Flated(64 << 20, '\0', 2), kGAErrStreamTooLarge, "exceed the limit"},
    };
    EXPECT_LT(cases[std::size(cases) - 1].data.size(), 4096u);
    for (const Case& c : cases) {
        int image = 0;
        const std::string leaf = std::string(c.name) + ".pdf";
        ASSERT_TRUE(PdfBuilder::WriteFile(Path(leaf), ImagePdf(c.entries, c.data, image))) << c.name;
        GADoc doc{GPathName(Path(leaf))};
        const uint64_t decodes = GAStreamRefusals::GetNumDecodes();
        try {
            GAImageSupport::CheckImageData(doc.GetObject(image).GetHandle());
            EXPECT_EQ(c.error, kGood) << c.name;
        } catch (const GException& e) {
            EXPECT_EQ(e.GetID(), c.error) << c.name << ": " << e.GetDescription().GetUTF8();
            EXPECT_NE(e.GetDescription().GetUTF8().find(c.said), std::string::npos)
                << c.name << ": " << e.GetDescription().GetUTF8();
            EXPECT_NE(e.GetDescription().GetUTF8().find(std::to_string(image) + " 0 R"), std::string::npos)
                << c.name << ": " << e.GetDescription().GetUTF8();
        }
        // A refused size is judged without decoding the data.
        if (c.error == kGAErrStreamTooLarge) {
            EXPECT_EQ(GAStreamRefusals::GetNumDecodes(), decodes) << c.name;
        }
        doc.Close();
    }
}

TEST_F(DocioTest, ImageDataAreDecodedOnlyAsFarAsTheDeclaredSize) {
    LimitsGuard guard;
    // A 10 x 10 grey image over 8 MB of Flate data: the check stops after 100 bytes, so a
    // limit far below the data's size is never reached.
    int image = 0;
    ASSERT_TRUE(PdfBuilder::WriteFile(
        Path("long.pdf"), ImagePdf("/Width 10 /Height 10 /BitsPerComponent 8 /ColorSpace /DeviceGray " + Filters(2),
                                   Flated(8 << 20, 'a', 2), image)));
    GAStreamLimits limits;
    limits.maxBytes = 1 << 20;
    limits.floorBytes = 64 << 10;
    GAStreamLimits::Set(limits);
    GADoc doc{GPathName(Path("long.pdf"))};
    EXPECT_NO_THROW(GAImageSupport::CheckImageData(doc.GetObject(image).GetHandle()));
    // A whole decode of the same data is refused.
    EXPECT_THROW(GACheckDecodedSize(doc.GetObject(image).GetHandle(), qpdf_dl_generalized), GAStreamLimitExceeded);
}

TEST_F(DocioTest, AStreamRefusedForItsSizeIsRefusedAgainWithoutDecoding) {
    LimitsGuard guard;
    GAStreamLimits::Set(GAStreamLimits{1 << 20, 256 << 10, 1000});
    // A form of 8 MB of blanks under two Flate layers (a few kilobytes).
    PdfBuilder b;
    const int form = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] " + Filters(2),
                                 Flated(8 << 20, ' ', 2));
    b.AddPage("/MediaBox [0 0 10 10] /Resources << /XObject << /Fm0 " + std::to_string(form) + " 0 R >> >>",
              "/Fm0 Do");
    ASSERT_TRUE(b.WriteTo(Path("bomb.pdf")));
    GADoc doc{GPathName(Path("bomb.pdf"))};
    GAStream stream(doc.GetObject(form));

    // Each way of reading the data, and how many decodes it costs (each reader asks in turn).
    struct Reader {
        const char* name;
        std::function<void(GAStream&)> read;
    };
    const std::vector<Reader> readers = {
        {"decoded data", [](GAStream& s) { s.GetDecodedData(GAStream::kDecodeGeneralized); }},
        {"bounded decode",
         [](GAStream& s) {
             std::string out;
             GADecodeStreamBounded(s.GetHandle(), qpdf_dl_generalized, out);
         }},
        {"counted decode", [](GAStream& s) { GADecodeStreamCounted(s.GetHandle(), qpdf_dl_specialized); }},
        {"size check", [](GAStream& s) { GACheckDecodedSize(s.GetHandle(), qpdf_dl_all); }},
    };
    auto refused = [&](GAStream& s, const Reader& r) {
        try {
            r.read(s);
        } catch (const GAStreamLimitExceeded&) {
            return true;
        } catch (const GException& e) {
            return e.GetID() == kGAErrStreamTooLarge;
        }
        return false;
    };
    const uint64_t first = GAStreamRefusals::GetNumDecodes();
    for (const Reader& r : readers) {
        EXPECT_TRUE(refused(stream, r)) << r.name;
        // Only the first reader decoded: the others were refused at once.
        EXPECT_EQ(GAStreamRefusals::GetNumDecodes(), first + 1) << r.name;
    }

    // The same stream in another document is decoded anew (and refused).
    GADoc other{GPathName(Path("bomb.pdf"))};
    GAStream otherStream(other.GetObject(form));
    EXPECT_TRUE(refused(otherStream, readers[0]));
    EXPECT_EQ(GAStreamRefusals::GetNumDecodes(), first + 2);

    // Under limits the data pass, they are decoded again, and read.
    GAStreamLimits::Set(GAStreamLimits{16 << 20, 16 << 20, 1000});
    EXPECT_EQ(stream.GetDecodedData(GAStream::kDecodeGeneralized).GetSize(), 8u << 20);
    EXPECT_EQ(GAStreamRefusals::GetNumDecodes(), first + 3);

    // Data stored anew are decoded anew: the small ones pass under the first limits.
    GAStreamLimits::Set(GAStreamLimits{1 << 20, 256 << 10, 1000});
    EXPECT_TRUE(refused(otherStream, readers[1]));
    EXPECT_EQ(GAStreamRefusals::GetNumDecodes(), first + 3);
    otherStream.SetData(GBuffer(std::string(5000, ' ')), {GAFlateFilter()});
    EXPECT_EQ(otherStream.GetDecodedData(GAStream::kDecodeGeneralized).GetSize(), 5000u);
    EXPECT_EQ(GAStreamRefusals::GetNumDecodes(), first + 4);

    // Forgotten refusals (a new run) are decoded again.
    GAStreamRefusals::Forget();
    EXPECT_TRUE(refused(stream, readers[2]));
    EXPECT_EQ(GAStreamRefusals::GetNumDecodes(), first + 5);
}
