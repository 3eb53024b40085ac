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
