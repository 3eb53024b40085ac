#pragma once
// Worker jobs over profiles of real items: a profile file holding items (each reporting
// errors) and a job over one input with it, with the job's counts and where the document
// went.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "GOVisitorSettings.h"
#include "GpetColourItems.h"
#include "GpetDocumentItems.h"
#include "GpetPageItems.h"
#include "GmProfileFile.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "ItemsProfileFile.h"
#include "OutsideJudges.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace ItemsJob {
namespace fs = std::filesystem;

// The profile of the job: the shared writer of item profiles.
using Setting = ::ProfileItemSetting;
using ::WriteItemsProfile;

// Registers the document, colour and page items, which the profiles of the content jobs use.
inline void RegisterContentItems() {
    GpetRegisterDocumentItems();
    GpetRegisterColourItems();
    GpetRegisterPageItems();
}

// The setting of the item that turns its fix on, with further parameters.
template <class Item>
Setting FixOn(const std::vector<std::pair<long, GValue>>& more = {}) {
    Setting setting{Item::kTypeID, {{Item::kFixOn, GValue(true)}}};
    setting.parameters.insert(setting.parameters.end(), more.begin(), more.end());
    return setting;
}

// The fixture of the content jobs: those items registered and a folder of the test's own.
class ContentItemsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterContentItems(); }
    // Writes fix.kfp with the fix settings and check.kfp with the same items as bare checks.
    void WriteFixAndCheckProfiles(const std::vector<Setting>& fixes) {
        std::vector<Setting> checks;
        for (const Setting& s : fixes) checks.push_back({s.type, {}});
        WriteItemsProfile(folder / "fix.kfp", fixes, true);
        WriteItemsProfile(folder / "check.kfp", checks, false);
    }
    TestFolder folder;
};

struct Job {
    ProcessResult process;
    int errors = 0, fixes = 0, failures = 0;
    fs::path saved;
};

// Runs a job over the input with the profile (the worker's environment changed by `env`, as
// RunProgram takes it); the job's counts and where the document went.
inline Job RunItemsJob(const TestFolder& folder, const std::string& input, const fs::path& profile,
                       const std::string& out, const std::map<std::string, std::optional<std::string>>& env = {}) {
    const fs::path ticket = folder / (out + ".xml");
    std::ofstream(ticket) << PreflightTicket(
        {input}, "<Output folder=\"" + out + "\" name=\"p\"/>",
        TicketParameter("TarvexTask.Profile", "<URL>" + profile.string() + "</URL>"));
    Job job;
    job.process = RunProgram(WorkerPath(), {"--ticket", ticket.string()}, env);
    const std::string& text = job.process.out;
    auto count = [&](const std::string& key) {
        std::smatch m;
        return std::regex_search(text, m, std::regex("TarvexTask\\.Message\\." + key + " (\\d+)")) ? std::stoi(m[1])
                                                                                                   : 0;
    };
    job.errors = count("NrErrors");
    job.fixes = count("NrFixes");
    job.failures = count("NrFailures");
    std::smatch m;
    if (std::regex_search(text, m, std::regex("OUTPUT \\d+ \\S+ \\S+ -> (\\S+)"))) job.saved = m[1].str();
    return job;
}

// The fixed job saved its document and qpdf accepts it; a fatal failure when nothing was
// saved (call through ASSERT_NO_FATAL_FAILURE).
inline void ExpectSavedAndValid(const Job& fixed) {
    ASSERT_FALSE(fixed.saved.empty()) << fixed.process.out;
    EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", fixed.saved.string()}).exitCode, 0);
}

// The job ended normally and reported `errors` errors (call through ASSERT_NO_FATAL_FAILURE).
inline void ExpectErrors(const Job& job, int errors) {
    ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
    EXPECT_EQ(job.errors, errors) << job.process.out;
}

// The fix job ended normally with at least minFixes fixes, no failures and no errors left, and
// saved a document qpdf accepts (call through ASSERT_NO_FATAL_FAILURE).
inline void ExpectCleanFix(const Job& fixed, int minFixes) {
    ASSERT_EQ(fixed.process.exitCode, 0) << fixed.process.err;
    EXPECT_GE(fixed.fixes, minFixes) << fixed.process.out;
    EXPECT_EQ(fixed.failures, 0) << fixed.process.out;
    EXPECT_EQ(fixed.errors, 0) << fixed.process.out;
    ASSERT_NO_FATAL_FAILURE(ExpectSavedAndValid(fixed));
}

// Runs the check profile again over the fixed job's document (copied to "again.pdf" in the
// folder) and expects no errors; the job of the recheck.
inline Job ExpectCleanRecheck(const TestFolder& folder, const Job& fixed, const fs::path& checkProfile,
                              const std::string& out = "recheck") {
    fs::copy_file(fixed.saved, folder / "again.pdf");
    Job recheck = RunItemsJob(folder, "again.pdf", checkProfile, out);
    EXPECT_EQ(recheck.errors, 0) << recheck.process.out;
    return recheck;
}


// The job ended normally and routed its document to the output `route` ("TarvexOK",
// "TarvexError", ...) (call through ASSERT_NO_FATAL_FAILURE).
inline void ExpectRouted(const Job& job, const std::string& route) {
    ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
    ASSERT_FALSE(job.saved.empty()) << job.process.out;
    EXPECT_NE(job.saved.string().find(route), std::string::npos) << job.process.out;
}

// A standards check profile and its fix profile over one input: the check routes the input to
// Error with errors, the fix routes it to OK with a document qpdf accepts, and the check, run
// again over what the fix wrote (copied to "again-<tag>.pdf"), routes that to OK without errors.
// The fix job goes to `fixed` for further checks of what it wrote (call through
// ASSERT_NO_FATAL_FAILURE).
inline void ExpectCheckFixRecheck(const TestFolder& folder, const std::string& input, const fs::path& checkProfile,
                                  const fs::path& fixProfile, const std::string& tag, Job& fixed) {
    const Job checked = RunItemsJob(folder, input, checkProfile, "check-" + tag);
    ASSERT_NO_FATAL_FAILURE(ExpectRouted(checked, "TarvexError"));
    EXPECT_GT(checked.errors, 0) << checked.process.out;
    fixed = RunItemsJob(folder, input, fixProfile, "fix-" + tag);
    ASSERT_NO_FATAL_FAILURE(ExpectRouted(fixed, "TarvexOK"));
    EXPECT_EQ(fixed.errors, 0) << fixed.process.out;
    EXPECT_TRUE(QpdfCheck(fixed.saved));
    const std::string again = "again-" + tag + ".pdf";
    fs::copy_file(fixed.saved, folder / again);
    const Job recheck = RunItemsJob(folder, again, checkProfile, "recheck-" + tag);
    ASSERT_NO_FATAL_FAILURE(ExpectRouted(recheck, "TarvexOK"));
    EXPECT_EQ(recheck.errors, 0) << recheck.process.out;
}

}  // namespace ItemsJob

// The names the items job tests use unqualified.
using ItemsJob::FixOn;
using ItemsJob::Job;
using ItemsJob::RunItemsJob;
using ItemsJob::Setting;
