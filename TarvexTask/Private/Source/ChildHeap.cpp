#include "ChildHeap.h"

#include <sys/mman.h>

#include <cstdint>
#include <string>

#if __has_include(<jemalloc/jemalloc.h>)
#include <jemalloc/jemalloc.h>
// Present when the worker is linked with jemalloc (cmake/Dependencies.cmake), else null.
#pragma weak mallctl
#define TARVEX_CHILD_HEAP_HOOKS 1
#endif

#ifdef TARVEX_CHILD_HEAP_HOOKS
namespace {
constexpr size_t kHugePage = size_t(2) << 20;

// The region and the allocator's own functions, which keep every extent outside it.
struct Region {
    char* base = nullptr;
    size_t used = 0;
    extent_hooks_t* outside = nullptr;

    bool Holds(const void* address, size_t size) const {
        const char* a = static_cast<const char*>(address);
        return base && a >= base && a + size <= base + ChildHeap::kRegionBytes;
    }
};
Region gRegion;

// New extents are handed out one after the other, never twice (an extent given back is
// kept by the allocator for reuse): they are zero, and committed. An extent asked for at a
// given address, or aligned to a huge page (the allocator's own bookkeeping, which would
// take a huge page for a few kilobytes), comes from outside.
void* Alloc(extent_hooks_t*, void* at, size_t size, size_t alignment, bool* zero, bool* commit, unsigned arena) {
    if (!at && alignment < kHugePage) {
        const size_t start = (gRegion.used + alignment - 1) & ~(alignment - 1);
        if (start <= ChildHeap::kRegionBytes && size <= ChildHeap::kRegionBytes - start) {
            gRegion.used = start + size;
            *zero = true;
            *commit = true;
            return gRegion.base + start;
        }
    }
    if (at && gRegion.Holds(at, 1)) return nullptr;
    return gRegion.outside->alloc(gRegion.outside, at, size, alignment, zero, commit, arena);
}

// Extents of the region stay mapped (true: not given back); their memory goes back to the
// system when the allocator purges them.
bool Dalloc(extent_hooks_t*, void* address, size_t size, bool committed, unsigned arena) {
    if (gRegion.Holds(address, size)) return true;
    return !gRegion.outside->dalloc || gRegion.outside->dalloc(gRegion.outside, address, size, committed, arena);
}

void Destroy(extent_hooks_t*, void* address, size_t size, bool committed, unsigned arena) {
    if (gRegion.Holds(address, size)) return;
    if (gRegion.outside->destroy) gRegion.outside->destroy(gRegion.outside, address, size, committed, arena);
}

bool Commit(extent_hooks_t*, void* address, size_t size, size_t offset, size_t length, unsigned arena) {
    if (gRegion.Holds(address, size)) return false;
    return !gRegion.outside->commit || gRegion.outside->commit(gRegion.outside, address, size, offset, length, arena);
}

bool Decommit(extent_hooks_t*, void* address, size_t size, size_t offset, size_t length, unsigned arena) {
    if (gRegion.Holds(address, size)) return true;
    return !gRegion.outside->decommit ||
           gRegion.outside->decommit(gRegion.outside, address, size, offset, length, arena);
}

bool PurgeLazy(extent_hooks_t*, void* address, size_t size, size_t offset, size_t length, unsigned arena) {
    if (gRegion.Holds(address, size)) return true;
    return !gRegion.outside->purge_lazy ||
           gRegion.outside->purge_lazy(gRegion.outside, address, size, offset, length, arena);
}

bool PurgeForced(extent_hooks_t*, void* address, size_t size, size_t offset, size_t length, unsigned arena) {
    if (gRegion.Holds(address, size))
        return ::madvise(static_cast<char*>(address) + offset, length, MADV_DONTNEED) != 0;
    return !gRegion.outside->purge_forced ||
           gRegion.outside->purge_forced(gRegion.outside, address, size, offset, length, arena);
}

bool Split(extent_hooks_t*, void* address, size_t size, size_t sizeA, size_t sizeB, bool committed, unsigned arena) {
    if (gRegion.Holds(address, size)) return false;
    return !gRegion.outside->split ||
           gRegion.outside->split(gRegion.outside, address, size, sizeA, sizeB, committed, arena);
}

// Extents merge within the region, or outside it as the allocator's own functions allow;
// never across its edge.
bool Merge(extent_hooks_t*, void* a, size_t sizeA, void* b, size_t sizeB, bool committed, unsigned arena) {
    const bool inA = gRegion.Holds(a, sizeA), inB = gRegion.Holds(b, sizeB);
    if (inA || inB) return !(inA && inB);
    return !gRegion.outside->merge || gRegion.outside->merge(gRegion.outside, a, sizeA, b, sizeB, committed, arena);
}

extent_hooks_t gHooks = {Alloc, Dalloc, Destroy, Commit, Decommit, PurgeLazy, PurgeForced, Split, Merge};
}  // namespace

bool ChildHeap::UseHugePages() {
    if (!mallctl || gRegion.base) return false;
    // The allocator's own functions (those of its first arena), which the region's pass
    // everything outside it on to.
    extent_hooks_t* outside = nullptr;
    size_t size = sizeof outside;
    if (mallctl("arena.0.extent_hooks", &outside, &size, nullptr, 0) != 0 || !outside || !outside->alloc) return false;
    void* area = ::mmap(nullptr, kRegionBytes + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) return false;
    char* base = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(area) + kHugePage - 1) & ~(kHugePage - 1));
    if (::madvise(base, kRegionBytes, MADV_HUGEPAGE) != 0) {
        ::munmap(area, kRegionBytes + kHugePage);
        return false;
    }
    gRegion.base = base;
    gRegion.outside = outside;
    // An arena of the child's own, with the region's functions, for this (the only) thread:
    // the blocks the child allocates come from it, not from the free places of the worker's
    // arena, whose pages the child would copy on its first write to each of them. The blocks
    // the thread cache held are given back to the worker's arena first, and the free extents
    // that arena keeps for reuse go back to the system in the child (they would only count in
    // its memory).
    extent_hooks_t* hooks = &gHooks;
    unsigned arena = 0;
    size = sizeof arena;
    if (mallctl("arenas.create", &arena, &size, &hooks, sizeof hooks) != 0) {
        gRegion = Region();
        ::munmap(area, kRegionBytes + kHugePage);
        return false;
    }
    unsigned workers = 0;
    size = sizeof workers;
    if (mallctl("thread.arena", &workers, &size, &arena, sizeof arena) != 0) return false;
    mallctl("thread.tcache.flush", nullptr, nullptr, nullptr, 0);
    const std::string purge = "arena." + std::to_string(workers) + ".purge";
    mallctl(purge.c_str(), nullptr, nullptr, nullptr, 0);
    return true;
}
#else
bool ChildHeap::UseHugePages() {
    return false;
}
#endif
