#pragma once
// The pagemap's scan of a range of a process's address space (Linux 6.7: an ioctl on
// /proc/<pid>/pagemap), as the kernel's interface defines it; the system's headers may be
// older. The worker's start tells with it how its hot code is mapped (HotCodePages.cpp).
#include <linux/ioctl.h>

#include <cstdint>

namespace PagemapScan {
struct Region {
    uint64_t start, end, categories;
};
struct Arguments {
    uint64_t size, flags, start, end, walkEnd, vec, vecLength, maxPages, categoryInverted, categoryMask,
        categoryAnyOfMask, returnMask;
};
constexpr uint64_t kIsFile = uint64_t(1) << 2;
constexpr uint64_t kIsPresent = uint64_t(1) << 3;
constexpr uint64_t kIsHuge = uint64_t(1) << 6;
constexpr unsigned long kRequest = _IOWR('f', 16, Arguments);
}  // namespace PagemapScan
