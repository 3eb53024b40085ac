// The worker's hot code in huge pages, whatever state the page cache holds its file in.
//
// The link puts the code that jobs run first in the code segment (.text.tarvexhot), at a
// 2 MB boundary, and the build writes the file so that the page cache holds that code in
// 2 MB blocks (RewriteInHugePieces.cpp): the worker and each input's child then map it with a
// few huge pages. Once the system has dropped the file's pages from its cache (a system that
// reclaims files unused for a minute does so between jobs), they come back in small blocks,
// and each process maps that code with pages of 4 KB again: several dozen more faults per
// process and a translation cache too small for it, some 15 % of a small job's time here.
//
// At the start of the worker, before any other initialisation, the 2 MB pieces that hold the
// hot code are looked at. Where the system maps them with huge pages, nothing is done. Where
// it does not, they are read from the worker's file into anonymous memory marked for huge
// pages, which then takes their place (same addresses, same bytes, read and execute only);
// an input's child shares it. Where that memory does not come in huge pages, or anything
// fails, the file's mapping stays. Linux on x86-64 with the hot code section only; not under
// valgrind, which names code from the file's mapping (profilers that do the same, such as
// perf, see the hot code of such a worker as anonymous memory).
#include <fcntl.h>
#include <link.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GFileSystemBase.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

// The bounds of the hot code, where the link made the section (worker-hot-code.ld).
extern "C" {
extern const char __tarvex_hot_code_start[] __attribute__((weak));
extern const char __tarvex_hot_code_end[] __attribute__((weak));
}

namespace {
constexpr uintptr_t kHuge = uintptr_t(2) << 20;

// The pagemap's scan of a range (Linux 6.7), as the kernel's interface defines it.
struct PageRegion {
    uint64_t start, end, categories;
};
struct PageScan {
    uint64_t size, flags, start, end, walkEnd, vec, vecLength, maxPages, categoryInverted, categoryMask,
        categoryAnyOfMask, returnMask;
};
constexpr uint64_t kPageIsHuge = uint64_t(1) << 6;
constexpr unsigned long kPagemapScan = _IOWR('f', 16, PageScan);

// Whether every page of [start, end) is mapped with huge pages: 1 yes, 0 no, -1 where the
// system cannot tell (a kernel without the scan).
int MappedHuge(uintptr_t start, uintptr_t end) {
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    PageRegion regions[8];
    PageScan scan{};
    scan.size = sizeof scan;
    scan.start = start;
    scan.end = end;
    scan.vec = reinterpret_cast<uintptr_t>(regions);
    scan.vecLength = sizeof regions / sizeof regions[0];
    scan.categoryMask = kPageIsHuge;
    scan.returnMask = kPageIsHuge;
    const long found = ::ioctl(fd, kPagemapScan, &scan);
    ::close(fd);
    if (found < 0) return -1;
    // Every page in the category: one region from start to end.
    return found == 1 && regions[0].start == start && regions[0].end == end ? 1 : 0;
}

// Whether the system gives transparent huge pages to memory marked for them.
bool HugePagesOnRequest() {
    const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char modes[128] = {};
    const ssize_t n = ::read(fd, modes, sizeof modes - 1);
    ::close(fd);
    return n > 0 && (std::strstr(modes, "[always]") || std::strstr(modes, "[madvise]"));
}

struct CodeSegment {
    uintptr_t hot = 0;   // an address in the hot code
    uintptr_t start = 0, end = 0;
    uint64_t offset = 0;  // in the file, of start
};

int FindSegment(struct dl_phdr_info* info, size_t, void* data) {
    auto* segment = static_cast<CodeSegment*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& p = info->dlpi_phdr[i];
        if (p.p_type != PT_LOAD || !(p.p_flags & PF_X)) continue;
        const uintptr_t start = info->dlpi_addr + p.p_vaddr;
        if (segment->hot < start || segment->hot >= start + p.p_memsz) continue;
        segment->start = start;
        segment->end = start + p.p_filesz;
        segment->offset = p.p_offset;
        return 1;
    }
    return 0;
}

void MapHotCodeWithHugePages() {
    const uintptr_t hotStart = reinterpret_cast<uintptr_t>(__tarvex_hot_code_start);
    const uintptr_t hotEnd = reinterpret_cast<uintptr_t>(__tarvex_hot_code_end);
    if (!hotStart || hotEnd <= hotStart) return;
#ifdef RUNNING_ON_VALGRIND
    // Valgrind reads the code's names from the file's mapping.
    if (RUNNING_ON_VALGRIND) return;
#endif
    CodeSegment segment;
    segment.hot = hotStart;
    if (!dl_iterate_phdr(FindSegment, &segment)) return;
    // The 2 MB pieces that hold the hot code, all within the segment's file bytes.
    const uintptr_t start = segment.hot & ~(kHuge - 1);
    const uintptr_t end = (hotEnd + kHuge - 1) & ~(kHuge - 1);
    if (start < segment.start || end > segment.end) return;
    const size_t size = end - start;
    // Mapped with huge pages already once touched, or the system cannot tell: nothing to do.
    for (uintptr_t at = start; at < end; at += kHuge) (void)*reinterpret_cast<const volatile char*>(at);
    if (MappedHuge(start, end) != 0 || !HugePagesOnRequest()) return;
    void* area = ::mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return;
    const uintptr_t copyAt = (reinterpret_cast<uintptr_t>(area) + kHuge - 1) & ~(kHuge - 1);
    char* copy = reinterpret_cast<char*>(copyAt);
    bool ok = ::madvise(copy, size, MADV_HUGEPAGE) == 0;
    if (ok) {
        const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && GFileSystemBase::ReadFileAt(fd, copy, size, int64_t(segment.offset + (start - segment.start)));
        if (fd >= 0) ::close(fd);
    }
    // (The bytes of the file that was started, whatever has been put at its name since: the
    // code the mapping holds.) In huge pages, it takes the mapping's place.
    ok = ok && MappedHuge(copyAt, copyAt + size) == 1 &&
         ::mprotect(copy, size, PROT_READ | PROT_EXEC) == 0 &&
         ::mremap(copy, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, reinterpret_cast<void*>(start)) != MAP_FAILED;
    // What is left of the area (all of it where the copy did not take the code's place).
    const uintptr_t areaStart = reinterpret_cast<uintptr_t>(area);
    if (!ok) {
        ::munmap(area, size + kHuge);
        return;
    }
    if (copyAt > areaStart) ::munmap(area, copyAt - areaStart);
    if (areaStart + size + kHuge > copyAt + size)
        ::munmap(reinterpret_cast<void*>(copyAt + size), areaStart + size + kHuge - (copyAt + size));
}

// Before the initialisation of the worker's other objects, which runs hot code already.
__attribute__((constructor(101))) void HugeCodeAtStart() {
    MapHotCodeWithHugePages();
}
}  // namespace
