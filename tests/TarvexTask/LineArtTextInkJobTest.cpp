// The line-art, text and ink coverage items in a worker job: a profile holding them compiles
// and runs over a real PDF, their findings route the input, and the fixes write a document
// that qpdf accepts and that passes the same checks when preflighted again.
#include <gtest/gtest.h>

#include <regex>

#include "GOVisitorSettings.h"
#include "GmProfileFile.h"
#include "GpetItemIdentities.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetInkCoverageItems.h"
#include "GpetLineArtItems.h"
#include "GpetPageItems.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "GpetTextItems.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"
#include "ItemsJobSupport.h"

namespace fs = std::filesystem;

namespace {

// Each fixable problem once: a hairline, a white square that overprints, black text that
// knocks out, white text that overprints and text that renders nothing; and two problems
// without a fix: 4 pt text and a 400 % ink square.
std::string ProblemsPdf() {
    PdfBuilder pdf;
    pdf.AddPage(
        "/MediaBox [0 0 300 300] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
        "/BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> /ExtGState << /Op << /op true >> >> >>",
        "0.05 w 10 290 m 290 290 l S\n"
        "0.2 g 0 200 300 80 re f\n"
        "q /Op gs 1 g 10 210 30 30 re f Q\n"
        "BT 0 g /F1 10 Tf 10 150 Td (Black text) Tj ET\n"
        "q /Op gs BT 1 g /F1 10 Tf 60 220 Td (White text) Tj ET Q\n"
        "BT 3 Tr /F1 10 Tf 10 120 Td (Hidden text) Tj ET\n"
        "BT 0 g /F1 4 Tf 10 100 Td (Tiny) Tj ET\n"
        "1 1 1 1 k 200 10 60 60 re f\n");
    return pdf.Build();
}

}  // namespace

class LineArtTextInkJob : public ItemsJob::ContentItemsTest {};

TEST_F(LineArtTextInkJob, FindingsRouteAndFixedDocumentsPassTheirRecheck) {
    folder.Write("in.pdf", ProblemsPdf());
    const std::vector<Setting> fixable = {
        FixOn<GpetLineArtLineWeight>(), FixOn<GpetLineArtWhiteKnockout>(), FixOn<GpetTextBlackText>(),
        FixOn<GpetTextWhiteText>(),     FixOn<GpetInvisibleText>(),
    };
    const std::vector<Setting> unfixable = {{GpetTextSize::kTypeID, {}}, {GpetInkCoverage::kTypeID, {}}};
    WriteFixAndCheckProfiles(fixable);
    WriteItemsProfile(folder / "unfixable.kfp", unfixable, false);

    const Job before = RunItemsJob(folder, "in.pdf", folder / "check.kfp", "before");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectErrors(before, 5));
    EXPECT_NE(before.process.out.find("TarvexError"), std::string::npos);

    const Job unfixed = RunItemsJob(folder, "in.pdf", folder / "unfixable.kfp", "unfixable");
    EXPECT_EQ(unfixed.errors, 2) << unfixed.process.out;  // the small text and the page over 340 %
    EXPECT_EQ(unfixed.failures, 0) << unfixed.process.out;

    const Job fixed = RunItemsJob(folder, "in.pdf", folder / "fix.kfp", "fixed");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectCleanFix(fixed, 5));
    const Job recheck = ItemsJob::ExpectCleanRecheck(folder, fixed, folder / "check.kfp");
    EXPECT_NE(recheck.process.out.find("TarvexOK"), std::string::npos) << recheck.process.out;
}
