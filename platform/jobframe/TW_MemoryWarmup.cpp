#include "TW_MemoryWarmup.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define TW_MEMORY_WARMUP 1
// The start of the program's writable data (after the part that is read-only once relocated)
// and its end, as the linker defines them.
extern "C" char __data_start[];
extern "C" char _end[];
#endif

namespace {
#if defined(TW_MEMORY_WARMUP)
// Maps [first, last) writable (own copies of pages shared with a parent), whole pages.
void Populate(const char* first, const char* last) {
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(first) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(last) + page - 1) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

char* HeapEnd() {
    return static_cast<char*>(::sbrk(0));
}

// Maps the whole heap, which is one range that ends at the program break (malloc's main
// arena).
void PopulateHeap(char* end) {
    const struct mallinfo2 info = ::mallinfo2();
    if (info.arena == 0 || info.arena > reinterpret_cast<uintptr_t>(end)) return;
    Populate(end - info.arena, end);
}
#endif
}  // namespace

void TW_MemoryWarmup::PrepareHeap(size_t room) {
#if defined(TW_MEMORY_WARMUP)
    char* const firstEnd = HeapEnd();
    if (firstEnd == reinterpret_cast<char*>(-1)) return;
    // The heap as it is first (in a child: its own copies of the pages it shares with its
    // parent), so that the blocks below taken from free space in it cost no fault each.
    PopulateHeap(firstEnd);
    // Blocks below malloc's least threshold for separate mappings (128 KiB) come from the
    // heap: free ones first, then from its end, which moves. They are taken until the end
    // moved by `room`, the new part is mapped, and they are given back all but the last,
    // which stays taken to the end of the process: it keeps the free space below it from
    // being handed back to the system. (Each block that moves the end touches a page of its
    // own before that part is mapped: few large blocks.)
    constexpr size_t kBlock = 120 * 1024;
    const size_t most = room / kBlock + 256;
    std::vector<void*> blocks;
    blocks.reserve(most);
    while (blocks.size() < most && static_cast<size_t>(HeapEnd() - firstEnd) < room) {
        void* block = std::malloc(kBlock);
        if (!block) break;
        blocks.push_back(block);
    }
    if (HeapEnd() != firstEnd) Populate(firstEnd, HeapEnd());
    if (!blocks.empty()) blocks.pop_back();  // the last one holds the room
    for (void* block : blocks) std::free(block);
#else
    (void)room;
#endif
}

void TW_MemoryWarmup::PrepareChild(size_t room) {
#if defined(TW_MEMORY_WARMUP)
    Populate(__data_start, _end);
    // The parent's free heap space is dropped first, so that the child maps fresh pages for
    // it instead of copying the parent's (a copy costs many times a fresh page); what is in
    // use is copied once, in one call.
    ::malloc_trim(0);
#endif
    PrepareHeap(room);
}
