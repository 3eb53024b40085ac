// Hostile files at the open and the stream layer: each fails alone, with the system's
// error, in bounded time and memory, and the process goes on.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <new>
#include <thread>

#include "DocioTestSupport.h"
#include "GAImageSupport.h"
#include "GAStreamLimits.h"
#include "HostilePdfs.h"

namespace {
struct RestoreLimits {
    GADocOpenLimits saved = GADocOpenProbe::GetLimits();
    ~RestoreLimits() { GADocOpenProbe::SetLimits(saved); }
};

GAStream FirstXObject(const GADoc& doc) {
    for (size_t n = 1; n < doc.GetObjectCount() + 1; ++n) {
        GAObject o = doc.GetObject(static_cast<int>(n));
        if (o.IsStream() && GAStream(o).GetDict().Get("Subtype").IsName()) return GAStream(o);
    }
    throw std::runtime_error("no XObject");
}
}  // namespace

// The probe tells apart every way the child can end.
TEST_F(DocioTest, OpenProbeReportsHowTheChildEnded) {
    RestoreLimits restore;
    GADocOpenLimits limits;
    limits.timeoutSeconds = 1;
    GADocOpenProbe::SetLimits(limits);
    struct Case {
        const char* name;
        std::function<void()> read;
        GADocOpenProbe::Result expected;
    } cases[] = {
        {"passes", [] {}, GADocOpenProbe::kPassed},
        {"fails", [] { throw std::runtime_error("damaged"); }, GADocOpenProbe::kFailedCleanly},
        {"no memory", [] { throw std::bad_alloc(); }, GADocOpenProbe::kOutOfMemory},
        // The default action of the signal, as in a build without a sanitizer's handler.
        {"crashes",
         [] {
             std::signal(SIGSEGV, SIG_DFL);
             std::raise(SIGSEGV);
         },
         GADocOpenProbe::kCrashed},
        {"hangs",
         [] {
             for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
         },
         GADocOpenProbe::kTimedOut},
    };
    for (const Case& c : cases) {
        std::string detail;
        EXPECT_EQ(GADocOpenProbe::Run(c.read, detail), c.expected) << c.name;
        if (c.expected == GADocOpenProbe::kCrashed) {
            EXPECT_FALSE(detail.empty());
        }
    }
}

// The probe is on unless the documented setting turns it off.
TEST_F(DocioTest, OpenProbeIsOnByDefault) {
    const char* setting = std::getenv("TARVEX_OPEN_PROBE");
    const std::string saved = setting ? setting : "";
    for (const char* off : {"0", "off", "No", "FALSE"}) {
        setenv("TARVEX_OPEN_PROBE", off, 1);
        EXPECT_FALSE(GADocOpenProbe::DefaultLimits().probe) << off;
    }
    for (const char* on : {"1", "on", ""}) {
        setenv("TARVEX_OPEN_PROBE", on, 1);
        EXPECT_TRUE(GADocOpenProbe::DefaultLimits().probe) << on;
    }
    unsetenv("TARVEX_OPEN_PROBE");
    EXPECT_TRUE(GADocOpenProbe::DefaultLimits().probe);
    if (setting) setenv("TARVEX_OPEN_PROBE", saved.c_str(), 1);
}

// Each hostile file fails alone or opens repaired; the good file after them opens, and no
// input is changed.
TEST_F(DocioTest, HostileFilesFailAloneAndLeaveTheirInputsAlone) {
    RestoreLimits restore;
    GADocOpenLimits limits;
    limits.probe = true;
    limits.timeoutSeconds = 20;
    limits.memoryBytes = 512ULL << 20;
    GADocOpenProbe::SetLimits(limits);
    const auto files = HostilePdfs::AllWithGoodLast();
    for (const auto& [leaf, bytes] : files) {
        ASSERT_TRUE(PdfBuilder::WriteFile(Path(leaf), bytes));
        const std::string before = PdfBuilder::Fingerprint(Path(leaf));
        try {
            GADoc doc{GPathName(Path(leaf))};
            EXPECT_GE(doc.GetObjectCount(), 1u) << leaf;
            doc.Close();
        } catch (const GException& e) {
            EXPECT_NE(leaf, "good.pdf") << e.GetDescription().GetUTF8();
            EXPECT_NE(e.GetDescription().GetUTF8().find(leaf), std::string::npos) << e.GetDescription().GetUTF8();
        } catch (...) {
            ADD_FAILURE() << leaf << ": a foreign exception";
        }
        EXPECT_EQ(PdfBuilder::Fingerprint(Path(leaf)), before) << leaf;
    }
}

// A stream that expands a millionfold stops at the bound; data that expand less pass.
TEST_F(DocioTest, DecompressionBombStopsAtTheBound) {
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("bomb.pdf"), HostilePdfs::DecompressionBomb(80)));
    GADoc doc{GPathName(Path("bomb.pdf"))};
    GAStream content(doc.GetObject(3));
    ASSERT_TRUE(content.IsStream());
    EXPECT_LT(content.GetRawData().GetSize(), 2000u);
    ExpectGException([&] { content.GetDecodedData(); }, kGAErrStreamTooLarge);
    EXPECT_THROW(GACheckDecodedSize(content.GetHandle(), qpdf_dl_generalized), GAStreamLimitExceeded);

    // The same bomb under a smaller expansion floor stops earlier; a lower ratio refuses
    // what plain Flate would give.
    const GAStreamLimits saved = GAStreamLimits::Get();
    GAStreamLimits limits = saved;
    limits.floorBytes = 1 << 20;
    GAStreamLimits::Set(limits);
    try {
        std::string out;
        GADecodeStreamBounded(content.GetHandle(), qpdf_dl_generalized, out);
        ADD_FAILURE() << "decoded " << out.size();
    } catch (const GAStreamLimitExceeded& e) {
        EXPECT_EQ(e.GetLimit(), 1u << 20);
    }
    GAStreamLimits::Set(saved);

    GADoc fresh;
    fresh.Open();
    GAStream plain(fresh, GBuffer(std::string(2 << 20, 'x')), {GAFlateFilter()});
    EXPECT_EQ(plain.GetDecodedData().GetSize(), 2u << 20);
}

// Image headers that claim billions of samples are refused before anything is allocated.
TEST_F(DocioTest, HugeImageHeadersAreRefusedBeforeDecoding) {
    for (bool jpeg : {false, true}) {
        ASSERT_TRUE(PdfBuilder::WriteFile(Path("huge.pdf"), HostilePdfs::HugeImageHeader(jpeg)));
        GADoc doc{GPathName(Path("huge.pdf"))};
        GAStream image = FirstXObject(doc);
        ExpectGException([&] { GAImageSupport::DecodeImage(image); }, kGAErrImageDecode);
        if (jpeg) ExpectGException([&] { image.GetDecodedData(GAStream::kDecodeAll); }, kGAErrImageDecode);
    }
}
