// The rendering-parameter and transparency items in a worker job: a profile holding them
// compiles and runs over real PDFs (one built here, one that ghostscript writes from a
// PostScript program with a transfer function, a halftone and black generation), their
// findings route the input, and the fixed documents pass qpdf and their own check again.
#include <gtest/gtest.h>

#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetPageItems.h"
#include "GpetRenderingItems.h"
#include "GpetTransparencyItems.h"
#include "ItemsJobSupport.h"
#include "PdfBuilder.h"

namespace fs = std::filesystem;

namespace {

// A transparent square (alpha 0.5) in a page group without a blending space, a square
// painted in Multiply, and a square under a transfer function.
std::string TransparentPdf() {
    PdfBuilder pdf;
    const int gamma = pdf.AddObject("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 0.5 >>");
    pdf.AddPage(
        "/MediaBox [0 0 300 300] /Group << /S /Transparency >> /Resources << /ExtGState << /A << /ca 0.5 >> "
        "/M << /BM /Multiply >> /T << /TR " +
            std::to_string(gamma) + " 0 R >> >> >>",
        "0 0 1 rg 0 0 300 150 re f\n"
        "q /A gs 1 0 0 rg 20 20 100 100 re f Q\n"
        "q /M gs 0 1 0 rg 150 20 100 100 re f Q\n"
        "q /T gs 0.5 g 20 200 60 60 re f Q\n");
    return pdf.Build();
}

// PostScript that sets device-dependent rendering parameters ghostscript keeps in the PDF.
const char* const kRenderingPostScript =
    "%!PS\n"
    "<< /PageSize [300 300] >> setpagedevice\n"
    "gsave {0.5 exp} settransfer 0.5 setgray 20 20 100 100 rectfill grestore\n"
    "gsave {} setblackgeneration {} setundercolorremoval 0 0 0 1 setcmykcolor 150 20 100 100 rectfill grestore\n"
    "showpage\n";

}  // namespace

class RenderingTransparencyJob : public ItemsJob::ContentItemsTest {};

TEST_F(RenderingTransparencyJob, TransparencyFindingsRouteAndTheFixesPassTheirRecheck) {
    folder.Write("in.pdf", TransparentPdf());
    const std::vector<Setting> fixes = {
        FixOn<GpetTransparency>(),
        // Removing transparency takes precedence: the blending space fix is not made.
        FixOn<GpetTransparencyBlendingCS>(),
        FixOn<GpetRenderingCustomXferCurve>({{GpetRenderingCustomXferCurve::kFixMode, GValue(1L)}}),
    };
    WriteFixAndCheckProfiles(fixes);

    const Job before = RunItemsJob(folder, "in.pdf", folder / "check.kfp", "before");
    ASSERT_NO_FATAL_FAILURE(
        ItemsJob::ExpectErrors(before, 3));  // transparency, the page's blending space, the transfer
    EXPECT_NE(before.process.out.find("TarvexError"), std::string::npos);

    const Job fixed = RunItemsJob(folder, "in.pdf", folder / "fix.kfp", "fixed");
    ASSERT_EQ(fixed.process.exitCode, 0) << fixed.process.err;
    EXPECT_EQ(fixed.fixes, 2) << fixed.process.out;  // transparency removed, transfer applied
    EXPECT_EQ(fixed.failures, 0) << fixed.process.out;
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectSavedAndValid(fixed));
    const Job recheck = ItemsJob::ExpectCleanRecheck(folder, fixed, folder / "check.kfp");
    EXPECT_NE(recheck.process.out.find("TarvexOK"), std::string::npos) << recheck.process.out;
}

TEST_F(RenderingTransparencyJob, RenderingParametersOfAGhostscriptPdf) {
    const fs::path input = folder / "gs.pdf";
    if (!PdfBuilder::PostScriptToPDF(kRenderingPostScript, input.string())) GTEST_SKIP() << "ghostscript failed";
    const std::vector<Setting> fixes = {
        FixOn<GpetRenderingCustomXferCurve>(),
        FixOn<GpetRenderingCustomBG>(),
        FixOn<GpetRenderingCustomUCR>(),
    };
    WriteFixAndCheckProfiles(fixes);

    // What ghostscript kept of the parameters decides what the check finds; qpdf tells.
    const std::string json = RunProgram("/usr/bin/qpdf", {"--json=2", "--json-key=qpdf", input.string()}).out;
    const int kept = (json.find("\"/TR") != std::string::npos) + (json.find("\"/BG") != std::string::npos) +
                     (json.find("\"/UCR") != std::string::npos);
    EXPECT_EQ(kept, 3) << json;
    const Job before = RunItemsJob(folder, "gs.pdf", folder / "check.kfp", "before");
    ASSERT_EQ(before.process.exitCode, 0) << before.process.err;
    EXPECT_GE(before.errors, kept) << before.process.out << json;

    const Job fixed = RunItemsJob(folder, "gs.pdf", folder / "fix.kfp", "fixed");
    ASSERT_EQ(fixed.process.exitCode, 0) << fixed.process.err;
    EXPECT_EQ(fixed.failures, 0) << fixed.process.out;
    EXPECT_EQ(fixed.fixes, before.errors) << fixed.process.out;
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectSavedAndValid(fixed));
    ItemsJob::ExpectCleanRecheck(folder, fixed, folder / "check.kfp");
}
