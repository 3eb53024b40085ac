// The output intent item in a worker job over a PDF made by ghostscript: without an output
// intent the check routes the input as an error; the fix writes an output intent whose
// destination profile qpdf reads back, and the fixed document passes the same check.
#include <gtest/gtest.h>

#include <regex>

#include "GpetDocumentItems.h"
#include "GpetOutputIntentItems.h"
#include "GpetStandardsItems.h"
#include "ItemsJobSupport.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

TEST(OutputIntentJob, FixWritesTheOutputIntentTheCheckAsksFor) {
    namespace fs = std::filesystem;
    GpetRegisterDocumentItems();
    GpetRegisterStandardsItems();
    TestFolder folder;
    ASSERT_TRUE(PdfBuilder::PostScriptToPDF("%!PS\n0.1 0.2 0.3 0.4 setcmykcolor 72 72 200 200 rectfill showpage\n",
                                            (folder / "in.pdf").string()));

    using OI = GpetOutputIntent;
    const GValue on(true);
    const std::vector<std::pair<long, GValue>> checks = {
        {OI::kVersion, GValue(4L)}, {OI::kCheckICC, on}, {OI::kCheckConditions, on}};
    std::vector<std::pair<long, GValue>> fixes = checks;
    fixes.push_back({OI::kFixWriteICC, on});
    fixes.push_back({OI::kFixWriteConditions, on});
    WriteItemsProfile(folder / "check.kfp", {{OI::kTypeID, checks}}, false);
    WriteItemsProfile(folder / "fix.kfp", {{OI::kTypeID, fixes}}, true);

    const Job before = RunItemsJob(folder, "in.pdf", folder / "check.kfp", "before");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectErrors(before, 1));

    const Job fixed = RunItemsJob(folder, "in.pdf", folder / "fix.kfp", "fixed");
    ASSERT_NO_FATAL_FAILURE(ItemsJob::ExpectCleanFix(fixed, 1));
    const std::string json = RunProgram("/usr/bin/qpdf", {"--json", fixed.saved.string()}).out;
    EXPECT_TRUE(std::regex_search(json, std::regex("\"/DestOutputProfile\": \"\\d+ 0 R\""))) << json.substr(0, 2000);
    EXPECT_NE(json.find("\"/S\": \"/GTS_PDFX\""), std::string::npos);
    EXPECT_NE(json.find("\"/OutputConditionIdentifier\": \"u:CGATS TR 001\""), std::string::npos);

    ItemsJob::ExpectCleanRecheck(folder, fixed, folder / "check.kfp");
}
