#pragma once
#include <cstddef>

// Base of small objects that are made and freed in great numbers (one per character of a
// text, for instance). Their storage comes from per-size pools of fixed-size blocks that are
// recycled instead of going back to the general heap each time. Objects larger than the
// pooled sizes go to the general heap.
class GFastAllocatable {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // The number of blocks of a size class that wait for reuse (for tests and diagnostics).
    static std::size_t GetFreeBlockCount(std::size_t size);

protected:
    GFastAllocatable() = default;
    ~GFastAllocatable() = default;
};
