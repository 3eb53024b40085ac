// Hostile inputs in one real job of the worker: each bad file fails or is processed on
// its own, in seconds and bounded memory, the job goes on to the good file after them,
// and no input is changed.
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GmEditengineLayer.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"
#include "HostilePdfs.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"

namespace {
class HostileJob : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        GmEditengineLayer::Initialize(3, 0);
    }
    void TearDown() override {
        GmEditengineLayer::Finalize();
        PdfBuilderTestDir::TearDown();
    }
};

// The largest resident size of any child process waited for so far, in MiB.
long ChildrenPeakMiB() {
    struct rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_maxrss / 1024;
}
}  // namespace

TEST_F(HostileJob, EachBadInputFailsAloneAndTheGoodOneIsProcessed) {
    const std::string worker = std::string(TARVEX_BINARY_DIR) + "/bin/tarvextask";
    ASSERT_TRUE(std::filesystem::exists(worker)) << worker;
    std::filesystem::create_directories(fDir / "in");
    {
        GmProfileFile file(GPathName(Path("profile.kfp")), true);
        file.GetProfile()->SetVersion(4, 0);
        AddDefaultProfileItems(file.GetProfile());
        ASSERT_TRUE(file.Save()) << file.GetError().GetUTF8();
    }
    // The hostile files, a file with nothing to read, and the good file last.
    auto inputs = HostilePdfs::AllWithGoodLast();
    inputs.insert(inputs.end() - 1, {"broken.pdf", "%PDF-1.7\n" + std::string(4096, '\x9c') + "\n%%EOF\n"});
    std::string list;
    std::vector<std::string> fingerprints;
    for (const auto& [leaf, bytes] : inputs) {
        ASSERT_TRUE(PdfBuilder::WriteFile(Path("in/" + leaf), bytes));
        fingerprints.push_back(PdfBuilder::Fingerprint(Path("in/" + leaf)));
        list += "<Input>in/" + leaf + "</Input>";
    }
    std::ofstream(Path("job.xml"))
        << "<Ticket taskType=\"TARVEXTASK\" debug=\"0\"><Routing text=\"Preflight\"/><Inputs>" << list
        << "</Inputs><Output folder=\"out\"/><Parameters><Parameter key=\"TarvexTask.Profile\"><URL>profile.kfp</URL>"
           "</Parameter></Parameters></Ticket>";

    // The outer limit only turns a hang into a failure; how fast the job runs is the benchmarks' business.
    const GTestCommandResult r =
        RunTestCommand("timeout 1200 " + ShellQuote(worker) + " --ticket " + ShellQuote(Path("job.xml")) + " 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("JOB finished"), std::string::npos) << r.output;
    EXPECT_LT(ChildrenPeakMiB(), 1536) << "peak resident size of the worker";

    // Every input is placed in exactly one output; the good one is not failed.
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string& leaf = inputs[i].first;
        int placed = 0;
        std::string where;
        for (const char* folder : {"TarvexOK", "TarvexWarning", "TarvexError", "Error"})
            if (std::filesystem::exists(fDir / "out" / folder / leaf)) {
                ++placed;
                where = folder;
            }
        EXPECT_EQ(placed, 1) << leaf << "\n" << r.output;
        // A file with nothing to read fails on its own; the rest are read (repaired where
        // needed, their hostile parts refused) and routed by their findings.
        if (leaf == "broken.pdf") {
            EXPECT_EQ(where, "Error") << r.output;
        } else {
            EXPECT_NE(where, "Error") << leaf << "\n" << r.output;
        }
        EXPECT_EQ(PdfBuilder::Fingerprint(Path("in/" + leaf)), fingerprints[i]) << leaf << " was changed";
        std::cout << leaf << " -> " << where << "\n";
    }
}
