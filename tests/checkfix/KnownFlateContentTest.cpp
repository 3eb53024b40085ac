// Flate data whose decoded bytes the one who stored them tells the decode store
// (GOVDecodedStreams::KnowFlateContent), as the compression fix does for the bytes a job
// shares (an output intent's profile), and the same for bytes stored without a filter
// (KnowPlainContent): a later reading by content gives exactly what a
// decode would give, without the decode where the told bytes may stand for it, and decodes
// as before everywhere else. And the compression fix over shared bytes writes what it
// writes over a copy of them, judged by qpdf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "CompressibleBytes.h"
#include "DeflateData.h"
#include "FixRunSupport.h"
#include "GADict.h"
#include "GADocioErrors.h"
#include "GAFilter.h"
#include "GAFlateMemo.h"
#include "GAStream.h"
#include "GAStreamLimits.h"
#include "GBuffer.h"
#include "GException.h"
#include "GOColor.h"
#include "GOColorSupport.h"
#include "GOPDFXSupport.h"
#include "GOVCheckfixStrings.h"
#include "GOVCompression.h"
#include "GOVICCProfileData.h"
#include "GOVICCStandardVisitors.h"
#include "GOVOutputIntentIDs.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVStreamData.h"
#include "GOVTable.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace known_flate_content {

std::string IccFile(const char* leaf) {
    return PdfBuilder::ReadFile(std::string(TARVEX_BINARY_DIR "/dat/Resources/ICC/") + leaf);
}

// Bytes that compress somewhat, different per seed.
std::string Bytes(size_t size, unsigned seed) { return CompressibleBytes(size, seed, 5, 32); }

// The outcome of a reading by content: the data, or the error and its values.
struct Outcome {
    std::string data;
    int32_t error = 0;
    std::string detail;
    bool operator==(const Outcome& o) const { return data == o.data && error == o.error && detail == o.detail; }
};

Outcome Read(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, uint64_t cap) {
    Outcome out;
    try {
        out.data = *GOVDecodeStreamByContent(stream, level, cap);
    } catch (const GException& e) {
        out.error = e.GetID();
        out.detail = e.GetDescription().GetUTF8();
    }
    return out;
}

// Restores the stream limits a case changed.
struct LimitsGuard {
    GAStreamLimits saved = GAStreamLimits::Get();
    ~LimitsGuard() { GAStreamLimits::Set(saved); }
};

struct StoreCase {
    const char* name;
    std::string filter;  // the stored /Filter
    std::string parms;   // the stored /DecodeParms ("" none)
    qpdf_stream_decode_level_e level;
    uint64_t cap;
    std::function<void(GAStreamLimits&)> limits;  // what the case changes of the limits (null: nothing)
    // After the telling: the stream's data are replaced by these Flate data (empty: kept).
    bool replacedAfter;
    bool readInAnotherDocument;  // the same stored bytes and filter in a stream of another document
    bool served;                 // the told bytes are given without a decode
};

// A document with one stream holding the Flate data of `decoded` under the filter and parameters.
struct FlateDoc {
    QPDF pdf;
    QPDFObjectHandle stream;
    FlateDoc(const std::string& raw, const StoreCase& c) {
        pdf.emptyPDF();
        stream = QPDFObjectHandle::newStream(&pdf, raw);
        stream.replaceStreamData(raw, QPDFObjectHandle::parse(c.filter),
                                 c.parms.empty() ? QPDFObjectHandle::newNull() : QPDFObjectHandle::parse(c.parms));
    }
};

TEST(KnownFlateContent, GivesWhatADecodeGivesAndSparesItWhereTheToldBytesMayStand) {
    const std::string decoded = Bytes(100000, 1);
    const std::string raw = Deflate(decoded);
    const std::string other = Bytes(100000, 2);
    auto noLimits = std::function<void(GAStreamLimits&)>();
    const std::vector<StoreCase> cases = {
        {"Flate read generalized", "[/FlateDecode]", "", qpdf_dl_generalized, GOVStreamCap::kICC, noLimits, false,
         false, true},
        {"Flate as a name", "/FlateDecode", "", qpdf_dl_generalized, GOVStreamCap::kICC, noLimits, false, false, true},
        {"read specialized", "[/FlateDecode]", "", qpdf_dl_specialized, GOVStreamCap::kICC, noLimits, false, false,
         true},
        {"read at every level", "[/FlateDecode]", "", qpdf_dl_all, 0, noLimits, false, false, true},
        {"read as stored", "[/FlateDecode]", "", qpdf_dl_none, GOVStreamCap::kICC, noLimits, false, false, false},
        {"cap of the size", "[/FlateDecode]", "", qpdf_dl_generalized, 100000, noLimits, false, false, true},
        {"cap below the size", "[/FlateDecode]", "", qpdf_dl_generalized, 99999, noLimits, false, false, false},
        {"stream limit below the size", "[/FlateDecode]", "", qpdf_dl_generalized, GOVStreamCap::kICC,
         [](GAStreamLimits& l) {
             l.maxBytes = 50000;
             l.floorBytes = 50000;
         },
         false, false, false},
        {"expansion measured below the size", "[/FlateDecode]", "", qpdf_dl_generalized, GOVStreamCap::kICC,
         [](GAStreamLimits& l) {
             l.floorBytes = 1000;
             l.maxExpansion = 2;
         },
         false, false, false},
        {"data replaced after the telling", "[/FlateDecode]", "", qpdf_dl_generalized, GOVStreamCap::kICC, noLimits,
         true, false, false},
        {"the same bytes in another document", "[/FlateDecode]", "", qpdf_dl_generalized, GOVStreamCap::kICC, noLimits,
         false, true, true},
        {"Flate with parameters", "[/FlateDecode]", "[<< /Predictor 1 >>]", qpdf_dl_generalized, GOVStreamCap::kICC,
         noLimits, false, false, false},
        {"a second filter", "[/FlateDecode /FlateDecode]", "", qpdf_dl_generalized, GOVStreamCap::kICC, noLimits, false,
         false, false},
        {"another filter", "[/LZWDecode]", "", qpdf_dl_generalized, GOVStreamCap::kICC, noLimits, false, false, false},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        LimitsGuard guard;
        GAStreamLimits limits = GAStreamLimits::Get();
        if (c.limits) c.limits(limits);
        GAStreamLimits::Set(limits);
        // A "second filter" case stores Flate data of Flate data; the others one layer.
        const std::string stored = c.filter == "[/FlateDecode /FlateDecode]" ? Deflate(raw) : raw;

        // What a store that was never told gives.
        GOVDecodedStreams::ClearAll();
        FlateDoc plain(stored, c);
        if (c.replacedAfter)
            plain.stream.replaceStreamData(Deflate(other), QPDFObjectHandle::parse(c.filter),
                                           QPDFObjectHandle::newNull());
        const Outcome expected = Read(plain.stream, c.level, c.cap);

        GOVDecodedStreams::ClearAll();
        FlateDoc doc(stored, c);
        GOVDecodedStreams::KnowFlateContent(doc.stream, std::make_shared<const std::string>(stored),
                                            std::make_shared<const std::string>(decoded));
        if (c.replacedAfter)
            doc.stream.replaceStreamData(Deflate(other), QPDFObjectHandle::parse(c.filter),
                                         QPDFObjectHandle::newNull());
        FlateDoc another(stored, c);
        QPDFObjectHandle read = c.readInAnotherDocument ? another.stream : doc.stream;
        const size_t before = GOVDecodedStreams::GetNumDecodes();
        const Outcome got = Read(read, c.level, c.cap);
        EXPECT_TRUE(got == expected) << "error " << got.error << " (" << got.detail << ") instead of " << expected.error
                                     << " (" << expected.detail << "), " << got.data.size() << " bytes instead of "
                                     << expected.data.size();
        EXPECT_EQ(GOVDecodedStreams::GetNumDecodes() == before, c.served);
        // Read again: the same outcome, now without a decode in any case.
        const size_t again = GOVDecodedStreams::GetNumDecodes();
        EXPECT_TRUE(Read(read, c.level, c.cap) == expected);
        EXPECT_EQ(GOVDecodedStreams::GetNumDecodes(), again);
    }
    GOVDecodedStreams::ClearAll();
}

// The compression fix stores its Flate data from the very bytes it tells the store
// (GASharedBuffer): a reading by content is served from them, and a stream whose data are
// other bytes of the same size, held elsewhere, is decoded as it is.
struct SharedMemoryCase {
    const char* name;
    bool otherBytes;  // the stream holds other bytes of the told size
    bool sameMemory;  // the stream's data are the told bytes' own memory
    bool served;      // the told bytes are given without a decode
};

TEST(KnownFlateContent, DataStoredFromTheToldBytesAreServedAndOtherBytesOfTheSameSizeAreNot) {
    const std::string decoded = Bytes(100000, 5);
    const auto raw = std::make_shared<const std::string>(Deflate(decoded));
    // Flate data of other bytes, as long as the told ones (the end is padding zlib skips).
    std::string otherRaw = Deflate(Bytes(20000, 6));
    ASSERT_LT(otherRaw.size(), raw->size());
    otherRaw.resize(raw->size(), '\0');
    const std::vector<SharedMemoryCase> cases = {
        {"the told bytes' own memory", false, true, true},
        {"a copy of the told bytes", false, false, true},
        {"other bytes of the same size", true, false, false},
    };
    for (const SharedMemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, std::string("x"));
        const auto held = c.sameMemory ? raw : std::make_shared<const std::string>(c.otherBytes ? otherRaw : *raw);
        stream.replaceStreamData(GASharedBuffer(held), QPDFObjectHandle::parse("/FlateDecode"),
                                 QPDFObjectHandle::newNull());
        QPDF plainPdf;
        plainPdf.emptyPDF();
        QPDFObjectHandle plain = QPDFObjectHandle::newStream(&plainPdf, *held);
        plain.replaceStreamData(*held, QPDFObjectHandle::parse("/FlateDecode"), QPDFObjectHandle::newNull());
        GOVDecodedStreams::ClearAll();
        const Outcome expected = Read(plain, qpdf_dl_generalized, GOVStreamCap::kICC);
        GOVDecodedStreams::ClearAll();
        GOVDecodedStreams::KnowFlateContent(stream, raw, std::make_shared<const std::string>(decoded));
        const size_t before = GOVDecodedStreams::GetNumDecodes();
        const Outcome got = Read(stream, qpdf_dl_generalized, GOVStreamCap::kICC);
        EXPECT_TRUE(got == expected) << got.data.size() << " bytes instead of " << expected.data.size();
        EXPECT_EQ(GOVDecodedStreams::GetNumDecodes() == before, c.served);
        EXPECT_EQ(got.data == decoded, !c.otherBytes);
    }
    GOVDecodedStreams::ClearAll();
}

// A stream without a filter whose stored bytes its writer tells the store
// (GOVDecodedStreams::KnowPlainContent, as the output-intent fix does for the profile it
// writes): a reading by content gives exactly what a decode would give, the told bytes
// themselves where they may stand for it.
struct PlainCase {
    const char* name;
    qpdf_stream_decode_level_e level;
    uint64_t cap;
    std::function<void(GAStreamLimits&)> limits;  // what the case changes of the limits (null: nothing)
    bool replacedAfter;                           // the stream's data are other bytes after the telling
    bool filteredAfter;          // the stream gets a Flate filter over the same bytes after the telling
    bool readInAnotherDocument;  // the same bytes in a stream of another document
    bool served;                 // the told bytes are given without a decode
};

TEST(KnownPlainContent, GivesWhatADecodeGivesAndTheToldBytesWhereTheyMayStand) {
    const std::string bytes = Bytes(100000, 3);
    const std::string other = Bytes(100000, 4);
    auto noLimits = std::function<void(GAStreamLimits&)>();
    const std::vector<PlainCase> cases = {
        {"read generalized", qpdf_dl_generalized, GOVStreamCap::kICC, noLimits, false, false, false, true},
        {"read at every level", qpdf_dl_all, 0, noLimits, false, false, false, true},
        {"read as stored", qpdf_dl_none, GOVStreamCap::kICC, noLimits, false, false, false, false},
        {"cap of the size", qpdf_dl_generalized, 100000, noLimits, false, false, false, true},
        {"cap below the size", qpdf_dl_generalized, 99999, noLimits, false, false, false, false},
        {"stream limit below the size", qpdf_dl_generalized, GOVStreamCap::kICC,
         [](GAStreamLimits& l) {
             l.maxBytes = 50000;
             l.floorBytes = 50000;
         },
         false, false, false, false},
        {"data replaced after the telling", qpdf_dl_generalized, GOVStreamCap::kICC, noLimits, true, false, false,
         false},
        {"a filter set after the telling", qpdf_dl_generalized, GOVStreamCap::kICC, noLimits, false, true, false,
         false},
        {"the same bytes in another document", qpdf_dl_generalized, GOVStreamCap::kICC, noLimits, false, false, true,
         true},
    };
    auto newDoc = [](QPDF& pdf, const std::string& data) {
        pdf.emptyPDF();
        return QPDFObjectHandle::newStream(&pdf, data);
    };
    auto change = [&](const PlainCase& c, QPDFObjectHandle stream) {
        if (c.replacedAfter) stream.replaceStreamData(other, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        if (c.filteredAfter)
            stream.replaceStreamData(Deflate(bytes), QPDFObjectHandle::parse("/FlateDecode"),
                                     QPDFObjectHandle::newNull());
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        LimitsGuard guard;
        GAStreamLimits limits = GAStreamLimits::Get();
        if (c.limits) c.limits(limits);
        GAStreamLimits::Set(limits);

        // What a store that was never told gives.
        GOVDecodedStreams::ClearAll();
        QPDF plainPdf;
        QPDFObjectHandle plain = newDoc(plainPdf, bytes);
        change(c, plain);
        const Outcome expected = Read(plain, c.level, c.cap);

        GOVDecodedStreams::ClearAll();
        QPDF pdf, anotherPdf;
        QPDFObjectHandle stream = newDoc(pdf, bytes);
        auto told = std::make_shared<const std::string>(bytes);
        GOVDecodedStreams::KnowPlainContent(stream, told);
        change(c, stream);
        QPDFObjectHandle read = c.readInAnotherDocument ? newDoc(anotherPdf, bytes) : stream;
        const size_t before = GOVDecodedStreams::GetNumDecodes();
        std::shared_ptr<const std::string> data;
        try {
            data = GOVDecodeStreamByContent(read, c.level, c.cap);
        } catch (const GException&) {
        }
        const Outcome got = Read(read, c.level, c.cap);
        EXPECT_TRUE(got == expected) << "error " << got.error << " (" << got.detail << ") instead of " << expected.error
                                     << " (" << expected.detail << "), " << got.data.size() << " bytes instead of "
                                     << expected.data.size();
        EXPECT_EQ(GOVDecodedStreams::GetNumDecodes() == before, c.served);
        // Served: the told bytes themselves, not a copy.
        if (c.served) EXPECT_EQ(data, told);
    }
    GOVDecodedStreams::ClearAll();
}

// The compression fix over streams without filters whose bytes may be shared by the job.
struct CompressionCase {
    const char* name;
    bool writtenByTheIntentFix;  // the profile comes from the output-intent fix, not from the file
    bool sharedBytesEqual;       // the file's profile has the bytes marked as shared (else one byte differs)
    bool encodeASCII;            // the fix writes an ASCII85 layer as well
    bool checkDecodes;           // the output-intent check after the fix decodes the profile
};

class SharedBytesCompression : public FolderFixRunTest {
protected:
    SharedBytesCompression() : FolderFixRunTest("shared-bytes-compression", {"qpdf"}) {}
};

TEST_F(SharedBytesCompression, WritesWhatACopyOfTheBytesGetsAndTheCheckReadsItWithoutAnInflate) {
    const std::string profile = IccFile("default_cmyk.icc");
    ASSERT_GT(profile.size(), 100000u);
    std::string nearly = profile;
    nearly[nearly.size() / 2] = char(nearly[nearly.size() / 2] ^ 1);
    const std::vector<CompressionCase> cases = {
        {"profile written by the output-intent fix", true, true, false, false},
        {"the file's own profile with the shared bytes", false, true, false, false},
        // A profile of the file's own is told as well when it is compressed: no inflate either.
        {"the file's own profile, one byte other than the shared", false, false, false, false},
        {"shared bytes with an ASCII layer", false, true, true, true},
    };
    auto shared = std::make_shared<const std::string>(profile);
    std::shared_ptr<GOColorSpaceResource> space = GOColorSupport::CreateGOICCSpace(GBuffer(profile));
    ASSERT_TRUE(space);
    for (const CompressionCase& c : cases) {
        SCOPED_TRACE(c.name);
        GOVICCReadings::Clear();
        GAFlateMemo::Share(shared);
        const std::string& stored = c.sharedBytesEqual ? profile : nearly;
        PdfBuilder pdf;
        pdf.SetVersion("1.6");
        pdf.AddPage("/MediaBox [0 0 100 100] /TrimBox [0 0 100 100]", "0 0 1 1 re f\n");
        if (!c.writtenByTheIntentFix) {
            const int icc = pdf.AddStream("/N 4", stored);
            pdf.SetCatalogEntries(
                "/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier "
                "(Custom) /Info (Custom) /DestOutputProfile " +
                std::to_string(icc) + " 0 R >>]");
        }
        const std::string in = Write(pdf, std::string("in-") + std::to_string(&c - cases.data()) + ".pdf");
        const std::string out = Path(std::string("out-") + std::to_string(&c - cases.data()) + ".pdf");
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        if (c.writtenByTheIntentFix)
            table.Append(Logging(new GOVChangePDFXOutputIntent(GOPDFXSupport::kPDFX4, true, true, GString("Custom"),
                                                               GString(), GString(), space.get())));
        table.Append(Logging(new GOVCompressStreams(true, c.encodeASCII, true, true)));
        table.Append(new GOVCheckPDFXOutputIntent(GOPDFXSupport::kPDFX4));
        const size_t before = GOVICCReadings::GetNumDecodes();
        std::vector<int32_t> ids;
        Run(in, table, out, &ids);
        // The intent fix reads the file's intents (none), the check the written profile.
        EXPECT_EQ(GOVICCReadings::GetNumDecodes() - before, c.checkDecodes ? 1u : 0u);
        std::vector<int32_t> expectedIds;
        if (c.writtenByTheIntentFix) expectedIds.push_back(kStrOutputIntentWritten);
        expectedIds.push_back(kStrStreamRecompressed);  // the profile; the page content has no filter either
        expectedIds.push_back(kStrStreamRecompressed);
        std::sort(ids.begin(), ids.end());
        std::sort(expectedIds.begin(), expectedIds.end());
        EXPECT_EQ(ids, expectedIds);  // and no finding of the check

        // qpdf judges the file: the profile stream decodes to the stored bytes, and its raw
        // data are what the fix writes for a copy of those bytes.
        ASSERT_TRUE(QpdfCheck(out));
        QPDF written;
        written.processFile(out.c_str());
        QPDFObjectHandle intents = written.getRoot().getKey("/OutputIntents");
        ASSERT_TRUE(intents.isArray() && intents.getArrayNItems() == 1);
        const std::string object = std::to_string(intents.getArrayItem(0).getKey("/DestOutputProfile").getObjectID());
        const GTestCommandResult decodedData =
            RunTestCommand("qpdf --show-object=" + object + " --filtered-stream-data " + ShellQuote(out));
        EXPECT_TRUE(decodedData.output == (c.writtenByTheIntentFix ? profile : stored));
        const GTestCommandResult rawData =
            RunTestCommand("qpdf --show-object=" + object + " --raw-stream-data " + ShellQuote(out));
        GBuffer copyEncoded = GAFlateFilter().Encode(GBuffer(std::string(stored)), GADict());
        if (c.encodeASCII) copyEncoded = GAASCII85Filter().Encode(copyEncoded, GADict());
        EXPECT_TRUE(rawData.output == copyEncoded.Str())
            << rawData.output.size() << " raw bytes instead of " << copyEncoded.GetSize();
    }
    GOVICCReadings::Clear();
}

// A profile of the file's own that the compression fix compresses (an ICC-based space's) is
// read by the profile check from what the fix told, without an inflate, and the check finds
// what it finds without the fix.
TEST_F(SharedBytesCompression, AProfileOfTheFileCompressedIsReadWithoutAnInflate) {
    const std::string profile = IccFile("sRGB.icc");
    ASSERT_GT(profile.size(), 128u);
    PdfBuilder pdf;
    pdf.SetVersion("1.6");
    const int icc = pdf.AddStream("/N 3", profile);
    const std::string content = "/CS0 cs 0.2 0.4 0.6 sc 0 0 1 1 re f\n";
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS0 [/ICCBased " + std::to_string(icc) +
                    " 0 R] >> >>",
                content);
    const std::string in = Write(pdf, "own-profile.pdf");
    std::vector<std::vector<int32_t>> found;
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed first" : "as it is");
        GOVICCReadings::Clear();
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        if (compress) table.Append(Logging(new GOVCompressStreams(true, false, true, true)));
        // A limit below the profile's version: the check has a finding to make.
        table.Append(new GOVCheckICCProfileVersion(2, 0, 0));
        const size_t before = GOVICCReadings::GetNumDecodes();
        std::vector<int32_t> ids;
        Run(in, table, "", &ids);
        EXPECT_EQ(GOVICCReadings::GetNumDecodes() - before, compress ? 0u : 1u);
        ids.erase(std::remove(ids.begin(), ids.end(), int32_t(kStrStreamRecompressed)), ids.end());
        found.push_back(ids);
    }
    ASSERT_EQ(found.size(), 2u);
    EXPECT_FALSE(found[0].empty());
    EXPECT_EQ(found[0], found[1]);
    GOVICCReadings::Clear();
}

}  // namespace known_flate_content
