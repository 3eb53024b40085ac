// An input's child takes what it allocates anew from its region of huge pages: while it
// saves the document, the child has the region (an anonymous mapping of the region's size
// marked for huge pages) with memory in use, the worker has none, and the job ends as it
// would without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildHeap.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {
// The anonymous mappings of a process marked for huge pages: their sizes and resident
// sizes, in KB.
struct HugeMapping {
    long sizeKB = 0;
    long rssKB = 0;
};
std::vector<HugeMapping> AnonymousHugeMappings(int pid) {
    std::vector<HugeMapping> found;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    HugeMapping current;
    bool anonymous = false;
    for (std::string line; std::getline(smaps, line);) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first.find('-') != std::string::npos && first.back() != ':') {
            // "start-end perms offset dev inode [path]"
            std::string perms, offset, device, inode, path;
            fields >> perms >> offset >> device >> inode >> path;
            anonymous = path.empty();
            current = HugeMapping();
        } else if (first == "Size:") {
            fields >> current.sizeKB;
        } else if (first == "Rss:") {
            fields >> current.rssKB;
        } else if (first == "VmFlags:") {
            for (std::string flag; fields >> flag;)
                if (flag == "hg" && anonymous) found.push_back(current);
        }
    }
    return found;
}

std::vector<int> ChildrenOf(int pid) {
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<int> children;
    for (int child = 0; list >> child;) children.push_back(child);
    return children;
}
}  // namespace

TEST(ChildHeap, AnInputsChildAllocatesFromItsRegionOfHugePages) {
#ifndef TARVEX_WORKER_JEMALLOC
    GTEST_SKIP() << "the worker is not linked with jemalloc";
#else
    if (!fs::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this system has no transparent huge pages";
    TestFolder job;
    const std::string ticket = SampleXJobTicket(job);
    const long regionKB = static_cast<long>(ChildHeap::kRegionBytes >> 10);
    const PausedRun run = RunWithPause(
        {"--ticket", ticket}, "save-temp", job / "pipes", [&](const std::vector<std::string>&, int worker) {
            const std::vector<int> children = ChildrenOf(worker);
            ASSERT_EQ(children.size(), 1u) << "the input is saved in a child of the worker";
            const std::vector<HugeMapping> inChild = AnonymousHugeMappings(children[0]);
            ASSERT_EQ(inChild.size(), 1u);
            EXPECT_EQ(inChild[0].sizeKB, regionKB);
            EXPECT_GT(inChild[0].rssKB, 0) << "the child allocated nothing from its region";
            for (const HugeMapping& mapping : AnonymousHugeMappings(worker))
                EXPECT_NE(mapping.sizeKB, regionKB) << "the worker itself has a region";
        });
    ASSERT_TRUE(run.paused) << run.result.out << run.result.err;
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_TRUE(fs::is_regular_file(job / "out" / "TarvexOK" / "x.pdf")) << run.result.out;
#endif
}
