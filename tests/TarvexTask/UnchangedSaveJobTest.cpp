// What a job saves of an input its profile does not edit: a run that only checks (the
// standards checks with their report contexts included) keeps the input's bytes as the
// processed file, in the folder its route names; a run that fixes writes the file anew.
#include <gtest/gtest.h>

#include "OutsideJudges.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {
// The processed file of a job of one input with a sample profile, as placed in the route's
// folder (empty when the job placed none) and the route's name.
struct UnchangedSaveOutput {
    std::string route;
    fs::path file;
};

UnchangedSaveOutput RunSampleProfile(TestFolder& folder, const std::string& profile, const fs::path& input,
                                     ProcessResult& run) {
    fs::copy_file(input, folder / "in.pdf");
    const fs::path profilePath = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / profile;
    const std::string ticket =
        folder
            .Write("job.xml",
                   PreflightTicket({"in.pdf"}, "<Output folder=\"out\"/>",
                                   TicketParameter("TarvexTask.Profile", "<URL>" + profilePath.string() + "</URL>")))
            .string();
    run = RunProgram(WorkerPath(), {"--ticket", ticket});
    UnchangedSaveOutput output;
    for (const char* route : {"TarvexOK", "TarvexWarning", "TarvexError"})
        if (fs::exists(folder / "out" / route / "in.pdf")) {
            output.route = route;
            output.file = folder / "out" / route / "in.pdf";
        }
    return output;
}
}  // namespace

TEST(UnchangedSave, ACheckOnlyRunKeepsTheInputsBytesAndAFixingRunWritesAnew) {
    const struct Case {
        const char* profile;
        fs::path input;
        const char* route;
        bool keepsBytes;
    } cases[] = {
        {"PDF15.kfp", kSampleNewPDF, "TarvexOK", true},
        // The PDF/A check has report-context settings among its visitors: they change the
        // run's reports, not the document.
        {"PDFA-2b-check.kfp", kSampleNewPDF, "TarvexError", true},
        {"PDFA-2b-check.kfp", kSampleOldPDF, "TarvexError", true},
        {"PDFA-2b-fix.kfp", kSampleOldPDF, "TarvexOK", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " over " + c.input.filename().string());
        TestFolder folder;
        ProcessResult run;
        const UnchangedSaveOutput output = RunSampleProfile(folder, c.profile, c.input, run);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_FALSE(output.file.empty()) << run.out;
        EXPECT_EQ(output.route, c.route) << run.out;
        EXPECT_EQ(TestFolder::Read(output.file) == TestFolder::Read(c.input), c.keepsBytes);
        EXPECT_TRUE(QpdfCheck(output.file));
    }
}
