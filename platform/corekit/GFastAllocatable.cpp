#include "GFastAllocatable.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

// Blocks are grouped in size classes of 16 bytes up to kLargestPooled bytes; each class keeps
// a free list threaded through the freed blocks and gets new blocks in chunks.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargestPooled = 256;
constexpr std::size_t kClassCount = kLargestPooled / kGranule;
constexpr std::size_t kBlocksPerChunk = 64;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClassPool {
    FreeBlock* freeList = nullptr;
    std::size_t freeCount = 0;
};

struct FastPools {
    std::mutex lock;
    SizeClassPool classes[kClassCount];
    // Chunks live until the process ends: pooled blocks may be freed by static destructors.
    std::vector<void*> chunks;
};

FastPools& Pools() {
    static FastPools* pools = new FastPools;  // never destroyed, see above
    return *pools;
}

std::size_t ClassOf(std::size_t size) {
    return (size == 0 ? 0 : (size - 1) / kGranule);
}

}  // namespace

void* GFastAllocatable::operator new(std::size_t size) {
    if (size > kLargestPooled) return ::operator new(size);
    std::size_t cls = ClassOf(size);
    std::size_t blockSize = (cls + 1) * kGranule;
    FastPools& pools = Pools();
    std::lock_guard<std::mutex> guard(pools.lock);
    SizeClassPool& pool = pools.classes[cls];
    if (!pool.freeList) {
        char* chunk = static_cast<char*>(::operator new(blockSize* kBlocksPerChunk));
        pools.chunks.push_back(chunk);
        for (std::size_t i = 0; i < kBlocksPerChunk; ++i) {
            auto* block = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
            block->next = pool.freeList;
            pool.freeList = block;
        }
        pool.freeCount += kBlocksPerChunk;
    }
    FreeBlock* block = pool.freeList;
    pool.freeList = block->next;
    --pool.freeCount;
    return block;
}

void GFastAllocatable::operator delete(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargestPooled) {
        ::operator delete(block);
        return;
    }
    FastPools& pools = Pools();
    std::lock_guard<std::mutex> guard(pools.lock);
    SizeClassPool& pool = pools.classes[ClassOf(size)];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.freeList;
    pool.freeList = freed;
    ++pool.freeCount;
}

std::size_t GFastAllocatable::GetFreeBlockCount(std::size_t size) {
    if (size > kLargestPooled) return 0;
    FastPools& pools = Pools();
    std::lock_guard<std::mutex> guard(pools.lock);
    return pools.classes[ClassOf(size)].freeCount;
}
