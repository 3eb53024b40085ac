// The spot-colour naming and alternate-space items and the rendering-intent items in a worker
// job: over a PDF made by ghostscript (spot colours) and one rewritten by qpdf (intents),
// their findings route the input, and the fixes write documents that qpdf accepts, that
// keep their inks and that pass the same checks when preflighted again.
#include <gtest/gtest.h>

#include <algorithm>

#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetRenderingIntentItems.h"
#include "GpetSpotColorItems.h"
#include "ItemsJobSupport.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A page with "PANTONE 185 CVC" (CMYK alternate) and Gold with an RGB alternate, as
// ghostscript writes them.
const char* const kSpotPostScript =
    "%!PS\n"
    "<< /PageSize [200 200] >> setpagedevice\n"
    "[/Separation (PANTONE 185 CVC) /DeviceCMYK { dup 0 mul exch dup 0.6 mul exch dup 0.9 mul exch 0.1 mul }]\n"
    "setcolorspace 1 setcolor 10 10 80 80 rectfill\n"
    "[/Separation (Gold) /DeviceRGB { dup 0.1 mul 1 exch sub exch dup 0.3 mul 1 exch sub exch 0.9 mul 1 exch sub }]\n"
    "setcolorspace 1 setcolor 110 10 80 80 rectfill\n"
    "showpage\n";

}  // namespace

TEST(SpotIntentJob, SpotItemsRouteAndTheirFixesKeepOneInkPerName) {
    GpetRegisterDocumentItems();
    GpetRegisterColourItems();
    TestFolder folder;
    const fs::path source = folder / "spots.pdf";
    ASSERT_TRUE(PdfBuilder::PostScriptToPDF(kSpotPostScript, source.string()));
    ASSERT_EQ(TiffsepPlateNames(source, folder / "plates-in"),
              (std::vector<std::string>{"Black", "Cyan", "Gold", "Magenta", "PANTONE 185 CVC", "Yellow"}));

    const GValue on(true), cvc(1L);
    WriteItemsProfile(folder / "check.kfp",
                      {{GpetSpotColorBadSuffix::kTypeID, {{GpetSpotColorBadSuffix::kSuffix, cvc}}},
                       {GpetSpotColorAlternate::kTypeID, {}},
                       {GpetSpotColorAmbiguous::kTypeID, {}}},
                      false);
    WriteItemsProfile(folder / "fix.kfp",
                      {{GpetSpotColorBadSuffix::kTypeID,
                        {{GpetSpotColorBadSuffix::kSuffix, cvc}, {GpetSpotColorBadSuffix::kFixOn, on}}},
                       {GpetSpotColorAlternate::kTypeID, {{GpetSpotColorAlternate::kFixOn, on}}}},
                      true);

    const Job before = RunItemsJob(folder, "spots.pdf", folder / "check.kfp", "before");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectErrors(before, 2));  // the CVC square and the RGB alternate
    EXPECT_NE(before.process.out.find("TarvexError"), std::string::npos) << before.process.out;

    const Job fixed = RunItemsJob(folder, "spots.pdf", folder / "fix.kfp", "fixed");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectCleanFix(fixed, 2));
    EXPECT_EQ(TiffsepPlateNames(fixed.saved, folder / "plates-out"),
              (std::vector<std::string>{"Black", "Cyan", "Gold", "Magenta", "PANTONE 185 C", "Yellow"}));

    const Job recheck = ItemsJob::ExpectCleanRecheck(folder, fixed, folder / "check.kfp");
    EXPECT_NE(recheck.process.out.find("TarvexOK"), std::string::npos) << recheck.process.out;
}

TEST(SpotIntentJob, IntentItemsRouteAndTheFixClearsTheIntents) {
    GpetRegisterDocumentItems();
    GpetRegisterColourItems();
    TestFolder folder;
    PdfBuilder pdf;
    const int image = pdf.AddStream(
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
        "/ColorSpace /DeviceGray /Intent /Perceptual",
        std::string("\x80", 1));
    pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ExtGState << /G << /RI /Saturation >> >> /XObject << /Im " +
                    std::to_string(image) + " 0 R >> >>",
                "q /G gs 0 0 1 rg 10 10 50 50 re f Q\nq 50 0 0 50 100 100 cm /Im Do Q\n");
    folder.Write("built.pdf", pdf.Build());
    // qpdf rewrites it with object streams, as many producers do.
    ASSERT_EQ(RunProgram("/usr/bin/qpdf", {"--object-streams=generate", (folder / "built.pdf").string(),
                                           (folder / "intents.pdf").string()})
                  .exitCode,
              0);

    WriteItemsProfile(folder / "check.kfp", {{GpetRenderingIntent::kTypeID, {}}}, false);
    WriteItemsProfile(folder / "fix.kfp",
                      {{GpetRenderingIntent::kTypeID, {{GpetRenderingIntent::kFixOn, GValue(true)}}}}, true);
    const Job before = RunItemsJob(folder, "intents.pdf", folder / "check.kfp", "before");
    // The square and the image: two findings of one message, which the job counts once.
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectErrors(before, 1));
    EXPECT_NE(before.process.out.find("TarvexError"), std::string::npos) << before.process.out;

    const Job fixed = RunItemsJob(folder, "intents.pdf", folder / "fix.kfp", "fixed");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectCleanFix(fixed, 1));
    const std::string json = RunProgram("/usr/bin/qpdf", {"--json", fixed.saved.string()}).out;
    EXPECT_EQ(json.find("\"/Intent\""), std::string::npos);

    const Job recheck = ItemsJob::ExpectCleanRecheck(folder, fixed, folder / "check.kfp");
    EXPECT_NE(recheck.process.out.find("TarvexOK"), std::string::npos) << recheck.process.out;
}
