/*
 * Serves small objects from free lists, one for each 16-byte size class, and passes larger ones to
 * the general heap. Allocation takes the first block of the list and refills it with a whole chunk
 * when it is empty; deletion puts the block back. One mutex guards all classes and the list of
 * chunks.
 */
#include "GFastAllocatable.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

// Blocks are grouped in size classes of 16 bytes up to kFastLargestPooled bytes; each class keeps
// a free list threaded through the freed blocks and gets new blocks in chunks.
constexpr std::size_t kFastGranule = 16;
// Must be a multiple of the granule, since the class count is their quotient: 256 / 16 gives
// classes 0 to 15.
constexpr std::size_t kFastLargestPooled = 256;
constexpr std::size_t kFastClassCount = kFastLargestPooled / kFastGranule;
constexpr std::size_t kFastBlocksPerChunk = 64;

// The link occupies the first bytes of the free block itself, so a block must be at least as large
// as a pointer.
struct FastFreeBlock {
    FastFreeBlock* next;
};

struct FastSizeClassPool {
    FastFreeBlock* freeList = nullptr;
    std::size_t freeCount = 0;
};

struct FastAllocPools {
    std::mutex lock;
    FastSizeClassPool classes[kFastClassCount];
    // Chunks live until the process ends: pooled blocks may be freed by static destructors.
    std::vector<void*> chunks;
};

FastAllocPools& FastAllocPoolsInstance() {
    static FastAllocPools* pools = new FastAllocPools;  // never destroyed, see above
    return *pools;
}

std::size_t FastSizeClassOf(std::size_t size) {
    // Sizes 1 to 16 give class 0, 17 gives 1 and 256 gives 15.
    return (size == 0 ? 0 : (size - 1) / kFastGranule);
}

}  // namespace

void* GFastAllocatable::operator new(std::size_t size) {
    // The same limit decides in operator delete. If the two differed, heap blocks would land in a
    // pool or pooled blocks in the heap.
    if (size > kFastLargestPooled) return ::operator new(size);
    std::size_t cls = FastSizeClassOf(size);
    std::size_t blockSize = (cls + 1) * kFastGranule;
    FastAllocPools& pools = FastAllocPoolsInstance();
    std::lock_guard<std::mutex> guard(pools.lock);
    FastSizeClassPool& pool = pools.classes[cls];
    if (!pool.freeList) {
        char* chunk = static_cast<char*>(::operator new(blockSize* kFastBlocksPerChunk));
        pools.chunks.push_back(chunk);
        for (std::size_t i = 0; i < kFastBlocksPerChunk; ++i) {
            auto* block = reinterpret_cast<FastFreeBlock*>(chunk + i * blockSize);
            // Each block is pushed in front of the one before it, so the last block of the chunk
            // is handed out first.
            block->next = pool.freeList;
            pool.freeList = block;
        }
        pool.freeCount += kFastBlocksPerChunk;
    }
    FastFreeBlock* block = pool.freeList;
    pool.freeList = block->next;
    --pool.freeCount;
    return block;
}

// The size selects the list, so it must be the size given to operator new. Deleting through a base
// pointer therefore needs a virtual destructor in the class hierarchy.
void GFastAllocatable::operator delete(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kFastLargestPooled) {
        ::operator delete(block);
        return;
    }
    FastAllocPools& pools = FastAllocPoolsInstance();
    std::lock_guard<std::mutex> guard(pools.lock);
    FastSizeClassPool& pool = pools.classes[FastSizeClassOf(size)];
    auto* freed = static_cast<FastFreeBlock*>(block);
    // Overwrites the start of the dead object. The block freed last is the first to be reused.
    freed->next = pool.freeList;
    pool.freeList = freed;
    ++pool.freeCount;
}

std::size_t GFastAllocatable::GetFreeBlockCount(std::size_t size) {
    if (size > kFastLargestPooled) return 0;
    FastAllocPools& pools = FastAllocPoolsInstance();
    std::lock_guard<std::mutex> guard(pools.lock);
    return pools.classes[FastSizeClassOf(size)].freeCount;
}
