#include "DocioTestSupport.h"

namespace {
std::string Pattern(size_t size) {
    std::string s;
    for (size_t i = 0; i < size; ++i) s.push_back(static_cast<char>((i * 7 + i / 13) & 0xFF));
    return s;
}

// An RGB image of smooth gradients (JPEG keeps those well).
std::string Gradient(int w, int h) {
    std::string s;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s.push_back(static_cast<char>(x * 255 / (w - 1)));
            s.push_back(static_cast<char>(y * 255 / (h - 1)));
            s.push_back(static_cast<char>(128));
        }
    return s;
}

GADict ImageDict(const GAStream& s, int w, int h, const char* colorSpace) {
    GADict d = s.GetDict();
    d.PutName("Type", GName("XObject"));
    d.PutName("Subtype", GName("Image"));
    d.PutInteger("Width", w);
    d.PutInteger("Height", h);
    d.PutName("ColorSpace", GName(colorSpace));
    d.PutInteger("BitsPerComponent", 8);
    return d;
}
}  // namespace

// Data written through each filter is decoded back to the same bytes, by us and by qpdf.
TEST_F(DocioTest, FiltersRoundTrip) {
    const std::string data = Pattern(5000) + std::string(3000, 'A');
    struct Case {
        const char* name;
        GAFilterTable filters;
        const char* filterSyntax;
    };
    const std::vector<Case> cases = {
        {"none", {}, nullptr},
        {"empty filter", {GAFilter()}, nullptr},
        {"flate", {GAFlateFilter(1, 1, 1, 8)}, "/FlateDecode"},
        {"flate png", {GAFlateFilter(12, 4, 100, 8)}, "/FlateDecode"},
        {"flate png sub", {GAFlateFilter(11, 1, 50, 8)}, "/FlateDecode"},
        {"flate tiff", {GAFlateFilter(2, 4, 25, 8)}, "/FlateDecode"},
        {"ascii85", {GAASCII85Filter()}, "/ASCII85Decode"},
        {"asciihex", {GAASCIIHexFilter()}, "/ASCIIHexDecode"},
        {"runlength", {GARunLengthFilter()}, "/RunLengthDecode"},
        {"ascii85 over flate", {GAASCII85Filter(), GAFlateFilter()}, "[ /ASCII85Decode /FlateDecode ]"},
    };
    GADoc doc;
    doc.Open();
    std::vector<std::pair<int, const Case*>> written;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GAStream s(doc, GBuffer(data), c.filters);
        EXPECT_TRUE(s.IsIndirect());
        EXPECT_TRUE(s.GetDecodedData().Str() == data);
        GAObject f = s.GetDict().Get("Filter");
        if (c.filterSyntax)
            EXPECT_EQ(f.Unparse().Str(), c.filterSyntax);
        else
            EXPECT_TRUE(f.IsNull());
        doc.GetCatalog().Put(GAKey(static_cast<long>(written.size())), s);
        written.emplace_back(s.GetObjNum(), &c);
    }
    const std::string out = Path("filters.pdf");
    doc.Save(GADocSaveParams(1, GPathName(out)));
    ASSERT_TRUE(QpdfCheck(out));
    GADoc again{GPathName(out)};
    for (size_t i = 0; i < written.size(); ++i) {
        const Case* c = written[i].second;
        SCOPED_TRACE(c->name);
        GAStream s(again.GetCatalog().Get(GAKey(static_cast<long>(i))));
        EXPECT_TRUE(s.GetDecodedData().Str() == data);
        // qpdf, as an outside reader, decodes what was written.
        const auto r = RunTestCommand("qpdf --show-object=" + std::to_string(s.GetObjNum()) +
                                      " --filtered-stream-data " + ShellQuote(out));
        EXPECT_TRUE(r.output == data) << r.output.substr(0, 80);
        // A 7-bit layer that was asked for survives the save; other filters may be re-compressed.
        if (c->filterSyntax && std::string(c->filterSyntax).find("ASCII") != std::string::npos) {
            EXPECT_EQ(s.GetDict().Get("Filter").Unparse().Str(), c->filterSyntax);
        }
    }
}

TEST_F(DocioTest, StreamDataAccess) {
    GADoc doc;
    doc.Open();
    GAStream s(doc, GBuffer("BT /F1 12 Tf (Hi) Tj ET"), {GAFlateFilter()});
    EXPECT_NE(s.GetRawData().Str(), "BT /F1 12 Tf (Hi) Tj ET");
    EXPECT_EQ(s.GetFilterNames(), std::vector<GName>{GName("FlateDecode")});
    EXPECT_TRUE(s.CanDecode(GAStream::kDecodeGeneralized));
    EXPECT_EQ(s.CreateStream(true)->ReadAll().Str(), "BT /F1 12 Tf (Hi) Tj ET");
    EXPECT_EQ(s.CreateStream(false)->ReadAll(), s.GetRawData());

    // The constructor of a stream from an input stream, with a dictionary of its own.
    GADict dict(doc);
    dict.PutName("Type", GName("EmbeddedFile"));
    dict.PutInteger("Length", 999);  // replaced by the real length
    GMemoryInStream in(GBuffer("file bytes"));
    GAStream embedded(doc, dict, in, {GAFlateFilter(1, 1, 1, 8)}, false);
    EXPECT_TRUE(embedded.GetDict().IsOfType("EmbeddedFile"));
    EXPECT_EQ(embedded.GetDecodedData().Str(), "file bytes");

    // Replacing data without a filter removes /Filter and /DecodeParms.
    s.SetData(GBuffer("q Q"));
    EXPECT_TRUE(s.GetDict().Get("Filter").IsNull());
    EXPECT_EQ(s.GetRawData().Str(), "q Q");

    // Damaged Flate data fail with the stream's error, not a foreign exception.
    s.SetEncodedData(GBuffer("this is no zlib data"), GAName(GName("FlateDecode")), GAObject::Null());
    ExpectGException([&] { s.GetDecodedData(); }, kGAErrStreamData);
    // Filters we leave encoded are refused, not silently returned raw.
    s.SetEncodedData(GBuffer("xx"), GAName(GName("JBIG2Decode")), GAObject::Null());
    EXPECT_FALSE(s.CanDecode(GAStream::kDecodeAll));
    ExpectGException([&] { s.GetDecodedData(GAStream::kDecodeAll); }, kGAErrStreamData);
}

TEST_F(DocioTest, DecompressionBombIsRefused) {
    GADoc doc;
    doc.Open();
    GAStream bomb(doc, GBuffer(std::string(1 << 20, '\0')), {GAFlateFilter()});
    EXPECT_LT(bomb.GetRawData().GetSize(), 5000u);
    const uint64_t previous = GAStream::GetMaxDecodedSize();
    GAStream::SetMaxDecodedSize(100000);
    ExpectGException([&] { bomb.GetDecodedData(); }, kGAErrStreamTooLarge);
    GAStream::SetMaxDecodedSize(previous);
    EXPECT_EQ(bomb.GetDecodedData().GetSize(), 1u << 20);
}

TEST_F(DocioTest, ImageCodecs) {
    const int w = 32, h = 24;
    const std::string samples = Gradient(w, h);
    GADoc doc;
    doc.Open();

    GAStream jpeg(doc, GBuffer());
    ImageDict(jpeg, w, h, "DeviceRGB");
    jpeg.SetData(GBuffer(samples), {GADCTFilter(GDCTEnums::kColorTransformDefault, 0, 0, 1, 90)});
    EXPECT_EQ(jpeg.GetFilterNames(), std::vector<GName>{GName("DCTDecode")});
    GAImageSamples decoded = GAImageSupport::DecodeImage(jpeg);
    ASSERT_EQ(decoded.samples.GetSize(), samples.size());
    double diff = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        diff += std::abs(static_cast<int>(decoded.samples.GetBytes()[i]) - static_cast<unsigned char>(samples[i]));
    EXPECT_LT(diff / samples.size(), 6.0);

    GAStream jpx(doc, GBuffer());
    ImageDict(jpx, w, h, "DeviceRGB");
    jpx.SetData(GBuffer(samples), {GAJPXFilter(100)});
    decoded = GAImageSupport::DecodeImage(jpx);
    EXPECT_EQ(decoded.geometry.width, w);
    EXPECT_EQ(decoded.geometry.components, 3);
    EXPECT_EQ(decoded.samples.Str(), samples);  // lossless at quality 100

    GAStream gray(doc, GBuffer());
    ImageDict(gray, w, h, "DeviceGray");
    const std::string graySamples = std::string(static_cast<size_t>(w * h), '\x40');
    gray.SetData(GBuffer(graySamples), {GAJPXFilter(50)});
    EXPECT_EQ(GAImageSupport::DecodeImage(gray).samples.GetSize(), graySamples.size());

    // pdfimages reads what we wrote, with the right sizes and encodings.
    GADict resources(doc), xobjects(doc);
    xobjects.Put("Im1", jpeg);
    xobjects.Put("Im2", jpx);
    resources.Put("XObject", xobjects);
    GADict page(doc, GAPersistentObject::kIndirect);
    page.PutName("Type", GName("Page"));
    page.Put("MediaBox", GAArray::FromReals(doc, {0, 0, 100, 100}));
    page.Put("Resources", resources);
    page.Put("Contents", GAStream(doc, GBuffer("q 32 0 0 24 0 0 cm /Im1 Do Q q 32 0 0 24 50 50 cm /Im2 Do Q")));
    GADict pages(doc.GetCatalog().Get("Pages"));
    page.Put("Parent", pages);
    GAArray kids(pages.Get("Kids"));
    kids.Append(page);
    pages.PutInteger("Count", 1);
    doc.Save(GADocSaveParams(1, GPathName(Path("images.pdf"))));
    EXPECT_TRUE(QpdfCheck(Path("images.pdf")));
    const auto list = RunTestCommand("pdfimages -list " + ShellQuote(Path("images.pdf")));
    EXPECT_NE(list.output.find("32    24  rgb     3   8  jpeg"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("32    24  rgb     3   8  jpx"), std::string::npos) << list.output;
}

TEST_F(DocioTest, HostileImagesAreRefusedWithoutAllocating) {
    GADoc doc;
    doc.Open();
    GAStream huge(doc, GBuffer("xx"));
    ImageDict(huge, 100000, 100000, "DeviceRGB");
    GAImageGeometry g;
    EXPECT_FALSE(GAImageSupport::GetGeometry(huge.GetDict(), g));
    ExpectGException([&] { GAImageSupport::DecodeImage(huge); }, kGAErrImageDecode);

    GAStream shortData(doc, GBuffer("abc"));
    ImageDict(shortData, 10, 10, "DeviceGray");
    ExpectGException([&] { GAImageSupport::DecodeImage(shortData); }, kGAErrImageDecode);

    GAStream badJpx(doc, GBuffer());
    ImageDict(badJpx, 10, 10, "DeviceGray");
    badJpx.SetEncodedData(GBuffer("\xFF\x4F\xFF\x51garbage"), GAName(GName("JPXDecode")), GAObject::Null());
    ExpectGException([&] { GAImageSupport::DecodeImage(badJpx); }, kGAErrImageDecode);

    // CCITT images are kept encoded: their samples are not decoded here.
    GAStream ccitt(doc, GBuffer());
    ImageDict(ccitt, 10, 10, "DeviceGray");
    ccitt.GetDict().PutInteger("BitsPerComponent", 1);
    ccitt.SetData(GBuffer(std::string(20, '\0')), {GACCITTFilter(0, false, false, 1728, 0, true, false, 0)});
    ExpectGException([&] { GAImageSupport::DecodeImage(ccitt); }, kGAErrUnsupported);
    // CCITT parameters are written as the decode dictionary the data need.
    EXPECT_EQ(GACCITTFilter(-1, false, false, 10, 10, true, true, 0).MakeDecodeParms(doc).Unparse().Str(),
              "<< /BlackIs1 true /Columns 10 /K -1 /Rows 10 >>");
    EXPECT_TRUE(GACCITTFilter().MakeDecodeParms(doc).IsNull());
}

// A JPEG whose frame header claims a huge image is refused before the decoder allocates.
TEST_F(DocioTest, HugeJPEGHeadersAreRefused) {
    GADoc doc;
    doc.Open();
    GAStream jpeg(doc, GBuffer());
    ImageDict(jpeg, 16, 16, "DeviceRGB");
    jpeg.SetData(GBuffer(Gradient(16, 16)), {GADCTFilter()});
    GAImageGeometry g;
    ASSERT_TRUE(GAImageSupport::ReadJPEGHeader(jpeg.GetRawData(), g));
    EXPECT_EQ(g.width, 16);
    EXPECT_EQ(g.height, 16);
    EXPECT_EQ(g.components, 3);
    EXPECT_EQ(g.bitsPerComponent, 8);
    // Rewrite the frame header to 65000 x 65000.
    std::string bytes = jpeg.GetRawData().Str();
    const size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    bytes[sof + 5] = bytes[sof + 7] = static_cast<char>(0xFD);
    bytes[sof + 6] = bytes[sof + 8] = static_cast<char>(0xE8);
    jpeg.SetEncodedData(GBuffer(bytes), GAName(GName("DCTDecode")), GAObject::Null());
    ExpectGException([&] { jpeg.GetDecodedData(GAStream::kDecodeAll); }, kGAErrImageDecode);
    ExpectGException([&] { GAImageSupport::DecodeImage(jpeg); }, kGAErrImageDecode);
    EXPECT_FALSE(GAImageSupport::ReadJPEGHeader(GBuffer("not a jpeg"), g));
}
