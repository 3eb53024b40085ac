/*
 * Feeds damaged content and streams through interpreting, writing and filter decoding, and checks
 * that failures stay contained. Mutated content goes round a full cycle of interpret, save and
 * interpret again on one document, while broken page streams must give empty content with a
 * warning. Stream decoding is compared with qpdf's own result, computed at run time.
 */
#include <random>

#include <qpdf/QPDFWriter.hh>

#include "ContentMutation.h"
#include "ContentTestSupport.h"
#include "DeflateData.h"
#include "GOContentPDF.h"
#include "GException.h"
#include "GOContentWriter.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOText.h"

namespace {
// Some entries have the wrong type even before mutation, such as the integer 5 as the soft mask's
// /G, so the interpreter meets bad resources in each round. The pieces join into one string, so
// the spaces at their ends keep tokens apart.
const std::string kResources =
    "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> /F2 << /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H "
    "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /W [1 [500 600]] >>] >> >> "
    "/ExtGState << /G << /CA 0.5 /SMask << /S /Luminosity /G 5 >> /Font [<< /Subtype /Type1 /BaseFont /Courier >> 9] >> >> "
    "/ColorSpace << /C [/Indexed /DeviceRGB 1 <000000FFFFFF>] /D [/DeviceN [/A /B] /DeviceCMYK 0] >> "
    "/Properties << /P << /Type /OCG >> >>";
// The inline image carries exactly the four bytes its header asks for: 2 by 2 pixels, one gray
// component, 8 bits each. With Identity-H, <00010002> is two codes of two bytes, whose widths 500
// and 600 come from /W.
const std::string kContent =
    "q 1 0 0 1 10 10 cm /G gs 0.5 w [2 1] 0 d 0 0 50 50 re W n 1 0 0 rg 0 0 m 10 10 l 20 0 30 10 40 0 c h B* Q\n"
    "BT /F1 12 Tf 10 TL 5 5 Td (abc) Tj [(d) -50 (e)] TJ (f) ' 1 2 (g) \" 4 Tr /F2 10 Tf <00010002> Tj ET\n"
    "/C cs 1 sc 0 0 5 5 re f /D CS 0.2 0.3 SCN 5 5 m 6 6 l S\n"
    "/OC /P BDC /Span << /ActualText (x) >> BDC 0 0 1 1 re f EMC EMC BX 1 zz EX /MP MP /Tag << /A 1 >> DP\n"
    "q 10 0 0 10 0 0 cm BI /W 2 /H 2 /CS /G /BPC 8 ID abcd EI Q\n";

}  // namespace

// Damaged content never escapes as anything but warnings (interpreting) or a GException
// (writing), and what is written back is read again.
TEST_F(ContentTest, MutatedContentNeverCrashes) {
    // The fixed seed makes runs repeatable. One generator serves all rounds, so a failing round
    // depends on the draws before it and cannot be replayed alone by reusing the seed.
    std::mt19937 rng(20261212);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const std::string content = MutateContent(kContent, rng);
        auto q = OpenBytes(ContentBuilder::OnePage(kResources, content));
        std::unique_ptr<GOPageContent> c;
        ASSERT_NO_THROW(c = Interpret(*q));
        try {
            GOContentWriter::SavePage(*c, true);
        } catch (const GException&) {
            // A refused save is an accepted outcome, and the round ends because there is no
            // written result to read back. Another exception type would fail the test.
            continue;
        }
        std::unique_ptr<GOPageContent> again;
        // Reads from the same document that SavePage has just changed, so this interprets the
        // written content and not the mutated input.
        ASSERT_NO_THROW(again = Interpret(*q));
        // Measuring every object is safe as well.
        for (size_t i = 0; i < again->GetCount(); ++i) {
            const GOContentObject* o = again->GetObject(i);
            // The results are dropped on purpose: the calls only have to return without throwing
            // or crashing.
            o->GetBoundingBox();
            if (auto* t = dynamic_cast<const GOText*>(o)) {
                GPoint s, e;
                t->GetBaseLine(s, e);
                t->GetString();
                for (GOTextIterator it(*t); it.IsValid(); it.Next()) it.GetGlyphRenderMatrix();
            }
        }
    }
}

TEST_F(ContentTest, DamagedFilesAndStreamsAreReportedNotFatal) {
    // A content stream whose filter data is broken, and a page whose /Contents holds no stream.
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 10 10]", "");
    pdf.AddPage("/MediaBox [0 0 10 10]", "");
    pdf.AddPage("/MediaBox [0 0 10 10]", "");
    auto q = OpenBytes(pdf.Build());
    // The stream is created in the same document as the page that will refer to it. Its plain text
    // becomes broken data only once /Filter names Flate.
    auto broken = QPDFObjectHandle::newStream(q.get(), "this is not deflated");
    broken.getDict().replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
    Page(*q, 1).replaceKey("/Contents", broken);
    Page(*q, 2).replaceKey("/Contents", QPDFObjectHandle::parse("[ 5 (text) << /A 1 >> ]"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<GOPageContent> c;
        ASSERT_NO_THROW(c = Interpret(*q, i));
        EXPECT_EQ(c->GetCount(), 0u);
        // Page 0 keeps its valid empty content as the control, so only the two altered pages must
        // warn.
        if (i > 0) {
            EXPECT_TRUE(HasWarning(*c, "damaged") || HasWarning(*c, "no stream"))
                << (c->GetWarnings().empty() ? "" : c->GetWarnings()[0]);
        }
    }
}

// GOContentPDF::StreamData gives what the library's getStreamData gives at the generalized
// level, and "" where that raises: for data without a filter, Flate data whole and cut short,
// a filter the library does not apply at that level, an unknown filter, and no stream.
TEST(ContentPDF, StreamDataIsWhatTheLibraryGives) {
    QPDF pdf;
    pdf.emptyPDF();
    std::string bytes(70000, '\0');
    // Adding i / 300 shifts the 256-byte cycle of i * 7 by one every 300 bytes, so the data does
    // not simply repeat. For i = 300 the sum is 2101, which masks to 53.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7 + i / 300) & 0xFF);
    const std::string flate = Deflate(bytes);
    struct Case {
        const char* name;
        std::string raw;
        const char* filter;
    };
    const Case cases[] = {
        {"no filter", bytes, nullptr},
        {"empty", std::string(), nullptr},
        {"Flate", flate, "/FlateDecode"},
        {"Flate cut short", flate.substr(0, flate.size() / 2), "/FlateDecode"},
        {"Flate damaged", std::string(100, 'x'), "/FlateDecode"},
        {"DCT, not applied at the level", bytes.substr(0, 1000), "/DCTDecode"},
        {"unknown filter", bytes.substr(0, 1000), "/NoSuchDecode"},
        {"ASCIIHex then Flate", "414243>", "[/ASCIIHexDecode /FlateDecode]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
        // A null object as filter marks the data as unfiltered; the last argument likewise gives
        // no decode parameters.
        stream.replaceStreamData(c.raw, c.filter ? QPDFObjectHandle::parse(c.filter) : QPDFObjectHandle::newNull(),
                                 QPDFObjectHandle::newNull());
        std::string expected;
        // The library's outcome sets the expectation, so the table needs none of its own, and a
        // raised error of whatever type counts as an empty result.
        try {
            auto buf = stream.getStreamData(qpdf_dl_generalized);
            expected.assign(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
        } catch (...) {
            expected.clear();
        }
        // Comparing inside EXPECT_TRUE keeps a failure from printing up to 70000 binary bytes;
        // only the size is shown.
        EXPECT_TRUE(GOContentPDF::StreamData(stream) == expected) << GOContentPDF::StreamData(stream).size();
    }
    EXPECT_EQ(GOContentPDF::StreamData(QPDFObjectHandle::newInteger(1)), "");
}
