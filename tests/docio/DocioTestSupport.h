#pragma once
#include "GADocio.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

// The fixture of the low-level PDF tests.
class DocioTest : public PdfBuilderTestDir {};

// Two letter-size pages (the media box inherited from the page tree): a blue square, then a
// red square on a page with the given entries.
inline PdfBuilder TwoSquarePages(const std::string& secondPageEntries) {
    PdfBuilder b;
    b.SetRootPagesEntries("/MediaBox [0 0 612 792]");
    b.AddPage("", "0 0 1 rg 100 100 200 200 re f");
    b.AddPage(secondPageEntries, "1 0 0 rg 50 50 100 100 re f");
    return b;
}

// Two pages with content streams of no filter, a compressed form and a title with a byte
// above 127 (a string the encryption covers).
inline PdfBuilder EncryptionSource(const std::string& title = "Is\355s en titel") {
    PdfBuilder b = TwoSquarePages("");
    // "q 0 g 10 10 m 20 20 l S Q" compressed with zlib.
    const unsigned char flate[] = {0x78, 0x9c, 0x2b, 0x54, 0x30, 0x50, 0x48, 0x57, 0x30, 0x34, 0x00, 0xa1, 0x5c, 0x05,
                                   0x23, 0x03, 0x10, 0xca, 0x51, 0x08, 0x56, 0x08, 0x04, 0x00, 0x44, 0xdd, 0x05, 0x4c};
    const int form = b.AddStream("/Filter /FlateDecode /Type /XObject /Subtype /Form /BBox [0 0 50 50]",
                                 std::string(reinterpret_cast<const char*>(flate), sizeof flate));
    b.AddPage("/Resources << /XObject << /Fm1 " + std::to_string(form) + " 0 R >> >>", "/Fm1 Do");
    b.SetInfoEntries("/Title (" + title + ")");
    return b;
}
