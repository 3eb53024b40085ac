#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TW_MemoryWarmup.h"

namespace {

// Mapping memory ahead is only ever a matter of time: what a process holds (its heap, its
// static data, also what a forked child shares with its parent until either writes) reads
// the same before and after, the room is usable, and a child's writes stay its own.
std::string gStatic(4096 * 3, 'd');

std::vector<std::unique_ptr<char[]>> FilledBlocks() {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (size_t size : {16u, 4000u, 70000u, 200000u}) {
        blocks.emplace_back(new char[size]);
        std::memset(blocks.back().get(), static_cast<int>(size % 251), size);
    }
    return blocks;
}

bool Intact(const std::vector<std::unique_ptr<char[]>>& blocks) {
    size_t i = 0;
    for (size_t size : {16u, 4000u, 70000u, 200000u}) {
        const char* b = blocks[i++].get();
        for (size_t k = 0; k < size; ++k)
            if (b[k] != static_cast<char>(size % 251)) return false;
    }
    return gStatic == std::string(4096 * 3, 'd');
}

TEST(MemoryWarmup, KeepsWhatTheProcessHoldsAndGivesUsableRoom) {
    struct Case {
        const char* name;
        size_t room;
        bool inChild;  // PrepareChild in a forked child instead of PrepareHeap here
    } cases[] = {
        {"no room", 0, false},
        {"room here", 1 << 20, false},
        {"room in a child", 1 << 20, true},
        {"a child without room", 0, true},
    };
    for (const Case& c : cases) {
        auto blocks = FilledBlocks();
        if (!c.inChild) {
            TW_MemoryWarmup::PrepareHeap(c.room);
            EXPECT_TRUE(Intact(blocks)) << c.name;
            std::vector<std::unique_ptr<char[]>> taken;
            for (size_t used = 0; used < c.room + 4096; used += 1000) taken.emplace_back(new char[1000]());
            EXPECT_TRUE(Intact(blocks)) << c.name;
            continue;
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child: sees what the parent held, and writes over it.
            TW_MemoryWarmup::PrepareChild(c.room);
            int code = Intact(blocks) ? 0 : 1;
            for (auto& b : blocks) b[0] = 'x';
            gStatic[0] = 'x';
            std::vector<std::unique_ptr<char[]>> taken;
            for (size_t used = 0; used < c.room + 4096; used += 1000) taken.emplace_back(new char[1000]());
            if (blocks[0][0] != 'x' || gStatic[0] != 'x') code = 2;
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
        // The child's writes never reach the parent.
        EXPECT_TRUE(Intact(blocks)) << c.name;
    }
}

}  // namespace
