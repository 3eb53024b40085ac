// The worker's hot code (the section .text.tarvexhot that the link puts first in the code
// segment, at a 2 MB boundary) in huge pages, also after the system dropped the worker's file
// from its cache.
//
// The build writes that code in 2 MB pieces, so that where the system keeps a file in blocks
// of the size it was written in, the worker and every input's child map it with two huge
// pages (RewriteInHugePieces.cpp). When the system has dropped the file from its cache
// (memory pressure, or a machine that reclaims page cache), the next process reads it back in
// small blocks (the read-ahead around the loader's first reads takes in the code as well), and
// every job after it faults that code in page by page: a one-page job some 5 % slower.
//
// So at the start, before any of the hot code runs, its 2 MB pieces are marked for huge pages
// (the mark also makes a read that misses the cache bring in 2 MB blocks) and touched. Where
// they are then not mapped with huge pages, and no other worker runs (each holds a shared lock
// on the worker's file while it runs), their small blocks are dropped from the cache and read
// again, in 2 MB blocks: that worker and every one after it map the hot code with huge pages.
// The code the pieces hold is the same either way; only how the system keeps it changes.
//
// This runs from the program's pre-initialisation array, which the loader calls before any
// other code of the program, and calls nothing: a call into the C library goes through the
// procedure linkage table, which lies in the first of those pieces, and this code itself lies
// in a section the link puts after all other code (CMakeLists.txt). Linux on x86-64 only.
#include <elf.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>

#include "PagemapScan.h"

// The bounds of the hot code, set by the link's script; absent (null) in builds without it.
// The program's ELF header as loaded (the link defines it).
extern "C" {
extern const char __tarvex_hot_begin[] __attribute__((weak));
extern const char __tarvex_hot_end[] __attribute__((weak));
extern const Elf64_Ehdr __ehdr_start __attribute__((weak));
}

#if defined(__x86_64__)
namespace {
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

// (Nothing here may call out, the sanitizers' run-time included, which is not set up yet.)
#define TARVEX_START_CODE                                                                       \
    __attribute__((section(".tarvex_start"), no_stack_protector, noinline, no_sanitize_address, \
                   no_sanitize("undefined")))

TARVEX_START_CODE long Call(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
    long answer;
    register long r10 asm("r10") = d;
    asm volatile("syscall" : "=a"(answer) : "0"(number), "D"(a), "S"(b), "d"(c), "r"(r10) : "rcx", "r11", "memory");
    return answer;
}

// How many regions of [start, end) the scan finds whose pages are all in the categories of
// the mask (inverted for those of `inverted`); -1 where the system has no such scan.
TARVEX_START_CODE long Regions(int pagemap, uintptr_t start, uintptr_t end, uint64_t mask, uint64_t inverted,
                               PagemapScan::Region& first) {
    PagemapScan::Arguments scan;
    scan.size = sizeof scan;
    scan.flags = 0;
    scan.start = start;
    scan.end = end;
    scan.walkEnd = 0;
    scan.vec = reinterpret_cast<uintptr_t>(&first);
    scan.vecLength = 1;
    scan.maxPages = 0;
    scan.categoryInverted = inverted;
    scan.categoryMask = mask;
    scan.categoryAnyOfMask = 0;
    scan.returnMask = mask;
    first.start = first.end = 0;
    return Call(SYS_ioctl, pagemap, long(PagemapScan::kRequest), long(&scan));
}

// Whether every page of [start, end) is mapped with huge pages: 1 yes, 0 no, -1 where the
// system cannot tell.
TARVEX_START_CODE int MappedHuge(int pagemap, uintptr_t start, uintptr_t end) {
    PagemapScan::Region region;
    const long found = Regions(pagemap, start, end, PagemapScan::kIsHuge, 0, region);
    if (found < 0) return -1;
    return found == 1 && region.start == start && region.end == end ? 1 : 0;
}

TARVEX_START_CODE void Touch(uintptr_t start, uintptr_t end) {
    for (uintptr_t at = start; at < end; at += kHugePage) (void)*reinterpret_cast<const volatile char*>(at);
}

// The code segment that holds an address, from the program headers as loaded: where it
// starts, where its bytes from the file end, and the file offset of its start; false when the
// headers do not tell.
TARVEX_START_CODE bool CodeSegment(uintptr_t address, uintptr_t& start, uintptr_t& end, uint64_t& offset) {
    const Elf64_Ehdr* header = &__ehdr_start;
    if (!header || header->e_phentsize != sizeof(Elf64_Phdr)) return false;
    const auto* headers = reinterpret_cast<const Elf64_Phdr*>(reinterpret_cast<const char*>(header) + header->e_phoff);
    // The load bias: where the segment that starts the file (holding the header) lies.
    uintptr_t bias = 0;
    bool biased = false;
    for (int i = 0; i < header->e_phnum; ++i)
        if (headers[i].p_type == PT_LOAD && headers[i].p_offset == 0) {
            bias = reinterpret_cast<uintptr_t>(header) - uintptr_t(headers[i].p_vaddr);
            biased = true;
            break;
        }
    if (!biased) return false;
    for (int i = 0; i < header->e_phnum; ++i) {
        const Elf64_Phdr& p = headers[i];
        start = bias + uintptr_t(p.p_vaddr);
        end = start + uintptr_t(p.p_filesz);
        if (p.p_type != PT_LOAD || !(p.p_flags & PF_X) || address < start || address >= end) continue;
        offset = p.p_offset;
        return true;
    }
    return false;
}

TARVEX_START_CODE void MapHotCodeWithHugePages(int, char**, char**) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(__tarvex_hot_begin);
    const uintptr_t end = reinterpret_cast<uintptr_t>(__tarvex_hot_end);
    if (begin == 0 || end <= begin) return;
    const uintptr_t from = begin & ~(kHugePage - 1);
    const uintptr_t to = (end + kHugePage - 1) & ~(kHugePage - 1);
    const long size = long(to - from);
    // The pieces lie within the file's bytes of the code segment (a touch beyond them would
    // fault).
    uintptr_t segmentStart = 0, segmentEnd = 0;
    uint64_t segmentOffset = 0;
    if (!CodeSegment(begin, segmentStart, segmentEnd, segmentOffset) || from < segmentStart || to > segmentEnd) return;
    if (Call(SYS_madvise, long(from), size, MADV_HUGEPAGE) != 0) return;
    // Every worker holds a shared lock on its file while it runs (its children with it): a
    // worker that finds the code in small blocks drops them only when it alone runs, so that
    // it never drops (and reads again) blocks another worker maps.
    const long exe = Call(SYS_open, long("/proc/self/exe"), O_RDONLY | O_CLOEXEC);
    if (exe < 0) return;
    Touch(from, to);
    const long pagemap = Call(SYS_open, long("/proc/self/pagemap"), O_RDONLY | O_CLOEXEC);
    const int huge = pagemap < 0 ? -1 : MappedHuge(int(pagemap), from, to);
    if (huge == 0 && Call(SYS_flock, exe, LOCK_EX | LOCK_NB) == 0) {
        // Not while a page of those pieces is the process's own (a debugger's breakpoint).
        PagemapScan::Region own;
        const uint64_t offset = segmentOffset + (from - segmentStart);
        if (Regions(int(pagemap), from, to, PagemapScan::kIsFile | PagemapScan::kIsPresent, PagemapScan::kIsFile,
                    own) == 0 &&
            Call(SYS_madvise, long(from), size, MADV_DONTNEED) == 0 &&
            Call(SYS_fadvise64, exe, long(offset), size, POSIX_FADV_DONTNEED) == 0)
            Touch(from, to);
    }
    // Never waited for: while a worker drops and reads back its blocks, one that starts runs
    // without the lock.
    Call(SYS_flock, exe, LOCK_SH | LOCK_NB);
    if (pagemap >= 0) Call(SYS_close, pagemap);
    // (The descriptor, and with it the shared lock, stays until the process ends.)
}

__attribute__((section(".preinit_array"), used)) void (*const kMapHotCode)(int, char**,
                                                                           char**) = MapHotCodeWithHugePages;
}  // namespace
#endif
